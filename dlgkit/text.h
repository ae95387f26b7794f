// The one place where bytes of the system's ANSI code page (CP_ACP) meet the
// Unicode (W) controls. Record text fields and adapter descriptions are ANSI
// bytes; every control is read and written through the W API.
#pragma once
#include <windows.h>

#include <string>

namespace dlgkit {

std::wstring AnsiToWide(const std::string& bytes);
std::string WideToAnsi(const std::wstring& text);

// Number of ANSI bytes that the wide characters [text, text + count) take.
size_t AnsiByteCount(const wchar_t* text, size_t count);

std::wstring GetText(HWND wnd);
void SetText(HWND wnd, const std::wstring& text);
std::string GetTextAnsi(HWND wnd);
void SetTextAnsi(HWND wnd, const std::string& bytes);

}  // namespace dlgkit
