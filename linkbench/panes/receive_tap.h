// What a pane's receive worker hands on as it reads, beside the pane's own
// receive path: the bytes of every non-empty read, at the moment the read
// returned. The send tools take them for their wait steps and auto-replies.
// A tap runs on the receive worker and never waits there for anything but
// a short lock: whatever takes longer is done on a thread of its own.
#pragma once
#include <cstddef>
#include <cstdint>

namespace panes {

class ReceiveTap {
public:
    virtual ~ReceiveTap() = default;
    virtual void OnReceived(const uint8_t* bytes, size_t count) = 0;
};

}  // namespace panes
