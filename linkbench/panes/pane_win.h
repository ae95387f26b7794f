// A terminal pane (`TerminalPane`): one of the two twin halves of the main
// window, with its text areas, its counters, its receive path (what happens
// to every chunk a worker reads) and its transmit path (the send button and
// its send job). The main window owns one per half and hands each the
// window, its thread's UI-thread facility and, for sending, its link.
//
// Threads: made and driven on the window's thread. The receive entry
// (Receive().OnChunk) is called by the link's receive worker; everything
// else runs on the window's thread.
#pragma once
#include <memory>

#include "linkbench/panes/panes_win.h"
#include "linkbench/panes/receive_win.h"
#include "linkbench/panes/transmit_win.h"

namespace panes {

class TerminalPane {
public:
    // Takes the pane's controls of `wnd`: the two text areas get their
    // model and limit (1,048,576 characters, text), the receive path its
    // record of the receive boxes. Controls missing from the window are left
    // out.
    TerminalPane(PaneId id, HWND wnd, platform::UiThread& ui);
    ~TerminalPane();
    TerminalPane(const TerminalPane&) = delete;
    TerminalPane& operator=(const TerminalPane&) = delete;

    PaneId Id() const { return id_; }
    const PaneIds& Ids() const { return ids_; }
    HWND Window() const { return wnd_; }
    platform::UiThread& Ui() const { return ui_; }
    PaneCounters& Counters() { return counters_; }
    ReceivePath& Receive() { return receive_; }
    TransmitPath& Transmit() { return transmit_; }

    // The receive display and the send area (null when the window lacks it).
    TextArea* RxArea() const { return rx_.get(); }
    TextArea* TxArea() const { return tx_.get(); }
    TextArea* AreaById(int areaId) const;

    // Commands (window's thread).
    void OnHexBoxToggled(int boxId);  // IDC_S_RX_HEX and the like: converts its area
    void ClearArea(int areaId);       // the "清空显示" buttons
    void ResetCounters();             // IDC_S_RESET, IDC_N_RESET

private:
    PaneId id_;
    const PaneIds& ids_;
    HWND wnd_;
    platform::UiThread& ui_;
    std::unique_ptr<TextArea> rx_;
    std::unique_ptr<TextArea> tx_;
    PaneCounters counters_;
    ReceivePath receive_;
    TransmitPath transmit_;
};

}  // namespace panes
