// A command-list run on a pane (see sequence_win.h).
#include "linkbench/sendtools/sequence_win.h"

#include <algorithm>

#include "linkbench/panes/frames_win.h"
#include "linkbench/sendtools/message.h"
#include "linkbench/sendtools/sequence.h"
#include "linkbench/sendtools/ui_win.h"

namespace sendtools {

namespace {

enum class Outcome { Found, TimedOut, Stopped, LinkLost };

using panes::SendCheck;
using panes::TransmitPath;

// Whether the link still passes the checks a send makes.
bool LinkHolds(TransmitPath& transmit) {
    return transmit.LinkPasses(SendCheck::TextStart) && transmit.LinkPasses(SendCheck::TextWrite);
}
// The same checks as a send makes them: false after the warning of the
// first one that fails.
bool LinkHoldsOrWarn(TransmitPath& transmit, const platform::StopSignal& stop) {
    return transmit.CheckLink(SendCheck::TextStart, stop) && transmit.CheckLink(SendCheck::TextWrite, stop);
}

// Waits until `ms` have passed (never less), or until `found` is signalled
// (when given), the run is stopped or the link is lost. The tick counts whole
// milliseconds, cut down: the start may lie up to one below the true time, so
// the wait runs to one tick more than `ms` after it.
Outcome WaitOut(TransmitPath& transmit, uint32_t ms, HANDLE found, const platform::StopSignal& stop) {
    const uint64_t end = panes::FrameTickNow() + ms + 1;
    const HANDLE handles[2] = {stop.Event(), found};
    const DWORD count = found ? 2 : 1;
    for (;;) {
        const uint64_t now = panes::FrameTickNow();
        if (stop.Raised()) return Outcome::Stopped;
        if (found && WaitForSingleObject(found, 0) == WAIT_OBJECT_0) return Outcome::Found;
        if (now >= end) return Outcome::TimedOut;
        if (!LinkHolds(transmit)) return Outcome::LinkLost;
        const DWORD slice = static_cast<DWORD>(std::min<uint64_t>(end - now, kRunLookMs));
        WaitForMultipleObjects(count, handles, FALSE, slice);
    }
}

}  // namespace

void RunCommands(PaneTools& tools, const std::vector<CommandEntry>& entries, uint32_t passes, RunReport& report,
                 const platform::StopSignal& stop) {
    TransmitPath& transmit = tools.Pane().Transmit();
    std::vector<PlannedEntry> planned;
    planned.reserve(entries.size());
    for (const CommandEntry& e : entries) planned.push_back(PlannedEntry{e.kind == EntryKind::Wait, e.pauseMs});
    SequencePlan plan(planned.data(), planned.size(), passes);
    // The pane's own warning for a link that no longer passes, then the end.
    auto lost = [&] {
        LinkHoldsOrWarn(transmit, stop);
        report.Ended(Ui(lbtext::kRunStopped));
    };
    for (;;) {
        if (stop.Raised()) return report.Ended(Ui(lbtext::kRunStopped));
        const SequenceStep step = plan.Next();
        if (step.kind == SequenceStep::Kind::Done) return report.Ended(Ui(lbtext::kRunDone));
        const CommandEntry& e = entries[step.entry];
        switch (step.kind) {
        case SequenceStep::Kind::Send: {
            report.State(Formatted(lbtext::kRunSending, e.name.c_str()));
            const std::string message = BuildMessage(PayloadBytes(e.data), e.newLine, e.checksum);
            if (message.empty()) break;
            if (!LinkHoldsOrWarn(transmit, stop)) return report.Ended(Ui(lbtext::kRunStopped));
            switch (transmit.WriteMessage(message, &stop)) {
            case TransmitPath::MessageResult::Sent:
            case TransmitPath::MessageResult::Nothing: break;
            case TransmitPath::MessageResult::TooLong:
                report.TooLong(message.size(), stop);
                return report.Ended(Ui(lbtext::kRunStopped));
            case TransmitPath::MessageResult::LinkLost: return lost();
            case TransmitPath::MessageResult::Stopped: return report.Ended(Ui(lbtext::kRunStopped));
            }
            break;
        }
        case SequenceStep::Kind::Pause:
            switch (WaitOut(transmit, step.ms, nullptr, stop)) {
            case Outcome::Stopped: return report.Ended(Ui(lbtext::kRunStopped));
            case Outcome::LinkLost: return lost();
            default: break;
            }
            break;
        case SequenceStep::Kind::Wait: {
            report.State(Formatted(lbtext::kRunWaiting, e.name.c_str()));
            WaitWatch& watch = tools.Waits();
            watch.Arm(PayloadBytes(e.data));
            const Outcome outcome = WaitOut(transmit, e.timeoutMs, watch.FoundEvent(), stop);
            watch.Disarm();
            switch (outcome) {
            case Outcome::Found: break;
            case Outcome::TimedOut: return report.Ended(Formatted(lbtext::kRunTimedOut, e.name.c_str()));
            case Outcome::LinkLost: return lost();
            default: return report.Ended(Ui(lbtext::kRunStopped));
            }
            break;
        }
        case SequenceStep::Kind::Done: break;
        }
    }
}

}  // namespace sendtools
