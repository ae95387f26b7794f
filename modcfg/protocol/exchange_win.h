// Win32 side of the exchange engine: the UDP socket, the worker thread, and
// the passage of every worker-side update to the user-interface thread.
//
// The dialog owns one ConfigExchange. A command's starter (user-interface
// thread) opens the socket, fills the request and calls Start; the worker
// sends, receives and runs the command's ResponseHandler; the effects of the
// exchange and the updates of the handlers reach the dialog only through
// PostToUi, which queues them and posts kUiMessage to the dialog; the dialog
// calls OnUiMessage, which runs them in the order queued. The busy flag is
// cleared there too, after every earlier update, so the next command always
// starts on a settled dialog.
//
// The worker never waits for the user-interface thread: replies are taken
// off the socket as fast as they come, whatever the list is doing, so a
// burst of replies is not lost in the socket's buffer.
//
// Closing the dialog while a worker runs: Detach (from the dialog's
// WM_DESTROY) drops every queued update, stops the worker at its next
// receive (at most one 500 ms time-out) and waits for it, so no update and no
// handler touches the dialog after it is gone.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "modcfg/protocol/config_packet.h"
#include "modcfg/protocol/exchange_engine.h"

namespace modcfg {

// What the exchange does to the dialog; called on the user-interface thread
// only.
class ExchangeHost {
 public:
  virtual ~ExchangeHost() = default;
  // Shows a status message (UTF-8) after the status line's language prefix;
  // an empty message leaves the prefix alone.
  virtual void ShowExchangeStatus(const std::string& utf8) = 0;
  // Enables a control of the dialog.
  virtual void EnableExchangeControl(int id) = 0;
};

class ConfigExchange {
 public:
  // Posted to the dialog when updates are queued; wParam and lParam unused.
  static constexpr UINT kUiMessage = WM_APP + 0x3A;

  ConfigExchange();
  ~ConfigExchange();
  ConfigExchange(const ConfigExchange&) = delete;
  ConfigExchange& operator=(const ConfigExchange&) = delete;

  // ---- user-interface thread ---------------------------------------------------
  // The dialog that receives kUiMessage, and its host.
  void Attach(HWND dialog, ExchangeHost* host);
  // The dialog is going away: drop queued updates, stop and wait for a
  // running worker, close the socket.
  void Detach();

  bool Busy() const;
  // Opens the socket: UDP, receive time-out 500 ms, the adapter trace line to
  // the debugger output, bound to addressText port 60000, broadcast enabled.
  // Shows "socket error : %d" / "bind error : %d" and returns false on
  // failure. An open socket is kept and serves the next exchange.
  bool OpenSocket(const std::string& addressText, const MacAddress& mac);
  bool SocketOpen() const;
  // Closes the socket outside an exchange (adapter change, destruction).
  void CloseSocket();
  // Starts the worker: records the control to re-enable (exchange::kNoControl
  // for none), copies the request, sets busy, installs the handler. The
  // handler is kept alive until the exchange ends. Returns false when busy
  // or when the thread cannot be started (the exchange then ends at once).
  bool Start(const ConfigPacket& request, std::shared_ptr<ResponseHandler> handler, int reenableControl,
             bool chinese);
  // A starter that stops after opening the socket: closes it, clears the
  // request, enables the adapter selector.
  void AbandonStart();
  // Runs the queued updates in order (the dialog's kUiMessage handler).
  void OnUiMessage();

  // ---- any thread ----------------------------------------------------------------
  // Queues an update for the user-interface thread, after every update queued
  // before it. Dropped once the dialog is detached.
  void PostToUi(std::function<void()> update);

  // The request buffer (for tests of the end of an exchange).
  ConfigPacket RequestSnapshot() const;

  struct Shared;  // state shared with the worker thread

 private:
  std::shared_ptr<Shared> shared_;
};

// UTF-8 to UTF-16 (status texts of the core).
std::wstring WideFromUtf8(const std::string& utf8);
// Bytes of the system code page to UTF-16 (module names of search replies).
std::wstring WideFromAnsi(const std::string& bytes);

}  // namespace modcfg
