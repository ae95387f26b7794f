// Window-level benchmark helper (run by bench/panes_window_bench.py under
// Wine): how long the receive display's edit control itself takes to take a
// text, in the ways the control offers, with no program code around it.
//
//   panes_editctl.exe MODE BYTES [PIECE]
//     MODE  hex | text, optionally with a suffix:
//           hex          hex groups of BYTES bytes appended in pieces of PIECE characters
//           hex-redraw   the same with redraw suspended around the appends
//           hex-hidden   the same with the control hidden around the appends
//           hex-one      the whole hex text in one call
//           text...      BYTES bytes of printable text, the same ways
// Prints the milliseconds taken and the control's final length.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring HexText(size_t bytes) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring t;
    t.reserve(bytes * 3);
    unsigned x = 12345;
    for (size_t i = 0; i < bytes; ++i) {
        x = x * 1103515245u + 12345u;
        const unsigned b = (x >> 16) & 0xFF;
        t.push_back(digits[b >> 4]);
        t.push_back(digits[b & 15]);
        t.push_back(L' ');
    }
    return t;
}

std::wstring PlainText(size_t bytes) {
    std::wstring t;
    t.reserve(bytes);
    for (size_t i = 0; i < bytes; ++i) t.push_back(static_cast<wchar_t>(0x21 + (i * 7) % 90));
    return t;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: panes_editctl MODE BYTES [PIECE]\n");
        return 2;
    }
    const std::wstring mode = argv[1];
    const size_t bytes = wcstoul(argv[2], nullptr, 10);
    const size_t piece = argc > 3 ? wcstoul(argv[3], nullptr, 10) : 4096;

    // A dialog-like host with the receive display's style, size and font:
    // 266 x 132 dialog units of SimSun 10 pt.
    HWND host = CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 500, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"SimSun");
    HDC dc = GetDC(host);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SIZE avg{};
    GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &avg);
    SelectObject(dc, old);
    ReleaseDC(host, dc);
    const int unitX = (avg.cx / 26 + 1) / 2, unitY = tm.tmHeight;
    HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 4, 4,
                                266 * unitX / 4, 132 * unitY / 8, host, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageW(edit, EM_SETLIMITTEXT, 3145728, 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);

    const bool hex = mode.compare(0, 3, L"hex") == 0;
    const std::wstring how = mode.find(L'-') == std::wstring::npos ? L"" : mode.substr(mode.find(L'-') + 1);
    const std::wstring text = hex ? HexText(bytes) : PlainText(bytes);
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    if (how == L"one") {
        SetWindowTextW(edit, text.c_str());
    } else {
        const bool redraw = how == L"redraw";
        const bool hidden = how == L"hidden";
        if (redraw) SendMessageW(edit, WM_SETREDRAW, FALSE, 0);
        if (hidden) ShowWindow(edit, SW_HIDE);
        size_t at = 0;
        while (at < text.size()) {
            const size_t n = text.size() - at < piece ? text.size() - at : piece;
            const std::wstring part = text.substr(at, n);
            SendMessageW(edit, EM_SETSEL, at, at);
            SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(part.c_str()));
            at += n;
        }
        if (redraw) {
            SendMessageW(edit, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(edit, nullptr, TRUE);
        }
        if (hidden) ShowWindow(edit, SW_SHOW);
        SendMessageW(edit, EM_SCROLLCARET, 0, 0);
        UpdateWindow(edit);
    }
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    QueryPerformanceCounter(&t1);
    printf("%lld %d\n", (t1.QuadPart - t0.QuadPart) * 1000 / f.QuadPart, GetWindowTextLengthW(edit));
    return 0;
}
