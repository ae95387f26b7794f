// Open and save file dialogs (see file_dialog.h).
#include "dlgkit/file_dialog.h"

#include <commdlg.h>

#include <vector>

namespace dlgkit {

FileDialog::FileDialog(bool open, const std::wstring& filter, DWORD flags, const std::wstring& defaultExt,
                       const std::wstring& fileName)
    : open_(open), filter_(filter), flags_(flags), defaultExt_(defaultExt), path_(fileName) {}

bool FileDialog::DoModal(HWND owner) {
    // "A|a|B|b||" -> "A\0a\0B\0b\0\0"
    std::wstring filter = filter_;
    for (wchar_t& c : filter)
        if (c == L'|') c = L'\0';
    // Two terminators close the list even without trailing separators: "All|*.*" becomes
    // "All\0*.*\0\0".
    filter.push_back(L'\0');
    filter.push_back(L'\0');

    std::vector<wchar_t> name(MAX_PATH, L'\0');
    // Copies at most 259 characters, so the last element stays zero and terminates a longer name,
    // which is cut.
    path_.copy(name.data(), name.size() - 1);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    ofn.lpstrDefExt = defaultExt_.empty() ? nullptr : defaultExt_.c_str();
    ofn.Flags = flags_ | OFN_EXPLORER | OFN_NOCHANGEDIR;
    const BOOL ok = open_ ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
    // Cancelling and failing, for example on a path too long for the buffer, look the same to the
    // caller; path_ keeps its previous value.
    if (!ok) return false;
    path_ = name.data();
    return true;
}

}  // namespace dlgkit
