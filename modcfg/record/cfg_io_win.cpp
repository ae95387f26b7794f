// .cfg file access (see cfg_io_win.h).
#include "modcfg/record/cfg_io_win.h"

#include <windows.h>

namespace modcfg {

static HANDLE OpenCfg(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteCfgFile(const std::wstring& path, const std::uint8_t* data, std::size_t count) {
    HANDLE h = OpenCfg(path);
    if (h == INVALID_HANDLE_VALUE) return false;
    SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    DWORD written = 0;
    WriteFile(h, data, static_cast<DWORD>(count), &written, nullptr);
    CloseHandle(h);
    return true;
}

bool ReadCfgFile(const std::wstring& path, std::uint8_t* buffer, std::size_t capacity, std::size_t* read) {
    *read = 0;
    HANDLE h = OpenCfg(path);
    if (h == INVALID_HANDLE_VALUE) return false;
    SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    // ReadFile may return fewer bytes than asked; keep reading to the end of
    // the file or of the buffer.
    while (*read < capacity) {
        DWORD got = 0;
        if (!ReadFile(h, buffer + *read, static_cast<DWORD>(capacity - *read), &got, nullptr) || got == 0) break;
        *read += got;
    }
    CloseHandle(h);
    return true;
}

}  // namespace modcfg
