// What the send tools' dialogs share on Win32: texts of the program's table
// (linkbench/resources/texts.h) in the language of the interface, the lists
// of choices and the list views' columns, the boxes that refuse a field or
// a file, reading and writing their files, and the bytes of a payload in
// the system's ANSI code page.
//
// Threads: the window's thread, except PayloadBytes (any thread).
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dlgkit/dialog.h"
#include "dlgkit/tool_window.h"
#include "linkbench/resources/texts.h"
#include "linkbench/sendtools/commands.h"
#include "linkbench/sendtools/toolfiles.h"
#include "platform/codepage_win.h"
#include "platform/ui_text.h"

namespace sendtools {

using platform::TextPair;

// A drop-down list of choices, with `selected` chosen.
using dlgkit::FillChoices;

// The columns of a report list view, their widths in the dialog's units;
// whole rows are selected.
void AddColumns(HWND dialog, int listId, const TextPair* titles, const int* widths, size_t count);
template <size_t N>
void AddColumns(HWND dialog, int listId, const TextPair (&titles)[N], const int (&widths)[N]) {
    AddColumns(dialog, listId, titles, widths, N);
}
// Holds a control's drawing back while many rows go in, then draws it once:
// a list view that draws after every row takes seconds for a long list.
class DrawingHeld {
public:
    explicit DrawingHeld(HWND control);
    ~DrawingHeld();
    DrawingHeld(const DrawingHeld&) = delete;
    DrawingHeld& operator=(const DrawingHeld&) = delete;

private:
    HWND control_;
};

// The row selected in a list view, or -1.
int SelectedRow(HWND dialog, int listId);

// The text of the current language, as UTF-16; with printf-style fields
// filled in (platform::UiFormat).
std::wstring Ui(const TextPair& text);
template <class... Args>
std::wstring Formatted(const TextPair& text, Args... args) {
    return platform::BytesToWide(platform::UiFormat(text, args...), CP_UTF8);
}
// UTF-8 and UTF-16 (the controls' texts).
inline std::wstring FromUtf8(const std::string& text) { return platform::BytesToWide(text, CP_UTF8); }
inline std::string ToUtf8(const std::wstring& text) { return platform::WideToBytes(text, CP_UTF8); }

// A field's text as typed (UTF-8).
std::string FieldText(HWND dialog, int id);
// A payload as its field shows it: the text as typed, or hex tokens.
std::wstring PayloadField(const Payload& payload);

// A modeless window of the send tools (dlgkit/tool_window.h).
using dlgkit::ToolWindow;

// A message box owned by `owner`.
int Box(HWND owner, const std::wstring& text, const TextPair& caption, UINT icon);
// The box that refuses a field of a dialog (the field named in its text,
// caption "提示"), then the field's control focused with its text selected.
void RefuseField(HWND dialog, const FieldFault& fault);

// The bytes a payload sends: hex as it is, text in the system's ANSI code
// page. Any thread.
std::string PayloadBytes(const Payload& payload);

// A kind of the tools' files: the save and open dialogs' filter and
// extension, and why its first line is refused when it is not the header.
struct ToolFileKind {
    const TextPair& filter;
    const wchar_t* extension;
    const TextPair& headerFault;
};
inline constexpr ToolFileKind kCommandFiles{lbtext::kCommandFileFilter, L"lbcmd", lbtext::kCommandHeaderFault};
inline constexpr ToolFileKind kRuleFiles{lbtext::kRuleFileFilter, L"lbrule", lbtext::kRuleHeaderFault};

// 保存...: the save dialog, then the whole file written (replacing one there);
// false when the user cancels, or after the box that says why the write
// failed (" 信息提示 ", owned by `owner`).
bool SaveToolFile(HWND owner, const ToolFileKind& kind, const std::string& bytes);
// 载入...: the open dialog, then the whole file read; false when the user
// cancels, or after the box that says why it could not be read.
bool OpenToolFile(HWND owner, const ToolFileKind& kind, std::string* bytes);
// The box of a file that did not load: its line and why.
void RefuseFile(HWND owner, const ToolFileKind& kind, const LoadError& error);
// 载入... with the file's loader (toolfiles.h): true with what the file holds;
// false when the user cancels or after the box that refuses the file
// (`items` untouched).
template <class T>
bool LoadToolFile(HWND owner, const ToolFileKind& kind,
                  bool (*load)(std::string_view file, std::vector<T>* items, LoadError* error), std::vector<T>* items) {
    std::string bytes;
    if (!OpenToolFile(owner, kind, &bytes)) return false;
    LoadError error;
    if (!load(bytes, items, &error)) {
        RefuseFile(owner, kind, error);
        return false;
    }
    return true;
}

}  // namespace sendtools
