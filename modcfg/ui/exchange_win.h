// Win32 side of the exchange engine: the UDP socket, the worker thread, and
// the passage of every worker-side update to the user-interface thread.
//
// The dialog owns one ConfigExchange. A command's starter (user-interface
// thread) opens the socket, fills the request and calls Start; the worker (a
// platform::Worker per exchange) sends, receives and runs the command's
// ResponseHandler; the effects of the exchange and the rows of a search reach
// the dialog only through PostToUi, which queues them on the user-interface
// thread's posted queue (platform::UiThread), run in the order queued. The
// end of an exchange is one update, and the busy flag is cleared at its end,
// after every earlier update, so the next command always starts on a settled
// dialog.
//
// The worker never waits for the user-interface thread on its own account:
// replies are taken off the socket as fast as they come, whatever the list is
// doing, so a burst of replies is not lost in the socket's buffer.
//
// The dialog going away while a worker runs: queued updates run only while
// the exchange is attached and the dialog window exists; Detach (at the
// latest from the destructor, i.e. before the dialog's other members go)
// stops the worker at its next receive (at most one 500 ms time-out) and
// waits for that worker's completion, so no handler outlives what it uses.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "modcfg/wire/config_packet.h"
#include "modcfg/wire/exchange_engine.h"

namespace platform {
class UiThread;
class Worker;
}  // namespace platform

namespace modcfg {

class DialogHost;

class ConfigExchange {
public:
    ConfigExchange();
    ~ConfigExchange();
    ConfigExchange(const ConfigExchange&) = delete;
    ConfigExchange& operator=(const ConfigExchange&) = delete;

    // ---- user-interface thread ---------------------------------------------------
    // The dialog: its status line shows the exchange's texts, and the
    // controls of the roles the exchange names are enabled on it. Updates are
    // queued to the calling (user-interface) thread from now on.
    void Attach(DialogHost& dialog);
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
    void CloseSocketIfOpen() { CloseSocket(); }
    // Starts the worker: records the control to re-enable (exchange::kNoControl
    // for none), copies the request, sets busy, installs the handler. The
    // handler is kept alive until the next Start. Returns false when busy or
    // when the thread cannot be started (the exchange then ends at once).
    bool Start(const ConfigPacket& request, std::shared_ptr<ResponseHandler> handler, ExchangeControl reenableControl,
               bool chinese);
    // A starter that stops after opening the socket: closes it, clears the
    // request, enables the adapter selector.
    void AbandonStart();
    // The socket each following worker runs its exchange on. By default (an
    // empty function) the Winsock socket opened by OpenSocket; glue tests put
    // scripted sockets here. Whatever the socket, a Detach stops the worker at
    // its next receive (its stop request).
    using SocketFactory = std::function<std::unique_ptr<ExchangeSocket>()>;
    void SetSocketFactory(SocketFactory make);

    // ---- any thread ----------------------------------------------------------------
    // Queues an update for the user-interface thread, after every update queued
    // before it. Dropped once the dialog is detached or its window is gone.
    void PostToUi(std::function<void()> update);

    // The request buffer (for tests of the end of an exchange).
    ConfigPacket RequestSnapshot() const;

    struct Shared;  // state shared with the worker thread

private:
    std::shared_ptr<Shared> shared_;
    // The worker of the latest exchange (user-interface thread). A worker still
    // finishing an earlier exchange has its own completion and no longer
    // touches the dialog.
    std::unique_ptr<platform::Worker> worker_;
};

}  // namespace modcfg

// The dialog's member is declared without the namespace.
using modcfg::ConfigExchange;
