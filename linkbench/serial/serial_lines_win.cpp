// The serial-settings dialog (see serial_lines_win.h).
#include "linkbench/serial/serial_lines_win.h"

#include <string>

#include "linkbench/resources/resource.h"
#include "linkbench/resources/texts.h"
#include "platform/ui_text_win.h"

namespace {

const UINT_PTR kLampTimer = 1;

struct Lamp {
    int id;
    DWORD bit;
};
const Lamp kLamps[] = {
    {IDC_SL_CTS, MS_CTS_ON}, {IDC_SL_DSR, MS_DSR_ON}, {IDC_SL_RI, MS_RING_ON}, {IDC_SL_DCD, MS_RLSD_ON}};

}  // namespace

SerialLinesDialog::SerialLinesDialog(SerialSession& session, HWND owner)
    : dlgkit::ToolWindow(IDD_SERIAL_LINES, owner), session_(session) {
    session_.SetLinesView(this);
}

SerialLinesDialog::~SerialLinesDialog() { session_.SetLinesView(nullptr); }

const dlgkit::MessageMap* SerialLinesDialog::GetMessageMap() const {
    static const dlgkit::MessageEntry entries[] = {
        dlgkit::OnCommand<&SerialLinesDialog::OnFlow>(IDC_SL_FLOW, CBN_SELCHANGE),
        dlgkit::OnCommand<&SerialLinesDialog::OnDtrAtOpen>(IDC_SL_DTR_OPEN, CBN_SELCHANGE),
        dlgkit::OnCommand<&SerialLinesDialog::OnRtsAtOpen>(IDC_SL_RTS_OPEN, CBN_SELCHANGE),
        dlgkit::OnCommand<&SerialLinesDialog::OnDtr>(IDC_SL_DTR),
        dlgkit::OnCommand<&SerialLinesDialog::OnRts>(IDC_SL_RTS),
        dlgkit::OnCommand<&SerialLinesDialog::OnReconnect>(IDC_SL_RECONNECT),
        dlgkit::OnMessage<&SerialLinesDialog::OnTimer>(WM_TIMER),
        dlgkit::OnMessageOrDefault<&SerialLinesDialog::OnShowWindowOrDefault>(WM_SHOWWINDOW),
    };
    static const dlgkit::MessageMap map{dlgkit::ToolWindow::GetMessageMap(), entries};
    return &map;
}

BOOL SerialLinesDialog::OnInitDialog() {
    const PortLineOptions o = session_.LineOptions();
    dlgkit::FillChoices(Item(IDC_SL_FLOW), lbtext::kFlowChoices, static_cast<int>(o.flow));
    dlgkit::FillChoices(Item(IDC_SL_DTR_OPEN), lbtext::kLevelChoices, static_cast<int>(o.dtrAtOpen));
    dlgkit::FillChoices(Item(IDC_SL_RTS_OPEN), lbtext::kLevelChoices, static_cast<int>(o.rtsAtOpen));
    PortStateChanged();
    return TRUE;
}

void SerialLinesDialog::OnFlow() {
    const int sel = static_cast<int>(SendMessageW(Item(IDC_SL_FLOW), CB_GETCURSEL, 0, 0));
    if (sel < 0 || sel > 2) return;
    session_.SetFlowControl(static_cast<FlowControl>(sel));
}

void SerialLinesDialog::OnDtrAtOpen() {
    const int sel = static_cast<int>(SendMessageW(Item(IDC_SL_DTR_OPEN), CB_GETCURSEL, 0, 0));
    if (sel >= 0 && sel <= 2) session_.SetLevelAtOpen(true, static_cast<LineLevel>(sel));
}

void SerialLinesDialog::OnRtsAtOpen() {
    const int sel = static_cast<int>(SendMessageW(Item(IDC_SL_RTS_OPEN), CB_GETCURSEL, 0, 0));
    if (sel >= 0 && sel <= 2) session_.SetLevelAtOpen(false, static_cast<LineLevel>(sel));
}

// A toggle sets its line at once; a refused one goes back to the line's
// level, and the refusal is said (PortStateChanged).
void SerialLinesDialog::OnToggle(bool dtr) {
    const int id = dtr ? IDC_SL_DTR : IDC_SL_RTS;
    session_.SetLineNow(dtr, IsChecked(id));
    SetChecked(id, session_.LineHigh(dtr));
}

void SerialLinesDialog::OnReconnect() { session_.SetAutoReconnect(IsChecked(IDC_SL_RECONNECT)); }

LRESULT SerialLinesDialog::OnTimer(WPARAM wParam, LPARAM) {
    if (wParam == kLampTimer && session_.ReadModemStatus()) ShowLamps();
    return 0;
}

// The lamps are read only while the dialog is visible.
bool SerialLinesDialog::OnShowWindowOrDefault(WPARAM wParam, LPARAM, LRESULT&) {
    if (wParam) {
        SetTimer(hwnd(), kLampTimer, kLampMs, nullptr);
        if (session_.ReadModemStatus()) ShowLamps();
    } else {
        KillTimer(hwnd(), kLampTimer);
    }
    return false;
}

void SerialLinesDialog::PortStateChanged() {
    if (!hwnd()) return;
    const bool open = session_.PortOpen();
    EnableItem(IDC_SL_DTR, open);
    EnableItem(IDC_SL_RTS, session_.RtsFree());
    SetChecked(IDC_SL_DTR, open && session_.LineHigh(true));
    SetChecked(IDC_SL_RTS, open && session_.LineHigh(false));
    SetChecked(IDC_SL_RECONNECT, session_.AutoReconnect());
    ShowLamps();
    ShowRefusals();
}

void SerialLinesDialog::ModemStatusChanged() {
    if (hwnd()) ShowLamps();
}

void SerialLinesDialog::ShowLamps() {
    const bool known = session_.ModemStatusKnown();
    const DWORD status = session_.ModemStatus();
    for (const Lamp& lamp : kLamps) SetChecked(lamp.id, known && (status & lamp.bit) != 0);
}

void SerialLinesDialog::ShowRefusals() {
    const PortRefusals& r = session_.Refusals();
    std::wstring words;
    auto add = [&words](const platform::TextPair& text) {
        if (!words.empty()) words += L"\r\n";
        words += platform::UiWide(text);
    };
    if (r.lines) add(lbtext::kLinesRefused);
    if (r.status) add(lbtext::kStatusRefused);
    if (r.flow) add(lbtext::kFlowRefused);
    if (ItemText(IDC_SL_REFUSED) != words) SetItemText(IDC_SL_REFUSED, words);
}
