// The port itself, through the serial system calls (serial_system_win.h):
// opening and configuring it, the receive worker's port calls and waits, a
// write that a close can cut short, and the modem-line calls. The session
// (serial_win.h) owns what these make; everything here may run on any
// thread (the window's, the receive worker's, the send worker's, the search
// for a lost port's).
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "linkbench/serial/port_config.h"
#include "linkbench/serial/serial_reader.h"
#include "platform/worker_win.h"

// What a port refused of the serial-settings dialog's wishes.
struct PortRefusals {
    bool lines = false;   // setting DTR or RTS (at opening or by a toggle)
    bool status = false;  // reading CTS, DSR, RI and DCD
    bool flow = false;    // the chosen flow control
    bool Any() const { return lines || status || flow; }
};

// An opened and configured port.
struct OpenedPort {
    enum Result { Opened, NotOpened, Rejected };
    Result result = NotOpened;
    HANDLE port = INVALID_HANDLE_VALUE;
    DCB driverReported{};  // the configuration as the driver reported it
    DCB reported{};        // the same with the line fields given to the open: what the choices change
    LineLevels levels;     // the levels set at opening (Unchanged where refused)
    PortRefusals refused;
    bool modemStatusRead = false;  // the driver answers GetCommModemStatus
    DWORD modemStatus = 0;
    // The dialog's choices it was opened with.
    PortLineOptions options;
};

// Opens `name` for overlapped I/O, exclusively; asks for the input queue
// (kSerialInputQueueAsked, else kSerialQueueBytes) and an output queue of
// kSerialQueueBytes, sets the time-outs, reads the configuration and writes
// it back with the settings and the dialog's choices. When the port refuses
// that configuration and the choices are not the defaults, it tries again
// without the line levels, then without the flow control, and tells what it
// had to leave out; only a port that refuses the settings themselves is
// Rejected (and closed again). `lineFields` (or null): the configuration
// whose flow-control and line fields stand in for the reported ones (see
// CopyLineFields). Any thread.
OpenedPort OpenConfiguredPort(const std::string& name, const SerialSettings& settings, const PortLineOptions& options,
                              const DCB* lineFields);

// The events a receive worker waits for: received characters and errors,
// and the line changes where the driver reads the modem lines.
DWORD ReaderEventMask(bool modemStatusRead);

// The receive worker's port calls (serial_reader.h) on one open port. Its
// waits are overlapped: an event wait (WaitCommEvent) or a one-byte read,
// each waited for together with the worker's stop, and kept pending across
// the loop's own time-outs. A line change reads the modem status and hands
// it to `onLines` (on the worker's thread).
class PortReader : public SerialReadPort {
public:
    using ChunkSink = std::function<void(const uint8_t*, size_t)>;
    using LineSink = std::function<void(DWORD status)>;
    PortReader(HANDLE port, std::string name, DWORD eventMask, const platform::StopSignal& stop, ChunkSink chunks,
               LineSink onLines);
    // Ends a wait still pending (cancelled, then waited for), so that the
    // port can be closed after the worker is gone.
    ~PortReader() override;

    bool Running() override { return !stop_.Raised(); }
    void Deliver(const uint8_t* bytes, size_t count) override { chunks_(bytes, count); }
    bool Queued(size_t* count) override;
    bool Read(uint8_t* buffer, size_t count, size_t* got) override;
    PortWait WaitForEvent(uint32_t ms) override;
    PortWait WaitForByte(uint8_t* byte, uint32_t ms) override;
    bool Listed() override;
    uint64_t NowMs() override { return GetTickCount64(); }
    void Pause(uint32_t ms) override { stop_.Sleep(ms); }

private:
    struct Op;
    // Waits up to ms for the pending operation or the stop. Done: the
    // operation ended, its byte count in `bytes` and whether it succeeded in
    // `ok`; it stays pending otherwise.
    enum class Outcome { Done, Timeout, Stopped };
    Outcome Await(Op& op, uint32_t ms, DWORD* bytes, bool* ok);
    // The wait operation (an event wait, or a one-byte read): started unless
    // it is pending already (a pending one of the other kind is ended
    // first), then waited for up to ms. True when it ended (its byte count
    // and success in `bytes` and `ok`); else false with Timeout, Stopped or
    // Failed (it could not start) in `unfinished`.
    bool RunWait(bool byteRead, uint32_t ms, DWORD* bytes, bool* ok, PortWait* unfinished);
    void EndPending(Op& op);

    HANDLE port_;
    std::string name_;
    const platform::StopSignal& stop_;
    ChunkSink chunks_;
    LineSink onLines_;
    std::unique_ptr<Op> wait_;  // the event wait or the one-byte read
    std::unique_ptr<Op> read_;  // a read of queued bytes
};

// Writes through the port's handle and waits for the write; `abort`
// (an event, or null) signalled meanwhile cuts the write short. Returns the
// bytes written (0 on failure). Any thread.
long WritePort(HANDLE port, const char* bytes, size_t count, HANDLE abort);
