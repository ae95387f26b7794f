// The loop of the serial pane's receive worker, apart from the port calls so
// that its rules are tested without a port.
//
// Each pass asks the driver how many bytes it holds and reads at most 2048
// of them (never more than are queued, so a read never waits). When nothing
// is queued the loop waits with the port's own means instead of sleeping: an
// event wait for received characters and errors (and line changes), which
// ends at once when bytes arrive, when the port fails and when the stop is
// requested. Some drivers end every event wait at once without an event (a
// pty under Wine: its wait needs the modem lines, which a pty lacks); after
// kSerialEmptyWaits such waits in a row the loop waits inside a read of one
// byte instead, which the port's read time-outs end, and hands that byte on
// with the bytes queued behind it.
//
// A status or read call that fails is tried again every kSerialRetryMs; when
// none has succeeded kSerialLossMs after the first failure, the port is lost.
// So is a port that has left the system's port list, which the loop looks at
// every kSerialLookMs (a wait never lasts longer than that).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kSerialReadChunk = 2048;
constexpr uint32_t kSerialLossMs = 200;
constexpr uint32_t kSerialRetryMs = 20;
constexpr uint32_t kSerialLookMs = 500;
constexpr int kSerialEmptyWaits = 2;

// How a wait of the port ended.
enum class PortWait {
    Event,    // an event wait saw an event (bytes, an error, a line change)
    Byte,     // a one-byte read took a byte
    Empty,    // the wait ended without an event, or the read without a byte
    Timeout,  // the loop's own time ran out; the port's wait goes on
    Failed,   // the wait could not be made, or ended with an error
    Stopped,  // the stop was requested
};

enum class ReaderEnd { Stopped, Lost };

// The port calls the loop makes. Running() is checked before every pass;
// the glue answers it from the reader's stop, which also ends every wait
// and pause at once.
class SerialReadPort {
public:
    virtual ~SerialReadPort() = default;
    virtual bool Running() = 0;
    // A non-empty read, handed to the pane's receive entry.
    virtual void Deliver(const uint8_t* bytes, size_t count) = 0;
    // Bytes waiting in the driver's input queue; false when the call failed.
    virtual bool Queued(size_t* count) = 0;
    // Reads up to count queued bytes; false when the call failed.
    virtual bool Read(uint8_t* buffer, size_t count, size_t* got) = 0;
    // Waits up to ms for the port's next event.
    virtual PortWait WaitForEvent(uint32_t ms) = 0;
    // Waits up to ms inside a read of one byte; Byte puts it into *byte.
    virtual PortWait WaitForByte(uint8_t* byte, uint32_t ms) = 0;
    // The port is still in the system's port list.
    virtual bool Listed() = 0;
    // A monotonic clock in milliseconds.
    virtual uint64_t NowMs() = 0;
    // Sleeps up to ms, less when the stop comes.
    virtual void Pause(uint32_t ms) = 0;
};

// Runs until Running() answers false (Stopped) or the port is lost (Lost).
ReaderEnd RunSerialReader(SerialReadPort& port);
