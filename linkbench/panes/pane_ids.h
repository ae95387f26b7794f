// The controls of a terminal pane: one table per pane, the only place that
// names a pane's control identifiers. The pane routes its commands by it,
// its receive and send paths reach their boxes and areas through it, and
// the window layout places the pane's groups from it.
#pragma once

namespace panes {

struct PaneIds {
    // Receive group.
    int rxFrame, rxTitle;  // frame and title
    int rxArea;            // the receive display
    int rxHex, rxSave;     // "16进制", "保存至文件"
    int rxStop, rxClear;   // "停止显示", "清空显示"
    // Send group.
    int txFrame, txTitle;   // frame and title
    int txArea;             // the send area
    int txHex, txFile;      // "16进制", "发送文件"
    int txNewLine, txLoop;  // "发送新行", "循环发送"
    int intervalLabel;      // "间隔"
    int interval;           // the repeat interval in ms
    int msLabel;            // "ms"
    int txClear;            // "清空显示" of the send area
    int sendButton;         // "发送"
    int sentLabel;          // "发送:"
    int sentCounter;        // bytes sent
    int recvLabel;          // "接收:"
    int recvCounter;        // bytes received
    int resetButton;        // "清除": both counters back to 0
};

// The serial pane (left) and the network pane (right).
extern const PaneIds kSerialPaneIds;
extern const PaneIds kNetPaneIds;

}  // namespace panes
