// The command list window (see command_list_win.h).
#include "linkbench/sendtools/command_list_win.h"

#include <commctrl.h>

#include <mutex>
#include <string>
#include <utility>

#include "dlgkit/controls.h"
#include "linkbench/resources/resource.h"
#include "linkbench/sendtools/entry_dialog_win.h"
#include "linkbench/sendtools/sequence_win.h"
#include "linkbench/sendtools/toolfiles.h"
#include "linkbench/sendtools/ui_win.h"

namespace sendtools {

namespace {

const int kColumnWidths[4] = {54, 90, 56, 46};  // dialog units

}  // namespace

// A run under way: the pane it runs on and what it tells the window, which
// its worker reaches through posted calls only. Shared by the window and the
// run's worker; the window lives as long as the program.
struct CommandListDialog::Run : RunReport, std::enable_shared_from_this<Run> {
    CommandListDialog* window = nullptr;
    platform::UiThread* ui = nullptr;
    int pane = 0;
    std::mutex lock;
    std::wstring state;   // (lock) the latest state line
    bool posted = false;  // (lock) a call that shows it is on its way

    // A stream of states costs the window one call at a time.
    void State(const std::wstring& text) override {
        {
            std::lock_guard<std::mutex> hold(lock);
            state = text;
            if (posted) return;
            posted = true;
        }
        std::shared_ptr<Run> self = shared_from_this();
        ui->Post([self] {
            std::wstring now;
            {
                std::lock_guard<std::mutex> hold(self->lock);
                now = self->state;
                self->posted = false;
            }
            if (self->window->run_ == self) self->window->SetItemText(IDC_CL_STATE, now);
        });
    }
    void Ended(const std::wstring& text) override {
        std::shared_ptr<Run> self = shared_from_this();
        ui->Post([self, text] { self->window->RunEnded(self.get(), text); });
    }
    void TooLong(size_t bytes, const platform::StopSignal& stop) override {
        HWND w = window->hwnd();
        const std::wstring text = Formatted(lbtext::kDatagramTooLong, static_cast<unsigned>(bytes));
        ui->CallOwned([w, text] { Box(w, text, lbtext::kWarningCaption, MB_ICONWARNING); }, &stop);
    }
};

CommandListDialog::CommandListDialog(HWND owner, PaneTools* const (&tools)[2])
    : ToolWindow(IDD_COMMAND_LIST, owner), tools_{tools[0], tools[1]} {}

CommandListDialog::~CommandListDialog() = default;

const dlgkit::MessageMap* CommandListDialog::GetMessageMap() const {
    static const dlgkit::MessageEntry entries[] = {
        dlgkit::OnCommand<&CommandListDialog::OnAdd>(IDC_CL_ADD),
        dlgkit::OnCommand<&CommandListDialog::OnEdit>(IDC_CL_EDIT),
        dlgkit::OnCommand<&CommandListDialog::OnRemove>(IDC_CL_REMOVE),
        dlgkit::OnCommand<&CommandListDialog::OnUp>(IDC_CL_UP),
        dlgkit::OnCommand<&CommandListDialog::OnDown>(IDC_CL_DOWN),
        dlgkit::OnCommand<&CommandListDialog::OnSend>(IDC_CL_SEND),
        dlgkit::OnCommand<&CommandListDialog::OnSendAll>(IDC_CL_SEND_ALL),
        dlgkit::OnCommand<&CommandListDialog::OnStop>(IDC_CL_STOP),
        dlgkit::OnCommand<&CommandListDialog::OnSave>(IDC_CL_SAVE),
        dlgkit::OnCommand<&CommandListDialog::OnLoad>(IDC_CL_LOAD),
        dlgkit::OnNotify<&CommandListDialog::OnListDoubleClick>(IDC_CL_LIST, NM_DBLCLK),
        dlgkit::OnNotify<&CommandListDialog::OnListChanged>(IDC_CL_LIST, LVN_ITEMCHANGED),
    };
    static const dlgkit::MessageMap map{dlgkit::Dialog::GetMessageMap(), entries};
    return &map;
}

BOOL CommandListDialog::OnInitDialog() {
    AddColumns(hwnd(), IDC_CL_LIST, lbtext::kCommandColumns, kColumnWidths);
    FillChoices(Item(IDC_CL_TARGET), lbtext::kPaneChoices, 0);
    SetItemText(IDC_CL_REPEAT, L"1");
    Refill(-1);
    return TRUE;
}

void CommandListDialog::OnOK() {
    if (GetFocus() == Item(IDC_CL_LIST)) OnSend();
}

// ---- the list

void CommandListDialog::Refill(int select) {
    dlgkit::ListCtrl list(Item(IDC_CL_LIST));
    {
        DrawingHeld held(list.hwnd());
        list.DeleteAllItems();
        for (size_t i = 0; i < entries_.size(); ++i) {
            const CommandEntry& e = entries_[i];
            const int row = list.InsertItem(static_cast<int>(i), FromUtf8(EscapeText(e.name)));
            list.SetItemText(row, 1, FromUtf8(PayloadDisplay(e.data)));
            const bool wait = e.kind == EntryKind::Wait;
            list.SetItemText(row, 2,
                             wait ? std::wstring() : Ui(lbtext::kChecksumChoices[static_cast<size_t>(e.checksum)]));
            list.SetItemText(
                row, 3, wait ? Formatted(lbtext::kTimeoutCell, e.timeoutMs) : Formatted(lbtext::kPauseCell, e.pauseMs));
        }
    }
    list.Select(select < static_cast<int>(entries_.size()) ? select : -1);
    UpdateButtons();
}

void CommandListDialog::UpdateButtons() {
    const int sel = SelectedRow(hwnd(), IDC_CL_LIST);
    const int n = static_cast<int>(entries_.size());
    const bool running = run_ != nullptr;
    EnableItem(IDC_CL_EDIT, sel >= 0);
    EnableItem(IDC_CL_REMOVE, sel >= 0);
    EnableItem(IDC_CL_UP, sel > 0);
    EnableItem(IDC_CL_DOWN, sel >= 0 && sel < n - 1);
    EnableItem(IDC_CL_SEND, sel >= 0 && !running);
    EnableItem(IDC_CL_SEND_ALL, n > 0 && !running);
    EnableItem(IDC_CL_STOP, running);
}

void CommandListDialog::OnListChanged(NMHDR*, LRESULT*) { UpdateButtons(); }

void CommandListDialog::OnListDoubleClick(NMHDR* header, LRESULT*) {
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
    if (activate->iItem < 0) return;
    dlgkit::ListCtrl(Item(IDC_CL_LIST)).Select(activate->iItem);
    OnSend();
}

void CommandListDialog::OnAdd() {
    EntryDialog dialog{CommandEntry{}};
    if (dialog.DoModal(hwnd()) != IDOK) return;
    const int sel = SelectedRow(hwnd(), IDC_CL_LIST);
    const size_t at = sel >= 0 ? static_cast<size_t>(sel) + 1 : entries_.size();
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), dialog.Entry());
    Refill(static_cast<int>(at));
}

void CommandListDialog::OnEdit() {
    const int sel = SelectedRow(hwnd(), IDC_CL_LIST);
    if (sel < 0) return;
    EntryDialog dialog(entries_[static_cast<size_t>(sel)]);
    if (dialog.DoModal(hwnd()) != IDOK) return;
    entries_[static_cast<size_t>(sel)] = dialog.Entry();
    Refill(sel);
}

void CommandListDialog::OnRemove() {
    const int sel = SelectedRow(hwnd(), IDC_CL_LIST);
    if (sel < 0) return;
    entries_.erase(entries_.begin() + sel);
    Refill(sel < static_cast<int>(entries_.size()) ? sel : sel - 1);
}

void CommandListDialog::Move(int from, int to) {
    if (from < 0 || to < 0 || from >= static_cast<int>(entries_.size()) || to >= static_cast<int>(entries_.size()))
        return;
    std::swap(entries_[static_cast<size_t>(from)], entries_[static_cast<size_t>(to)]);
    Refill(to);
}

void CommandListDialog::OnUp() {
    const int sel = SelectedRow(hwnd(), IDC_CL_LIST);
    Move(sel, sel - 1);
}

void CommandListDialog::OnDown() {
    const int sel = SelectedRow(hwnd(), IDC_CL_LIST);
    if (sel >= 0) Move(sel, sel + 1);
}

// ---- runs

void CommandListDialog::OnSend() {
    const int sel = SelectedRow(hwnd(), IDC_CL_LIST);
    if (sel < 0 || run_) return;
    Start({entries_[static_cast<size_t>(sel)]}, 1);
}

void CommandListDialog::OnSendAll() {
    if (run_ || entries_.empty()) return;
    uint32_t passes = 1;
    if (const FieldFault fault = CheckRepeat(ToUtf8(ItemText(IDC_CL_REPEAT)), &passes)) {
        RefuseField(hwnd(), fault);
        return;
    }
    Start(entries_, passes);
}

void CommandListDialog::Start(std::vector<CommandEntry> entries, uint32_t passes) {
    const int pane = dlgkit::ComboBox(Item(IDC_CL_TARGET)).CurSel() == 1 ? 1 : 0;
    PaneTools* tools = tools_[pane];
    auto run = std::make_shared<Run>();
    run->window = this;
    run->ui = &tools->Pane().Ui();
    run->pane = pane;
    // The body holds what it uses: the run (its report) and its own copy of the entries.
    auto body = [tools, run, entries = std::move(entries), passes](const platform::StopSignal& stop) {
        RunCommands(*tools, entries, passes, *run, stop);
    };
    switch (tools->Pane().Transmit().StartMessageJob(body)) {
    case panes::TransmitPath::JobStart::Started:
        run_ = run;
        SetItemText(IDC_CL_STATE, L"");
        UpdateButtons();
        return;
    case panes::TransmitPath::JobStart::SendJobRunning:
        Box(hwnd(), Ui(lbtext::kPaneSendRunning), lbtext::kWarningCaption, MB_ICONWARNING);
        return;
    case panes::TransmitPath::JobStart::MessageJobRunning:
        Box(hwnd(), Ui(lbtext::kCommandListRunning), lbtext::kWarningCaption, MB_ICONWARNING);
        return;
    case panes::TransmitPath::JobStart::NotReady: return;  // the pane's own warning was shown
    }
}

void CommandListDialog::RunEnded(const Run* run, const std::wstring& state) {
    if (run_.get() != run) return;  // a run that was already given up
    run_.reset();
    SetItemText(IDC_CL_STATE, state);
    UpdateButtons();
}

// The run ends at its next look at its stop (a few milliseconds) and
// reports "已停止" itself.
void CommandListDialog::OnStop() { StopRun(); }

void CommandListDialog::StopRun() {
    if (run_) tools_[run_->pane]->Pane().Transmit().StopMessageJob();
}

// ---- files

void CommandListDialog::OnSave() { SaveToolFile(hwnd(), kCommandFiles, SaveCommandFile(entries_)); }

void CommandListDialog::OnLoad() {
    std::vector<CommandEntry> loaded;
    if (!LoadToolFile(hwnd(), kCommandFiles, LoadCommandFile, &loaded)) return;
    entries_ = std::move(loaded);
    Refill(entries_.empty() ? -1 : 0);
}

}  // namespace sendtools
