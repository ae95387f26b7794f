// What the tool needs of the network and of time: one datagram socket on the
// chosen adapter (bound to port 60000, broadcasting to 255.255.255.255 port
// 50000) and a monotonic clock. The platform layer implements both; the unit
// tests drive the core with a fake socket on a simulated clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace modcfgctl {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual std::int64_t NowMs() = 0;
};

struct LinkReceive {
    enum class Kind { Datagram, Timeout, Error };
    Kind kind = Kind::Timeout;
    std::size_t size = 0;   // Datagram: its full size (more than the buffer when it was longer)
    int error = 0;          // Error: the system's error code
    std::string errorText;  // Error: what failed, for the message

    static LinkReceive Got(std::size_t size) {
        LinkReceive r;
        r.kind = Kind::Datagram;
        r.size = size;
        return r;
    }
    static LinkReceive Failed(int error, std::string text) {
        LinkReceive r;
        r.kind = Kind::Error;
        r.error = error;
        r.errorText = std::move(text);
        return r;
    }
};

class DatagramLink {
public:
    virtual ~DatagramLink() = default;
    // Sends one datagram to 255.255.255.255 port 50000 through the adapter.
    // Returns 0 or the system's error code (errorText tells what failed).
    virtual int Broadcast(const std::uint8_t* data, std::size_t size, std::string* errorText) = 0;
    // Waits at most timeoutMs (0: only what is queued) for one datagram that
    // arrived on the adapter for this tool (sent to the adapter's address or
    // broadcast). Datagrams addressed otherwise are dropped by the link.
    virtual LinkReceive Receive(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) = 0;
};

}  // namespace modcfgctl
