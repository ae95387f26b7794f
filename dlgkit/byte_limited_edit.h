// An edit control held to a number of bytes of the system's ANSI code page
// (the control itself counts its own UTF-16 units): typing a character that
// would not fit beeps and is dropped, and a paste puts in the longest
// beginning of the clipboard's text that fits. Text set by the program
// (WM_SETTEXT, EM_REPLACESEL) is not limited here.
//
// Two kinds of edit:
//   - Lines::Single: a one-line box. Control characters are the control's
//     own keys; a paste takes the clipboard's first line.
//   - Lines::Multi: a text area. Enter types CR LF and TAB is typed as a
//     character, both counted; other control characters are the control's
//     own keys; a paste takes the clipboard's whole text.
// What fits is left to the control's own handling.
//
// Threads: the control's thread only.
#pragma once
#include <windows.h>

#include <cstddef>

#include "dlgkit/subclass.h"

namespace dlgkit {

class ByteLimitedEdit : private WindowSubclass {
public:
    enum class Lines { Single, Multi };

    ByteLimitedEdit() = default;

    // Holds `edit` to `maxBytes` bytes from now on.
    bool Attach(HWND edit, size_t maxBytes, Lines lines);
    // A new limit, from the next key or paste on.
    void SetLimit(size_t maxBytes) { maxBytes_ = maxBytes; }
    size_t Limit() const { return maxBytes_; }

private:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // True when the message was handled here (its result in `result`).
    bool InsertWithinLimit(UINT msg, WPARAM wParam, LRESULT& result);

    size_t maxBytes_ = 0;
    Lines lines_ = Lines::Single;
};

}  // namespace dlgkit
