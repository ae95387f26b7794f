// A terminal pane (`TerminalPane`): one of the two twin halves of the main
// window, with its text areas, its counters, its receive path (what happens
// to every chunk a worker reads) and its transmit path (the send button and
// its send job). The main window owns one per half and hands each its table
// of control IDs, the window and its thread's UI-thread facility; the link
// its sends go out on is given by the link's owner.
//
// The pane routes the commands of its own controls: its message map, built
// from its table, answers for the clear buttons, the hex, stop, save,
// send-file and loop boxes, the send button and the counter reset, and the
// main window's map chains to it.
//
// Threads: made and driven on the window's thread. The receive entry
// (Receive().OnChunk) is called by the link's receive worker; everything
// else runs on the window's thread.
#pragma once
#include <atomic>
#include <memory>

#include "dlgkit/dialog.h"
#include "linkbench/panes/link.h"
#include "linkbench/panes/panes_win.h"
#include "linkbench/panes/receive_tap.h"
#include "linkbench/panes/receive_win.h"
#include "linkbench/panes/transmit_win.h"

namespace panes {

class TerminalPane : public dlgkit::MessageTarget {
public:
    // Takes the pane's controls of `wnd`: the two text areas get their
    // model and limit (1,048,576 characters, text), the receive path its
    // record of the receive boxes. Controls missing from the window are left
    // out.
    TerminalPane(const PaneIds& ids, HWND wnd, platform::UiThread& ui);
    ~TerminalPane() override;

    const PaneIds& Ids() const { return ids_; }
    HWND Window() const { return wnd_; }
    platform::UiThread& Ui() const { return ui_; }
    PaneCounters& Counters() { return counters_; }
    ReceivePath& Receive() { return receive_; }
    TransmitPath& Transmit() { return transmit_; }

    // What the link's receive worker hands on beside the receive path
    // (null: nothing). Set on the window's thread while no receive worker
    // runs, or at any time once it lives as long as the pane.
    void SetReceiveTap(ReceiveTap* tap) { tap_.store(tap); }
    ReceiveTap* Tap() const { return tap_.load(); }

    // The receive display and the send area (null when the window lacks it).
    TextArea* RxArea() const { return rx_.get(); }
    TextArea* TxArea() const { return tx_.get(); }
    TextArea* AreaById(int areaId) const;

    // Window's thread.
    void OnHexBoxToggled(int boxId);  // the receive or send "16进制" box: converts its area
    void ClearArea(int areaId);       // empties the area
    void ResetCounters();             // both counters back to 0

    const dlgkit::MessageMap* GetMessageMap() const override { return &map_; }

private:
    // The commands of the pane's controls.
    void OnRxHexBox() {
        receive_.OnReceiveBoxChanged();
        OnHexBoxToggled(ids_.rxHex);
    }
    void OnTxHexBox() { OnHexBoxToggled(ids_.txHex); }
    void OnRxClearButton() { ClearArea(ids_.rxArea); }
    void OnTxClearButton() { ClearArea(ids_.txArea); }
    void OnStopBox();  // checked: the hex box, clear button and save box are disabled
    void OnSaveBox() {
        receive_.OnReceiveBoxChanged();
        receive_.OnSaveBoxToggled();
    }
    void OnSendFileBox() { transmit_.OnSendFileBoxToggled(); }
    void OnLoopBox();  // the send button's idle caption
    void OnSendButton() { transmit_.OnSendButton(); }
    void OnResetButton() { ResetCounters(); }

    const PaneIds& ids_;
    HWND wnd_;
    platform::UiThread& ui_;
    std::unique_ptr<TextArea> rx_;
    std::unique_ptr<TextArea> tx_;
    PaneCounters counters_;
    ReceivePath receive_;
    TransmitPath transmit_;
    std::atomic<ReceiveTap*> tap_{nullptr};
    // The pane's map, built from its table (the IDs differ per pane).
    dlgkit::MessageEntry commands_[10];
    dlgkit::MessageMap map_;
};

}  // namespace panes
