// The serial port as the serial pane's sends see it: a panes::Link over the
// port's open flag and handle. The serial session is one; a test shapes the
// flag and the handle itself.
//
// Threads: read by the window's thread and the send worker; PortOpen and
// PortHandle must be safe from both (atomic fields).
#pragma once
#include <windows.h>

#include <mutex>

#include "linkbench/panes/link.h"

class SerialLink : public panes::Link {
public:
    virtual bool PortOpen() const = 0;      // the open flag
    virtual HANDLE PortHandle() const = 0;  // valid while the port is open
    // Signalled while the port closes: a write still waiting is cut short
    // (null: none).
    virtual HANDLE WriteAbortEvent() const { return nullptr; }

    // panes::Link: a send starts while the port is open; before its bytes go
    // out a send of the send area finds the port still open and its error
    // state readable (a state that cannot be read is looked at again for as
    // long as the reader takes to find a lost port). A file send makes no
    // check of its own.
    panes::LinkKind Kind() const override { return panes::LinkKind::Serial; }
    bool Ready() const override { return PortOpen(); }
    const char* NotReadyText() const override;
    const char* Check(panes::SendCheck point) const override;
    long Write(const char* bytes, size_t count) override;

protected:
    // Held by every call a send makes on the port's handle. Closing the port
    // takes it (after signalling the write abort) around the release of the
    // handle: a send of another job (a command list, an auto-reply) that
    // read the handle before the close never reaches a closed handle, nor
    // one that the system has since given to something else.
    std::mutex& PortUse() const { return portUse_; }

private:
    mutable std::mutex portUse_;
};
