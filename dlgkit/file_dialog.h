// The system's open and save file dialogs. The filter is written as
// "Description|pattern|...|" (pairs separated by '|', a trailing empty pair
// allowed).
#pragma once
#include <windows.h>

#include <string>

namespace dlgkit {

class FileDialog {
public:
    // `open` selects the open dialog, otherwise the save dialog. `flags` are
    // OFN_* flags (OFN_HIDEREADONLY, OFN_OVERWRITEPROMPT, OFN_FILEMUSTEXIST...),
    // `defaultExt` without the dot (empty: none), `fileName` the initial name.
    FileDialog(bool open, const std::wstring& filter, DWORD flags, const std::wstring& defaultExt = L"",
               const std::wstring& fileName = L"");
    // Shows the dialog over `owner`; true when the user chose a file.
    bool DoModal(HWND owner);
    // The chosen path.
    const std::wstring& PathName() const { return path_; }

private:
    bool open_;
    std::wstring filter_;
    DWORD flags_;
    std::wstring defaultExt_;
    std::wstring path_;
};

}  // namespace dlgkit
