// What a polling receive loop needs beside its reads: the loop condition,
// where a non-empty read goes and the pause after an empty one. The network
// receiver (net/net_receiver.h) adds its own way of reading; the serial
// reader (serial/serial_reader.h) waits on its port instead of pausing and
// has a port interface of its own.
#pragma once
#include <cstddef>
#include <cstdint>

class ReceiveLoopLink {
public:
    virtual ~ReceiveLoopLink() = default;
    // The loop condition: false once the worker is asked to stop.
    virtual bool Running() = 0;
    // A non-empty read, handed to the pane's receive entry.
    virtual void Deliver(const uint8_t* bytes, size_t count) = 0;
    // The 1 ms sleep after a read that gave nothing.
    virtual void Idle() = 0;
};
