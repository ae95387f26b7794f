// The "发送设置" dialog (see send_settings_win.h).
#include "linkbench/sendtools/send_settings_win.h"

#include <string>

#include "dlgkit/controls.h"
#include "linkbench/panes/sendplan.h"
#include "linkbench/resources/resource.h"
#include "linkbench/sendtools/ui_win.h"

namespace sendtools {

namespace {

struct GroupIds {
    int checksum, preview;
};
const GroupIds kGroups[2] = {{IDC_SS_S_CHECKSUM, IDC_SS_S_PREVIEW}, {IDC_SS_N_CHECKSUM, IDC_SS_N_PREVIEW}};

}  // namespace

std::wstring SendPreview(panes::TerminalPane& pane, Checksum checksum) {
    const panes::PaneIds& ids = pane.Ids();
    panes::TextArea* area = pane.TxArea();
    // A file send is never changed, and the area then holds the file's path.
    if (!area || panes::Checked(pane.Window(), ids.txFile)) return std::wstring();
    area->Sync();
    const panes::SendPayload payload =
        panes::BuildSendPayload(area->Model().Bytes(), area->Model().Nuls(), panes::Checked(pane.Window(), ids.txHex));
    if (payload.data.empty()) return std::wstring();
    return FromUtf8(FormatHexTokens(payload.data + ChecksumBytes(checksum, payload.data)));
}

SendSettingsDialog::SendSettingsDialog(panes::TerminalPane& serial, panes::TerminalPane& net)
    : dlgkit::Dialog(IDD_SEND_SETTINGS), panes_{&serial, &net} {}

const dlgkit::MessageMap* SendSettingsDialog::GetMessageMap() const {
    static const dlgkit::MessageEntry entries[] = {
        dlgkit::OnCommand<&SendSettingsDialog::OnSerialChoice>(IDC_SS_S_CHECKSUM, CBN_SELCHANGE),
        dlgkit::OnCommand<&SendSettingsDialog::OnNetChoice>(IDC_SS_N_CHECKSUM, CBN_SELCHANGE),
    };
    static const dlgkit::MessageMap map{dlgkit::Dialog::GetMessageMap(), entries};
    return &map;
}

BOOL SendSettingsDialog::OnInitDialog() {
    for (int i = 0; i < 2; ++i) {
        FillChoices(Item(kGroups[i].checksum), lbtext::kChecksumChoices,
                    static_cast<int>(panes_[i]->Transmit().GetChecksum()));
        ShowPreview(i);
    }
    return TRUE;
}

void SendSettingsDialog::ShowPreview(int group) {
    Checksum c = Checksum::None;
    ChecksumFromIndex(dlgkit::ComboBox(Item(kGroups[group].checksum)).CurSel(), &c);
    SetItemText(kGroups[group].preview, SendPreview(*panes_[group], c));
}

void SendSettingsDialog::OnOK() {
    for (int i = 0; i < 2; ++i) {
        Checksum c = Checksum::None;
        ChecksumFromIndex(dlgkit::ComboBox(Item(kGroups[i].checksum)).CurSel(), &c);
        panes_[i]->Transmit().SetChecksum(c);
    }
    EndDialog(IDOK);
}

}  // namespace sendtools
