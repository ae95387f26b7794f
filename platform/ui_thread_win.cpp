// Calls into a window's thread through its message-only window (see
// ui_thread_win.h).
//
// A call is an Item shared by the caller and the window's thread. The caller
// sends it without waiting (SendNotifyMessage: a sent message, handled ahead
// of posted ones) and waits on its thread's wake event for the item to be
// done or for its stop signal. The item's state decides the race between the
// window's thread starting it and the caller withdrawing it: whoever moves it
// out of Pending first wins.
#include "platform/ui_thread_win.h"

#include <atomic>
#include <memory>

#include "platform/trace_win.h"

namespace platform {

namespace {

const UINT kCallMessage = WM_APP + 0x51;  // lParam: std::shared_ptr<Item>*, freed by the window's thread
const UINT kPostMessage = WM_APP + 0x52;  // lParam: std::function<void()>*, freed by the window's thread
const wchar_t kClassName[] = L"PlatformUiThreadCalls";

enum State : int { Pending, Running, Done, Withdrawn };

// The wake event of a calling thread: auto-reset, shared with the items in
// flight so that a late signal never lands on a closed handle.
struct WakeEvent {
    HANDLE handle = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ~WakeEvent() {
        if (handle) CloseHandle(handle);
    }
};

std::shared_ptr<WakeEvent> ThreadWake() {
    thread_local std::shared_ptr<WakeEvent> wake = std::make_shared<WakeEvent>();
    return wake;
}

struct Item {
    const std::function<void()>* ref = nullptr;  // Call: the caller's function
    std::function<void()> owned;                 // CallOwned: the item's own copy
    std::atomic<int> state{Pending};
    std::shared_ptr<WakeEvent> wake;
};

void RunGuarded(const std::function<void()>& fn) {
    try {
        if (fn) fn();
    } catch (...) {
        TraceCaught("call on the window's thread");
    }
}

thread_local UiThread* t_current = nullptr;

}  // namespace

UiThread::UiThread() : thread_(GetCurrentThreadId()) {
    static const ATOM registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        return RegisterClassW(&wc);
    }();
    (void)registered;
    window_ =
        CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

UiThread& UiThread::Current() {
    if (!t_current) t_current = new UiThread();  // lives as long as the program
    return *t_current;
}

LRESULT CALLBACK UiThread::WindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kCallMessage) {
        std::unique_ptr<std::shared_ptr<Item>> hold(reinterpret_cast<std::shared_ptr<Item>*>(lParam));
        Item& item = **hold;
        int expected = Pending;
        if (!item.state.compare_exchange_strong(expected, Running)) return 0;  // withdrawn by its caller
        RunGuarded(item.ref ? *item.ref : item.owned);
        item.state.store(Done);
        if (item.wake && item.wake->handle) SetEvent(item.wake->handle);
        return 0;
    }
    if (msg == kPostMessage) {
        std::unique_ptr<std::function<void()>> fn(reinterpret_cast<std::function<void()>*>(lParam));
        RunGuarded(*fn);
        return 0;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

bool UiThread::Send(const std::function<void()>* ref, std::function<void()> owned, const StopSignal* stop) {
    if (IsCurrent()) {
        RunGuarded(ref ? *ref : owned);
        return true;
    }
    if (!window_ || (stop && stop->Raised())) return false;
    auto item = std::make_shared<Item>();
    item->ref = ref;
    item->owned = std::move(owned);
    item->wake = ThreadWake();
    if (!item->wake->handle) return false;
    auto* message = new std::shared_ptr<Item>(item);
    if (!SendNotifyMessageW(window_, kCallMessage, 0, reinterpret_cast<LPARAM>(message))) {
        delete message;
        return false;
    }
    HANDLE waits[2] = {item->wake->handle, stop ? stop->Event() : nullptr};
    const DWORD count = (stop && stop->Event()) ? 2 : 1;
    for (;;) {
        const int state = item->state.load();
        if (state == Done) return true;
        if (stop && stop->Raised()) {
            int expected = Pending;
            if (item->state.compare_exchange_strong(expected, Withdrawn)) return false;  // never runs
            if (expected == Done) return true;
            // Running: a function of the caller's must finish before the
            // caller leaves; an owned one may finish on its own.
            if (!ref) return false;
            WaitForSingleObject(item->wake->handle, 20);
            continue;
        }
        // The wake event is shared by the thread's calls: a wake may be left
        // over from an earlier call, so the state is looked at again.
        const DWORD r = WaitForMultipleObjects(count, waits, FALSE, 1000);
        if (r == WAIT_TIMEOUT && !IsWindow(window_) && item->state.load() == Pending) {
            int expected = Pending;
            if (item->state.compare_exchange_strong(expected, Withdrawn)) return false;  // the thread is gone
        }
    }
}

bool UiThread::Call(const std::function<void()>& fn, const StopSignal* stop) { return Send(&fn, nullptr, stop); }

bool UiThread::CallOwned(std::function<void()> fn, const StopSignal* stop) {
    return Send(nullptr, std::move(fn), stop);
}

bool UiThread::Post(std::function<void()> fn) {
    if (!window_) return false;
    auto* message = new std::function<void()>(std::move(fn));
    if (!PostMessageW(window_, kPostMessage, 0, reinterpret_cast<LPARAM>(message))) {
        delete message;
        return false;
    }
    return true;
}

}  // namespace platform
