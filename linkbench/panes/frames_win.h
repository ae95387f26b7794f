// Frames of the receive displays, the window side: a pane's frame settings
// (kept in memory only, from their defaults at start to the program's end),
// the time stamps the workers take, and the "接收设置" dialog that changes
// the settings of both panes.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "dlgkit/dialog.h"
#include "linkbench/panes/frames.h"

namespace panes {

class TerminalPane;

// One pane's settings: set by the dialog on the window's thread, read by
// any thread (the receive and send workers).
class FrameSettings {
public:
    FrameOptions Get() const {
        FrameOptions o;
        o.style.time = time_.load();
        o.style.marker = sent_.load();
        o.gap = gap_.load();
        return o;
    }
    void Set(const FrameOptions& o) {
        gap_.store(o.gap);
        time_.store(o.style.time);
        sent_.store(o.style.marker);
    }

private:
    std::atomic<bool> time_{false};
    std::atomic<bool> sent_{false};
    std::atomic<uint32_t> gap_{kFrameGapDefault};
};

// The local time now, to the millisecond, and a monotonic millisecond tick
// (any thread).
FrameStamp FrameStampNow();
// The monotonic millisecond tick alone, the clock of the frames' gap rule
// (any thread).
uint64_t FrameTickNow();

// The "接收设置" dialog (IDD_RECEIVE_SETTINGS), run modally on the window's
// thread: it shows the settings of both panes; 确定 applies them to both
// (unless a gap is no whole number from 0 to 60000: the field is then
// selected and the dialog stays open), 取消 keeps them.
class ReceiveSettingsDialog : public dlgkit::Dialog {
public:
    ReceiveSettingsDialog(TerminalPane& serial, TerminalPane& net);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // The panes, in the order of the dialog's groups.
    TerminalPane* panes_[2];
};

}  // namespace panes
