// The loop of the serial pane's receive worker, apart from the port calls so
// that its rules are tested without a port: ask how many bytes the driver
// holds, read at most 2048 of them (never more than are queued, so a read
// never waits), hand a non-empty read on, and sleep 1 ms when nothing came.
#pragma once
#include <cstddef>
#include <cstdint>

#include "linkbench/panes/receive_loop.h"

constexpr size_t kSerialReadChunk = 2048;

// The port calls the loop makes, beside the shared ones. Running() is
// checked before every pass; the glue answers it from the reader's stop.
class SerialReadPort : public ReceiveLoopLink {
public:
    // Bytes waiting in the driver's input queue (0 when the query fails).
    virtual size_t Queued() = 0;
    // Reads up to count bytes; returns how many were read (0 on failure).
    virtual size_t Read(uint8_t* buffer, size_t count) = 0;
};

// Runs until Running() answers false.
void RunSerialReader(SerialReadPort& port);
