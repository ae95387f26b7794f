// The receive loop of the platforms' sockets (see socket_link.h).
#include "modcfgctl/socket_link.h"

namespace modcfgctl {

LinkReceive SocketLink::Receive(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) {
    const std::int64_t end = clock_.NowMs() + timeoutMs;
    while (true) {
        const std::int64_t left = end - clock_.NowMs();
        LinkReceive r;
        switch (WaitReadable(left > 0 ? static_cast<int>(left) : 0, &r)) {
        case Wait::Readable: break;
        case Wait::Failed: return r;
        case Wait::Interrupted: continue;
        case Wait::TimedOut:
            // A wait may end a little early; the time-out is the clock's.
            if (clock_.NowMs() >= end) return {};
            continue;
        }
        if (ReadOne(buffer, capacity, &r)) return r;
    }
}

}  // namespace modcfgctl
