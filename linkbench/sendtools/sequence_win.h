// A command-list run on a pane: the body of a job of messages on the
// pane's send worker (panes::TransmitPath::StartMessageJob). It takes the
// entries in the plan's order (sequence.h): each send entry as one message
// in one write, each pause waited out (never shorter than set), each wait
// step until the pattern arrives, its time-out passes or the run is
// stopped. The link is looked at before every message and every few
// milliseconds while the run pauses or waits: a link that no longer passes
// a send's checks ends the run with the pane's own warning.
//
// Threads: the send worker; it reaches the window only through its report.
#pragma once
#include <string>
#include <vector>

#include "linkbench/sendtools/commands.h"
#include "linkbench/sendtools/pane_tools_win.h"
#include "platform/worker_win.h"

namespace sendtools {

// What a run tells its window, from the send worker.
class RunReport {
public:
    virtual ~RunReport() = default;
    // The state line while the run goes on (the window may show only the
    // latest one).
    virtual void State(const std::wstring& text) = 0;
    // The run is over: its last state line.
    virtual void Ended(const std::wstring& text) = 0;
    // A message too long for one datagram was refused: the box, held until
    // it is dismissed or the run is stopped.
    virtual void TooLong(size_t bytes, const platform::StopSignal& stop) = 0;
};

// How often a pausing or waiting run looks at its link and its stop.
constexpr DWORD kRunLookMs = 10;

void RunCommands(PaneTools& tools, const std::vector<CommandEntry>& entries, uint32_t passes, RunReport& report,
                 const platform::StopSignal& stop);

}  // namespace sendtools
