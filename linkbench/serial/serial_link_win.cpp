// The serial port as a link of the serial pane (see serial_link_win.h).
#include "linkbench/serial/serial_link_win.h"

#include "linkbench/resources/texts.h"
#include "linkbench/serial/serial_port_win.h"
#include "linkbench/serial/serial_system_win.h"

const char* SerialLink::NotReadyText() const { return platform::UiText(lbtext::kSerialNotOpenToSend); }

const char* SerialLink::Check(panes::SendCheck point) const {
    if (point != panes::SendCheck::TextWrite) return nullptr;
    if (!PortOpen()) return platform::UiText(lbtext::kSerialGoneToSend);
    DWORD errors = 0;
    COMSTAT status{};
    if (!SerialSystemCalls().clearCommError(PortHandle(), &errors, &status))
        return platform::UiText(lbtext::kSerialSendFailed);
    return nullptr;
}

long SerialLink::Write(const char* bytes, size_t count) {
    if (!PortOpen()) return 0;
    return WritePort(PortHandle(), bytes, count, WriteAbortEvent());
}
