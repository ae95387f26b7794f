// Serial receive loop (see serial_reader.h).
#include "linkbench/serial/serial_reader.h"

#include <algorithm>

void RunSerialReader(SerialReadPort& port) {
    // One byte more than a read can fill, as room for a terminator.
    uint8_t buffer[kSerialReadChunk + 1];
    while (port.Running()) {
        const size_t want = std::min(kSerialReadChunk, port.Queued());
        // A read of nothing would return nothing: skip the call.
        const size_t got = want ? std::min(port.Read(buffer, want), want) : 0;
        if (got == 0) {
            port.Idle();
        } else {
            buffer[got] = 0;
            port.Deliver(buffer, got);
        }
    }
}
