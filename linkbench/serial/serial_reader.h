// The loop of the serial pane's receive worker, apart from the port calls so
// that its rules are tested without a port: ask how many bytes the driver
// holds, read at most 2048 of them (never more than are queued, so a read
// never waits), hand a non-empty read on, and sleep 1 ms when nothing came.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kSerialReadChunk = 2048;

// The port and window calls the loop makes. Running() is checked before
// every pass; the glue answers it from the port's open flag.
class SerialReadPort {
public:
    virtual ~SerialReadPort() = default;
    virtual bool Running() = 0;
    // Bytes waiting in the driver's input queue (0 when the query fails).
    virtual size_t Queued() = 0;
    // Reads up to count bytes; returns how many were read (0 on failure).
    virtual size_t Read(uint8_t* buffer, size_t count) = 0;
    virtual void Deliver(const uint8_t* bytes, size_t count) = 0;
    virtual void Idle() = 0;   // the 1 ms sleep
};

// Runs until Running() answers false.
void RunSerialReader(SerialReadPort& port);
