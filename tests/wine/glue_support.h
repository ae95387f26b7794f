// Support of the glue tests, which run real windows and dialogs on the test's
// own thread: the windows that hold the controls under test, serving that
// thread's messages while a test waits, and the message boxes the code under
// test shows, whether a stand-in records them or a real box is read and
// answered as a user would.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// ---- windows for the controls under test

// A top-level window of the STATIC class, to hold the controls of a test.
inline HWND MakeHostWindow(const wchar_t* title, int width, int height, DWORD style = WS_OVERLAPPEDWINDOW) {
    return CreateWindowExW(0, L"STATIC", title, style, 0, 0, width, height, nullptr, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

// A visible child control of `parent` with the ID `id`.
inline HWND MakeChild(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int width = 100,
                      int height = 20) {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

// ---- serving the thread's messages

// Handles the messages (sent and posted) that wait for the calling thread now.
inline void PumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Handles the calling thread's messages, waiting for more between rounds,
// until `done` answers true or `timeoutMs` have passed; returns what `done`
// answered last. `done` is asked before each round, so nothing more is
// handled once it holds; at the time-out the messages waiting then are
// handled before it is asked the last time.
template <class Done>
bool PumpUntil(Done done, DWORD timeoutMs = 5000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        PumpPending();
        if (GetTickCount() - start >= timeoutMs) return done();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

// Handles the calling thread's messages for `ms` milliseconds.
inline void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

// ---- message boxes

// A message box: what a real one showed (caption, text, whether it carries
// the exclamation icon), or what the code under test asked a stand-in for
// (caption, text, the MB_ flags).
struct SeenBox {
    std::wstring caption, text;
    UINT type = 0;
    bool exclamationIcon = false;
};

// Reads a real message box (a dialog of class #32770).
inline SeenBox ReadBox(HWND box) {
    auto text = [](HWND w) {
        std::wstring buf(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
        buf.resize(static_cast<size_t>(GetWindowTextW(w, &buf[0], static_cast<int>(buf.size()))));
        return buf;
    };
    SeenBox seen;
    seen.caption = text(box);
    if (HWND message = GetDlgItem(box, 0xFFFF)) seen.text = text(message);
    HICON warning = LoadIconW(nullptr, IDI_EXCLAMATION);
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if ((GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            reinterpret_cast<HICON>(SendMessageW(c, STM_GETICON, 0, 0)) == warning)
            seen.exclamationIcon = true;
    }
    return seen;
}

// Where RecordBox keeps the boxes it is asked for; a test points it at its
// own list while the stand-in is installed, and back at null after.
inline std::vector<SeenBox>*& RecordedBoxes() {
    static std::vector<SeenBox>* boxes = nullptr;
    return boxes;
}

// A stand-in for MessageBoxW in a table of system calls: keeps the box in
// RecordedBoxes() and answers OK at once, as a user would.
inline int WINAPI RecordBox(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
    if (std::vector<SeenBox>* boxes = RecordedBoxes()) {
        SeenBox seen;
        seen.caption = caption ? caption : L"";
        seen.text = text ? text : L"";
        seen.type = type;
        boxes->push_back(seen);
    }
    return IDOK;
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

// Waits on a thread of its own, up to `timeoutMs`, for a dialog of the process
// that `accept` takes; runs `whileOpen` with it (on that thread), closes it
// with OK and then sets `answered`. Without such a dialog in time, `answered`
// stays false. The caller joins the thread.
inline std::thread AnswerBox(std::function<bool(HWND)> accept, std::function<void(HWND)> whileOpen,
                             std::atomic<bool>& answered, DWORD timeoutMs = 10000) {
    return std::thread([accept, whileOpen, &answered, timeoutMs] {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < timeoutMs) {
            if (HWND box = FindProcessDialog(accept)) {
                whileOpen(box);
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                answered = true;
                return;
            }
            Sleep(10);
        }
    });
}

// Answers every message box of one thread with OK and keeps what it showed.
class BoxWatcher {
public:
    explicit BoxWatcher(DWORD thread) : thread_(thread), worker_([this] { Run(); }) {}
    ~BoxWatcher() {
        done_ = true;
        worker_.join();
    }
    std::vector<SeenBox> Boxes() {
        std::lock_guard<std::mutex> hold(lock_);
        return seen_;
    }

private:
    static BOOL CALLBACK Visit(HWND h, LPARAM lp) {
        wchar_t cls[16] = {};
        GetClassNameW(h, cls, 16);
        if (std::wstring(cls) == L"#32770" && IsWindowVisible(h))
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
    }
    void Run() {
        while (!done_) {
            std::vector<HWND> boxes;
            EnumThreadWindows(thread_, Visit, reinterpret_cast<LPARAM>(&boxes));
            for (HWND box : boxes) {
                const SeenBox seen = ReadBox(box);
                {
                    std::lock_guard<std::mutex> hold(lock_);
                    seen_.push_back(seen);
                }
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                // Until it is gone, so that it is counted once.
                for (int i = 0; i < 500 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(2);
            }
            Sleep(5);
        }
    }
    DWORD thread_;
    std::atomic<bool> done_{false};
    std::mutex lock_;
    std::vector<SeenBox> seen_;
    std::thread worker_;
};
