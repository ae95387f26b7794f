// Modeless tool windows (see tool_window.h).
#include "dlgkit/tool_window.h"

#include "platform/ui_text_win.h"

namespace dlgkit {

void ToolWindow::Show() {
    if (!hwnd() && !CreateModeless(owner_)) return;
    ShowWindow(hwnd(), IsIconic(hwnd()) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(hwnd());
}

void ToolWindow::OnCancel() { ShowWindow(hwnd(), SW_HIDE); }

void FillChoices(HWND combo, const platform::TextPair* choices, size_t count, int selected) {
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < count; ++i)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::UiWide(choices[i]).c_str()));
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

}  // namespace dlgkit
