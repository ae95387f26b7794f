// Win32 side of the exchange: Winsock socket, the worker of each exchange,
// ordered updates to the user-interface thread.
#include "modcfg/ui/exchange_win.h"

#include <ws2tcpip.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "modcfg/ui/dialog_host_win.h"
#include "platform/trace_win.h"
#include "platform/ui_thread_win.h"
#include "platform/worker_win.h"

namespace modcfg {

// Everything the worker touches lives here, shared between the dialog's
// ConfigExchange and its workers, so neither outlives what it uses.
struct ConfigExchange::Shared : std::enable_shared_from_this<ConfigExchange::Shared> {
    ExchangeEngine engine;
    // The socket: opened on the user-interface thread before the worker starts,
    // closed by the worker at the end of the exchange (or by the
    // user-interface thread outside an exchange).
    std::atomic<SOCKET> socket{INVALID_SOCKET};
    std::shared_ptr<ResponseHandler> handler;  // written before the worker starts
    ConfigExchange::SocketFactory makeSocket;  // written before a worker starts

    // Any thread; closes the socket once, whoever gets to it first.
    void CloseSocket() {
        const SOCKET s = socket.exchange(INVALID_SOCKET);
        if (s != INVALID_SOCKET) closesocket(s);
    }

    std::mutex lock;  // guards the fields below
    DialogHost* dialog = nullptr;
    platform::UiThread* ui = nullptr;  // the thread that attached
    // Counts attachments and detachments: an update queued under one runs only
    // while it is still current.
    unsigned attachment = 0;

    // Any thread. Queues `update` for the user-interface thread, after every
    // update queued before it; it runs there only while the exchange is still
    // attached as it was and the dialog window exists.
    void Post(std::function<void()> update) {
        std::lock_guard<std::mutex> g(lock);
        if (ui == nullptr) return;
        ui->Post([self = shared_from_this(), at = attachment, update = std::move(update)] {
            {
                std::lock_guard<std::mutex> g(self->lock);
                if (self->attachment != at || self->dialog == nullptr || !IsWindow(self->dialog->hwnd())) return;
            }
            update();
        });
    }
};

namespace {

// Sink of the engine's effects. The end of an exchange reaches the
// user-interface thread as one queued update: its status texts and the
// controls it enables are shown together, and busy clears only after them,
// so a command started as soon as the exchange is idle finds every step of
// the end already done (none can re-enable its controls or overwrite its
// status afterwards).
class QueuedSink : public ExchangeSink {
public:
    void Apply(const ExchangeEffect& effect) override {
        if (effect.kind != ExchangeEffect::Kind::CloseSocket) effects_.push_back(effect);  // the worker closes it
    }
    void Trace(const std::string& line) override { OutputDebugStringA(line.c_str()); }
    // Queues what was gathered as one update.
    void PostEnd(const std::shared_ptr<ConfigExchange::Shared>& shared) {
        if (effects_.empty()) return;
        ConfigExchange::Shared* s = shared.get();
        s->Post([s, effects = std::move(effects_)] {
            bool clearBusy = false;
            for (const ExchangeEffect& e : effects) {
                switch (e.kind) {
                case ExchangeEffect::Kind::ShowStatus:
                    if (s->dialog != nullptr) s->dialog->ShowStatusText(e.text);
                    break;
                case ExchangeEffect::Kind::EnableControl:
                    if (s->dialog != nullptr) s->dialog->EnableControl(e.control);
                    break;
                case ExchangeEffect::Kind::ClearBusy: clearBusy = true; break;
                case ExchangeEffect::Kind::CloseSocket: break;
                }
            }
            if (clearBusy) s->engine.ClearBusy();
        });
        effects_.clear();
    }

private:
    std::vector<ExchangeEffect> effects_;
};

class WinsockExchangeSocket : public ExchangeSocket {
public:
    explicit WinsockExchangeSocket(ConfigExchange::Shared& s) : s_(s) {}
    int SendTo(const std::uint8_t* data, std::size_t size, std::uint32_t address, std::uint16_t port) override {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(address);
        to.sin_port = htons(port);
        const int n = sendto(s_.socket.load(), reinterpret_cast<const char*>(data), static_cast<int>(size), 0,
                             reinterpret_cast<const sockaddr*>(&to), sizeof to);
        return n == SOCKET_ERROR ? WSAGetLastError() : 0;
    }
    ReceiveOutcome Receive(std::uint8_t* buffer, std::size_t capacity) override {
        sockaddr_in from{};
        int fromLen = sizeof from;
        const int n = recvfrom(s_.socket.load(), reinterpret_cast<char*>(buffer), static_cast<int>(capacity), 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n == SOCKET_ERROR) {
            const int e = WSAGetLastError();
            // A datagram over the 285-byte buffer is WSAEMSGSIZE, reported as a
            // receive error like any other.
            return e == WSAETIMEDOUT ? ReceiveOutcome::TimedOut() : ReceiveOutcome::Failed(e);
        }
        return ReceiveOutcome::Datagram(buffer, static_cast<std::size_t>(n));
    }
    void Close() override { s_.CloseSocket(); }

private:
    ConfigExchange::Shared& s_;
};

// The socket a worker runs on, seen through its stop request: a receive
// after the stop (or one that returns after it) fails, which ends the
// exchange within one receive time-out.
class StoppableSocket : public ExchangeSocket {
public:
    StoppableSocket(const platform::StopSignal& stop, std::unique_ptr<ExchangeSocket> inner)
        : stop_(stop), inner_(std::move(inner)) {}
    int SendTo(const std::uint8_t* data, std::size_t size, std::uint32_t address, std::uint16_t port) override {
        return inner_->SendTo(data, size, address, port);
    }
    ReceiveOutcome Receive(std::uint8_t* buffer, std::size_t capacity) override {
        if (stop_.Raised()) return ReceiveOutcome::Failed(WSAEINTR);
        const ReceiveOutcome got = inner_->Receive(buffer, capacity);
        if (stop_.Raised()) return ReceiveOutcome::Failed(WSAEINTR);
        return got;
    }
    void Close() override { inner_->Close(); }

private:
    const platform::StopSignal& stop_;
    std::unique_ptr<ExchangeSocket> inner_;
};

// The body of an exchange's worker: one exchange from the send to its end.
void RunWorker(const std::shared_ptr<ConfigExchange::Shared>& s, const platform::StopSignal& stop) {
    try {
        QueuedSink sink;
        std::unique_ptr<ExchangeSocket> inner;
        if (s->makeSocket)
            inner = s->makeSocket();
        else
            inner = std::make_unique<WinsockExchangeSocket>(*s);
        StoppableSocket socket(stop, std::move(inner));
        RunExchange(s->engine, socket, sink);
        sink.PostEnd(s);
    } catch (...) {
        // Nothing may leave the thread; the socket is closed here, and busy is
        // cleared so later commands can run.
        platform::TraceCaught("modcfg exchange worker");
        s->CloseSocket();
        s->Post([p = s.get()] { p->engine.ClearBusy(); });
    }
}

}  // namespace

ConfigExchange::ConfigExchange() : shared_(std::make_shared<Shared>()) {}

// A worker still running holds its own reference to the shared state.
ConfigExchange::~ConfigExchange() { Detach(); }

void ConfigExchange::Attach(DialogHost& dialog) {
    platform::UiThread& ui = platform::UiThread::Current();
    std::lock_guard<std::mutex> g(shared_->lock);
    shared_->dialog = &dialog;
    shared_->ui = &ui;
    ++shared_->attachment;
}

void ConfigExchange::Detach() {
    {
        // Updates already queued find the exchange detached and run nothing.
        std::lock_guard<std::mutex> g(shared_->lock);
        shared_->dialog = nullptr;
        shared_->ui = nullptr;
        ++shared_->attachment;
    }
    if (worker_) {
        // The worker sees the stop at its next receive, within one receive
        // time-out. Calls sent to this thread meanwhile are served while waiting.
        worker_->RequestStop();
        const DWORD deadline = GetTickCount() + 10000;
        while (!worker_->Wait(0) && static_cast<int>(deadline - GetTickCount()) > 0) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_SENDMESSAGE);
            MSG m;
            PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    CloseSocket();
}

bool ConfigExchange::Busy() const { return shared_->engine.Busy(); }

bool ConfigExchange::SocketOpen() const { return shared_->socket.load() != INVALID_SOCKET; }

bool ConfigExchange::OpenSocket(const std::string& addressText, const MacAddress& mac) {
    Shared& s = *shared_;
    if (s.socket.load() != INVALID_SOCKET) return true;
    DialogHost* dialog = s.dialog;
    const SOCKET sock = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (sock == INVALID_SOCKET) {
        if (dialog != nullptr) dialog->ShowStatusText(SocketErrorText(WSAGetLastError()));
        return false;
    }
    const DWORD timeoutMs = exchange::kReceiveTimeoutMs;
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs);
    // The adapter line is expected output on the debugger channel.
    OutputDebugStringA(AdapterTraceLine(addressText, mac).c_str());
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = inet_addr(addressText.c_str());
    local.sin_port = htons(exchange::kLocalPort);
    // An empty or malformed address text (no adapter chosen) converts to
    // INADDR_NONE. Windows refuses to bind it; the Linux stack under Wine binds
    // it as the broadcast address, so it is refused here with Windows' code.
    const bool noAddress = local.sin_addr.s_addr == INADDR_NONE;
    if (noAddress || bind(sock, reinterpret_cast<const sockaddr*>(&local), sizeof local) == SOCKET_ERROR) {
        const int e = noAddress ? WSAEADDRNOTAVAIL : WSAGetLastError();
        if (dialog != nullptr) dialog->ShowStatusText(BindErrorText(e));
        closesocket(sock);
        return false;
    }
    const BOOL on = TRUE;
    setsockopt(sock, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
    // Room for a burst of replies while the worker takes them off; the system
    // may grant less.
    const int receiveBuffer = 1 << 20;
    setsockopt(sock, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer), sizeof receiveBuffer);
    s.socket.store(sock);
    return true;
}

void ConfigExchange::CloseSocket() {
    if (Busy()) return;  // the running exchange closes it at its end
    shared_->CloseSocket();
}

bool ConfigExchange::Start(const ConfigPacket& request, std::shared_ptr<ResponseHandler> handler,
                           ExchangeControl reenableControl, bool chinese) {
    Shared& s = *shared_;
    if (s.engine.Busy() || !handler) return false;
    s.handler = std::move(handler);
    if (!s.engine.Arm(request, *s.handler, reenableControl, chinese)) return false;
    // A new worker for every exchange, with its own stop request and
    // completion: the worker of the exchange before may still be finishing.
    auto worker = std::make_unique<platform::Worker>();
    const std::shared_ptr<Shared> shared = shared_;
    if (!worker->Start([shared](const platform::StopSignal& stop) { RunWorker(shared, stop); })) {
        // No worker: end the exchange here as if nothing had been sent.
        s.engine.ClearBusy();
        AbandonStart();
        if (reenableControl != exchange::kNoControl && s.dialog != nullptr) s.dialog->EnableControl(reenableControl);
        return false;
    }
    worker_ = std::move(worker);
    return true;
}

void ConfigExchange::AbandonStart() {
    Shared& s = *shared_;
    for (const ExchangeEffect& e : s.engine.AbandonBeforeSend()) {
        if (e.kind == ExchangeEffect::Kind::CloseSocket) {
            s.CloseSocket();
        } else if (e.kind == ExchangeEffect::Kind::EnableControl && s.dialog != nullptr) {
            s.dialog->EnableControl(e.control);
        }
    }
}

void ConfigExchange::SetSocketFactory(SocketFactory make) { shared_->makeSocket = std::move(make); }

void ConfigExchange::PostToUi(std::function<void()> update) { shared_->Post(std::move(update)); }

ConfigPacket ConfigExchange::RequestSnapshot() const { return shared_->engine.Request(); }

}  // namespace modcfg
