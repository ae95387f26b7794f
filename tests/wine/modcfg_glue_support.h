// Support of the modcfg glue tests, which run the real dialog classes
// in-process: the program's templates, loaded once from modcfg.exe in the
// test's folder, and finding the boxes the dialogs show.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dlgkit/app.h"

inline void UseProgramResources() {
    static HMODULE module = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_INTERNET_CLASSES};
        InitCommonControlsEx(&icc);
        wchar_t path[MAX_PATH];
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring p(path);
        p.erase(p.find_last_of(L"\\/") + 1);
        p += L"modcfg.exe";
        return LoadLibraryExW(p.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }();
    ASSERT_NE(module, nullptr) << "modcfg.exe not found beside the test";
    dlgkit::SetResourceInstance(module);
}

// A visible dialog (#32770) of this process that `accept` takes, or null.
inline HWND FindProcessDialog(const std::function<bool(HWND)>& accept) {
    struct Find {
        const std::function<bool(HWND)>* accept;
        HWND found;
    } f{&accept, nullptr};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* f = reinterpret_cast<Find*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            wchar_t cls[32] = {};
            GetClassNameW(w, cls, 32);
            if (pid == GetCurrentProcessId() && std::wstring(cls) == L"#32770" && IsWindowVisible(w) &&
                (*f->accept)(w)) {
                f->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
}
