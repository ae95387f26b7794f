// What the receive loops of both panes' workers share: the loop condition,
// where a non-empty read goes and the pause after an empty one. The serial
// reader (serial/serial_reader.h) and the network receiver
// (net/net_receiver.h) add their own way of reading.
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
