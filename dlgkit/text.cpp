// Control texts (see text.h).
#include "dlgkit/text.h"

#include <vector>

#include "platform/codepage_win.h"

namespace dlgkit {

std::wstring AnsiToWide(const std::string& bytes) { return platform::BytesToWide(bytes); }

std::string WideToAnsi(const std::wstring& text) { return platform::WideToBytes(text); }

size_t AnsiByteCount(const wchar_t* text, size_t count) {
    if (count == 0) return 0;
    const size_t n = platform::WideToBytes(std::wstring_view(text, count)).size();
    return n > 0 ? n : count;
}

std::wstring GetText(HWND wnd) {
    if (!wnd) return {};
    const int len = GetWindowTextLengthW(wnd);
    std::vector<wchar_t> buf(static_cast<size_t>(len) + 2, L'\0');
    const int got = GetWindowTextW(wnd, buf.data(), len + 1);
    return std::wstring(buf.data(), static_cast<size_t>(got > 0 ? got : 0));
}

void SetText(HWND wnd, const std::wstring& text) {
    if (wnd) SetWindowTextW(wnd, text.c_str());
}

std::string GetTextAnsi(HWND wnd) { return WideToAnsi(GetText(wnd)); }

void SetTextAnsi(HWND wnd, const std::string& bytes) { SetText(wnd, AnsiToWide(bytes)); }

}  // namespace dlgkit
