// The control tables of the two panes (see pane_ids.h).
#include "linkbench/panes/pane_ids.h"

#include "linkbench/resources/resource.h"

namespace panes {

const PaneIds kSerialPaneIds = [] {
    PaneIds p{};
    p.rxFrame = IDC_S_RX_FRAME;
    p.rxTitle = IDC_S_RX_TITLE;
    p.rxArea = IDC_S_RX_AREA;
    p.rxHex = IDC_S_RX_HEX;
    p.rxSave = IDC_S_RX_SAVE;
    p.rxStop = IDC_S_RX_STOP;
    p.rxClear = IDC_S_RX_CLEAR;
    p.txFrame = IDC_S_TX_FRAME;
    p.txTitle = IDC_S_TX_TITLE;
    p.txArea = IDC_S_TX_AREA;
    p.txHex = IDC_S_TX_HEX;
    p.txFile = IDC_S_TX_FILE;
    p.txNewLine = IDC_S_TX_NEWLINE;
    p.txLoop = IDC_S_TX_LOOP;
    p.intervalLabel = IDC_S_LBL_INTERVAL;
    p.interval = IDC_S_INTERVAL;
    p.msLabel = IDC_S_LBL_MS;
    p.txClear = IDC_S_TX_CLEAR;
    p.sendButton = IDC_S_SEND;
    p.sentLabel = IDC_S_LBL_SENT;
    p.sentCounter = IDC_S_SENT;
    p.recvLabel = IDC_S_LBL_RECV;
    p.recvCounter = IDC_S_RECV;
    p.resetButton = IDC_S_RESET;
    return p;
}();

const PaneIds kNetPaneIds = [] {
    PaneIds p{};
    p.rxFrame = IDC_N_RX_FRAME;
    p.rxTitle = IDC_N_RX_TITLE;
    p.rxArea = IDC_N_RX_AREA;
    p.rxHex = IDC_N_RX_HEX;
    p.rxSave = IDC_N_RX_SAVE;
    p.rxStop = IDC_N_RX_STOP;
    p.rxClear = IDC_N_RX_CLEAR;
    p.txFrame = IDC_N_TX_FRAME;
    p.txTitle = IDC_N_TX_TITLE;
    p.txArea = IDC_N_TX_AREA;
    p.txHex = IDC_N_TX_HEX;
    p.txFile = IDC_N_TX_FILE;
    p.txNewLine = IDC_N_TX_NEWLINE;
    p.txLoop = IDC_N_TX_LOOP;
    p.intervalLabel = IDC_N_LBL_INTERVAL;
    p.interval = IDC_N_INTERVAL;
    p.msLabel = IDC_N_LBL_MS;
    p.txClear = IDC_N_TX_CLEAR;
    p.sendButton = IDC_N_SEND;
    p.sentLabel = IDC_N_LBL_SENT;
    p.sentCounter = IDC_N_SENT;
    p.recvLabel = IDC_N_LBL_RECV;
    p.recvCounter = IDC_N_RECV;
    p.resetButton = IDC_N_RESET;
    return p;
}();

}  // namespace panes
