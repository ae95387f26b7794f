// The port itself (see serial_port_win.h).
#include "linkbench/serial/serial_port_win.h"

#include "linkbench/serial/serial_system_win.h"

namespace {

const DWORD kLineEvents = EV_CTS | EV_DSR | EV_RING | EV_RLSD;

// A wait that a cancel does not end within this time is left to the system:
// its operation block is kept for ever rather than freed under it.
const DWORD kCancelWaitMs = 1000;

bool SetDcb(HANDLE port, DCB config) { return SerialSystemCalls().setCommState(port, &config) != FALSE; }

bool Changed(LineLevels levels) { return levels.dtr != LineLevel::Unchanged || levels.rts != LineLevel::Unchanged; }

}  // namespace

OpenedPort OpenConfiguredPort(const std::string& name, const SerialSettings& settings, const PortLineOptions& options,
                              const DCB* lineFields) {
    SerialSystem& sys = SerialSystemCalls();
    OpenedPort out;
    out.options = options;
    const std::string path = SerialDevicePath(name);
    HANDLE port = sys.createFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) return out;
    // Queue sizes, time-outs and the read of the configuration report
    // nothing; only the write of the configuration is judged.
    if (!sys.setupComm(port, kSerialInputQueueAsked, kSerialQueueBytes))
        sys.setupComm(port, kSerialQueueBytes, kSerialQueueBytes);
    const SerialTimeouts t;
    COMMTIMEOUTS timeouts{t.readInterval, t.readTotalMultiplier, t.readTotalConstant, t.writeTotalMultiplier,
                          t.writeTotalConstant};
    sys.setCommTimeouts(port, &timeouts);
    DCB reported{};
    reported.DCBlength = sizeof reported;
    sys.getCommState(port, &reported);
    out.driverReported = reported;
    if (lineFields) CopyLineFields(*lineFields, reported);
    out.reported = reported;
    LineLevels levels{options.dtrAtOpen, options.rtsAtOpen};
    bool ok = SetDcb(port, ComposePortConfig(reported, settings, options.flow, levels));
    if (!ok && !options.Default()) {
        // A driver may refuse only what the dialog asks for: the port opens
        // without it, and the dialog says what was left out.
        if (Changed(levels)) {
            out.refused.lines = true;
            levels = LineLevels{};
            ok = SetDcb(port, ComposePortConfig(reported, settings, options.flow, levels));
        }
        if (!ok && options.flow != FlowControl::None) {
            out.refused.flow = true;
            ok = SetDcb(port, ComposePortConfig(reported, settings, FlowControl::None, levels));
        }
    }
    if (!ok) {
        sys.closeHandle(port);
        out.result = OpenedPort::Rejected;
        return out;
    }
    out.levels = levels;
    out.modemStatusRead = sys.getCommModemStatus(port, &out.modemStatus) != FALSE;
    out.refused.status = !out.modemStatusRead;
    out.port = port;
    out.result = OpenedPort::Opened;
    return out;
}

DWORD ReaderEventMask(bool modemStatusRead) { return EV_RXCHAR | EV_ERR | (modemStatusRead ? kLineEvents : 0); }

// ---- the receive worker's port calls ---------------------------------------

struct PortReader::Op {
    OVERLAPPED ov{};
    DWORD mask = 0;
    bool pending = false;
    bool byteRead = false;  // the pending operation is a one-byte read
    uint8_t data[kSerialReadChunk];
    Op() { ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~Op() {
        if (ov.hEvent) CloseHandle(ov.hEvent);
    }
    // A new operation: the call that starts it resets the event itself.
    void Reset() {
        HANDLE event = ov.hEvent;
        ov = OVERLAPPED{};
        ov.hEvent = event;
        mask = 0;
    }
};

PortReader::PortReader(HANDLE port, std::string name, DWORD eventMask, const platform::StopSignal& stop,
                       ChunkSink chunks, LineSink onLines)
    : port_(port),
      name_(std::move(name)),
      stop_(stop),
      chunks_(std::move(chunks)),
      onLines_(std::move(onLines)),
      wait_(new Op),
      read_(new Op) {
    SerialSystemCalls().setCommMask(port_, eventMask);
}

PortReader::~PortReader() {
    for (std::unique_ptr<Op>* op : {&wait_, &read_}) {
        EndPending(**op);
        // Still running after its cancel: the system may yet write into it.
        if ((*op)->pending) (void)op->release();
    }
}

void PortReader::EndPending(Op& op) {
    if (!op.pending) return;
    SerialSystem& sys = SerialSystemCalls();
    sys.cancelIo(port_);
    if (WaitForSingleObject(op.ov.hEvent, kCancelWaitMs) != WAIT_OBJECT_0) return;
    DWORD n = 0;
    sys.getOverlappedResult(port_, &op.ov, &n, FALSE);
    op.pending = false;
}

PortReader::Outcome PortReader::Await(Op& op, uint32_t ms, DWORD* bytes, bool* ok) {
    // An operation done by now needs no wait (under Wine a wait costs a call
    // to the server even when its object is signalled).
    HANDLE waits[2] = {op.ov.hEvent, stop_.Event()};
    const DWORD r = HasOverlappedIoCompleted(&op.ov) ? WAIT_OBJECT_0
                                                     : WaitForMultipleObjects(stop_.Event() ? 2 : 1, waits, FALSE, ms);
    if (r == WAIT_OBJECT_0) {
        op.pending = false;
        *bytes = 0;
        *ok = SerialSystemCalls().getOverlappedResult(port_, &op.ov, bytes, FALSE) != FALSE;
        return Outcome::Done;
    }
    if (r == WAIT_OBJECT_0 + 1) return Outcome::Stopped;
    if (r != WAIT_TIMEOUT) stop_.Sleep(kSerialRetryMs);  // the wait itself failed: not at once again
    return Outcome::Timeout;
}

bool PortReader::Queued(size_t* count) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!SerialSystemCalls().clearCommError(port_, &errors, &status)) return false;
    *count = status.cbInQue;
    return true;
}

bool PortReader::Read(uint8_t* buffer, size_t count, size_t* got) {
    SerialSystem& sys = SerialSystemCalls();
    Op& op = *read_;
    if (count > sizeof op.data) count = sizeof op.data;
    op.Reset();
    DWORD n = 0;
    bool ok = false;
    if (sys.readFile(port_, op.data, static_cast<DWORD>(count), nullptr, &op.ov)) {
        // Done at once (the bytes are queued already): no wait.
        ok = sys.getOverlappedResult(port_, &op.ov, &n, FALSE) != FALSE;
    } else {
        if (GetLastError() != ERROR_IO_PENDING) return false;
        op.pending = true;
        if (Await(op, INFINITE, &n, &ok) != Outcome::Done) {
            EndPending(op);
            return false;
        }
    }
    if (!ok) return false;
    if (n > count) n = static_cast<DWORD>(count);
    for (DWORD i = 0; i < n; ++i) buffer[i] = op.data[i];
    *got = n;
    return true;
}

bool PortReader::RunWait(bool byteRead, uint32_t ms, DWORD* bytes, bool* ok, PortWait* unfinished) {
    SerialSystem& sys = SerialSystemCalls();
    Op& op = *wait_;
    if (op.pending && op.byteRead != byteRead) EndPending(op);
    if (!op.pending) {
        op.Reset();
        op.byteRead = byteRead;
        const BOOL done =
            byteRead ? sys.readFile(port_, op.data, 1, nullptr, &op.ov) : sys.waitCommEvent(port_, &op.mask, &op.ov);
        if (done) {
            *bytes = 0;
            *ok = sys.getOverlappedResult(port_, &op.ov, bytes, FALSE) != FALSE;
            return true;
        }
        if (GetLastError() != ERROR_IO_PENDING) {
            *unfinished = PortWait::Failed;
            return false;
        }
        op.pending = true;
    }
    switch (Await(op, ms, bytes, ok)) {
    case Outcome::Timeout: *unfinished = PortWait::Timeout; return false;
    case Outcome::Stopped: *unfinished = PortWait::Stopped; return false;
    case Outcome::Done: break;
    }
    return true;
}

PortWait PortReader::WaitForEvent(uint32_t ms) {
    DWORD n = 0;
    bool ok = false;
    PortWait unfinished = PortWait::Timeout;
    if (!RunWait(false, ms, &n, &ok, &unfinished)) return unfinished;
    if (!ok) return GetLastError() == ERROR_OPERATION_ABORTED ? PortWait::Empty : PortWait::Failed;
    const DWORD mask = wait_->mask;
    if (mask & kLineEvents) {
        DWORD status = 0;
        if (onLines_ && SerialSystemCalls().getCommModemStatus(port_, &status)) onLines_(status);
    }
    return mask ? PortWait::Event : PortWait::Empty;
}

PortWait PortReader::WaitForByte(uint8_t* byte, uint32_t ms) {
    DWORD n = 0;
    bool ok = false;
    PortWait unfinished = PortWait::Timeout;
    if (!RunWait(true, ms, &n, &ok, &unfinished)) return unfinished;
    if (!ok) return PortWait::Failed;
    if (n == 0) return PortWait::Empty;  // the port's read time-out ended it
    *byte = wait_->data[0];
    return PortWait::Byte;
}

bool PortReader::Listed() { return SerialSystemCalls().portPresent(name_); }

// ---- writes ------------------------------------------------------------------

long WritePort(HANDLE port, const char* bytes, size_t count, HANDLE abort) {
    // One event per sending thread, for the thread's life.
    struct WriteEvent {
        HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ~WriteEvent() {
            if (handle) CloseHandle(handle);
        }
    };
    thread_local WriteEvent event;
    if (!event.handle) return 0;
    SerialSystem& sys = SerialSystemCalls();
    OVERLAPPED ov{};
    ov.hEvent = event.handle;  // the write resets it as it starts
    if (!sys.writeFile(port, bytes, static_cast<DWORD>(count), nullptr, &ov)) {
        if (GetLastError() != ERROR_IO_PENDING) return 0;
        HANDLE waits[2] = {event.handle, abort};
        if (!HasOverlappedIoCompleted(&ov) &&
            WaitForMultipleObjects(abort ? 2 : 1, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
            sys.cancelIo(port);
    }
    DWORD written = 0;
    sys.getOverlappedResult(port, &ov, &written, TRUE);
    return static_cast<long>(written);
}
