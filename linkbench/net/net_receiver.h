// The loop of the network pane's receive worker, apart from the socket calls
// so that its rules are tested without sockets: each pass reads up to 4096
// bytes from the session's data socket as it is at that moment (one worker
// follows the data socket as clients come and go), hands a non-empty read
// on, and sleeps 1 ms after an empty or failed read.
#pragma once
#include <cstddef>
#include <cstdint>

#include "linkbench/panes/receive_loop.h"

constexpr size_t kNetReadChunk = 4096;

// The socket call the loop makes, beside the shared ones. Running() is
// checked before the first pass and after each pass.
class NetReceiveLink : public ReceiveLoopLink {
public:
    // One receive of up to count bytes from the current data socket: the
    // byte count, 0 when the peer closed, negative on an error (including
    // "nothing waiting" and "no data socket").
    virtual long Receive(uint8_t* buffer, size_t count) = 0;
};

void RunNetReceiver(NetReceiveLink& link);
