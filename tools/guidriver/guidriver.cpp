// GUI driver of the end-to-end tests: a console program, run under Wine in the
// same prefix as the program under test, that starts the program and drives
// its windows from outside by control ID, as a user would.
//
// Protocol: one request per line on stdin, one reply per line on stdout.
// A request is a command name and its arguments separated by tabs; every
// argument is percent-encoded UTF-8. A reply is "OK" or "ERR" followed by
// tab-separated fields; a field that holds a record joins its percent-encoded
// parts with commas. Window handles and numbers are decimal.
//
// Controls are named by a path relative to a window: "" is the window itself;
// "1086" is the first descendant with that ID (depth first); "#1" is the
// second child dialog (class #32770) of the current window; segments are
// joined with "/", e.g. "1098/#1/1086".
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' || c == '.') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::wstring Wide(const std::string& s) {
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

std::string Utf8(const std::wstring& w) {
    if (w.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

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
std::string TextOf(HWND h) {
    DWORD_PTR len = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 20000, &len)) Fail("WM_GETTEXTLENGTH timed out");
    std::wstring buf(len + 2, L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(&buf[0]), SMTO_NORMAL, 20000, &got))
        Fail("WM_GETTEXT timed out");
    buf.resize(got);
    return Utf8(buf);
}

LRESULT SendWait(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT timeout = 20000) {
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutW(h, msg, wp, lp, SMTO_NORMAL, timeout, &r)) Fail("message timed out (window busy or in a modal loop)");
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
                   Num(static_cast<long long>(static_cast<unsigned long>(GetWindowLongW(h, GWL_EXSTYLE)))),
                   Num(r.left), Num(r.top), Num(r.right - r.left), Num(r.bottom - r.top),
                   Num(IsWindowEnabled(h) ? 1 : 0), Num(IsWindowVisible(h) ? 1 : 0),
                   HwndText(GetAncestor(h, GA_PARENT))});
}

// Key messages as the system would post them for one key stroke.
LPARAM KeyParam(UINT vk, bool up) {
    UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    LPARAM lp = 1 | (static_cast<LPARAM>(scan) << 16);
    switch (vk) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
    case VK_DELETE: case VK_INSERT: case VK_PRIOR: case VK_NEXT:
        lp |= 1 << 24;  // extended key
        break;
    default: break;
    }
    if (up) lp |= 0xC0000000;
    return lp;
}

std::string Run(const Args& a) {
    auto arg = [&](size_t i) -> const std::string& {
        if (i >= a.size()) Fail("missing argument " + std::to_string(i));
        return a[i];
    };
    const std::string& cmd = a[0];

    if (cmd == "ping") return "pong";

    if (cmd == "start") {
        std::wstring exe = Wide(arg(1));
        std::wstring line = L"\"" + exe + L"\"";
        if (a.size() > 2 && !a[2].empty()) line += L" " + Wide(a[2]);
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        std::wstring mutableLine = line;
        if (!CreateProcessW(exe.c_str(), &mutableLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            Fail("CreateProcess failed: " + Num(GetLastError()));
        CloseHandle(pi.hThread);
        g_started.push_back({pi.dwProcessId, pi.hProcess});
        WaitForInputIdle(pi.hProcess, 10000);
        const DWORD deadline = GetTickCount() + static_cast<DWORD>(a.size() > 3 ? ToInt(a[3]) : 20000);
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
    if (cmd == "main") {
        HWND m = MainOf(static_cast<DWORD>(ToInt(arg(1))));
        return HwndText(m);
    }
    if (cmd == "wins") {
        std::string out;
        for (HWND h : TopWindows(static_cast<DWORD>(ToInt(arg(1))))) {
            if (!out.empty()) out += "\t";
            out += Record({HwndText(h), ClassOf(h), CaptionOf(h), HwndText(GetWindow(h, GW_OWNER)),
                           Num(IsWindowVisible(h) ? 1 : 0), Num(IsWindowEnabled(h) ? 1 : 0)});
        }
        return out;
    }
    if (cmd == "boxes") {
        // Dialogs of the process other than the main window: message boxes and
        // modal dialogs, owned or not.
        HWND mainWnd = ToHwnd(arg(2));
        std::string out;
        for (HWND h : TopWindows(static_cast<DWORD>(ToInt(arg(1))))) {
            if (h == mainWnd || !IsWindowVisible(h) || ClassOf(h) != "#32770") continue;
            HWND st = GetDlgItem(h, 0xFFFF);
            std::vector<std::string> parts{HwndText(h), CaptionOf(h), st ? CaptionOf(st) : std::string(), HwndText(GetWindow(h, GW_OWNER))};
            for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                if (ClassOf(c) == "Button" && IsWindowVisible(c)) parts.push_back(Num(GetDlgCtrlID(c)) + ":" + CaptionOf(c));
            }
            if (!out.empty()) out += "\t";
            out += Record(parts);
        }
        return out;
    }
    if (cmd == "find") return HwndText(Resolve(ToHwnd(arg(1)), arg(2)));
    if (cmd == "text") return Encode(TextOf(Resolve(ToHwnd(arg(1)), arg(2))));
    if (cmd == "settext") {
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
        std::wstring w = Wide(arg(3));
        SendWait(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()), 60000);
        return "";
    }
    if (cmd == "click") {
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
        RequireUsable(h);
        PostMessageW(h, BM_CLICK, 0, 0);
        return "";
    }
    if (cmd == "checked") return Num(SendWait(Resolve(ToHwnd(arg(1)), arg(2)), BM_GETCHECK, 0, 0));
    if (cmd == "state") {
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
        return Describe(h);
    }
    if (cmd == "children") {
        HWND h = Resolve(ToHwnd(arg(1)), a.size() > 2 ? a[2] : std::string());
        ChildList list;
        EnumChildWindows(h, ChildProc, reinterpret_cast<LPARAM>(&list));
        std::string out;
        for (HWND c : list.all) {
            if (!out.empty()) out += "\t";
            out += Describe(c);
        }
        return out;
    }
    if (cmd == "rect") return RectText(RectInParent(Resolve(ToHwnd(arg(1)), arg(2))));
    if (cmd == "origin") {
        // Screen position of a window's client area.
        POINT pt{0, 0};
        ClientToScreen(Resolve(ToHwnd(arg(1)), a.size() > 2 ? a[2] : std::string()), &pt);
        return Num(pt.x) + "\t" + Num(pt.y);
    }
    if (cmd == "client") {
        RECT r;
        GetClientRect(Resolve(ToHwnd(arg(1)), a.size() > 2 ? a[2] : std::string()), &r);
        return Num(r.right) + "\t" + Num(r.bottom);
    }
    if (cmd == "select") {
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
        RequireUsable(h);
        SendWait(h, CB_SETCURSEL, static_cast<WPARAM>(ToInt(arg(3))), 0);
        PostMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), CBN_SELCHANGE), reinterpret_cast<LPARAM>(h));
        return "";
    }
    if (cmd == "combo") {
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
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
    if (cmd == "post" || cmd == "send") {
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
        const UINT msg = static_cast<UINT>(ToInt(arg(3)));
        const WPARAM wp = static_cast<WPARAM>(ToInt(arg(4)));
        const LPARAM lp = static_cast<LPARAM>(ToInt(arg(5)));
        if (cmd == "post") {
            PostMessageW(h, msg, wp, lp);
            return "";
        }
        return Num(SendWait(h, msg, wp, lp));
    }
    if (cmd == "key") {
        // key HWND PATH down|up|char CODE
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
        const std::string& action = arg(3);
        const UINT code = static_cast<UINT>(ToInt(arg(4)));
        // Posted (through the program's message loop and dialog manager, which
        // translate a key down into its character) or sent straight to the
        // control's window procedure ("s" actions, no translation).
        if (action == "down") PostMessageW(h, WM_KEYDOWN, code, KeyParam(code, false));
        else if (action == "up") PostMessageW(h, WM_KEYUP, code, KeyParam(code, true));
        else if (action == "char") PostMessageW(h, WM_CHAR, code, 1);
        else if (action == "sdown") SendWait(h, WM_KEYDOWN, code, KeyParam(code, false));
        else if (action == "sup") SendWait(h, WM_KEYUP, code, KeyParam(code, true));
        else if (action == "schar") SendWait(h, WM_CHAR, code, 1);
        else Fail("unknown key action");
        return "";
    }
    if (cmd == "mouse") {
        // mouse HWND PATH down|up|click|dblclick left|middle X Y
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
        RequireUsable(h);
        const std::string& action = arg(3);
        const bool middle = arg(4) == "middle";
        const LPARAM pos = MAKELPARAM(ToInt(arg(5)), ToInt(arg(6)));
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
    if (cmd == "resize") {
        HWND h = ToHwnd(arg(1));
        const int cw = static_cast<int>(ToInt(arg(2))), ch = static_cast<int>(ToInt(arg(3)));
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
    if (cmd == "show") {
        HWND h = ToHwnd(arg(1));
        ShowWindowAsync(h, static_cast<int>(ToInt(arg(2))));
        return "";
    }
    if (cmd == "getsel") {
        // The packed result of EM_GETSEL (offsets up to 65535).
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
        const LRESULT r = SendWait(h, EM_GETSEL, 0, 0);
        return Num(LOWORD(r)) + "\t" + Num(HIWORD(r));
    }
    if (cmd == "setsel") {
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
        SendWait(h, EM_SETSEL, static_cast<WPARAM>(ToInt(arg(3))), static_cast<LPARAM>(ToInt(arg(4))));
        return "";
    }
    if (cmd == "ipget") {
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
        Remote mem(h, 4);
        DWORD zero = 0;
        mem.Write(&zero, 4);
        const LRESULT filled = SendWait(h, IPM_GETADDRESS, 0, mem.At());
        DWORD v = 0;
        mem.Read(&v, 4);
        const LRESULT blank = SendWait(h, IPM_ISBLANK, 0, 0);
        return Num(filled) + "\t" + Num(blank) + "\t" + Num(v);
    }
    if (cmd == "ipset") {
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
        SendWait(h, IPM_SETADDRESS, 0, static_cast<LPARAM>(static_cast<DWORD>(ToInt(arg(3)))));
        return "";
    }
    if (cmd == "ipclear") {
        SendWait(Resolve(ToHwnd(arg(1)), arg(2)), IPM_CLEARADDRESS, 0, 0);
        return "";
    }
    if (cmd == "lvcols") {
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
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
    if (cmd == "lvrows") {
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
        HWND header = reinterpret_cast<HWND>(SendWait(h, LVM_GETHEADER, 0, 0));
        const LRESULT cols = header ? SendWait(header, HDM_GETITEMCOUNT, 0, 0) : 1;
        const LRESULT rows = SendWait(h, LVM_GETITEMCOUNT, 0, 0);
        Remote mem(h, sizeof(LVITEMW) + 1040);
        std::string out;
        for (LRESULT r = 0; r < rows; ++r) {
            std::vector<std::string> parts;
            for (LRESULT c = 0; c < cols; ++c) {
                LVITEMW item{};
                item.iSubItem = static_cast<int>(c);
                item.pszText = reinterpret_cast<LPWSTR>(mem.At(sizeof(LVITEMW)));
                item.cchTextMax = 512;
                mem.Write(&item, sizeof(item));
                const LRESULT n = SendWait(h, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), mem.At());
                wchar_t text[520] = {};
                mem.Read(text, 1024, sizeof(LVITEMW));
                text[n >= 0 && n < 512 ? n : 511] = 0;
                parts.push_back(Utf8(text));
            }
            const LRESULT state = SendWait(h, LVM_GETITEMSTATE, static_cast<WPARAM>(r), LVIS_SELECTED);
            parts.push_back(Num((state & LVIS_SELECTED) ? 1 : 0));
            if (!out.empty()) out += "\t";
            out += Record(parts);
        }
        return out;
    }
    if (cmd == "lvselect") {
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
        Remote mem(h, sizeof(LVITEMW));
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        mem.Write(&item, sizeof(item));
        SendWait(h, LVM_SETITEMSTATE, static_cast<WPARAM>(ToInt(arg(3))), mem.At());
        return "";
    }
    if (cmd == "lvitemrect") {
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
        Remote mem(h, sizeof(RECT));
        RECT r{};
        r.left = LVIR_BOUNDS;
        mem.Write(&r, sizeof(r));
        if (!SendWait(h, LVM_GETITEMRECT, static_cast<WPARAM>(ToInt(arg(3))), mem.At())) Fail("no such row");
        mem.Read(&r, sizeof(r));
        return RectText(r);
    }
    if (cmd == "tabs") {
        // Current selection and each tab's title and rectangle (client coords).
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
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
            RECT r;
            mem.Read(&r, sizeof(r), sizeof(TCITEMW));
            out += "\t" + Record({Utf8(text), Num(r.left), Num(r.top), Num(r.right - r.left), Num(r.bottom - r.top)});
        }
        return out;
    }
    if (cmd == "filedlg") {
        // Fills the file name of a common file dialog and confirms it.
        HWND dlg = ToHwnd(arg(1));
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
            if (!f.found) { f.id = 0x480; EnumChildWindows(dlg, FindByIdProc, reinterpret_cast<LPARAM>(&f)); }
            if (f.found) {
                HWND inner = FindWindowExW(f.found, nullptr, L"Edit", nullptr);
                edit = inner ? inner : f.found;
            }
        }
        if (!edit) Fail("no file name field");
        std::wstring w = Wide(arg(2));
        SendWait(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
        PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
        return "";
    }
    if (cmd == "sync") {
        // Waits until the window's thread has handled what was posted to it.
        // A sent message is handled before posted ones, but each round trip
        // lets the thread dispatch at least one posted message in between, so
        // several round trips drain the few messages a driver command posts.
        // Returns the first round trip in microseconds.
        HWND h = ToHwnd(arg(1));
        const UINT timeout = static_cast<UINT>(a.size() > 2 ? ToInt(a[2]) : 10000);
        const int rounds = static_cast<int>(a.size() > 3 ? ToInt(a[3]) : 8);
        LARGE_INTEGER f, t0, t1;
        QueryPerformanceFrequency(&f);
        long long first = 0;
        for (int i = 0; i < rounds; ++i) {
            QueryPerformanceCounter(&t0);
            SendWait(h, WM_NULL, 0, 0, timeout);
            QueryPerformanceCounter(&t1);
            if (i == 0) first = (t1.QuadPart - t0.QuadPart) * 1000000 / f.QuadPart;
        }
        return Num(first);
    }
    if (cmd == "waitexit") {
        const DWORD pid = static_cast<DWORD>(ToInt(arg(1)));
        HANDLE p = ProcessOf(pid);
        if (!p) Fail("process not started by this driver");
        if (WaitForSingleObject(p, static_cast<DWORD>(ToInt(arg(2)))) != WAIT_OBJECT_0) Fail("still running");
        DWORD code = 0;
        GetExitCodeProcess(p, &code);
        return Num(code);
    }
    if (cmd == "alive") {
        HANDLE p = ProcessOf(static_cast<DWORD>(ToInt(arg(1))));
        return Num(p && WaitForSingleObject(p, 0) == WAIT_TIMEOUT ? 1 : 0);
    }
    if (cmd == "kill") {
        HANDLE p = ProcessOf(static_cast<DWORD>(ToInt(arg(1))));
        if (p) TerminateProcess(p, 99);
        return "";
    }
    if (cmd == "memory") {
        HANDLE p = ProcessOf(static_cast<DWORD>(ToInt(arg(1))));
        PROCESS_MEMORY_COUNTERS pmc{};
        pmc.cb = sizeof(pmc);
        if (!p || !GetProcessMemoryInfo(p, &pmc, sizeof(pmc))) Fail("no memory info");
        return Num(static_cast<long long>(pmc.WorkingSetSize)) + "\t" + Num(static_cast<long long>(pmc.PeakWorkingSetSize)) +
               "\t" + Num(static_cast<long long>(pmc.PagefileUsage));
    }
    if (cmd == "resmenu") {
        // Entries of a menu resource of an executable: depth, text, command ID.
        HMODULE m = LoadLibraryExW(Wide(arg(1)).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!m) Fail("cannot load module");
        HMENU menu = LoadMenuW(m, MAKEINTRESOURCEW(ToInt(arg(2))));
        if (!menu) Fail("no such menu");
        std::string out;
        struct Walk {
            static void Items(HMENU mnu, int depth, std::string& o) {
                const int n = GetMenuItemCount(mnu);
                for (int i = 0; i < n; ++i) {
                    wchar_t text[256] = {};
                    GetMenuStringW(mnu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
                    HMENU sub = GetSubMenu(mnu, i);
                    const UINT id = sub ? 0 : GetMenuItemID(mnu, i);
                    if (!o.empty()) o += "\t";
                    o += Record({Num(depth), Utf8(text), Num(id)});
                    if (sub) Items(sub, depth + 1, o);
                }
            }
        };
        Walk::Items(menu, 0, out);
        DestroyMenu(menu);
        FreeLibrary(m);
        return out;
    }
    if (cmd == "sysmenu") {
        // The system menu of a window: text and command ID of each entry.
        HWND h = ToHwnd(arg(1));
        HMENU menu = GetSystemMenu(h, FALSE);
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
    if (cmd == "resversion") {
        // File version and the string values of an executable's version resource.
        std::wstring path = Wide(arg(1));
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
            for (const wchar_t* key : {L"FileDescription", L"FileVersion", L"ProductName", L"ProductVersion", L"OriginalFilename"}) {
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
    if (cmd == "resstring") {
        HMODULE m = LoadLibraryExW(Wide(arg(1)).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!m) Fail("cannot load module");
        wchar_t buf[512] = {};
        LoadStringW(m, static_cast<UINT>(ToInt(arg(2))), buf, 512);
        FreeLibrary(m);
        return Encode(Utf8(buf));
    }
    if (cmd == "focus") {
        HWND h = Resolve(ToHwnd(arg(1)), arg(2));
        DWORD target = GetWindowThreadProcessId(h, nullptr);
        AttachThreadInput(GetCurrentThreadId(), target, TRUE);
        SetForegroundWindow(GetAncestor(h, GA_ROOT));
        SetFocus(h);
        AttachThreadInput(GetCurrentThreadId(), target, FALSE);
        return "";
    }
    if (cmd == "caret") {
        // The caret of the window's thread: owner, rectangle (client coords).
        HWND h = ToHwnd(arg(1));
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &info)) Fail("no thread info");
        return HwndText(info.hwndCaret) + "\t" + RectText(info.rcCaret);
    }
    Fail("unknown command " + cmd);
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
