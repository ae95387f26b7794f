// ANSI <-> Unicode conversion for the controls (see text.h).
#include "dlgkit/text.h"

#include <vector>

namespace dlgkit {

std::wstring AnsiToWide(const std::string& bytes) {
    if (bytes.empty()) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
    return out;
}

std::string WideToAnsi(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

size_t AnsiByteCount(const wchar_t* text, size_t count) {
    if (count == 0) return 0;
    const int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(count), nullptr, 0, nullptr, nullptr);
    return n > 0 ? static_cast<size_t>(n) : count;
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
