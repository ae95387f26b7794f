// Win32 side of the exchange: Winsock socket, worker thread, ordered
// updates to the user-interface thread.
#include "modcfg/protocol/exchange_win.h"

#include <ws2tcpip.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace modcfg {

// The completion of one worker: set by that worker when it can no longer
// touch the shared state.
struct WorkerRun {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~WorkerRun() {
    if (done != nullptr) CloseHandle(done);
  }
  WorkerRun() = default;
  WorkerRun(const WorkerRun&) = delete;
  WorkerRun& operator=(const WorkerRun&) = delete;
};

// Everything the worker touches lives here, shared between the dialog's
// ConfigExchange and the worker, so neither outlives what it uses.
struct ConfigExchange::Shared {
  ExchangeEngine engine;
  // The socket: opened on the user-interface thread before the worker starts,
  // closed by the worker at the end of the exchange (or by the
  // user-interface thread outside an exchange).
  std::atomic<SOCKET> socket{INVALID_SOCKET};
  std::shared_ptr<ResponseHandler> handler;  // written before the worker starts
  std::atomic<bool> stop{false};             // set by Detach
  ConfigExchange::SocketFactory makeSocket;  // set before a worker starts

  std::mutex lock;  // guards the fields below, and queueWindow
  HWND dialog = nullptr;
  ExchangeHost* host = nullptr;
  std::deque<std::function<void()>> queue;
  bool posted = false;  // kUiMessage posted and not yet handled
  // The completion of the latest worker started; a worker still finishing an
  // earlier exchange keeps its own.
  std::shared_ptr<WorkerRun> running;

  void Post(std::function<void()> update) {
    std::lock_guard<std::mutex> g(lock);
    if (queueWindow == nullptr) return;
    queue.push_back(std::move(update));
    if (!posted) {
      // Posted under the lock: Detach cannot destroy the window in between.
      posted = PostMessageW(queueWindow, kQueueMessage, 0, 0) != FALSE;
    }
  }

  static constexpr UINT kQueueMessage = WM_APP + 0x3A;
  HWND queueWindow = nullptr;  // guarded by lock once attached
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
            if (s->host != nullptr) s->host->ShowExchangeStatus(e.text);
            break;
          case ExchangeEffect::Kind::EnableControl:
            if (s->host != nullptr) s->host->EnableExchangeControl(e.control);
            break;
          case ExchangeEffect::Kind::ClearBusy:
            clearBusy = true;
            break;
          case ExchangeEffect::Kind::CloseSocket:
            break;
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
    if (s_.stop.load()) return ReceiveOutcome::Failed(WSAEINTR);
    sockaddr_in from{};
    int fromLen = sizeof from;
    const int n = recvfrom(s_.socket.load(), reinterpret_cast<char*>(buffer), static_cast<int>(capacity), 0,
                           reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (s_.stop.load()) return ReceiveOutcome::Failed(WSAEINTR);
    if (n == SOCKET_ERROR) {
      const int e = WSAGetLastError();
      // A datagram over the 285-byte buffer is WSAEMSGSIZE, reported as a
      // receive error like any other.
      return e == WSAETIMEDOUT ? ReceiveOutcome::TimedOut() : ReceiveOutcome::Failed(e);
    }
    return ReceiveOutcome::Datagram(buffer, static_cast<std::size_t>(n));
  }
  void Close() override {
    const SOCKET s = s_.socket.exchange(INVALID_SOCKET);
    if (s != INVALID_SOCKET) closesocket(s);
  }

 private:
  ConfigExchange::Shared& s_;
};

// The socket a worker runs on: the one `makeSocket` gives, seen through the
// stop request of Detach.
class StoppableSocket : public ExchangeSocket {
 public:
  StoppableSocket(ConfigExchange::Shared& s, std::unique_ptr<ExchangeSocket> inner) : s_(s), inner_(std::move(inner)) {}
  int SendTo(const std::uint8_t* data, std::size_t size, std::uint32_t address, std::uint16_t port) override {
    return inner_->SendTo(data, size, address, port);
  }
  ReceiveOutcome Receive(std::uint8_t* buffer, std::size_t capacity) override {
    if (s_.stop.load()) return ReceiveOutcome::Failed(WSAEINTR);
    const ReceiveOutcome got = inner_->Receive(buffer, capacity);
    if (s_.stop.load()) return ReceiveOutcome::Failed(WSAEINTR);
    return got;
  }
  void Close() override { inner_->Close(); }

 private:
  ConfigExchange::Shared& s_;
  std::unique_ptr<ExchangeSocket> inner_;
};

struct WorkerArgs {
  std::shared_ptr<ConfigExchange::Shared> shared;
  std::shared_ptr<WorkerRun> run;
};

DWORD WINAPI ExchangeWorker(LPVOID param) {
  std::unique_ptr<WorkerArgs> args(static_cast<WorkerArgs*>(param));
  std::shared_ptr<ConfigExchange::Shared> s = std::move(args->shared);
  const std::shared_ptr<WorkerRun> run = std::move(args->run);
  try {
    QueuedSink sink;
    std::unique_ptr<ExchangeSocket> socket;
    if (s->makeSocket)
      socket = std::make_unique<StoppableSocket>(*s, s->makeSocket());
    else
      socket = std::make_unique<WinsockExchangeSocket>(*s);
    RunExchange(s->engine, *socket, sink);
    sink.PostEnd(s);
  } catch (...) {
    // Nothing may leave the thread; the socket is closed here, and busy is
    // cleared so later commands can run.
    OutputDebugStringA("modcfg: the exchange worker failed; its exchange is ended\n");
    const SOCKET sock = s->socket.exchange(INVALID_SOCKET);
    if (sock != INVALID_SOCKET) closesocket(sock);
    s->Post([p = s.get()] { p->engine.ClearBusy(); });
  }
  SetEvent(run->done);
  return 0;
}

}  // namespace

namespace {

const wchar_t kQueueWindowClass[] = L"ModcfgExchangeQueue";

LRESULT CALLBACK QueueWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  try {
    if (msg == ConfigExchange::Shared::kQueueMessage) {
      auto* exchange = reinterpret_cast<ConfigExchange*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
      if (exchange != nullptr) exchange->RunQueued();
      return 0;
    }
  } catch (...) {
    OutputDebugStringA("modcfg: a queued exchange update failed\n");
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

HWND CreateQueueWindow(ConfigExchange* owner) {
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = QueueWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kQueueWindowClass;
    return RegisterClassW(&wc);
  }();
  (void)atom;
  HWND wnd = CreateWindowExW(0, kQueueWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (wnd != nullptr) SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  return wnd;
}

}  // namespace

ConfigExchange::ConfigExchange() : shared_(std::make_shared<Shared>()), socket(shared_->socket) {}

// A worker still running holds its own reference to the shared state.
ConfigExchange::~ConfigExchange() { Detach(); }

void ConfigExchange::Attach(HWND dialog, ExchangeHost* host) {
  if (queueWindow_ == nullptr) queueWindow_ = CreateQueueWindow(this);
  std::lock_guard<std::mutex> g(shared_->lock);
  shared_->dialog = dialog;
  shared_->host = host;
  shared_->queueWindow = queueWindow_;
  shared_->posted = false;
}

void ConfigExchange::AttachOwned(HWND dialog, std::unique_ptr<ExchangeHost> host) {
  Attach(dialog, host.get());
  ownedHost_ = std::move(host);
}

bool ConfigExchange::Attached() const {
  std::lock_guard<std::mutex> g(shared_->lock);
  return shared_->host != nullptr;
}

ExchangeHost* ConfigExchange::Host() const {
  std::lock_guard<std::mutex> g(shared_->lock);
  return shared_->host;
}

void ConfigExchange::Detach() {
  {
    std::lock_guard<std::mutex> g(shared_->lock);
    shared_->dialog = nullptr;
    shared_->host = nullptr;
    shared_->queue.clear();
    shared_->queueWindow = nullptr;
    shared_->posted = false;
  }
  shared_->stop.store(true);
  std::shared_ptr<WorkerRun> run;
  {
    std::lock_guard<std::mutex> g(shared_->lock);
    run = shared_->running;
  }
  // The worker sees the stop at its next receive, within one receive
  // time-out. A handler may be in a synchronous call into this thread
  // meanwhile: such calls are served while waiting.
  const DWORD deadline = GetTickCount() + 10000;
  for (; run != nullptr;) {
    const DWORD now = GetTickCount();
    const DWORD left = static_cast<int>(deadline - now) > 0 ? deadline - now : 0;
    const DWORD r = MsgWaitForMultipleObjects(1, &run->done, FALSE, left, QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) break;
    MSG m;
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  if (queueWindow_ != nullptr) {
    DestroyWindow(queueWindow_);
    queueWindow_ = nullptr;
  }
  ownedHost_.reset();
  CloseSocket();
}

bool ConfigExchange::Busy() const { return shared_->engine.Busy(); }

bool ConfigExchange::SocketOpen() const { return shared_->socket.load() != INVALID_SOCKET; }

bool ConfigExchange::OpenSocket(const std::string& addressText, const MacAddress& mac) {
  Shared& s = *shared_;
  if (s.socket.load() != INVALID_SOCKET) return true;
  ExchangeHost* host = s.host;
  const SOCKET sock = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (sock == INVALID_SOCKET) {
    if (host != nullptr) host->ShowExchangeStatus(SocketErrorText(WSAGetLastError()));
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
    if (host != nullptr) host->ShowExchangeStatus(BindErrorText(e));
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
  const SOCKET sock = shared_->socket.exchange(INVALID_SOCKET);
  if (sock != INVALID_SOCKET) closesocket(sock);
}

bool ConfigExchange::Start(const ConfigPacket& request, std::shared_ptr<ResponseHandler> handler,
                           ExchangeControl reenableControl, bool chinese) {
  Shared& s = *shared_;
  if (s.engine.Busy() || !handler) return false;
  s.handler = std::move(handler);
  if (!s.engine.Arm(request, *s.handler, reenableControl, chinese)) return false;
  s.stop.store(false);
  auto run = std::make_shared<WorkerRun>();
  auto* args = new WorkerArgs{shared_, run};
  HANDLE thread = CreateThread(nullptr, 0, ExchangeWorker, args, 0, nullptr);
  if (thread == nullptr) {
    // No worker: end the exchange here as if nothing had been sent.
    delete args;
    s.engine.ClearBusy();
    AbandonStart();
    if (reenableControl != exchange::kNoControl && s.host != nullptr) s.host->EnableExchangeControl(reenableControl);
    return false;
  }
  {
    std::lock_guard<std::mutex> g(s.lock);
    s.running = run;
  }
  CloseHandle(thread);  // released at once; the end of the exchange is seen through the queue
  return true;
}

void ConfigExchange::AbandonStart() {
  Shared& s = *shared_;
  for (const ExchangeEffect& e : s.engine.AbandonBeforeSend()) {
    if (e.kind == ExchangeEffect::Kind::CloseSocket) {
      const SOCKET sock = s.socket.exchange(INVALID_SOCKET);
      if (sock != INVALID_SOCKET) closesocket(sock);
    } else if (e.kind == ExchangeEffect::Kind::EnableControl && s.host != nullptr) {
      s.host->EnableExchangeControl(e.control);
    }
  }
}

void ConfigExchange::RunQueued() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> g(shared_->lock);
    batch.swap(shared_->queue);
    shared_->posted = false;
    // Updates are for the dialog's controls: none runs once its window is
    // gone (the dialog ended while a worker was still running).
    if (shared_->dialog == nullptr || !IsWindow(shared_->dialog)) return;
  }
  for (auto& update : batch) {
    try {
      update();
    } catch (...) {
      // One failed update must not drop the ones after it.
      OutputDebugStringA("modcfg: an exchange update failed; the next ones still run\n");
    }
  }
}

void ConfigExchange::SetSocketFactory(SocketFactory make) { shared_->makeSocket = std::move(make); }

void ConfigExchange::PostToUi(std::function<void()> update) { shared_->Post(std::move(update)); }

ConfigPacket ConfigExchange::RequestSnapshot() const { return shared_->engine.Request(); }

std::wstring WideFromUtf8(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &w[0], n);
  return w;
}

}  // namespace modcfg
