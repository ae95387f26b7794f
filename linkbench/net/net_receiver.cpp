// Network receive loop (see net_receiver.h).
#include "linkbench/net/net_receiver.h"

void RunNetReceiver(NetReceiveLink& link) {
    // One byte more than a read can fill, as room for a terminator.
    uint8_t buffer[kNetReadChunk + 1];
    while (link.Running()) {
        const long got = link.Receive(buffer, kNetReadChunk);
        if (got <= 0) {
            link.Idle();
        } else {
            const size_t n = static_cast<size_t>(got) > kNetReadChunk ? kNetReadChunk : static_cast<size_t>(got);
            buffer[n] = 0;
            link.Deliver(buffer, n);
        }
    }
}
