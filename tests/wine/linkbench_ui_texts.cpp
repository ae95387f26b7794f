// The texts of linkbench's dialog templates against the one table of texts
// (linkbench/resources/texts.h), on dialogs made from the templates of the
// program file itself (linkbench.exe beside this test):
//
// - every template, every captioned control and every menu entry has its
//   pair in the table, whose Chinese half is the template's text;
// - in English the table's English halves replace every one of them, menu
//   entries included; in Chinese nothing changes;
// - every caption, and every caption the program puts into a control at run
//   time, fits the control's rectangle in the control's font at 96 and at
//   144 DPI: an English text must fit wherever the Chinese one does (and be
//   no wider where the Chinese one does not). Each DPI is measured by a
//   process of its own started with the user's DPI setting at that value.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "dlgkit/text.h"
#include "linkbench/resources/resource.h"
#include "linkbench/resources/texts.h"
#include "linkbench/shell/layout_win.h"
#include "platform/codepage_win.h"
#include "platform/ui_text_win.h"

namespace {

using platform::TextPair;
using platform::UiLanguage;

// The environment variable that makes a started copy of this program measure
// at the DPI it names.
const wchar_t kFitDpiVariable[] = L"LB_FIT_DPI";

std::wstring Wide(const char* utf8) { return utf8 ? platform::BytesToWide(utf8, CP_UTF8) : std::wstring(); }
std::string Utf8(const std::wstring& w) { return platform::WideToBytes(w, CP_UTF8); }

std::wstring Directory(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

std::wstring OwnPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// The program file, loaded for its resources only.
class Program {
public:
    Program() {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_INTERNET_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        module_ = LoadLibraryExW((Directory(OwnPath()) + L"linkbench.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    ~Program() {
        if (module_) FreeLibrary(module_);
    }
    HMODULE Module() const { return module_; }

    // The identifiers of every dialog template.
    std::vector<int> Dialogs() const {
        std::vector<int> ids;
        EnumResourceNamesW(
            module_, RT_DIALOG,
            [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR lp) -> BOOL {
                if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<int>*>(lp)->push_back(LOWORD(name));
                return TRUE;
            },
            reinterpret_cast<LONG_PTR>(&ids));
        return ids;
    }

    // A hidden dialog made from template `id`, with a procedure that does
    // nothing of the program's.
    HWND Make(int id) const {
        HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), RT_DIALOG);
        if (!found) return nullptr;
        const auto* tpl = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module_, found)));
        HWND dialog = CreateDialogIndirectParamW(
            module_, tpl, nullptr, [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG; }, 0);
        if (dialog) ShowWindow(dialog, SW_HIDE);
        return dialog;
    }

private:
    HMODULE module_ = nullptr;
};

const platform::DialogTexts* TableOf(int dialog) {
    return platform::FindDialogTexts(lbtext::kDialogs, std::size(lbtext::kDialogs), dialog);
}

// The captioned children of a dialog: (identifier, text); unnamed ones as
// kUnnamedControl.
std::vector<std::pair<int, std::wstring>> Captions(HWND dialog) {
    std::vector<std::pair<int, std::wstring>> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[32] = {};
        GetClassNameW(c, cls, 32);
        // Edit fields, lists and address fields hold values, not captions.
        if (lstrcmpiW(cls, L"Static") != 0 && lstrcmpiW(cls, L"Button") != 0) continue;
        const std::wstring text = dlgkit::GetText(c);
        if (text.empty()) continue;
        out.emplace_back(platform::IsUnnamedControl(c) ? platform::kUnnamedControl : GetDlgCtrlID(c), text);
    }
    return out;
}

bool PrintableAscii(const char* text) {
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80 || (c < 0x20 && c != '\r' && c != '\n' && c != '\t')) return false;
    }
    return true;
}

// Menu entries of a menu, in order: (position of its drop-down, command or 0
// for the drop-down's title, text).
struct MenuEntry {
    int position;
    int command;
    std::wstring text;
};
std::vector<MenuEntry> MenuEntries(HMENU menu) {
    std::vector<MenuEntry> out;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        wchar_t text[128] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        out.push_back({i, 0, text});
        HMENU sub = GetSubMenu(menu, i);
        for (int k = 0; sub && k < GetMenuItemCount(sub); ++k) {
            wchar_t entry[128] = {};
            GetMenuStringW(sub, static_cast<UINT>(k), entry, 128, MF_BYPOSITION);
            out.push_back({i, static_cast<int>(GetMenuItemID(sub, k)), entry});
        }
    }
    return out;
}

class LanguageScope {
public:
    explicit LanguageScope(UiLanguage language) { platform::SetUiLanguage(language); }
    ~LanguageScope() { platform::SetUiLanguage(UiLanguage::Chinese); }
};

class TemplateTexts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(program_.Module()) << "linkbench.exe beside the test"; }
    Program program_;
};

TEST_F(TemplateTexts, EveryTemplateTextHasItsPairAndEveryPairItsControl) {
    const std::vector<int> dialogs = program_.Dialogs();
    ASSERT_GE(dialogs.size(), std::size(lbtext::kDialogs));
    for (int id : dialogs) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        const platform::DialogTexts* table = TableOf(id);
        ASSERT_NE(table, nullptr) << "a template without texts in the table";
        HWND dialog = program_.Make(id);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dlgkit::GetText(dialog), Wide(table->caption.chinese)) << "caption";
        EXPECT_TRUE(PrintableAscii(table->caption.english));
        // Every captioned control has its pair, with the template's text.
        for (const auto& [control, text] : Captions(dialog)) {
            const auto entry =
                std::find_if(table->controls, table->controls + table->controlCount,
                             [&, c = control, &t = text](const platform::ControlText& e) {
                                 return e.id == c && (c != platform::kUnnamedControl || Wide(e.text.chinese) == t);
                             });
            ASSERT_NE(entry, table->controls + table->controlCount)
                << "control " << control << " \"" << Utf8(text) << "\" has no pair";
            EXPECT_EQ(Wide(entry->text.chinese), text) << "control " << control;
        }
        // Every pair names a control of the template, in English only with
        // English letters.
        std::vector<HWND> taken;
        for (size_t i = 0; i < table->controlCount; ++i) {
            const platform::ControlText& e = table->controls[i];
            HWND c = platform::FindTextControl(dialog, e, e.text.chinese, taken);
            EXPECT_TRUE(c) << "the pair of control " << e.id << " (" << e.text.chinese << ") names no control";
            taken.push_back(c);
            if (c) {
                EXPECT_EQ(dlgkit::GetText(c), Wide(e.text.chinese)) << "control " << e.id;
            }
            EXPECT_TRUE(e.text.english && *e.text.english) << "control " << e.id;
            if (e.text.english) {
                EXPECT_TRUE(PrintableAscii(e.text.english)) << e.text.english;
            }
        }
        // The menu: every entry and drop-down title has its pair.
        if (HMENU menu = GetMenu(dialog)) {
            const std::vector<MenuEntry> entries = MenuEntries(menu);
            EXPECT_EQ(entries.size(), table->menuCount);
            for (const MenuEntry& m : entries) {
                const auto pair =
                    std::find_if(table->menu, table->menu + table->menuCount, [&](const platform::MenuText& t) {
                        return t.command == m.command && (m.command != 0 || t.position == m.position);
                    });
                ASSERT_NE(pair, table->menu + table->menuCount) << "menu entry " << Utf8(m.text);
                EXPECT_EQ(Wide(pair->text.chinese), m.text);
                EXPECT_TRUE(PrintableAscii(pair->text.english));
            }
        } else {
            EXPECT_EQ(table->menuCount, 0u) << "menu texts for a template without a menu";
        }
        DestroyWindow(dialog);
    }
}

TEST_F(TemplateTexts, EnglishReplacesEveryTextAndChineseKeepsTheTemplates) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Chinese}) {
        const bool english = language == UiLanguage::English;
        LanguageScope scope(language);
        for (const platform::DialogTexts& table : lbtext::kDialogs) {
            SCOPED_TRACE(std::string(english ? "English, " : "Chinese, ") + "dialog " + std::to_string(table.dialog));
            HWND dialog = program_.Make(table.dialog);
            ASSERT_TRUE(dialog);
            const std::vector<std::pair<int, std::wstring>> before = Captions(dialog);
            std::vector<MenuEntry> menuBefore;
            if (HMENU menu = GetMenu(dialog)) menuBefore = MenuEntries(menu);
            platform::ApplyDialogTexts(dialog, table);
            EXPECT_EQ(dlgkit::GetText(dialog), Wide(table.caption.In(language)));
            if (english) {
                // Each control shows its English half; unnamed labels in
                // their order.
                std::vector<std::wstring> unnamed, unnamedWanted;
                for (const auto& [control, text] : Captions(dialog)) {
                    if (control == platform::kUnnamedControl) {
                        unnamed.push_back(text);
                        continue;
                    }
                    const auto e = std::find_if(table.controls, table.controls + table.controlCount,
                                                [c = control](const platform::ControlText& x) { return x.id == c; });
                    ASSERT_NE(e, table.controls + table.controlCount);
                    EXPECT_EQ(Utf8(text), e->text.english) << "control " << control;
                }
                for (size_t i = 0; i < table.controlCount; ++i)
                    if (table.controls[i].id == platform::kUnnamedControl)
                        unnamedWanted.push_back(Wide(table.controls[i].text.english));
                std::sort(unnamed.begin(), unnamed.end());
                std::sort(unnamedWanted.begin(), unnamedWanted.end());
                EXPECT_EQ(unnamed, unnamedWanted);
                if (HMENU menu = GetMenu(dialog)) {
                    const std::vector<MenuEntry> entries = MenuEntries(menu);
                    ASSERT_EQ(entries.size(), table.menuCount);
                    for (size_t i = 0; i < entries.size(); ++i) {
                        const auto t =
                            std::find_if(table.menu, table.menu + table.menuCount, [&](const platform::MenuText& m) {
                                return m.command == entries[i].command &&
                                       (m.command != 0 || m.position == entries[i].position);
                            });
                        ASSERT_NE(t, table.menu + table.menuCount);
                        EXPECT_EQ(Utf8(entries[i].text), t->text.english);
                    }
                }
            } else {
                EXPECT_EQ(Captions(dialog), before) << "Chinese keeps the template's texts";
                if (HMENU menu = GetMenu(dialog)) {
                    const std::vector<MenuEntry> after = MenuEntries(menu);
                    ASSERT_EQ(after.size(), menuBefore.size());
                    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].text, menuBefore[i].text);
                }
            }
            DestroyWindow(dialog);
        }
    }
}

// ---- the fit of every caption

// A text a control can show, in both languages: the template's pair, or one
// that the program puts there at run time (formatted with the widest
// arguments it can get).
struct Shown {
    int dialog;
    int control;
    std::string chinese, english;
};

std::string Format(const TextPair& text, UiLanguage language, const char* s, unsigned n) {
    platform::SetUiLanguage(language);
    std::string out = platform::UiFormat(text, s, n);
    platform::SetUiLanguage(UiLanguage::Chinese);
    return out;
}

// Texts the program sets at run time, beside the templates' own.
std::vector<Shown> RunTimeTexts() {
    std::vector<Shown> out;
    auto add = [&out](int control, const TextPair& text, const char* s = "", unsigned n = 0) {
        out.push_back(
            {IDD_MAIN, control, Format(text, UiLanguage::Chinese, s, n), Format(text, UiLanguage::English, s, n)});
    };
    for (const TextPair* t : {&lbtext::kOpen, &lbtext::kClose}) add(IDC_OPEN_PORT, *t);
    for (const TextPair* t : {&lbtext::kCreate, &lbtext::kListen, &lbtext::kConnect, &lbtext::kDisconnect})
        add(IDC_SESSION, *t);
    for (int button : {IDC_S_SEND, IDC_N_SEND})
        for (const TextPair* t : {&lbtext::kSend, &lbtext::kStartSending, &lbtext::kStopSending}) add(button, *t);
    add(IDC_SERIAL_STATUS, lbtext::kSerialOpened, "COM256");
    add(IDC_SERIAL_STATUS, lbtext::kSerialClosed);
    for (const TextPair* t :
         {&lbtext::kNetListening, &lbtext::kNetClientConnected, &lbtext::kNetConnected, &lbtext::kNetUdpOpen,
          &lbtext::kNetServerGone, &lbtext::kNetClosed, &lbtext::kNetClientGone})
        add(IDC_NET_STATUS, *t);
    add(IDC_NET_STATUS, lbtext::kNetClientAddress, "255.255.255.255", 65535);
    // A command-list run's state line, with a name of 20 characters.
    for (const TextPair* t :
         {&lbtext::kRunSending, &lbtext::kRunWaiting, &lbtext::kRunTimedOut, &lbtext::kRunDone, &lbtext::kRunStopped})
        out.push_back({IDD_COMMAND_LIST, IDC_CL_STATE, Format(*t, UiLanguage::Chinese, "Modbus read holding", 0),
                       Format(*t, UiLanguage::English, "Modbus read holding", 0)});
    return out;
}

// The width a control leaves its caption, in pixels: a label or status field
// its client width, a push button less its edges, a check box or radio
// button less its box and the gap after it, a group box less the frame's
// corners at both ends of its title. 0 for controls without a caption.
int CaptionRoom(HWND control, int dpi) {
    wchar_t cls[32] = {};
    GetClassNameW(control, cls, 32);
    RECT rc;
    GetClientRect(control, &rc);
    const int width = rc.right - rc.left;
    if (lstrcmpiW(cls, L"Static") == 0) return width;
    if (lstrcmpiW(cls, L"Button") != 0) return 0;
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON: return width - 2 * MulDiv(4, dpi, 96);
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        const int box = std::max(GetSystemMetrics(SM_CXMENUCHECK), MulDiv(13, dpi, 96));
        return width - box - MulDiv(4, dpi, 96);
    }
    case BS_GROUPBOX: return width - 2 * MulDiv(8, dpi, 96);
    default: return 0;
    }
}

SIZE Extent(HWND control, const std::string& utf8) {
    HDC dc = GetDC(control);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    const std::wstring text = Wide(utf8.c_str());
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

// Run by the copy of this program that the test below starts for each DPI.
TEST(CaptionFitAtOneDpi, EnglishCaptionsFitWhereTheChineseOnesDo) {
    wchar_t value[16] = {};
    if (!GetEnvironmentVariableW(kFitDpiVariable, value, 16)) GTEST_SKIP() << "started by CaptionFit";
    const int dpi = _wtoi(value);
    HDC screen = GetDC(nullptr);
    const int measured = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(measured, dpi) << "the DPI setting did not take";

    Program program;
    ASSERT_TRUE(program.Module());
    std::vector<Shown> shown = RunTimeTexts();
    for (const platform::DialogTexts& table : lbtext::kDialogs)
        for (size_t i = 0; i < table.controlCount; ++i)
            shown.push_back(
                {table.dialog, table.controls[i].id, table.controls[i].text.chinese, table.controls[i].text.english});
    std::map<int, HWND> dialogs;
    for (const platform::DialogTexts& table : lbtext::kDialogs) {
        HWND dialog = program.Make(table.dialog);
        ASSERT_TRUE(dialog) << table.dialog;
        // The main window lays its controls out as it opens: the status
        // fields take their widths from the layout.
        if (table.dialog == IDD_MAIN) {
            WindowLayout layout;
            layout.Measure(dialog);
            layout.Apply(dialog);
        }
        dialogs[table.dialog] = dialog;
    }
    std::vector<HWND> taken;
    int measuredTexts = 0;
    for (const Shown& s : shown) {
        const platform::ControlText entry{s.control, {s.chinese.c_str(), s.english.c_str()}};
        HWND control = platform::FindTextControl(dialogs[s.dialog], entry, s.chinese.c_str());
        ASSERT_TRUE(control) << s.dialog << "/" << s.control;
        const int room = CaptionRoom(control, dpi);
        if (room == 0) continue;
        RECT rc;
        GetClientRect(control, &rc);
        const SIZE zh = Extent(control, s.chinese), en = Extent(control, s.english);
        const bool zhFits = zh.cx <= room && zh.cy <= rc.bottom;
        const bool enFits = en.cx <= room && en.cy <= rc.bottom;
        ++measuredTexts;
        std::printf("%4d dpi %3d/%-5d room %4d  %4ld %-36s %4ld %s%s\n", dpi, s.dialog, s.control, room, zh.cx,
                    s.chinese.c_str(), en.cx, s.english.c_str(), enFits ? "" : "  <- does not fit");
        EXPECT_TRUE(enFits || (!zhFits && en.cx <= zh.cx))
            << "at " << dpi << " DPI, \"" << s.english << "\" (" << en.cx << " x " << en.cy << ") does not fit control "
            << s.control << " of dialog " << s.dialog << " (" << room << " x " << rc.bottom << ")"
            << (zhFits ? ", where \"" + s.chinese + "\" does" : std::string());
    }
    EXPECT_GT(measuredTexts, 60);
    for (const auto& d : dialogs) DestroyWindow(d.second);
}

// Sets the user's DPI (HKCU\Control Panel\Desktop, LogPixels) for the
// programs started while it lives, and puts the earlier setting back.
class DpiSetting {
public:
    explicit DpiSetting(DWORD dpi) {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &key_, nullptr);
        DWORD size = sizeof old_;
        had_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old_), &size) ==
               ERROR_SUCCESS;
        RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    ~DpiSetting() {
        if (had_)
            RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_), sizeof old_);
        else
            RegDeleteValueW(key_, L"LogPixels");
        RegCloseKey(key_);
    }

private:
    HKEY key_ = nullptr;
    DWORD old_ = 0;
    bool had_ = false;
};

TEST(CaptionFit, EveryCaptionFitsItsControlAt96And144Dpi) {
    for (DWORD dpi : {96u, 144u}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        DpiSetting setting(dpi);
        SetEnvironmentVariableW(kFitDpiVariable, std::to_wstring(dpi).c_str());
        std::wstring command = L"\"" + OwnPath() + L"\" --gtest_filter=CaptionFitAtOneDpi.*";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION pi{};
        const BOOL started =
            CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
        SetEnvironmentVariableW(kFitDpiVariable, nullptr);
        ASSERT_TRUE(started);
        const DWORD waited = WaitForSingleObject(pi.hProcess, 120000);
        DWORD code = 1;
        GetExitCodeProcess(pi.hProcess, &code);
        if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        EXPECT_EQ(waited, WAIT_OBJECT_0);
        EXPECT_EQ(code, 0u) << "a caption does not fit (see the measuring run's output above)";
    }
}

}  // namespace
