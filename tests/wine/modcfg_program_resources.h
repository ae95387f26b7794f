// Glue tests of modcfg run the real dialog classes in-process; their
// templates come from modcfg.exe in the test's folder, loaded once.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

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
