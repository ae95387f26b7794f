// Serial receive loop (see serial_reader.h).
#include "linkbench/serial/serial_reader.h"

#include <algorithm>

ReaderEnd RunSerialReader(SerialReadPort& port) {
    // One byte more than a read can fill, as room for a terminator.
    uint8_t buffer[kSerialReadChunk + 1];
    size_t held = 0;  // a byte that a one-byte read took, at buffer[0]
    bool failing = false;
    uint64_t failingSince = 0;
    bool readWait = false;
    int emptyWaits = 0;
    uint64_t nextLook = port.NowMs() + kSerialLookMs;
    while (port.Running()) {
        const uint64_t now = port.NowMs();
        if (now >= nextLook) {
            nextLook = now + kSerialLookMs;
            if (!port.Listed()) return ReaderEnd::Lost;
        }
        size_t queued = 0, got = 0;
        bool ok = port.Queued(&queued);
        if (ok) {
            // A read of nothing would return nothing: skip the call.
            const size_t want = std::min(kSerialReadChunk - held, queued);
            if (want) ok = port.Read(buffer + held, want, &got);
            got = ok ? std::min(got, want) : 0;
        }
        if (held + got > 0) {
            buffer[held + got] = 0;
            port.Deliver(buffer, held + got);
            held = 0;
        }
        if (!ok) {
            if (!failing) {
                failing = true;
                failingSince = now;
            } else if (port.NowMs() - failingSince >= kSerialLossMs) {
                return ReaderEnd::Lost;
            }
            port.Pause(kSerialRetryMs);
            continue;
        }
        failing = false;
        if (got > 0) continue;  // more may be queued: look again before waiting
        switch (readWait ? port.WaitForByte(&buffer[0], kSerialLookMs) : port.WaitForEvent(kSerialLookMs)) {
        case PortWait::Byte: held = 1; break;
        case PortWait::Event: emptyWaits = 0; break;
        case PortWait::Empty:
            if (!readWait && ++emptyWaits >= kSerialEmptyWaits) readWait = true;
            break;
        case PortWait::Failed:
            // The next pass shows whether the port itself fails; a wait that
            // fails at once is not tried again at once.
            if (!readWait && ++emptyWaits >= kSerialEmptyWaits) readWait = true;
            port.Pause(kSerialRetryMs);
            break;
        case PortWait::Timeout:
        case PortWait::Stopped: break;
        }
    }
    return ReaderEnd::Stopped;
}
