// The auto-replies ("自动应答", IDD_AUTO_REPLY): a modeless window owned by
// the main window, made on its first use; closing it hides it. It keeps the
// rules in memory (none at start) until the user saves them, edits them
// through the rule dialog, and hands each pane's enabled rules to that
// pane's replier. No rule answers until "启用自动应答" is checked: it is off
// at start and after a file is loaded, and the storm guard unchecks it
// (with a box owned by this window) when a pane would send more than 100
// replies within one second.
//
// Threads: the window's thread, except the ReplyHub calls of the repliers'
// workers, which reach it through posted calls.
#pragma once
#include <cstdint>
#include <vector>

#include "linkbench/sendtools/commands.h"
#include "linkbench/sendtools/pane_tools_win.h"
#include "linkbench/sendtools/ui_win.h"

namespace sendtools {

class AutoReplyDialog : public ToolWindow, public ReplyHub {
public:
    AutoReplyDialog(HWND owner, platform::UiThread& ui);
    // The panes' tools, in the order of the rules' "端口" (before Show).
    void SetPanes(PaneTools* serial, PaneTools* net);

    // Auto-replies off (the exit path): both repliers stopped.
    void TurnOff();

    // ReplyHub (the repliers' workers).
    void OnStorm() override;
    void OnTooLong(size_t bytes) override;

    const dlgkit::MessageMap* GetMessageMap() const override;

protected:
    BOOL OnInitDialog() override;
    // Enter on the list edits the selected rule.
    void OnOK() override;

private:
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnSave();
    void OnLoad();
    void OnEnableBox();
    void OnListDoubleClick(NMHDR* header, LRESULT* result);
    void OnListChanged(NMHDR* header, LRESULT* result);

    void SetOn(bool on);
    void Refill(int select);
    void UpdateButtons();
    // Each pane's replier gets its enabled rules, in list order.
    void PushRules();
    uint64_t NewId() { return ++lastId_; }

    platform::UiThread& ui_;
    PaneTools* panes_[2] = {nullptr, nullptr};
    std::vector<ReplyRule> rules_;
    std::vector<uint64_t> ids_;  // one per rule: a new one whenever the rule is made or changed
    uint64_t lastId_ = 0;
    bool tooLongShown_ = false;
};

}  // namespace sendtools
