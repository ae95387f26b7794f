// The serial port as a link of the serial pane (see serial_link_win.h).
#include "linkbench/serial/serial_link_win.h"

#include "linkbench/resources/texts.h"
#include "linkbench/serial/serial_port_win.h"
#include "linkbench/serial/serial_reader.h"
#include "linkbench/serial/serial_system_win.h"

const char* SerialLink::NotReadyText() const { return platform::UiText(lbtext::kSerialNotOpenToSend); }

const char* SerialLink::Check(panes::SendCheck point) const {
    if (point != panes::SendCheck::TextWrite) return nullptr;
    // A port whose calls fail is lost once they have failed for
    // kSerialLossMs: the reader finds it, the port closes and the send job is
    // stopped first, so that its warning is never shown (a lost port shows no
    // box). The failure is said only when it outlasts that without a loss.
    const ULONGLONG until = GetTickCount64() + kSerialLossMs + kSerialLookMs;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(PortUse());
            if (!PortOpen()) return platform::UiText(lbtext::kSerialGoneToSend);
            DWORD errors = 0;
            COMSTAT status{};
            if (SerialSystemCalls().clearCommError(PortHandle(), &errors, &status)) return nullptr;
        }
        if (GetTickCount64() >= until) return platform::UiText(lbtext::kSerialSendFailed);
        Sleep(kSerialRetryMs);
    }
}

long SerialLink::Write(const char* bytes, size_t count) {
    std::lock_guard<std::mutex> hold(PortUse());
    if (!PortOpen()) return 0;
    return WritePort(PortHandle(), bytes, count, WriteAbortEvent());
}
