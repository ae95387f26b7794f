// Control texts (see text.h).
#include "dlgkit/text.h"

#include <vector>

#include "platform/codepage_win.h"

namespace dlgkit {

std::wstring GetText(HWND wnd) {
    if (!wnd) return {};
    const int len = GetWindowTextLengthW(wnd);
    std::vector<wchar_t> buf(static_cast<size_t>(len) + 2, L'\0');
    const int got = GetWindowTextW(wnd, buf.data(), len + 1);
    // The reported length may exceed the real one, so the count actually copied sizes the result;
    // an empty text or a failed read gives an empty string.
    return std::wstring(buf.data(), static_cast<size_t>(got > 0 ? got : 0));
}

void SetText(HWND wnd, const std::wstring& text) {
    // The text ends at its first zero character, if it contains one.
    if (wnd) SetWindowTextW(wnd, text.c_str());
}

std::string GetTextAnsi(HWND wnd) { return platform::WideToBytes(GetText(wnd)); }

void SetTextAnsi(HWND wnd, const std::string& bytes) { SetText(wnd, platform::BytesToWide(bytes)); }

}  // namespace dlgkit
