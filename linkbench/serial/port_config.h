// What opening a port writes to the driver: the device path, the queue
// sizes, the time-outs and the changes made to the port configuration that
// the driver reported. Everything in the configuration that is not named
// here keeps the driver's value (binary mode, parity checking, flow control,
// modem lines, special characters).
#pragma once
#include <cstdint>
#include <string>

#include "linkbench/serial/serial_settings.h"

// Driver input and output queue sizes, in bytes.
constexpr uint32_t kSerialQueueBytes = 1024;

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
