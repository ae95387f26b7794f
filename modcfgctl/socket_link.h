// The part of a platform's datagram socket that is the same on every
// system: waiting for a datagram until the time-out has passed, again after
// an interrupted wait and after a datagram the socket passes over. The
// platform layer supplies only the system calls: the wait for the socket to
// become readable and the read of one datagram.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modcfgctl/datagram_link.h"

namespace modcfgctl {

class SocketLink : public DatagramLink {
public:
    explicit SocketLink(Clock& clock) : clock_(clock) {}
    LinkReceive Receive(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) final;

protected:
    enum class Wait { Readable, TimedOut, Interrupted, Failed };
    // Waits at most waitMs (0: does not wait) for a datagram to be queued.
    // Failed: *failure tells the error.
    virtual Wait WaitReadable(int waitMs, LinkReceive* failure) = 0;
    // Reads the queued datagram into buffer. True with *got a Datagram or an
    // Error; false when there is nothing to report (the datagram is not for
    // this tool, or the read was interrupted) and the wait goes on.
    virtual bool ReadOne(std::uint8_t* buffer, std::size_t capacity, LinkReceive* got) = 0;

private:
    Clock& clock_;
};

}  // namespace modcfgctl
