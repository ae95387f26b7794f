// The auto-replies window (see auto_reply_win.h).
#include "linkbench/sendtools/auto_reply_win.h"

#include <commctrl.h>

#include <memory>
#include <string>

#include "dlgkit/controls.h"
#include "linkbench/resources/resource.h"
#include "linkbench/sendtools/message.h"
#include "linkbench/sendtools/rule_dialog_win.h"
#include "linkbench/sendtools/toolfiles.h"
#include "linkbench/sendtools/ui_win.h"

namespace sendtools {

namespace {

const int kColumnWidths[6] = {24, 30, 66, 76, 30, 30};  // dialog units

}  // namespace

AutoReplyDialog::AutoReplyDialog(HWND owner, platform::UiThread& ui) : ToolWindow(IDD_AUTO_REPLY, owner), ui_(ui) {}

void AutoReplyDialog::SetPanes(PaneTools* serial, PaneTools* net) {
    panes_[0] = serial;
    panes_[1] = net;
}

const dlgkit::MessageMap* AutoReplyDialog::GetMessageMap() const {
    static const dlgkit::MessageEntry entries[] = {
        dlgkit::OnCommand<&AutoReplyDialog::OnAdd>(IDC_AR_ADD),
        dlgkit::OnCommand<&AutoReplyDialog::OnEdit>(IDC_AR_EDIT),
        dlgkit::OnCommand<&AutoReplyDialog::OnRemove>(IDC_AR_REMOVE),
        dlgkit::OnCommand<&AutoReplyDialog::OnSave>(IDC_AR_SAVE),
        dlgkit::OnCommand<&AutoReplyDialog::OnLoad>(IDC_AR_LOAD),
        dlgkit::OnCommand<&AutoReplyDialog::OnEnableBox>(IDC_AR_ENABLE),
        dlgkit::OnNotify<&AutoReplyDialog::OnListDoubleClick>(IDC_AR_LIST, NM_DBLCLK),
        dlgkit::OnNotify<&AutoReplyDialog::OnListChanged>(IDC_AR_LIST, LVN_ITEMCHANGED),
    };
    static const dlgkit::MessageMap map{dlgkit::Dialog::GetMessageMap(), entries};
    return &map;
}

BOOL AutoReplyDialog::OnInitDialog() {
    AddColumns(hwnd(), IDC_AR_LIST, lbtext::kRuleColumns, kColumnWidths);
    SetChecked(IDC_AR_ENABLE, false);
    Refill(-1);
    return TRUE;
}

void AutoReplyDialog::OnOK() {
    if (GetFocus() == Item(IDC_AR_LIST)) OnEdit();
}

// ---- the list

void AutoReplyDialog::Refill(int select) {
    dlgkit::ListCtrl list(Item(IDC_AR_LIST));
    {
        DrawingHeld held(list.hwnd());
        list.DeleteAllItems();
        for (size_t i = 0; i < rules_.size(); ++i) {
            const ReplyRule& r = rules_[i];
            const int row = list.InsertItem(static_cast<int>(i), Ui(r.on ? lbtext::kRuleOn : lbtext::kRuleOff));
            list.SetItemText(row, 1, Ui(lbtext::kPaneChoices[static_cast<size_t>(r.pane)]));
            list.SetItemText(row, 2, FromUtf8(PayloadDisplay(r.pattern)));
            const std::string reply = PayloadDisplay(r.reply);
            list.SetItemText(
                row, 3,
                r.checksum == Checksum::None
                    ? FromUtf8(reply)
                    : Formatted(lbtext::kReplyWithChecksum, reply.c_str(),
                                platform::UiText(lbtext::kChecksumChoices[static_cast<size_t>(r.checksum)])));
            list.SetItemText(row, 4, Formatted(lbtext::kDelayCell, r.delayMs));
            list.SetItemText(row, 5, Ui(r.once ? lbtext::kRuleOnce : lbtext::kRuleEvery));
        }
    }
    list.Select(select < static_cast<int>(rules_.size()) ? select : -1);
    UpdateButtons();
}

void AutoReplyDialog::UpdateButtons() {
    const int sel = SelectedRow(hwnd(), IDC_AR_LIST);
    EnableItem(IDC_AR_EDIT, sel >= 0);
    EnableItem(IDC_AR_REMOVE, sel >= 0);
}

void AutoReplyDialog::OnListChanged(NMHDR*, LRESULT*) { UpdateButtons(); }

void AutoReplyDialog::OnListDoubleClick(NMHDR* header, LRESULT*) {
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
    if (activate->iItem < 0) return;
    dlgkit::ListCtrl(Item(IDC_AR_LIST)).Select(activate->iItem);
    OnEdit();
}

void AutoReplyDialog::PushRules() {
    for (int p = 0; p < 2; ++p) {
        if (!panes_[p]) continue;
        std::vector<ReplyEngine::Rule> rules;
        for (size_t i = 0; i < rules_.size(); ++i) {
            const ReplyRule& r = rules_[i];
            if (!r.on || static_cast<int>(r.pane) != p) continue;
            auto message = std::make_shared<const std::string>(BuildMessage(PayloadBytes(r.reply), false, r.checksum));
            if (message->empty()) continue;  // a rule without a reply sends nothing
            ReplyEngine::Rule rule;
            rule.id = ids_[i];
            rule.pattern = PayloadBytes(r.pattern);
            rule.message = std::move(message);
            rule.delayMs = r.delayMs;
            rule.once = r.once;
            rules.push_back(std::move(rule));
        }
        panes_[p]->Replies().SetRules(std::move(rules));
    }
}

void AutoReplyDialog::OnAdd() {
    RuleDialog dialog{ReplyRule{}};
    if (dialog.DoModal(hwnd()) != IDOK) return;
    const int sel = SelectedRow(hwnd(), IDC_AR_LIST);
    const size_t at = sel >= 0 ? static_cast<size_t>(sel) + 1 : rules_.size();
    rules_.insert(rules_.begin() + static_cast<std::ptrdiff_t>(at), dialog.Rule());
    ids_.insert(ids_.begin() + static_cast<std::ptrdiff_t>(at), NewId());
    PushRules();
    Refill(static_cast<int>(at));
}

void AutoReplyDialog::OnEdit() {
    const int sel = SelectedRow(hwnd(), IDC_AR_LIST);
    if (sel < 0) return;
    RuleDialog dialog(rules_[static_cast<size_t>(sel)]);
    if (dialog.DoModal(hwnd()) != IDOK) return;
    rules_[static_cast<size_t>(sel)] = dialog.Rule();
    ids_[static_cast<size_t>(sel)] = NewId();  // a changed rule answers as a new one
    PushRules();
    Refill(sel);
}

void AutoReplyDialog::OnRemove() {
    const int sel = SelectedRow(hwnd(), IDC_AR_LIST);
    if (sel < 0) return;
    rules_.erase(rules_.begin() + sel);
    ids_.erase(ids_.begin() + sel);
    PushRules();
    Refill(sel < static_cast<int>(rules_.size()) ? sel : sel - 1);
}

// ---- on and off

void AutoReplyDialog::SetOn(bool on) {
    on_.store(on);
    for (PaneTools* p : panes_) {
        if (!p) continue;
        if (on)
            p->Replies().Start();
        else
            p->Replies().Stop();
    }
}

void AutoReplyDialog::OnEnableBox() { SetOn(IsChecked(IDC_AR_ENABLE)); }

void AutoReplyDialog::TurnOff() {
    SetOn(false);
    if (hwnd()) SetChecked(IDC_AR_ENABLE, false);
}

void AutoReplyDialog::OnStorm() {
    on_.store(false);  // no further reply from either pane, from now on
    ui_.Post([this] {
        // Both panes may trip: the first one unchecks the box and says so.
        if (!hwnd() || !IsChecked(IDC_AR_ENABLE)) return;
        TurnOff();
        Box(hwnd(), Ui(lbtext::kReplyStorm), lbtext::kWarningCaption, MB_ICONWARNING);
    });
}

void AutoReplyDialog::OnTooLong(size_t bytes) {
    ui_.Post([this, bytes] {
        // One box at a time: a stream of frames would raise one each.
        if (tooLongShown_ || !hwnd()) return;
        tooLongShown_ = true;
        Box(hwnd(), Formatted(lbtext::kDatagramTooLong, static_cast<unsigned>(bytes)), lbtext::kWarningCaption,
            MB_ICONWARNING);
        tooLongShown_ = false;
    });
}

// ---- files

void AutoReplyDialog::OnSave() { SaveToolFile(hwnd(), kRuleFiles, SaveRuleFile(rules_)); }

void AutoReplyDialog::OnLoad() {
    std::vector<ReplyRule> loaded;
    if (!LoadToolFile(hwnd(), kRuleFiles, LoadRuleFile, &loaded)) return;
    // A loaded file answers nothing until the user turns auto-replies on.
    TurnOff();
    rules_ = std::move(loaded);
    ids_.clear();
    for (size_t i = 0; i < rules_.size(); ++i) ids_.push_back(NewId());
    PushRules();
    Refill(rules_.empty() ? -1 : 0);
}

}  // namespace sendtools
