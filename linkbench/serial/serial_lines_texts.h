// The texts of the serial-settings dialog (146) and of what a lost port
// shows in the main window, in Chinese and in English. The dialog's Chinese
// halves are its template's texts; the dialog puts the half of the current
// language into its controls (platform/ui_text.h).
#pragma once
#include <cstddef>

#include "linkbench/resources/resource.h"
#include "platform/ui_text.h"

namespace serialtext {

using platform::TextPair;

// ---- dialog 146
struct ControlCaption {
    int id;
    TextPair text;
};

inline constexpr TextPair kCaption{"串口设置", "Serial Port Settings"};
// Its button IDCANCEL, which hides it.
inline constexpr TextPair kCloseButton{"关闭", "Close"};
inline constexpr ControlCaption kControls[] = {
    {IDC_SL_FLOW_LABEL, {"流控", "Flow control"}},
    {IDC_SL_DTR_OPEN_LABEL, {"打开时DTR", "DTR at open"}},
    {IDC_SL_RTS_OPEN_LABEL, {"打开时RTS", "RTS at open"}},
    {IDC_SL_LINES_GROUP, {"输出线", "Outputs"}},
    {IDC_SL_DTR, {"DTR", "DTR"}},
    {IDC_SL_RTS, {"RTS", "RTS"}},
    {IDC_SL_LAMPS_GROUP, {"输入线", "Inputs"}},
    {IDC_SL_CTS, {"CTS", "CTS"}},
    {IDC_SL_DSR, {"DSR", "DSR"}},
    {IDC_SL_RI, {"RI", "RI"}},
    {IDC_SL_DCD, {"DCD", "DCD"}},
    {IDC_SL_RECONNECT, {"自动重连", "Reconnect automatically"}},
};

// The entries of the flow-control list (FlowControl order) and of the two
// lists of the levels at opening (LineLevel order).
inline constexpr TextPair kFlowEntries[] = {{"无", "None"}, {"RTS/CTS", "RTS/CTS"}, {"XON/XOFF", "XON/XOFF"}};
inline constexpr TextPair kLevelEntries[] = {{"不变", "Unchanged"}, {"高", "High"}, {"低", "Low"}};

// What the port refuses (IDC_SL_REFUSED), one line each.
inline constexpr TextPair kLinesRefused{"此串口不支持RTS/DTR控制", "This port does not support RTS/DTR control."};
inline constexpr TextPair kStatusRefused{"此串口不支持读取CTS/DSR/RI/DCD", "This port cannot report CTS/DSR/RI/DCD."};
inline constexpr TextPair kFlowRefused{"此串口不支持所选流控", "This port does not support the chosen flow control."};

// ---- the main window
inline constexpr TextPair kMenuEntry{"串口设置...", "Serial Port Settings..."};
// The port's name.
inline constexpr TextPair kPortLost{"串口状态：串口%s已断开", "Serial port: %s lost"};
// Lines of the receive display (with timestamped frames on).
inline constexpr TextPair kLostLine{"串口已断开", "Serial port lost"};
inline constexpr TextPair kBackLine{"串口已重连", "Serial port reconnected"};

}  // namespace serialtext
