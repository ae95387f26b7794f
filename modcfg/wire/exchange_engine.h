// The exchange engine: one request broadcast, then every received datagram
// judged by the command's ResponseHandler until the handler ends the exchange
// or four receive time-outs in a row pass.
//
// ExchangeEngine is a state machine without I/O: the worker feeds it the
// result of the send and of each receive, and it answers with the next step
// (send, receive again, ended) and, at the end, the ordered list of effects
// the end of the exchange has (close the socket, clear busy, enable controls,
// status texts). RunExchange is the worker loop over a small socket
// interface; the Win32 glue implements the socket with Winsock and the sink
// by passing the effects to the user-interface thread in order, and the unit
// tests script both.
//
// Platform-free core.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "modcfg/wire/config_packet.h"

namespace modcfg {

// Results of a ResponseHandler.
constexpr int kHandlerComplete = 0;       // the awaited reply was dealt with: end
constexpr int kHandlerKeepListening = 1;  // not the awaited reply: receive again
constexpr int kHandlerFailed = -1;        // the awaited reply is wrong: end (any other value ends too)

// Judge of the packets received during one command's exchange. Runs on the
// exchange worker thread. `reply` is the received datagram read into a
// zero-filled 285-byte packet; `request` is the packet that was sent (the
// engine's request buffer, unchanged until the end of the exchange).
// Implementations reach the dialog only through their own sinks, which pass
// updates to the user-interface thread in order.
class ResponseHandler {
public:
    virtual ~ResponseHandler() = default;
    virtual int Judge(const ConfigPacket& reply, const ConfigPacket& request) = 0;
};

// The dialog controls an exchange gives back at its end, named by what they
// are for; the glue of a program maps each to its own control.
enum class ExchangeControl {
    None,
    AdapterSelector,  // enabled again at the end of every exchange
    SearchButton,
    ModuleList,
    ResetButton,
};

namespace exchange {
constexpr std::uint16_t kLocalPort = 60000;
constexpr std::uint16_t kModulePort = 50000;
constexpr std::uint32_t kBroadcastAddress = 0xFFFFFFFFu;  // 255.255.255.255, host order
constexpr int kReceiveTimeoutMs = 500;
constexpr int kToleratedTimeouts = 3;  // the fourth time-out in a row ends the exchange
constexpr ExchangeControl kNoControl = ExchangeControl::None;
// Socket error codes as the sockets library reports them.
constexpr int kTimedOutError = 10060;     // receive time-out
constexpr int kMessageSizeError = 10040;  // datagram larger than the receive buffer
}  // namespace exchange

// Texts the exchange shows on the status line (UTF-8; the status line adds
// its language prefix).
std::string SocketErrorText(int code);         // "socket error : %d"
std::string BindErrorText(int code);           // "bind error : %d"
std::string SendtoErrorText(int code);         // "sendto error : %d"
std::string RecvfromErrorText(int code);       // "recvfrom error : %d"
std::string SearchingText(bool chinese);       // "正在搜索设备....." / "Searching Device....."
std::string SearchFinishedText(bool chinese);  // "设备搜索完成!" / "Searching Finished!"
// The debugger trace line written when the socket is opened:
// "ip:%s\t\tmac: %02X:%02X:%02X:%02X:%02X:%02X".
std::string AdapterTraceLine(const std::string& addressText, const MacAddress& mac);

// What one receive gave.
struct ReceiveOutcome {
    enum class Kind { Datagram, Timeout, Error };
    Kind kind = Kind::Timeout;
    int error = 0;                       // Error: the socket error code
    const std::uint8_t* data = nullptr;  // Datagram: the bytes received
    std::size_t size = 0;                // Datagram: its full size (over 285 is an error)

    static ReceiveOutcome Datagram(const std::uint8_t* d, std::size_t n) { return {Kind::Datagram, 0, d, n}; }
    static ReceiveOutcome TimedOut() { return {Kind::Timeout, 0, nullptr, 0}; }
    static ReceiveOutcome Failed(int code) { return {Kind::Error, code, nullptr, 0}; }
};

// One effect of the exchange on the dialog or the socket, in the order they
// must happen.
struct ExchangeEffect {
    enum class Kind {
        ShowStatus,     // text: status message (the status line adds its prefix)
        CloseSocket,    // close the exchange socket and mark it as none
        ClearBusy,      // the engine is idle again: call ExchangeEngine::ClearBusy()
        EnableControl,  // control: the control to enable
    };
    Kind kind;
    std::string text;
    ExchangeControl control = exchange::kNoControl;

    bool operator==(const ExchangeEffect& o) const { return kind == o.kind && text == o.text && control == o.control; }
};

enum class ExchangeStep { Send, Receive, Ended };

class ExchangeEngine {
public:
    ExchangeEngine() = default;
    ExchangeEngine(const ExchangeEngine&) = delete;
    ExchangeEngine& operator=(const ExchangeEngine&) = delete;

    // ---- user-interface thread -------------------------------------------------
    // True from Arm until the effect ClearBusy has been carried out.
    bool Busy() const { return busy_.load(); }
    // Records the control to re-enable (exchange::kNoControl for none), copies the request into the request buffer,
    // sets the destination to 255.255.255.255 port 50000, installs the handler and sets busy. The caller then starts
    // the worker. `handler` must outlive the exchange. Returns false (and changes nothing) when already busy.
    bool Arm(const ConfigPacket& request, ResponseHandler& handler, ExchangeControl reenableControl, bool chinese);
    // A starter that stops after opening the socket (nothing sent): the effects
    // of ending such an exchange (close the socket, enable the adapter
    // selector); the request buffer is cleared.
    std::vector<ExchangeEffect> AbandonBeforeSend();
    // Carries out the ClearBusy effect.
    void ClearBusy() { busy_.store(false); }

    // ---- worker thread ---------------------------------------------------------
    // First step of the worker: always Send (of Request() to Destination()).
    ExchangeStep Begin();
    // Result of the send: 0 for success, else the socket error code.
    ExchangeStep OnSent(int error);
    // Result of one receive.
    ExchangeStep OnReceive(const ReceiveOutcome& outcome);
    // After a step returned Ended: the ordered effects of the end (taken once).
    std::vector<ExchangeEffect> TakeEffects();
    // True once after a receive whose handler failed by throwing.
    bool TakeHandlerFailure() {
        const bool failed = handlerFailed_;
        handlerFailed_ = false;
        return failed;
    }

    // ---- either thread, as the state allows ------------------------------------
    const ConfigPacket& Request() const { return request_; }
    std::uint32_t DestinationAddress() const { return destAddress_; }  // host order
    std::uint16_t DestinationPort() const { return destPort_; }
    int TimeoutCount() const { return timeouts_; }

private:
    ExchangeStep End(const std::string& errorText);

    // Written by the user-interface thread before the worker starts, then owned
    // by the worker until the end of the exchange.
    ConfigPacket request_;
    std::uint32_t destAddress_ = 0;
    std::uint16_t destPort_ = 0;
    ResponseHandler* handler_ = nullptr;
    ExchangeControl reenable_ = exchange::kNoControl;
    bool chinese_ = false;
    // Worker only.
    bool search_ = false;
    int timeouts_ = 0;
    bool ended_ = false;
    bool handlerFailed_ = false;
    std::vector<ExchangeEffect> effects_;
    // Set by the user-interface thread (Arm), cleared through the ClearBusy effect.
    std::atomic<bool> busy_{false};
};

// The socket of one exchange, as the worker uses it.
class ExchangeSocket {
public:
    virtual ~ExchangeSocket() = default;
    // Sends one datagram; returns 0 or the socket error code.
    virtual int SendTo(const std::uint8_t* data, std::size_t size, std::uint32_t address, std::uint16_t port) = 0;
    // Receives one datagram into buffer (capacity bytes), waiting at most the
    // socket's receive time-out. A datagram larger than the capacity is an
    // Error (exchange::kMessageSizeError) or a Datagram with its full size.
    virtual ReceiveOutcome Receive(std::uint8_t* buffer, std::size_t capacity) = 0;
    virtual void Close() = 0;
};

// Where the worker delivers the effects other than CloseSocket (which it
// carries out itself on the socket). The glue passes them to the
// user-interface thread in order; ClearBusy must be carried out after the
// effects before it.
class ExchangeSink {
public:
    virtual ~ExchangeSink() = default;
    virtual void Apply(const ExchangeEffect& effect) = 0;
    // A line for the debugger output (a handler that failed by throwing); none
    // by default.
    virtual void Trace(const std::string& line) { (void)line; }
};

// The worker: one exchange from the send to its end. Call after Arm.
void RunExchange(ExchangeEngine& engine, ExchangeSocket& socket, ExchangeSink& sink);

}  // namespace modcfg
