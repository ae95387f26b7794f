// The dialog of one command-list entry (see entry_dialog_win.h).
#include "linkbench/sendtools/entry_dialog_win.h"

#include <string>

#include "dlgkit/controls.h"
#include "linkbench/resources/resource.h"
#include "linkbench/sendtools/ui_win.h"

namespace sendtools {

EntryDialog::EntryDialog(const CommandEntry& entry) : dlgkit::Dialog(IDD_COMMAND_ENTRY), entry_(entry) {}

const dlgkit::MessageMap* EntryDialog::GetMessageMap() const {
    static const dlgkit::MessageEntry entries[] = {
        dlgkit::OnCommand<&EntryDialog::OnKindChanged>(IDC_CE_KIND, CBN_SELCHANGE),
    };
    static const dlgkit::MessageMap map{dlgkit::Dialog::GetMessageMap(), entries};
    return &map;
}

BOOL EntryDialog::OnInitDialog() {
    FillChoices(Item(IDC_CE_KIND), lbtext::kEntryKinds, static_cast<int>(entry_.kind));
    FillChoices(Item(IDC_CE_CHECKSUM), lbtext::kChecksumChoices, static_cast<int>(entry_.checksum));
    SetItemText(IDC_CE_NAME, FromUtf8(entry_.name));
    SetItemText(IDC_CE_DATA, PayloadField(entry_.data));
    SetChecked(IDC_CE_HEX, entry_.data.hex);
    SetChecked(IDC_CE_NEWLINE, entry_.newLine);
    SetItemText(IDC_CE_PAUSE, std::to_wstring(entry_.pauseMs));
    SetItemText(IDC_CE_TIMEOUT, std::to_wstring(entry_.timeoutMs));
    OnKindChanged();
    return TRUE;
}

void EntryDialog::OnKindChanged() {
    const bool wait = dlgkit::ComboBox(Item(IDC_CE_KIND)).CurSel() == 1;
    EnableItem(IDC_CE_NEWLINE, !wait);
    EnableItem(IDC_CE_CHECKSUM, !wait);
    EnableItem(IDC_CE_PAUSE, !wait);
    EnableItem(IDC_CE_TIMEOUT, wait);
}

void EntryDialog::OnOK() {
    EntryInput in;
    in.name = FieldText(hwnd(), IDC_CE_NAME);
    in.kind = dlgkit::ComboBox(Item(IDC_CE_KIND)).CurSel() == 1 ? EntryKind::Wait : EntryKind::Send;
    in.data = FieldText(hwnd(), IDC_CE_DATA);
    in.hex = IsChecked(IDC_CE_HEX);
    in.newLine = IsChecked(IDC_CE_NEWLINE);
    in.checksum = dlgkit::ComboBox(Item(IDC_CE_CHECKSUM)).CurSel();
    in.pause = FieldText(hwnd(), IDC_CE_PAUSE);
    in.timeout = FieldText(hwnd(), IDC_CE_TIMEOUT);
    CommandEntry checked;
    if (const FieldFault fault = CheckEntry(in, &checked)) {
        RefuseField(hwnd(), fault);
        return;
    }
    entry_ = std::move(checked);
    EndDialog(IDOK);
}

}  // namespace sendtools
