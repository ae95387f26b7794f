// GUI driver of the end-to-end tests: a console program, run under Wine in the
// same prefix as the program under test, that starts the program and drives
// its windows from outside by control ID, as a user would.
//
// The protocol (requests, replies, control paths) and every verb are described
// once, at the verb table near the end of this file; `guidriver` answers the
// verb "verbs" with that table, and tests/e2e/rig.py is checked against it.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage_win.h"

namespace {

using Args = std::vector<std::string>;

struct Failure {
    std::string message;
};

[[noreturn]] void Fail(const std::string& m) { throw Failure{m}; }

std::string Decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const std::string hex = s.substr(i + 1, 2);
            out.push_back(static_cast<char>(strtol(hex.c_str(), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string Encode(const std::string& s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' ||
            c == '.') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

// Requests and replies are UTF-8; the windows speak UTF-16.
std::wstring Wide(std::string_view s) { return platform::BytesToWide(s, CP_UTF8); }

std::string Utf8(std::wstring_view w) { return platform::WideToBytes(w, CP_UTF8); }

std::string Num(long long v) { return std::to_string(v); }

long long ToInt(const std::string& s) { return strtoll(s.c_str(), nullptr, 0); }

HWND ToHwnd(const std::string& s) { return reinterpret_cast<HWND>(static_cast<intptr_t>(ToInt(s))); }

std::string HwndText(HWND h) { return Num(static_cast<long long>(reinterpret_cast<intptr_t>(h))); }

std::string Record(const std::vector<std::string>& parts) {
    std::string r;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) r += ',';
        r += Encode(parts[i]);
    }
    return r;
}

// Caption of a window without sending it a message (works while its thread
// is busy).
std::string CaptionOf(HWND h) {
    wchar_t buf[1024] = {};
    InternalGetWindowText(h, buf, 1024);
    return Utf8(buf);
}

std::string ClassOf(HWND h) {
    wchar_t buf[256] = {};
    GetClassNameW(h, buf, 256);
    return Utf8(buf);
}

// Text of a window of any process (WM_GETTEXT is marshalled by the system).
// The length is only a hint for the buffer: the window's thread may handle
// other messages between WM_GETTEXTLENGTH and WM_GETTEXT and change the text
// meanwhile. One WM_GETTEXT copies the text as it is at that moment, so a
// reply with room to spare in the buffer is the whole text; a full buffer
// may be a longer text cut short, and the text is read again with room for
// more.
std::string TextOf(HWND h) {
    DWORD_PTR len = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 20000, &len)) Fail("WM_GETTEXTLENGTH timed out");
    // Room for one character more than the length, so that a text of that
    // length leaves the buffer short of full.
    size_t room = static_cast<size_t>(len) + 1;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::wstring buf(room + 1, L'\0');
        DWORD_PTR got = 0;
        if (!SendMessageTimeoutW(h, WM_GETTEXT, room + 1, reinterpret_cast<LPARAM>(&buf[0]), SMTO_NORMAL, 20000, &got))
            Fail("WM_GETTEXT timed out");
        if (got < room) {
            buf.resize(got);
            return Utf8(buf);
        }
        if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 20000, &len))
            Fail("WM_GETTEXTLENGTH timed out");
        room = std::max(room * 2, static_cast<size_t>(len) + 1);
    }
    Fail("the text kept growing while it was read");
}

LRESULT SendWait(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT timeout = 20000) {
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutW(h, msg, wp, lp, SMTO_NORMAL, timeout, &r))
        Fail("message timed out (window busy or in a modal loop)");
    return static_cast<LRESULT>(r);
}

// ---- control paths
struct FindById {
    int id;
    HWND found;
};

BOOL CALLBACK FindByIdProc(HWND h, LPARAM lp) {
    auto* f = reinterpret_cast<FindById*>(lp);
    if (GetDlgCtrlID(h) == f->id) {
        f->found = h;
        return FALSE;
    }
    return TRUE;
}

HWND ChildDialog(HWND parent, int index) {
    int n = 0;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (ClassOf(c) == "#32770") {
            if (n == index) return c;
            ++n;
        }
    }
    return nullptr;
}

HWND Resolve(HWND root, const std::string& path) {
    if (!IsWindow(root)) Fail("no such window");
    HWND cur = root;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        const std::string seg = path.substr(pos, end - pos);
        pos = end + 1;
        if (seg.empty() || seg == ".") continue;
        if (seg[0] == '#') {
            HWND c = ChildDialog(cur, static_cast<int>(ToInt(seg.substr(1))));
            if (!c) Fail("no child dialog " + seg + " in path " + path);
            cur = c;
        } else {
            // A direct child first: pages inside tab controls reuse the IDs
            // of their dialog's own controls.
            const int id = static_cast<int>(ToInt(seg));
            HWND direct = GetDlgItem(cur, id);
            if (direct) {
                cur = direct;
                continue;
            }
            FindById f{id, nullptr};
            EnumChildWindows(cur, FindByIdProc, reinterpret_cast<LPARAM>(&f));
            if (!f.found) Fail("no control " + seg + " in path " + path);
            cur = f.found;
        }
    }
    return cur;
}

// ---- memory in the target process for messages the system does not marshal
class Remote {
public:
    Remote(HWND h, size_t size) : size_(size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (!process_) Fail("OpenProcess failed");
        mem_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!mem_) Fail("VirtualAllocEx failed");
    }
    ~Remote() {
        if (mem_) VirtualFreeEx(process_, mem_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    Remote(const Remote&) = delete;
    Remote& operator=(const Remote&) = delete;
    void Write(const void* data, size_t n, size_t offset = 0) {
        SIZE_T done = 0;
        WriteProcessMemory(process_, static_cast<char*>(mem_) + offset, data, n, &done);
    }
    void Read(void* data, size_t n, size_t offset = 0) {
        SIZE_T done = 0;
        ReadProcessMemory(process_, static_cast<char*>(mem_) + offset, data, n, &done);
    }
    LPARAM At(size_t offset = 0) const { return reinterpret_cast<LPARAM>(static_cast<char*>(mem_) + offset); }

private:
    HANDLE process_ = nullptr;
    void* mem_ = nullptr;
    size_t size_;
};

// ---- processes started by the driver
struct Started {
    DWORD pid;
    HANDLE process;
};
std::vector<Started> g_started;

HANDLE ProcessOf(DWORD pid) {
    for (const Started& s : g_started)
        if (s.pid == pid) return s.process;
    return nullptr;
}

struct TopList {
    DWORD pid;
    std::vector<HWND> windows;
};

BOOL CALLBACK TopProc(HWND h, LPARAM lp) {
    auto* t = reinterpret_cast<TopList*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == t->pid) t->windows.push_back(h);
    return TRUE;
}

std::vector<HWND> TopWindows(DWORD pid) {
    TopList t{pid, {}};
    EnumWindows(TopProc, reinterpret_cast<LPARAM>(&t));
    return t.windows;
}

HWND MainOf(DWORD pid) {
    for (HWND h : TopWindows(pid))
        if (IsWindowVisible(h) && !GetWindow(h, GW_OWNER)) return h;
    return nullptr;
}

void RequireUsable(HWND h) {
    if (!IsWindowVisible(h)) Fail("control is hidden");
    if (!IsWindowEnabled(h)) Fail("control is disabled");
}

RECT RectInParent(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    HWND parent = GetAncestor(h, GA_PARENT);
    if (parent && parent != GetDesktopWindow()) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string RectText(const RECT& r) {
    return Num(r.left) + "\t" + Num(r.top) + "\t" + Num(r.right - r.left) + "\t" + Num(r.bottom - r.top);
}

struct ChildList {
    std::vector<HWND> all;
};

BOOL CALLBACK ChildProc(HWND h, LPARAM lp) {
    reinterpret_cast<ChildList*>(lp)->all.push_back(h);
    return TRUE;
}

std::string Describe(HWND h) {
    RECT r = RectInParent(h);
    return Record({HwndText(h), Num(GetDlgCtrlID(h)), ClassOf(h), TextOf(h),
                   Num(static_cast<long long>(static_cast<unsigned long>(GetWindowLongW(h, GWL_STYLE)))),
                   Num(static_cast<long long>(static_cast<unsigned long>(GetWindowLongW(h, GWL_EXSTYLE)))), Num(r.left),
                   Num(r.top), Num(r.right - r.left), Num(r.bottom - r.top), Num(IsWindowEnabled(h) ? 1 : 0),
                   Num(IsWindowVisible(h) ? 1 : 0), HwndText(GetAncestor(h, GA_PARENT))});
}

// Key messages as the system would post them for one key stroke.
LPARAM KeyParam(UINT vk, bool up) {
    UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    LPARAM lp = 1 | (static_cast<LPARAM>(scan) << 16);
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_DELETE:
    case VK_INSERT:
    case VK_PRIOR:
    case VK_NEXT:
        lp |= 1 << 24;  // extended key
        break;
    default: break;
    }
    if (up) lp |= 0xC0000000;
    return lp;
}

// ---- requests
// The arguments of one request; argument 0 is the verb.
class Request {
public:
    explicit Request(const Args& a) : a_(a) {}
    const std::string& Arg(size_t i) const {
        if (i >= a_.size()) Fail("missing argument " + std::to_string(i));
        return a_[i];
    }
    // An argument that may be left out.
    std::string Opt(size_t i) const { return i < a_.size() ? a_[i] : std::string(); }
    long long Int(size_t i) const { return ToInt(Arg(i)); }
    long long OptInt(size_t i, long long fallback) const { return i < a_.size() ? ToInt(a_[i]) : fallback; }
    HWND Window(size_t i) const { return ToHwnd(Arg(i)); }
    DWORD Pid(size_t i) const { return static_cast<DWORD>(Int(i)); }
    // The control at the path given by argument i + 1 below the window given
    // by argument i.
    // (The window argument is read first, so a request without arguments is
    // refused for its first one.)
    HWND Control(size_t i = 1) const {
        HWND w = Window(i);
        return Resolve(w, Arg(i + 1));
    }
    // The same, where a left-out path means the window itself.
    HWND ControlOrWindow(size_t i = 1) const {
        HWND w = Window(i);
        return Resolve(w, Opt(i + 1));
    }

private:
    const Args& a_;
};

// ---- verbs: one function each, listed in the table below
std::string VerbPing(const Request&) { return "pong"; }

std::string VerbStart(const Request& r) {
    std::wstring exe = Wide(r.Arg(1));
    std::wstring line = L"\"" + exe + L"\"";
    const std::string args = r.Opt(2);
    if (!args.empty()) line += L" " + Wide(args);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // Wine's process creation fails now and then before the program runs at
    // all: the new Wine process dies during its own start-up and CreateProcess
    // reports an internal error. Such a start is made once more; any other
    // failure, and a program that runs and then shows no window, is reported.
    for (int attempt = 1;; ++attempt) {
        std::wstring mutableLine = line;
        if (CreateProcessW(exe.c_str(), &mutableLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) break;
        const DWORD error = GetLastError();
        if (attempt == 2 || error != ERROR_INTERNAL_ERROR) Fail("CreateProcess failed: " + Num(error));
        fprintf(stderr, "guidriver: CreateProcess failed: %lu; starting once more\n", error);
        Sleep(500);
    }
    CloseHandle(pi.hThread);
    g_started.push_back({pi.dwProcessId, pi.hProcess});
    WaitForInputIdle(pi.hProcess, 10000);
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(r.OptInt(3, 20000));
    while (GetTickCount() < deadline) {
        HWND m = MainOf(pi.dwProcessId);
        if (m) return Num(pi.dwProcessId) + "\t" + HwndText(m);
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(pi.hProcess, &code);
            Fail("program ended with " + Num(code) + " before showing a window");
        }
        Sleep(20);
    }
    Fail("no main window within the time");
}

std::string VerbMain(const Request& r) { return HwndText(MainOf(r.Pid(1))); }

std::string VerbWins(const Request& r) {
    std::string out;
    for (HWND h : TopWindows(r.Pid(1))) {
        if (!out.empty()) out += "\t";
        out += Record({HwndText(h), ClassOf(h), CaptionOf(h), HwndText(GetWindow(h, GW_OWNER)),
                       Num(IsWindowVisible(h) ? 1 : 0), Num(IsWindowEnabled(h) ? 1 : 0)});
    }
    return out;
}

// Dialogs of the process other than the main window: message boxes and modal
// dialogs, owned or not.
std::string VerbBoxes(const Request& r) {
    const DWORD pid = r.Pid(1);
    HWND mainWnd = r.Window(2);
    std::string out;
    for (HWND h : TopWindows(pid)) {
        if (h == mainWnd || !IsWindowVisible(h) || ClassOf(h) != "#32770") continue;
        HWND st = GetDlgItem(h, 0xFFFF);
        std::vector<std::string> parts{HwndText(h), CaptionOf(h), st ? CaptionOf(st) : std::string(),
                                       HwndText(GetWindow(h, GW_OWNER))};
        for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (ClassOf(c) == "Button" && IsWindowVisible(c))
                parts.push_back(Num(GetDlgCtrlID(c)) + ":" + CaptionOf(c));
        }
        if (!out.empty()) out += "\t";
        out += Record(parts);
    }
    return out;
}

std::string VerbFind(const Request& r) { return HwndText(r.Control()); }

std::string VerbText(const Request& r) { return Encode(TextOf(r.Control())); }

std::string VerbSetText(const Request& r) {
    HWND h = r.Control();
    std::wstring w = Wide(r.Arg(3));
    SendWait(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()), 60000);
    return "";
}

// Posted, so that a handler that opens a modal box does not hold the driver.
std::string VerbClick(const Request& r) {
    HWND h = r.Control();
    RequireUsable(h);
    PostMessageW(h, BM_CLICK, 0, 0);
    return "";
}

std::string VerbChecked(const Request& r) { return Num(SendWait(r.Control(), BM_GETCHECK, 0, 0)); }

std::string VerbState(const Request& r) { return Describe(r.Control()); }

std::string VerbChildren(const Request& r) {
    HWND h = r.ControlOrWindow();
    ChildList list;
    EnumChildWindows(h, ChildProc, reinterpret_cast<LPARAM>(&list));
    std::string out;
    for (HWND c : list.all) {
        if (!out.empty()) out += "\t";
        out += Describe(c);
    }
    return out;
}

std::string VerbRect(const Request& r) { return RectText(RectInParent(r.Control())); }

// Screen position of a window's client area.
std::string VerbOrigin(const Request& r) {
    POINT pt{0, 0};
    ClientToScreen(r.ControlOrWindow(), &pt);
    return Num(pt.x) + "\t" + Num(pt.y);
}

std::string VerbClient(const Request& r) {
    RECT rc;
    GetClientRect(r.ControlOrWindow(), &rc);
    return Num(rc.right) + "\t" + Num(rc.bottom);
}

// CB_SETCURSEL does not notify: the selection change is posted to the parent
// as the list would send it.
std::string VerbSelect(const Request& r) {
    HWND h = r.Control();
    RequireUsable(h);
    SendWait(h, CB_SETCURSEL, static_cast<WPARAM>(r.Int(3)), 0);
    PostMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), CBN_SELCHANGE), reinterpret_cast<LPARAM>(h));
    return "";
}

std::string VerbCombo(const Request& r) {
    HWND h = r.Control();
    const LRESULT count = SendWait(h, CB_GETCOUNT, 0, 0);
    std::string out = Num(SendWait(h, CB_GETCURSEL, 0, 0));
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT len = SendWait(h, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring buf(static_cast<size_t>(len < 0 ? 0 : len) + 2, L'\0');
        SendWait(h, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&buf[0]));
        buf.resize(wcslen(buf.c_str()));
        out += "\t" + Encode(Utf8(buf));
    }
    return out;
}

std::string VerbPost(const Request& r) {
    HWND h = r.Control();
    PostMessageW(h, static_cast<UINT>(r.Int(3)), static_cast<WPARAM>(r.Int(4)), static_cast<LPARAM>(r.Int(5)));
    return "";
}

std::string VerbSend(const Request& r) {
    HWND h = r.Control();
    return Num(SendWait(h, static_cast<UINT>(r.Int(3)), static_cast<WPARAM>(r.Int(4)), static_cast<LPARAM>(r.Int(5))));
}

// Posted actions go through the program's message loop and dialog manager,
// which translate a key down into its character; sent ones ("s" actions) go
// straight to the control's window procedure, without translation.
std::string VerbKey(const Request& r) {
    HWND h = r.Control();
    const std::string& action = r.Arg(3);
    const UINT code = static_cast<UINT>(r.Int(4));
    if (action == "down")
        PostMessageW(h, WM_KEYDOWN, code, KeyParam(code, false));
    else if (action == "up")
        PostMessageW(h, WM_KEYUP, code, KeyParam(code, true));
    else if (action == "char")
        PostMessageW(h, WM_CHAR, code, 1);
    else if (action == "sdown")
        SendWait(h, WM_KEYDOWN, code, KeyParam(code, false));
    else if (action == "sup")
        SendWait(h, WM_KEYUP, code, KeyParam(code, true));
    else if (action == "schar")
        SendWait(h, WM_CHAR, code, 1);
    else
        Fail("unknown key action");
    return "";
}

std::string VerbMouse(const Request& r) {
    HWND h = r.Control();
    RequireUsable(h);
    const std::string& action = r.Arg(3);
    const bool middle = r.Arg(4) == "middle";
    const LPARAM pos = MAKELPARAM(r.Int(5), r.Int(6));
    const UINT down = middle ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    const UINT up = middle ? WM_MBUTTONUP : WM_LBUTTONUP;
    const UINT dbl = middle ? WM_MBUTTONDBLCLK : WM_LBUTTONDBLCLK;
    const WPARAM mk = middle ? MK_MBUTTON : MK_LBUTTON;
    PostMessageW(h, WM_MOUSEMOVE, 0, pos);
    if (action == "down" || action == "click" || action == "dblclick") PostMessageW(h, down, mk, pos);
    if (action == "up" || action == "click" || action == "dblclick") PostMessageW(h, up, 0, pos);
    if (action == "dblclick") {
        PostMessageW(h, dbl, mk, pos);
        PostMessageW(h, up, 0, pos);
    }
    return "";
}

// Sizes the window so that its client area gets the given size (a few passes:
// the menu bar may wrap and change the frame).
std::string VerbResize(const Request& r) {
    HWND h = r.Window(1);
    const int cw = static_cast<int>(r.Int(2)), ch = static_cast<int>(r.Int(3));
    for (int pass = 0; pass < 3; ++pass) {
        RECT wr, cr;
        GetWindowRect(h, &wr);
        GetClientRect(h, &cr);
        const int w = cw + (wr.right - wr.left) - cr.right;
        const int hh = ch + (wr.bottom - wr.top) - cr.bottom;
        SetWindowPos(h, nullptr, 0, 0, w, hh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendWait(h, WM_NULL, 0, 0);
        GetClientRect(h, &cr);
        if (cr.right == cw && cr.bottom == ch) break;
    }
    RECT cr;
    GetClientRect(h, &cr);
    return Num(cr.right) + "\t" + Num(cr.bottom);
}

std::string VerbShow(const Request& r) {
    ShowWindowAsync(r.Window(1), static_cast<int>(r.Int(2)));
    return "";
}

// The packed result of EM_GETSEL (offsets up to 65535).
std::string VerbGetSel(const Request& r) {
    const LRESULT v = SendWait(r.Control(), EM_GETSEL, 0, 0);
    return Num(LOWORD(v)) + "\t" + Num(HIWORD(v));
}

std::string VerbSetSel(const Request& r) {
    HWND h = r.Control();
    SendWait(h, EM_SETSEL, static_cast<WPARAM>(r.Int(3)), static_cast<LPARAM>(r.Int(4)));
    return "";
}

std::string VerbIpGet(const Request& r) {
    HWND h = r.Control();
    Remote mem(h, 4);
    DWORD zero = 0;
    mem.Write(&zero, 4);
    const LRESULT filled = SendWait(h, IPM_GETADDRESS, 0, mem.At());
    DWORD v = 0;
    mem.Read(&v, 4);
    const LRESULT blank = SendWait(h, IPM_ISBLANK, 0, 0);
    return Num(filled) + "\t" + Num(blank) + "\t" + Num(v);
}

std::string VerbIpSet(const Request& r) {
    HWND h = r.Control();
    SendWait(h, IPM_SETADDRESS, 0, static_cast<LPARAM>(static_cast<DWORD>(r.Int(3))));
    return "";
}

std::string VerbIpClear(const Request& r) {
    SendWait(r.Control(), IPM_CLEARADDRESS, 0, 0);
    return "";
}

std::string VerbLvCols(const Request& r) {
    HWND h = r.Control();
    HWND header = reinterpret_cast<HWND>(SendWait(h, LVM_GETHEADER, 0, 0));
    const LRESULT count = header ? SendWait(header, HDM_GETITEMCOUNT, 0, 0) : 0;
    std::string out;
    Remote mem(h, sizeof(LVCOLUMNW) + 520);
    for (LRESULT i = 0; i < count; ++i) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        col.pszText = reinterpret_cast<LPWSTR>(mem.At(sizeof(LVCOLUMNW)));
        col.cchTextMax = 256;
        mem.Write(&col, sizeof(col));
        wchar_t zero[1] = {0};
        mem.Write(zero, sizeof(zero), sizeof(LVCOLUMNW));
        SendWait(h, LVM_GETCOLUMNW, static_cast<WPARAM>(i), mem.At());
        mem.Read(&col, sizeof(col));
        wchar_t text[260] = {};
        mem.Read(text, 512, sizeof(LVCOLUMNW));
        if (!out.empty()) out += "\t";
        out += Record({Utf8(text), Num(col.cx), Num(col.fmt)});
    }
    return out;
}

std::string VerbLvRows(const Request& r) {
    HWND h = r.Control();
    HWND header = reinterpret_cast<HWND>(SendWait(h, LVM_GETHEADER, 0, 0));
    const LRESULT cols = header ? SendWait(header, HDM_GETITEMCOUNT, 0, 0) : 1;
    const LRESULT rows = SendWait(h, LVM_GETITEMCOUNT, 0, 0);
    Remote mem(h, sizeof(LVITEMW) + 1040);
    std::string out;
    for (LRESULT row = 0; row < rows; ++row) {
        std::vector<std::string> parts;
        for (LRESULT c = 0; c < cols; ++c) {
            LVITEMW item{};
            item.iSubItem = static_cast<int>(c);
            item.pszText = reinterpret_cast<LPWSTR>(mem.At(sizeof(LVITEMW)));
            item.cchTextMax = 512;
            mem.Write(&item, sizeof(item));
            const LRESULT n = SendWait(h, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), mem.At());
            wchar_t text[520] = {};
            mem.Read(text, 1024, sizeof(LVITEMW));
            text[n >= 0 && n < 512 ? n : 511] = 0;
            parts.push_back(Utf8(text));
        }
        const LRESULT state = SendWait(h, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED);
        parts.push_back(Num((state & LVIS_SELECTED) ? 1 : 0));
        if (!out.empty()) out += "\t";
        out += Record(parts);
    }
    return out;
}

std::string VerbLvSelect(const Request& r) {
    HWND h = r.Control();
    Remote mem(h, sizeof(LVITEMW));
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    mem.Write(&item, sizeof(item));
    SendWait(h, LVM_SETITEMSTATE, static_cast<WPARAM>(r.Int(3)), mem.At());
    return "";
}

std::string VerbLvItemRect(const Request& r) {
    HWND h = r.Control();
    Remote mem(h, sizeof(RECT));
    RECT rc{};
    rc.left = LVIR_BOUNDS;
    mem.Write(&rc, sizeof(rc));
    if (!SendWait(h, LVM_GETITEMRECT, static_cast<WPARAM>(r.Int(3)), mem.At())) Fail("no such row");
    mem.Read(&rc, sizeof(rc));
    return RectText(rc);
}

// Current selection and each tab's title and rectangle (client coordinates).
std::string VerbTabs(const Request& r) {
    HWND h = r.Control();
    const LRESULT count = SendWait(h, TCM_GETITEMCOUNT, 0, 0);
    std::string out = Num(SendWait(h, TCM_GETCURSEL, 0, 0)) + "\t" + Num(SendWait(h, TCM_GETCURFOCUS, 0, 0));
    Remote mem(h, sizeof(TCITEMW) + sizeof(RECT) + 520);
    for (LRESULT i = 0; i < count; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = reinterpret_cast<LPWSTR>(mem.At(sizeof(TCITEMW) + sizeof(RECT)));
        item.cchTextMax = 256;
        mem.Write(&item, sizeof(item));
        SendWait(h, TCM_GETITEMW, static_cast<WPARAM>(i), mem.At());
        wchar_t text[260] = {};
        mem.Read(text, 512, sizeof(TCITEMW) + sizeof(RECT));
        SendWait(h, TCM_GETITEMRECT, static_cast<WPARAM>(i), mem.At(sizeof(TCITEMW)));
        RECT rc;
        mem.Read(&rc, sizeof(rc), sizeof(TCITEMW));
        out += "\t" + Record({Utf8(text), Num(rc.left), Num(rc.top), Num(rc.right - rc.left), Num(rc.bottom - rc.top)});
    }
    return out;
}

// Fills the file name of a common file dialog (either style) and confirms it.
std::string VerbFileDlg(const Request& r) {
    HWND dlg = r.Window(1);
    HWND edit = nullptr;
    for (int id : {0x480, 0x47c}) {
        HWND c = GetDlgItem(dlg, id);
        if (!c) continue;
        HWND inner = FindWindowExW(c, nullptr, L"Edit", nullptr);
        edit = inner ? inner : c;
        break;
    }
    if (!edit) {
        FindById f{0x47c, nullptr};
        EnumChildWindows(dlg, FindByIdProc, reinterpret_cast<LPARAM>(&f));
        if (!f.found) {
            f.id = 0x480;
            EnumChildWindows(dlg, FindByIdProc, reinterpret_cast<LPARAM>(&f));
        }
        if (f.found) {
            HWND inner = FindWindowExW(f.found, nullptr, L"Edit", nullptr);
            edit = inner ? inner : f.found;
        }
    }
    if (!edit) Fail("no file name field");
    std::wstring w = Wide(r.Arg(2));
    SendWait(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
    PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
    return "";
}

// Waits until the window's thread has handled what was posted to it. A sent
// message is handled before posted ones, but each round trip lets the thread
// dispatch at least one posted message in between, so several round trips
// drain the few messages a driver command posts. A window whose thread does
// not answer within the time fails the request with a time-out; a window that
// is gone (or goes meanwhile) fails it with "no such window".
std::string VerbSync(const Request& r) {
    HWND h = r.Window(1);
    const UINT timeout = static_cast<UINT>(r.OptInt(2, 10000));
    const int rounds = static_cast<int>(r.OptInt(3, 8));
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    long long first = 0;
    for (int i = 0; i < rounds; ++i) {
        if (!IsWindow(h)) Fail("no such window");
        QueryPerformanceCounter(&t0);
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_NORMAL, timeout, &result)) {
            if (!IsWindow(h)) Fail("no such window");
            Fail("message timed out (window busy or in a modal loop)");
        }
        QueryPerformanceCounter(&t1);
        if (i == 0) first = (t1.QuadPart - t0.QuadPart) * 1000000 / f.QuadPart;
    }
    return Num(first);
}

std::string VerbWaitExit(const Request& r) {
    HANDLE p = ProcessOf(r.Pid(1));
    if (!p) Fail("process not started by this driver");
    if (WaitForSingleObject(p, static_cast<DWORD>(r.Int(2))) != WAIT_OBJECT_0) Fail("still running");
    DWORD code = 0;
    GetExitCodeProcess(p, &code);
    return Num(code);
}

std::string VerbAlive(const Request& r) {
    HANDLE p = ProcessOf(r.Pid(1));
    return Num(p && WaitForSingleObject(p, 0) == WAIT_TIMEOUT ? 1 : 0);
}

std::string VerbKill(const Request& r) {
    HANDLE p = ProcessOf(r.Pid(1));
    if (p) TerminateProcess(p, 99);
    return "";
}

std::string VerbMemory(const Request& r) {
    HANDLE p = ProcessOf(r.Pid(1));
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof(pmc);
    if (!p || !GetProcessMemoryInfo(p, &pmc, sizeof(pmc))) Fail("no memory info");
    return Num(static_cast<long long>(pmc.WorkingSetSize)) + "\t" +
           Num(static_cast<long long>(pmc.PeakWorkingSetSize)) + "\t" + Num(static_cast<long long>(pmc.PagefileUsage));
}

// The handles a process holds, counted in the system's handle table
// (SystemHandleInformation): GetProcessHandleCount answers 0 for another
// process under Wine.
std::string VerbHandles(const Request& r) {
    const DWORD pid = r.Pid(1);
    if (!ProcessOf(pid)) Fail("process not started by this driver");
    struct Entry {
        ULONG ownerPid;
        BYTE objectType, flags;
        USHORT value;
        PVOID object;
        ULONG access;
    };
    struct Table {
        ULONG count;
        Entry entries[1];
    };
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) Fail("no handle table");
    const ULONG kSystemHandleInformation = 16;
    const LONG kLengthMismatch = static_cast<LONG>(0xC0000004);
    std::vector<char> buf(1 << 20);
    LONG status;
    ULONG length = 0;
    while ((status = query(kSystemHandleInformation, buf.data(), static_cast<ULONG>(buf.size()), &length)) ==
               kLengthMismatch &&
           buf.size() < (256u << 20))
        buf.resize(buf.size() * 2);
    if (status != 0) Fail("no handle table");
    const auto* table = reinterpret_cast<const Table*>(buf.data());
    long long count = 0;
    for (ULONG i = 0; i < table->count; ++i)
        if (table->entries[i].ownerPid == pid) ++count;
    return Num(count);
}

void MenuItems(HMENU menu, int depth, std::string& out) {
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        HMENU sub = GetSubMenu(menu, i);
        const UINT id = sub ? 0 : GetMenuItemID(menu, i);
        if (!out.empty()) out += "\t";
        out += Record({Num(depth), Utf8(text), Num(id)});
        if (sub) MenuItems(sub, depth + 1, out);
    }
}

// Entries of a menu resource of an executable: depth, text, command ID.
std::string VerbResMenu(const Request& r) {
    HMODULE m = LoadLibraryExW(Wide(r.Arg(1)).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) Fail("cannot load module");
    HMENU menu = LoadMenuW(m, MAKEINTRESOURCEW(r.Int(2)));
    if (!menu) Fail("no such menu");
    std::string out;
    MenuItems(menu, 0, out);
    DestroyMenu(menu);
    FreeLibrary(m);
    return out;
}

// The system menu of a window: text and command ID of each entry.
std::string VerbSysMenu(const Request& r) {
    HMENU menu = GetSystemMenu(r.Window(1), FALSE);
    if (!menu) Fail("no system menu");
    std::string out;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        if (!out.empty()) out += "\t";
        out += Record({Utf8(text), Num(info.wID), Num((info.fType & MFT_SEPARATOR) ? 1 : 0)});
    }
    return out;
}

// File version and the string values of an executable's version resource.
std::string VerbResVersion(const Request& r) {
    std::wstring path = Wide(r.Arg(1));
    DWORD dummy = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &dummy);
    if (!size) Fail("no version resource");
    std::vector<char> data(size);
    GetFileVersionInfoW(path.c_str(), 0, size, data.data());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &len);
    std::string out;
    if (fixed) {
        out = Num(HIWORD(fixed->dwFileVersionMS)) + "." + Num(LOWORD(fixed->dwFileVersionMS)) + "." +
              Num(HIWORD(fixed->dwFileVersionLS)) + "." + Num(LOWORD(fixed->dwFileVersionLS));
    }
    struct Lang {
        WORD lang, cp;
    }* langs = nullptr;
    VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&langs), &len);
    if (langs && len >= sizeof(Lang)) {
        for (const wchar_t* key :
             {L"FileDescription", L"FileVersion", L"ProductName", L"ProductVersion", L"OriginalFilename"}) {
            wchar_t q[128];
            swprintf(q, 128, L"\\StringFileInfo\\%04x%04x\\%ls", langs[0].lang, langs[0].cp, key);
            wchar_t* v = nullptr;
            UINT vl = 0;
            if (VerQueryValueW(data.data(), q, reinterpret_cast<void**>(&v), &vl) && v)
                out += "\t" + Record({Utf8(key), Utf8(v)});
        }
    }
    return out;
}

std::string VerbResString(const Request& r) {
    HMODULE m = LoadLibraryExW(Wide(r.Arg(1)).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) Fail("cannot load module");
    wchar_t buf[512] = {};
    LoadStringW(m, static_cast<UINT>(r.Int(2)), buf, 512);
    FreeLibrary(m);
    return Encode(Utf8(buf));
}

std::string VerbFocus(const Request& r) {
    HWND h = r.Control();
    DWORD target = GetWindowThreadProcessId(h, nullptr);
    AttachThreadInput(GetCurrentThreadId(), target, TRUE);
    SetForegroundWindow(GetAncestor(h, GA_ROOT));
    SetFocus(h);
    AttachThreadInput(GetCurrentThreadId(), target, FALSE);
    return "";
}

// The caret of the window's thread: owner, rectangle (client coordinates).
std::string VerbCaret(const Request& r) {
    HWND h = r.Window(1);
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &info)) Fail("no thread info");
    return HwndText(info.hwndCaret) + "\t" + RectText(info.rcCaret);
}

std::string VerbVerbs(const Request&);

// ---- the protocol
// One request per line on stdin, one reply per line on stdout. A request is a
// verb and its arguments separated by tabs; every argument is percent-encoded
// UTF-8. A reply is "OK" followed by the tab-separated fields given below, or
// "ERR" and a percent-encoded message. A field that holds a record joins its
// percent-encoded parts with commas ("records" below: one field per record).
// Window handles, process ids and numbers are decimal (numbers may also be
// written 0x... in requests). The request "quit" ends the driver.
//
// Arguments: WND is a window handle, PID a process started by "start".
// PATH names a control below WND: "" is WND itself; "1086" is the first
// descendant with that ID (a direct child first, then depth first); "#1" is
// the second child dialog (class #32770) of the current window; segments are
// joined with "/", e.g. "1098/#1/1086". An argument in brackets may be left out.
struct Verb {
    const char* name;
    std::string (*run)(const Request&);
    const char* args;
    const char* reply;
};

const Verb kVerbs[] = {
    {"ping", VerbPing, "", "pong"},
    {"verbs", VerbVerbs, "", "records: verb, arguments, reply (this table)"},
    // processes and top-level windows
    {"start", VerbStart, "EXE [ARGS] [TIMEOUT_MS]", "PID, main window (first visible unowned window)"},
    {"main", VerbMain, "PID", "main window or 0"},
    {"wins", VerbWins, "PID", "records: window, class, caption, owner, visible, enabled"},
    {"boxes", VerbBoxes, "PID MAIN_WND",
     "records: box, caption, text of static 65535, owner, then ID:caption of each visible button"},
    {"waitexit", VerbWaitExit, "PID TIMEOUT_MS", "exit code, or ERR while still running"},
    {"alive", VerbAlive, "PID", "1 while the process runs, else 0"},
    {"kill", VerbKill, "PID", "nothing"},
    {"memory", VerbMemory, "PID", "working set, peak working set, pagefile use (bytes)"},
    {"handles", VerbHandles, "PID", "the process's open handle count"},
    // controls
    {"find", VerbFind, "WND PATH", "window handle"},
    {"text", VerbText, "WND PATH", "text (WM_GETTEXT)"},
    {"settext", VerbSetText, "WND PATH TEXT", "nothing"},
    {"click", VerbClick, "WND PATH", "nothing (BM_CLICK posted; ERR for a hidden or disabled control)"},
    {"checked", VerbChecked, "WND PATH", "BM_GETCHECK"},
    {"state", VerbState, "WND PATH",
     "record: window, ID, class, text, style, extended style, x, y, width, height (in the parent), enabled, "
     "visible, parent"},
    {"children", VerbChildren, "WND [PATH]", "records as for state, of every descendant"},
    {"rect", VerbRect, "WND PATH", "x, y, width, height in the parent's client area"},
    {"origin", VerbOrigin, "WND [PATH]", "screen x, y of the client area"},
    {"client", VerbClient, "WND [PATH]", "client width, height"},
    {"select", VerbSelect, "WND PATH INDEX", "nothing (CB_SETCURSEL, then CBN_SELCHANGE posted)"},
    {"combo", VerbCombo, "WND PATH", "selected index, then each item's text"},
    {"getsel", VerbGetSel, "WND PATH", "selection start, end (EM_GETSEL)"},
    {"setsel", VerbSetSel, "WND PATH START END", "nothing"},
    {"focus", VerbFocus, "WND PATH", "nothing"},
    {"caret", VerbCaret, "WND", "caret owner, x, y, width, height"},
    // input
    {"key", VerbKey, "WND PATH ACTION CODE",
     "nothing; ACTION: down, up, char (posted), sdown, sup, schar (sent); CODE: virtual key or character"},
    {"mouse", VerbMouse, "WND PATH ACTION BUTTON X Y",
     "nothing; ACTION: down, up, click, dblclick; BUTTON: left, middle; X Y in client coordinates"},
    {"post", VerbPost, "WND PATH MSG WPARAM LPARAM", "nothing"},
    {"send", VerbSend, "WND PATH MSG WPARAM LPARAM", "result"},
    {"sync", VerbSync, "WND [TIMEOUT_MS] [ROUNDS]",
     "first round trip in microseconds; ERR when the window's thread does not answer in time, or the window "
     "is gone"},
    // windows
    {"resize", VerbResize, "WND CLIENT_W CLIENT_H", "client width, height reached"},
    {"show", VerbShow, "WND SW", "nothing (ShowWindowAsync)"},
    {"sysmenu", VerbSysMenu, "WND", "records: text, command ID, separator"},
    // IPv4 address controls
    {"ipget", VerbIpGet, "WND PATH", "filled fields, blank, address value"},
    {"ipset", VerbIpSet, "WND PATH VALUE", "nothing"},
    {"ipclear", VerbIpClear, "WND PATH", "nothing"},
    // list views and tabs
    {"lvcols", VerbLvCols, "WND PATH", "records: title, width, format"},
    {"lvrows", VerbLvRows, "WND PATH", "records: the text of each column, then selected (1 or 0)"},
    {"lvselect", VerbLvSelect, "WND PATH ROW", "nothing"},
    {"lvitemrect", VerbLvItemRect, "WND PATH ROW", "x, y, width, height of the row"},
    {"tabs", VerbTabs, "WND PATH", "selected, focused, then records: title, x, y, width, height"},
    // common file dialogs
    {"filedlg", VerbFileDlg, "DIALOG_WND NAME", "nothing (the name filled in and OK posted)"},
    // resources of an executable
    {"resmenu", VerbResMenu, "EXE MENU_ID", "records: depth, text, command ID (0 for a submenu)"},
    {"resversion", VerbResVersion, "EXE", "file version, then records: key, value of the version strings"},
    {"resstring", VerbResString, "EXE STRING_ID", "the string"},
};

std::string VerbVerbs(const Request&) {
    std::string out;
    for (const Verb& v : kVerbs) {
        if (!out.empty()) out += "\t";
        out += Record({v.name, v.args, v.reply});
    }
    return out;
}

std::string Run(const Args& a) {
    for (const Verb& v : kVerbs)
        if (a[0] == v.name) return v.run(Request(a));
    Fail("unknown command " + a[0]);
}

}  // namespace

int main() {
    _setmode(_fileno(stdout), _O_BINARY);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::string pending;
    char buf[4096];
    for (;;) {
        size_t nl;
        while ((nl = pending.find('\n')) == std::string::npos) {
            DWORD got = 0;
            if (!ReadFile(in, buf, sizeof(buf), &got, nullptr) || got == 0) return 0;
            pending.append(buf, got);
        }
        std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        Args args;
        size_t pos = 0;
        for (;;) {
            size_t tab = line.find('\t', pos);
            args.push_back(Decode(line.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos)));
            if (tab == std::string::npos) break;
            pos = tab + 1;
        }
        std::string reply;
        try {
            if (args[0] == "quit") break;
            reply = "OK\t" + Run(args);
        } catch (const Failure& f) {
            reply = "ERR\t" + Encode(f.message);
        } catch (...) {
            reply = "ERR\tinternal";
        }
        reply += "\n";
        fwrite(reply.data(), 1, reply.size(), stdout);
        fflush(stdout);
    }
    return 0;
}
