// Modeless tool windows and the lists of choices they show, shared by the
// programs' tools: a ToolWindow is top-level, owned by the main window and
// made on its first Show; Esc and the close box (IDCANCEL) hide it, and what
// it holds stays for the next Show. Its keyboard works as a dialog's also
// while the owner runs modally (Dialog::CreateModeless).
//
// Threads: the window's thread.
#pragma once
#include <windows.h>

#include <cstddef>

#include "dlgkit/dialog.h"
#include "platform/ui_text.h"

namespace dlgkit {

class ToolWindow : public Dialog {
public:
    ToolWindow(UINT templateId, HWND owner) : Dialog(templateId), owner_(owner) {}
    // Makes the window on first use, shows it (restored when minimised) and
    // brings it to the front.
    void Show();

protected:
    void OnCancel() override;

private:
    HWND owner_;
};

// A drop-down list of choices in the interface language, with `selected`
// chosen.
void FillChoices(HWND combo, const platform::TextPair* choices, size_t count, int selected);
template <size_t N>
void FillChoices(HWND combo, const platform::TextPair (&choices)[N], int selected) {
    FillChoices(combo, choices, N, selected);
}

}  // namespace dlgkit
