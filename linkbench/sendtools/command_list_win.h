// The command list ("命令列表", IDD_COMMAND_LIST): a modeless window owned by
// the main window, made on its first use. Closing it hides it; its list
// stays. It keeps the entries in memory (empty at start) until the user
// saves them, edits them through the entry dialog, and runs them on the
// pane chosen in "发送到": one entry (发送, a double click or Enter on it),
// or the whole list for the repeat count (发送全部), until the run ends or
// 停止 stops it. The run goes on the pane's send worker
// (panes::TransmitPath::StartMessageJob); the window shows its state and
// stays responsive.
//
// Threads: the window's thread; the run reaches the window through posted
// calls.
#pragma once
#include <memory>
#include <vector>

#include "linkbench/sendtools/commands.h"
#include "linkbench/sendtools/pane_tools_win.h"
#include "linkbench/sendtools/ui_win.h"

namespace sendtools {

class CommandListDialog : public ToolWindow {
public:
    // `tools`: the serial and the network pane's tools, in the order of "发送到".
    CommandListDialog(HWND owner, PaneTools* const (&tools)[2]);
    ~CommandListDialog() override;

    // Stops a run and waits for it (the exit path).
    void StopRun();

    const dlgkit::MessageMap* GetMessageMap() const override;

protected:
    BOOL OnInitDialog() override;
    // Enter on the list sends the selected entry; elsewhere it does nothing.
    void OnOK() override;

private:
    struct Run;
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnUp();
    void OnDown();
    void OnSend();
    void OnSendAll();
    void OnStop();
    void OnSave();
    void OnLoad();
    void OnListDoubleClick(NMHDR* header, LRESULT* result);
    void OnListChanged(NMHDR* header, LRESULT* result);

    void Start(std::vector<CommandEntry> entries, uint32_t passes);
    void RunEnded(const Run* run, const std::wstring& state);
    void Refill(int select);
    void UpdateButtons();
    void Move(int from, int to);

    PaneTools* tools_[2];
    std::vector<CommandEntry> entries_;
    std::shared_ptr<Run> run_;  // the run under way, or null
};

}  // namespace sendtools
