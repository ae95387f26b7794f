// The link a pane's sends go out on, as the pane sees it: the serial
// session and the network session each are one. A link tells what kind it
// is (which decides the chunk sizes and whether every chunk is a datagram of
// its own, see sendplan.h), whether a send can start and the warning when
// it cannot, the checks that a send makes on the way, and takes bytes in one
// write. Everything a pane does with its link is written once, over this.
//
// Texts are UTF-8, as the cores keep them.
//
// Threads: Kind, Ready, NotReadyText and Check are read by the window's
// thread and the send worker; Write is called by the send worker. A link
// lives as long as the pane that sends on it.
#pragma once
#include <cstddef>

#include "linkbench/panes/sendplan.h"

namespace panes {

// Where a send looks at its link again.
enum class SendCheck {
    TextStart,  // a send of the send area, before the area is read
    TextWrite,  // the same send, once its bytes are ready, before they go out
    FileStart,  // a send of the chosen file, before the file is read
};

class Link {
public:
    virtual ~Link() = default;

    // What kind of link it is now (the network session's follows its
    // protocol).
    virtual LinkKind Kind() const = 0;
    // Whether a send can start now; the warning shown when it cannot.
    virtual bool Ready() const = 0;
    virtual const char* NotReadyText() const = 0;
    // The check a send makes at `point`: null when it goes on, else the
    // warning shown, and the send ends there.
    virtual const char* Check(SendCheck point) const = 0;
    // Offers bytes to the link in one write; returns how many it accepted
    // (0 or less: none).
    virtual long Write(const char* bytes, size_t count) = 0;
};

}  // namespace panes
