// The dialog of one auto-reply rule (see rule_dialog_win.h).
#include "linkbench/sendtools/rule_dialog_win.h"

#include <string>

#include "dlgkit/controls.h"
#include "linkbench/resources/resource.h"
#include "linkbench/sendtools/ui_win.h"

namespace sendtools {

RuleDialog::RuleDialog(const ReplyRule& rule) : dlgkit::Dialog(IDD_REPLY_RULE), rule_(rule) {}

BOOL RuleDialog::OnInitDialog() {
    FillChoices(Item(IDC_RR_PANE), lbtext::kPaneChoices, static_cast<int>(rule_.pane));
    FillChoices(Item(IDC_RR_CHECKSUM), lbtext::kChecksumChoices, static_cast<int>(rule_.checksum));
    SetChecked(IDC_RR_ON, rule_.on);
    SetItemText(IDC_RR_PATTERN, PayloadField(rule_.pattern));
    SetChecked(IDC_RR_PATTERN_HEX, rule_.pattern.hex);
    SetItemText(IDC_RR_REPLY, PayloadField(rule_.reply));
    SetChecked(IDC_RR_REPLY_HEX, rule_.reply.hex);
    SetItemText(IDC_RR_DELAY, std::to_wstring(rule_.delayMs));
    SetChecked(IDC_RR_ONCE, rule_.once);
    return TRUE;
}

void RuleDialog::OnOK() {
    RuleInput in;
    in.on = IsChecked(IDC_RR_ON);
    in.pane = dlgkit::ComboBox(Item(IDC_RR_PANE)).CurSel();
    in.pattern = FieldText(hwnd(), IDC_RR_PATTERN);
    in.patternHex = IsChecked(IDC_RR_PATTERN_HEX);
    in.reply = FieldText(hwnd(), IDC_RR_REPLY);
    in.replyHex = IsChecked(IDC_RR_REPLY_HEX);
    in.checksum = dlgkit::ComboBox(Item(IDC_RR_CHECKSUM)).CurSel();
    in.delay = FieldText(hwnd(), IDC_RR_DELAY);
    in.once = IsChecked(IDC_RR_ONCE);
    ReplyRule checked;
    if (const FieldFault fault = CheckRule(in, &checked)) {
        RefuseField(hwnd(), fault);
        return;
    }
    rule_ = std::move(checked);
    EndDialog(IDOK);
}

}  // namespace sendtools
