// The clipboard's text for the edit controls that check a paste themselves
// before the control takes it.
//
// Called on the thread that owns `owner` (the clipboard is opened for it).
#pragma once
#include <windows.h>

#include <string>

namespace platform {

// The clipboard's Unicode text, whole (up to its terminating zero). Empty
// when the clipboard holds no text or cannot be opened just now.
std::wstring ClipboardText(HWND owner);

}  // namespace platform
