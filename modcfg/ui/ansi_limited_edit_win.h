// An edit control held to a number of bytes of the system's ANSI code page,
// the unit in which the record stores its text: typing a character that
// would not fit beeps and is dropped, and a paste puts in the longest
// beginning of the clipboard's text that fits. Text set by the program
// (WM_SETTEXT) is not limited here; a store cuts it to its field.
//
// Threads: UI thread only.
#pragma once
#include <windows.h>

#include <cstddef>

class AnsiLimitedEdit {
public:
    AnsiLimitedEdit() = default;
    ~AnsiLimitedEdit();
    AnsiLimitedEdit(const AnsiLimitedEdit&) = delete;
    AnsiLimitedEdit& operator=(const AnsiLimitedEdit&) = delete;

    // Holds `edit` to `maxBytes` bytes from now on.
    bool Attach(HWND edit, std::size_t maxBytes);

private:
    static LRESULT CALLBACK SubclassProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data);
    // True when the message was handled here (with its result in `result`).
    bool InsertWithinLimit(UINT msg, WPARAM wParam, LRESULT& result);

    HWND edit_ = nullptr;
    std::size_t maxBytes_ = 0;
};
