// The "发送设置" dialog (IDD_SEND_SETTINGS), run modally over the main
// window: per pane, the checksum appended to every send of its send area
// ("追加校验"), and a preview of the bytes that the send area would give now,
// checksum included and CR LF left out, as hex tokens in the order they go
// on the wire. 确定 sets both panes' choices; 取消 keeps them.
#pragma once
#include "dlgkit/dialog.h"
#include "linkbench/panes/pane_win.h"

namespace sendtools {

class SendSettingsDialog : public dlgkit::Dialog {
public:
    SendSettingsDialog(panes::TerminalPane& serial, panes::TerminalPane& net);

    const dlgkit::MessageMap* GetMessageMap() const override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnSerialChoice() { ShowPreview(0); }
    void OnNetChoice() { ShowPreview(1); }
    void ShowPreview(int group);

    panes::TerminalPane* panes_[2];
};

// What pane's send area gives now with `checksum`, as the preview shows it
// (nothing while the pane sends a file). Window's thread.
std::wstring SendPreview(panes::TerminalPane& pane, Checksum checksum);

}  // namespace sendtools
