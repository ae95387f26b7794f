// What opening a port writes to the driver: the device path, the queue
// sizes, the time-outs and the changes made to the port configuration that
// the driver reported. Everything in the configuration that is not named
// here keeps the driver's value (binary mode, parity checking, flow control,
// modem lines, special characters) unless the serial-settings dialog asks
// for a flow control or for DTR and RTS levels; at its defaults it asks for
// nothing, and the configuration written is the one of the six settings
// alone.
#pragma once
#include <cstdint>
#include <string>

#include "linkbench/serial/serial_settings.h"

// Driver input and output queue sizes, in bytes.
constexpr uint32_t kSerialQueueBytes = 1024;
// The input queue asked for first: a wide one, so that a burst at a high
// rate fits while the reader is woken. A driver may grant less (or refuse:
// then the input queue is asked for at kSerialQueueBytes, as the output
// queue is).
constexpr uint32_t kSerialInputQueueAsked = 64 * 1024;

// The time-outs written at open, in milliseconds. Reads ask only for bytes
// already queued, so the read time-outs never run in practice. The write
// total is 5000 ms per byte plus no constant.
struct SerialTimeouts {
    uint32_t readInterval = 1000;
    uint32_t readTotalMultiplier = 500;
    uint32_t readTotalConstant = 5000;
    uint32_t writeTotalMultiplier = 5000;
    uint32_t writeTotalConstant = 0;
};

// XON and XOFF limits written at open.
constexpr uint16_t kSerialXonLimit = 1024;
constexpr uint16_t kSerialXoffLimit = 1024;

// "\\.\" followed by the port name: the device path that opens the port
// whatever its number.
std::string SerialDevicePath(const std::string& portName);

// Changes the configuration read from the driver into the one to write back:
// baud rate, byte size, parity, stop bits and the XON/XOFF limits; nothing
// else. Config is the platform's configuration record (or anything with the
// same field names).
template <class Config>
void ApplySerialSettings(Config& config, const SerialSettings& s) {
    config.BaudRate = s.baudRate;
    config.ByteSize = s.dataBits;
    config.Parity = s.parity;
    config.StopBits = s.stopBits;
    config.XonLim = kSerialXonLimit;
    config.XoffLim = kSerialXoffLimit;
}

// ---- flow control and the modem lines (the serial-settings dialog)

// In the order of the dialog's lists.
enum class FlowControl : uint8_t { None = 0, RtsCts = 1, XonXoff = 2 };
enum class LineLevel : uint8_t { Unchanged = 0, High = 1, Low = 2 };

// The dialog's choices for the port; the defaults change nothing.
struct PortLineOptions {
    FlowControl flow = FlowControl::None;
    LineLevel dtrAtOpen = LineLevel::Unchanged;
    LineLevel rtsAtOpen = LineLevel::Unchanged;
    bool Default() const {
        return flow == FlowControl::None && dtrAtOpen == LineLevel::Unchanged && rtsAtOpen == LineLevel::Unchanged;
    }
};

// The DTR and RTS levels the program has set on an open port: the opening
// choices first, then what the dialog's toggles set.
struct LineLevels {
    LineLevel dtr = LineLevel::Unchanged;
    LineLevel rts = LineLevel::Unchanged;
};

// The platform's codes of the configuration's DTR and RTS control fields
// and the XON/XOFF characters.
constexpr unsigned kDtrControlDisable = 0, kDtrControlEnable = 1;
constexpr unsigned kRtsControlDisable = 0, kRtsControlEnable = 1, kRtsControlHandshake = 2;
constexpr char kXonChar = 0x11, kXoffChar = 0x13;

// Changes the configuration for a flow control and line levels:
//   - RTS/CTS: output waits for CTS (fOutxCtsFlow), RTS follows the input
//     queue (RTS handshake), no XON/XOFF;
//   - XON/XOFF: XON/XOFF both ways (fOutX, fInX) with DC1 and DC3 as the
//     characters, no CTS wait, RTS no longer a handshake;
//   - none: the flow-control fields as the driver reported them;
//   - DTR and RTS levels that are not Unchanged become the DTR and RTS
//     control fields (enabled: high, disabled: low); RTS only without
//     RTS/CTS, which takes RTS itself.
// The XON/XOFF limits stay as ApplySerialSettings set them.
template <class Config>
void ApplyLineChoices(Config& config, FlowControl flow, LineLevels levels) {
    switch (flow) {
    case FlowControl::None: break;
    case FlowControl::RtsCts:
        config.fOutxCtsFlow = 1;
        config.fRtsControl = kRtsControlHandshake;
        config.fOutX = 0;
        config.fInX = 0;
        break;
    case FlowControl::XonXoff:
        config.fOutxCtsFlow = 0;
        if (config.fRtsControl == kRtsControlHandshake) config.fRtsControl = kRtsControlEnable;
        config.fOutX = 1;
        config.fInX = 1;
        config.XonChar = kXonChar;
        config.XoffChar = kXoffChar;
        break;
    }
    if (levels.dtr != LineLevel::Unchanged)
        config.fDtrControl = levels.dtr == LineLevel::High ? kDtrControlEnable : kDtrControlDisable;
    if (flow != FlowControl::RtsCts && levels.rts != LineLevel::Unchanged)
        config.fRtsControl = levels.rts == LineLevel::High ? kRtsControlEnable : kRtsControlDisable;
}

// The fields that ApplyLineChoices may change, from one configuration into
// another: a port that the program gave a flow control or line levels keeps
// them in its driver after it is closed, so "none" and "unchanged" mean what
// the driver reported before the program changed them.
template <class Config>
void CopyLineFields(const Config& from, Config& to) {
    to.fOutxCtsFlow = from.fOutxCtsFlow;
    to.fRtsControl = from.fRtsControl;
    to.fDtrControl = from.fDtrControl;
    to.fOutX = from.fOutX;
    to.fInX = from.fInX;
    to.XonChar = from.XonChar;
    to.XoffChar = from.XoffChar;
}

// The whole configuration to write: the driver's, the six settings, then the
// line choices.
template <class Config>
Config ComposePortConfig(const Config& reported, const SerialSettings& s, FlowControl flow, LineLevels levels) {
    Config config = reported;
    ApplySerialSettings(config, s);
    ApplyLineChoices(config, flow, levels);
    return config;
}
