// Every text of linkbench that a user reads, in Chinese and in English: the
// captions of the dialog templates and the menu, the captions the program
// sets at run time, the status texts, the message boxes and the lines of the
// Ping tool. The program shows the half of the language chosen at start
// (platform/ui_text.h); the Chinese halves are the texts of the templates
// and of the program as they always were. Texts with printf-style fields take
// the same arguments in both halves.
//
// One text, one entry: a thing that appears in several places (the hex
// boxes, the clear buttons, a box caption) names the same pair everywhere.
// The tests read this table too, so it keeps a plain form: pairs of string
// literals, and tables that name control identifiers and pairs.
//
// The resource script includes this header for the title only.
#pragma once

// The program's title, the window's caption and the start of the About box.
#define LB_TITLE_CHINESE "串口网络调试助手"
#define LB_TITLE_ENGLISH "Serial and Network Debug Assistant"
#define LB_ABOUT_VERSION " V1.1.0.0"

#ifndef RC_INVOKED
#include "linkbench/resources/resource.h"
#include "platform/ui_text.h"

namespace lbtext {

using platform::ControlText;
using platform::MenuText;
using platform::TextPair;

// ---- the program
inline constexpr TextPair kTitle{LB_TITLE_CHINESE, LB_TITLE_ENGLISH};

// ---- message box captions
inline constexpr TextPair kNoticeCaption{"提示", "Notice"};
inline constexpr TextPair kErrorCaption{"错误", "Error"};
inline constexpr TextPair kWarningCaption{"警告", "Warning"};
inline constexpr TextPair kFileErrorCaption{" 信息提示 ", "File Error"};

// ---- the main window
inline constexpr TextPair kExitQuestion{"确定要退出吗？", "Are you sure you want to exit?"};

// ---- the serial pane
inline constexpr TextPair kNoPorts{"无设备", "No ports"};
inline constexpr TextPair kOpen{"打开", "Open"};
inline constexpr TextPair kClose{"关闭", "Close"};
inline constexpr TextPair kSerialNotOpen{"串口状态：未打开", "Serial port: not open"};
inline constexpr TextPair kSerialOpened{"串口状态：串口%s已打开", "Serial port: %s open"};
inline constexpr TextPair kSerialClosed{"串口状态：串口已关闭", "Serial port: closed"};
inline constexpr TextPair kNoPortFound{"未发现可用串口设备，打开失败！",
                                       "No serial port was found. No port can be opened."};
inline constexpr TextPair kPortUnavailable{"串口不存在或者被占用！", "The serial port does not exist or is in use."};
inline constexpr TextPair kPortConfigFailed{"串口配置失败!", "The serial port could not be configured."};
// The port's name: a port that went away, and the lines of the receive
// display (with timestamped frames on) at its loss and its return.
inline constexpr TextPair kSerialLost{"串口状态：串口%s已断开", "Serial port: %s lost"};
inline constexpr TextPair kSerialLostLine{"串口已断开", "Serial port lost"};
inline constexpr TextPair kSerialBackLine{"串口已重连", "Serial port reconnected"};

// ---- the network pane
inline constexpr TextPair kListen{"监听", "Listen"};
inline constexpr TextPair kConnect{"连接", "Connect"};
inline constexpr TextPair kCreate{"创建", "Open"};
inline constexpr TextPair kDisconnect{"断开", "Disconnect"};
// The local port field while the system chooses the port.
inline constexpr TextPair kAnyLocalPort{"随机", "Auto"};
inline constexpr TextPair kNetNotConnected{"网络状态：未连接", "Network: not connected"};
inline constexpr TextPair kNetListening{"网络状态：TCP服务器监听中...", "Network: TCP server listening..."};
inline constexpr TextPair kNetClientConnected{"网络状态：客户端已连接至本服务器", "Network: client connected"};
// The client's address (dotted) and port.
inline constexpr TextPair kNetClientAddress{"客户端IP:%s,端口:%u", "Client IP: %s, port: %u"};
inline constexpr TextPair kNetConnected{"网络状态：已连接至目标IP服务器", "Network: connected to the server"};
inline constexpr TextPair kNetUdpOpen{"网络状态：UDP服务器创建成功", "Network: UDP socket open"};
inline constexpr TextPair kNetServerGone{"网络状态：服务器已断开连接", "Network: server disconnected"};
inline constexpr TextPair kNetClosed{"网络状态：连接已断开", "Network: disconnected"};
inline constexpr TextPair kNetClientGone{"客户端断开连接，服务器监听中...", "Client disconnected, server listening..."};
inline constexpr TextPair kBadPort{"本地端口号输入有误！\n请重新输入。(建议使用:5000~65535)",
                                   "The port number is invalid.\nPlease enter a number from 1 to 65535 (5000 to "
                                   "65535 recommended)."};
inline constexpr TextPair kBadAddress{"IP地址输入有误，请重新输入。",
                                      "The IP address is invalid. Please enter it again."};
inline constexpr TextPair kSocketFailed{"创建套接字失败！", "Could not create the socket."};
inline constexpr TextPair kPortInUse{"本地端口已使用，请更换端口号！",
                                     "The local port is already in use. Please choose another port."};
inline constexpr TextPair kConnectFailed{"连接至服务器失败！\n请检查服务器IP及端口号是否正确。",
                                         "Could not connect to the server.\nPlease check the server's IP address and "
                                         "port."};
inline constexpr TextPair kListenFailed{"监听失败！", "Could not listen on the port."};
inline constexpr TextPair kClientBindFailed{"地址或端口号绑定失败！", "Could not bind to the address or port."};
inline constexpr TextPair kUdpBindFailed{"地址绑定失败！", "Could not bind to the address."};
inline constexpr TextPair kAcceptFailed{"连接失败！", "Connection failed."};

// ---- both panes
inline constexpr TextPair kHex{"16进制", "Hex"};
inline constexpr TextPair kSaveToFile{"保存至文件", "Save to file"};
inline constexpr TextPair kPauseDisplay{"停止显示", "Pause"};
inline constexpr TextPair kClear{"清空显示", "Clear"};
inline constexpr TextPair kSendFile{"发送文件", "Send file"};
inline constexpr TextPair kNewline{"发送新行", "Newline"};
inline constexpr TextPair kRepeat{"循环发送", "Repeat"};
inline constexpr TextPair kInterval{"间隔", "Gap"};
inline constexpr TextPair kSentLabel{"发送:", "TX:"};
inline constexpr TextPair kReceivedLabel{"接收:", "RX:"};
inline constexpr TextPair kResetCounters{"清除", "Reset"};
inline constexpr TextPair kMs{"ms", "ms"};
inline constexpr TextPair kCounterStart{"0", "0"};
inline constexpr TextPair kSend{"发送", "Send"};
inline constexpr TextPair kStartSending{"开始发送", "Start"};
inline constexpr TextPair kStopSending{"停止发送", "Stop"};
inline constexpr TextPair kSerialNotOpenToSend{"串口未打开，无法发送数据",
                                               "The serial port is not open. Cannot send data."};
inline constexpr TextPair kSerialGoneToSend{"未连接串口，无法发送数据",
                                            "The serial port is not connected. Cannot send data."};
inline constexpr TextPair kSerialSendFailed{"发送数据失败!\n", "Failed to send data."};
inline constexpr TextPair kNoClient{"无客户端接入，无法发送数据", "No client is connected. Cannot send data."};
inline constexpr TextPair kNoConnection{"无网络连接，无法发送数据", "No network connection. Cannot send data."};
inline constexpr TextPair kNonHex{"当前数据存在非16进制字符，已忽略！",
                                  "The data contains non-hex characters; they were ignored."};
inline constexpr TextPair kZeroInterval{"时间间隔值不能为 \"0\" ！", "The repeat interval must be greater than 0."};
inline constexpr TextPair kFileOpenFailed{"文件打开失败！", "The file could not be opened."};
inline constexpr TextPair kFileWriteFailed{"文件写入失败，已停止保存！",
                                           "Writing to the file failed. Saving has stopped."};

// ---- the Ping tool: the lines of its output
inline constexpr TextPair kPingHeader{"正在 ping %s 具有 64 字节的数据：\r\n", "Pinging %s with 64 bytes of data:\r\n"};
// A reply: source and byte count, then one of the two times.
inline constexpr TextPair kPingReply{"来自 %s 的回复：字节=%u ", "Reply from %s: bytes=%u "};
inline constexpr TextPair kPingTimeBelow1{" 时间<1 ms\r\n", "time<1ms\r\n"};
inline constexpr TextPair kPingTime{" 时间=%u ms\r\n", "time=%ums\r\n"};
inline constexpr TextPair kPingTimedOut{"请求超时，接收失败。\r\n", "Request timed out.\r\n"};
inline constexpr TextPair kPingSendFailed{"发送失败。\r\n", "Send failed.\r\n"};
// Address, requests sent, replies received, lost.
inline constexpr TextPair kPingStatistics{
    "\r\n%s 的 统计信息：\r\n\t数据包：已发送 = %d，已接收 = %d，丢包 = %d\r\n\r\n\r\n",
    "\r\nPing statistics for %s:\r\n\tPackets: Sent = %d, Received = %d, Lost = %d\r\n\r\n\r\n"};

// ---- the receive settings
inline constexpr TextPair kGapRefused{"分帧间隔应为0到60000之间的整数",
                                      "The gap must be a whole number from 0 to 60000."};

// ---- the templates: main window IDD_MAIN and its menu IDR_MAINMENU
inline constexpr ControlText kMainWindowControls[] = {
    {IDC_SERIAL_GROUP, {"串口调试设置", "Serial Port Settings"}},
    {IDC_LBL_PORT, {"串口号", "Port"}},
    {IDC_SCAN, {"扫描", "Scan"}},
    {IDC_LBL_DATABITS, {"数据位", "Data"}},
    {IDC_LBL_STOPBITS, {"停止位", "Stop"}},
    {IDC_OPEN_PORT, kOpen},
    {IDC_LBL_BAUD, {"波特率", "Baud"}},
    {IDC_LBL_PARITY, {"校验位", "Parity"}},
    {IDC_SERIAL_STATUS, kSerialNotOpen},
    {IDC_NET_GROUP, {"网络调试设置", "Network Settings"}},
    {IDC_LBL_ADAPTER, {"适配器", "NIC"}},
    {IDC_REFRESH, {"刷新", "Refresh"}},
    {IDC_LBL_PROTOCOL, {"协议类型", "Protocol"}},
    {IDC_LBL_LOCALPORT, {"本地端口", "Local"}},
    {IDC_SESSION, kCreate},
    {IDC_LBL_TARGETIP, {"目标IP", "Host"}},
    {IDC_LBL_TARGETPORT, {"目标端口", "Port"}},
    {IDC_ADAPTER_INFO, {"IP:192.168.1.1 MAC：12:34:56:78:9A:BC", "IP:192.168.1.1 MAC:12-34-56-78-9A-BC"}},
    {IDC_NET_STATUS, kNetNotConnected},
    {IDC_PING, {"Ping设备", "Ping"}},
    {IDC_S_RX_TITLE, {"串口接收区", "Serial RX"}},
    {IDC_S_RX_HEX, kHex},
    {IDC_S_RX_SAVE, kSaveToFile},
    {IDC_S_RX_STOP, kPauseDisplay},
    {IDC_S_RX_CLEAR, kClear},
    {IDC_N_RX_TITLE, {"网络接收区", "Network RX"}},
    {IDC_N_RX_HEX, kHex},
    {IDC_N_RX_SAVE, kSaveToFile},
    {IDC_N_RX_STOP, kPauseDisplay},
    {IDC_N_RX_CLEAR, kClear},
    {IDC_S_TX_TITLE, {"串口发送区", "Serial TX"}},
    {IDC_S_TX_HEX, kHex},
    {IDC_S_TX_FILE, kSendFile},
    {IDC_S_TX_NEWLINE, kNewline},
    {IDC_S_TX_LOOP, kRepeat},
    {IDC_S_LBL_INTERVAL, kInterval},
    {IDC_S_LBL_MS, kMs},
    {IDC_S_TX_CLEAR, kClear},
    {IDC_S_SEND, kSend},
    {IDC_S_LBL_SENT, kSentLabel},
    {IDC_S_SENT, kCounterStart},
    {IDC_S_LBL_RECV, kReceivedLabel},
    {IDC_S_RECV, kCounterStart},
    {IDC_S_RESET, kResetCounters},
    {IDC_N_TX_TITLE, {"网络发送区", "Network TX"}},
    {IDC_N_TX_HEX, kHex},
    {IDC_N_TX_FILE, kSendFile},
    {IDC_N_TX_NEWLINE, kNewline},
    {IDC_N_TX_LOOP, kRepeat},
    {IDC_N_LBL_INTERVAL, kInterval},
    {IDC_N_LBL_MS, kMs},
    {IDC_N_TX_CLEAR, kClear},
    {IDC_N_SEND, kSend},
    {IDC_N_LBL_SENT, kSentLabel},
    {IDC_N_SENT, kCounterStart},
    {IDC_N_LBL_RECV, kReceivedLabel},
    {IDC_N_RECV, kCounterStart},
    {IDC_N_RESET, kResetCounters},
};
inline constexpr MenuText kMainMenu[] = {
    {0, 0, {"文件", "&File"}},
    {0, IDM_EXIT, {"退出", "E&xit"}},
    {1, 0, {"工具", "&Tools"}},
    {1, IDM_PING, {"Ping设备", "&Ping..."}},
    {1, IDM_RECEIVE_SETTINGS, {"接收设置...", "&Receive Settings..."}},
    {1, IDM_COMMAND_LIST, {"命令列表...", "&Command List..."}},
    {1, IDM_SEND_SETTINGS, {"发送设置...", "&Send Settings..."}},
    {1, IDM_AUTO_REPLY, {"自动应答...", "&Auto Reply..."}},
    {1, IDM_SERIAL_LINES, {"串口设置...", "&Serial Port Settings..."}},
    {2, 0, {"帮助", "&Help"}},
    {2, IDM_ABOUT, {"关于...", "&About..."}},
};

// ---- About IDD_ABOUT
inline constexpr ControlText kAboutControls[] = {
    {IDC_ABOUT_TITLE, {LB_TITLE_CHINESE LB_ABOUT_VERSION, LB_TITLE_ENGLISH LB_ABOUT_VERSION}},
    {IDC_ABOUT_LINE2, {"ZQ7730 系列串口转以太网模块调试工具", "ZQ7730 serial-to-Ethernet module debug tool"}},
};

// ---- Ping IDD_PING
inline constexpr ControlText kPingControls[] = {
    {platform::kUnnamedControl, {"IP地址", "Host"}},
    {IDC_PING_START, {"Ping", "Ping"}},
    {IDC_PING_EXIT, {"退出", "Close"}},
};

// ---- the dialogs' groups of the two panes, and their OK and Cancel
// The dialog manager's OK and Cancel buttons (IDOK, IDCANCEL).
inline constexpr int kOkButton = 1;
inline constexpr int kCancelButton = 2;
inline constexpr TextPair kOk{"确定", "OK"};
inline constexpr TextPair kCancel{"取消", "Cancel"};
// A pane, as a group title and as a choice of the send tools' lists.
inline constexpr TextPair kSerialPane{"串口", "Serial Port"};
inline constexpr TextPair kNetworkPane{"网络", "Network"};

// ---- receive settings IDD_RECEIVE_SETTINGS
inline constexpr TextPair kShowTimestamps{"显示时间戳", "Show timestamps"};
inline constexpr TextPair kFrameGap{"分帧间隔", "Gap"};
inline constexpr TextPair kShowSent{"显示发送数据", "Show sent data"};
inline constexpr ControlText kReceiveSettingsControls[] = {
    {IDC_RS_S_GROUP, kSerialPane},
    {IDC_RS_S_TIME, kShowTimestamps},
    {IDC_RS_S_GAP_LABEL, kFrameGap},
    {IDC_RS_S_GAP_UNIT, kMs},
    {IDC_RS_S_SENT, kShowSent},
    {IDC_RS_N_GROUP, kNetworkPane},
    {IDC_RS_N_TIME, kShowTimestamps},
    {IDC_RS_N_GAP_LABEL, kFrameGap},
    {IDC_RS_N_GAP_UNIT, kMs},
    {IDC_RS_N_SENT, kShowSent},
    {kOkButton, kOk},
    {kCancelButton, kCancel},
};

// ---- the send tools: what their dialogs share
// The panes, in the order of the lists "发送到" and "端口".
inline constexpr TextPair kPaneChoices[] = {kSerialPane, kNetworkPane};
// The first choice of a list that can choose nothing.
inline constexpr TextPair kNone{"无", "None"};
// The checksum choices, in the order of sendtools::Checksum.
inline constexpr TextPair kChecksumChoices[] = {
    kNone,
    {"Modbus CRC16", "Modbus CRC16"},
    {"CRC16-CCITT (XModem)", "CRC16-CCITT (XModem)"},
    {"CRC32", "CRC32"},
    {"累加和", "Sum (8-bit)"},
    {"异或", "XOR (8-bit)"},
};
inline constexpr TextPair kHexData{"十六进制", "Hex"};
inline constexpr TextPair kChecksum{"校验", "Checksum"};
inline constexpr TextPair kAddItem{"添加...", "Add..."};
inline constexpr TextPair kEditItem{"编辑...", "Edit..."};
inline constexpr TextPair kRemoveItem{"删除", "Remove"};
inline constexpr TextPair kSaveList{"保存...", "Save..."};
inline constexpr TextPair kLoadList{"载入...", "Load..."};
// A field that a dialog refuses (caption kNoticeCaption), named by its label.
inline constexpr TextPair kNameEmpty{"名称不能为空", "The name must not be empty."};
inline constexpr TextPair kDataBadHex{"内容不是有效的十六进制：每个字节应为一到两位十六进制数字，以空格分隔",
                                      "Data is not valid hex: each byte must be one or two hex digits, separated by "
                                      "spaces."};
inline constexpr TextPair kDataEmpty{"内容不能为空：等待步骤至少要等一个字节",
                                     "Data must not be empty: a wait step waits for at least one byte."};
inline constexpr TextPair kPauseRefused{"发送后暂停应为0到60000之间的整数",
                                        "The pause must be a whole number from 0 to 60000."};
inline constexpr TextPair kTimeoutRefused{"等待超时应为1到60000之间的整数",
                                          "The timeout must be a whole number from 1 to 60000."};
inline constexpr TextPair kRepeatRefused{"重复次数应为0到9999之间的整数",
                                         "The repeat count must be a whole number from 0 to 9999."};
inline constexpr TextPair kMatchBadHex{"匹配不是有效的十六进制：每个字节应为一到两位十六进制数字，以空格分隔",
                                       "Match is not valid hex: each byte must be one or two hex digits, separated "
                                       "by spaces."};
inline constexpr TextPair kMatchEmpty{"匹配不能为空", "Match must not be empty."};
inline constexpr TextPair kReplyBadHex{"应答不是有效的十六进制：每个字节应为一到两位十六进制数字，以空格分隔",
                                       "Reply is not valid hex: each byte must be one or two hex digits, separated "
                                       "by spaces."};
inline constexpr TextPair kDelayRefused{"延时应为0到60000之间的整数",
                                        "The delay must be a whole number from 0 to 60000."};
// Sends refused (caption kWarningCaption).
inline constexpr TextPair kPaneSendRunning{"该端口正在从发送区发送数据，请先停止发送，再运行命令列表。",
                                           "This pane is sending from its send area. Stop that send before running "
                                           "the command list."};
inline constexpr TextPair kCommandListRunning{"命令列表正在该端口上发送，请先在命令列表中停止。",
                                              "The command list is sending on this pane. Stop it in the command list "
                                              "first."};
// The message's length in bytes.
inline constexpr TextPair kDatagramTooLong{"消息长度为%u字节，超过一个UDP数据报的上限1472字节，未发送。",
                                           "The message is %u bytes long, more than one UDP datagram can carry (1472 "
                                           "bytes). It was not sent."};
inline constexpr TextPair kReplyStorm{"一秒内的自动应答超过100次，已关闭自动应答。",
                                      "More than 100 auto-replies within one second: auto-reply has been turned "
                                      "off."};
// The tools' files (caption kFileErrorCaption; kFileOpenFailed when a file
// cannot be opened).
inline constexpr TextPair kToolFileWriteFailed{"文件写入失败！", "Writing to the file failed."};
// A file that does not load: the line's number and why (kLineFaults).
inline constexpr TextPair kFileRefused{"无法载入文件：第%u行%s。\n当前列表未改变。",
                                       "The file could not be loaded: line %u %s.\nThe list is unchanged."};
// Why a line was refused, in the order of sendtools::LineFault; a wrong
// header is named with the header of the file's kind instead.
inline constexpr TextPair kLineFaults[] = {
    {"不是文件头", "is not the header"},
    {"不是UTF-8文本", "is not UTF-8 text"},
    {"的类型未知", "is of an unknown kind"},
    {"的字段个数不对", "has the wrong number of fields"},
    {"有未知的键", "has an unknown key"},
    {"有无效的取值", "has an invalid value"},
    {"有超出范围的数值", "has a number out of range"},
    {"有无效的十六进制", "has invalid hex"},
    {"有无效的转义序列", "has an invalid escape sequence"},
    {"的名称为空", "has an empty name"},
    {"的匹配内容为空", "has an empty pattern"},
};
inline constexpr TextPair kCommandHeaderFault{"不是文件头“linkbench-commands 1”",
                                              "is not the header \"linkbench-commands 1\""};
inline constexpr TextPair kRuleHeaderFault{"不是文件头“linkbench-rules 1”", "is not the header \"linkbench-rules 1\""};

// ---- command list IDD_COMMAND_LIST
inline constexpr ControlText kCommandListControls[] = {
    {IDC_CL_ADD, kAddItem},
    {IDC_CL_EDIT, kEditItem},
    {IDC_CL_REMOVE, kRemoveItem},
    {IDC_CL_UP, {"上移", "Move Up"}},
    {IDC_CL_DOWN, {"下移", "Move Down"}},
    {IDC_CL_SEND, kSend},
    {IDC_CL_SEND_ALL, {"发送全部", "Send All"}},
    {IDC_CL_STOP, {"停止", "Stop"}},
    {IDC_CL_LBL_TARGET, {"发送到", "Send to"}},
    {IDC_CL_LBL_REPEAT, {"重复次数", "Repeat"}},
    {IDC_CL_LBL_REPEAT_HINT, {"(0：直到停止)", "(0: until stopped)"}},
    {IDC_CL_SAVE, kSaveList},
    {IDC_CL_LOAD, kLoadList},
};
// The columns of IDC_CL_LIST.
inline constexpr TextPair kCommandColumns[] = {
    {"名称", "Name"}, {"内容", "Data"}, kChecksum, {"暂停/超时", "Pause/Timeout"}};
// The last column of a send entry and of a wait step (milliseconds).
inline constexpr TextPair kPauseCell{"暂停 %u ms", "pause %u ms"};
inline constexpr TextPair kTimeoutCell{"超时 %u ms", "timeout %u ms"};
// IDC_CL_STATE: a run's state, with the entry's name.
inline constexpr TextPair kRunSending{"正在发送：%s", "Sending: %s"};
inline constexpr TextPair kRunWaiting{"正在等待：%s", "Waiting: %s"};
inline constexpr TextPair kRunTimedOut{"等待应答超时：%s", "No answer in time: %s"};
inline constexpr TextPair kRunDone{"已完成", "Done"};
inline constexpr TextPair kRunStopped{"已停止", "Stopped"};
// The file dialogs of 保存... and 载入... ('|' after each description and pattern).
inline constexpr TextPair kCommandFileFilter{"命令列表 (*.lbcmd)|*.lbcmd|所有文件 (*.*)|*.*|",
                                             "Command lists (*.lbcmd)|*.lbcmd|All files (*.*)|*.*|"};

// ---- one command IDD_COMMAND_ENTRY
inline constexpr ControlText kCommandEntryControls[] = {
    {IDC_CE_LBL_NAME, {"名称", "Name"}},
    {IDC_CE_LBL_KIND, {"类型", "Type"}},
    {IDC_CE_LBL_DATA, {"内容", "Data"}},
    {IDC_CE_HEX, kHexData},
    {IDC_CE_NEWLINE, kNewline},
    {IDC_CE_LBL_CHECKSUM, kChecksum},
    {IDC_CE_LBL_PAUSE, {"发送后暂停(ms)", "Pause (ms)"}},
    {IDC_CE_LBL_TIMEOUT, {"等待超时(ms)", "Timeout (ms)"}},
    {kOkButton, kOk},
    {kCancelButton, kCancel},
};
// The entries of IDC_CE_KIND, in the order of sendtools::EntryKind.
inline constexpr TextPair kEntryKinds[] = {kSend, {"等待", "Wait"}};

// ---- send settings IDD_SEND_SETTINGS
inline constexpr TextPair kAppendChecksum{"追加校验", "Checksum"};
inline constexpr TextPair kPreview{"预览", "Preview"};
inline constexpr ControlText kSendSettingsControls[] = {
    {IDC_SS_S_GROUP, kSerialPane},
    {IDC_SS_S_LBL_CHECKSUM, kAppendChecksum},
    {IDC_SS_S_LBL_PREVIEW, kPreview},
    {IDC_SS_N_GROUP, kNetworkPane},
    {IDC_SS_N_LBL_CHECKSUM, kAppendChecksum},
    {IDC_SS_N_LBL_PREVIEW, kPreview},
    {kOkButton, kOk},
    {kCancelButton, kCancel},
};

// ---- auto-replies IDD_AUTO_REPLY
inline constexpr ControlText kAutoReplyControls[] = {
    {IDC_AR_ADD, kAddItem},   {IDC_AR_EDIT, kEditItem}, {IDC_AR_REMOVE, kRemoveItem},
    {IDC_AR_SAVE, kSaveList}, {IDC_AR_LOAD, kLoadList}, {IDC_AR_ENABLE, {"启用自动应答", "Enable auto-reply"}},
};
// The columns of IDC_AR_LIST.
inline constexpr TextPair kRuleColumns[] = {{"启用", "On"},    {"端口", "Port"},  {"匹配", "Match"},
                                            {"应答", "Reply"}, {"延时", "Delay"}, {"次数", "Times"}};
inline constexpr TextPair kRuleOn{"是", "Yes"};
inline constexpr TextPair kRuleOff{"否", "No"};
inline constexpr TextPair kRuleEvery{"每次", "Every time"};
inline constexpr TextPair kRuleOnce{"仅一次", "Once"};
inline constexpr TextPair kDelayCell{"%u ms", "%u ms"};
// A reply with a checksum: the reply, then the checksum's name.
inline constexpr TextPair kReplyWithChecksum{"%s + %s", "%s + %s"};
inline constexpr TextPair kRuleFileFilter{"应答规则 (*.lbrule)|*.lbrule|所有文件 (*.*)|*.*|",
                                          "Reply rules (*.lbrule)|*.lbrule|All files (*.*)|*.*|"};

// ---- one reply rule IDD_REPLY_RULE
inline constexpr ControlText kReplyRuleControls[] = {
    {IDC_RR_ON, {"启用", "Enabled"}},
    {IDC_RR_LBL_PANE, {"端口", "Port"}},
    {IDC_RR_LBL_PATTERN, {"匹配", "Match"}},
    {IDC_RR_PATTERN_HEX, kHexData},
    {IDC_RR_LBL_REPLY, {"应答", "Reply"}},
    {IDC_RR_REPLY_HEX, kHexData},
    {IDC_RR_LBL_CHECKSUM, kChecksum},
    {IDC_RR_LBL_DELAY, {"延时(ms)", "Delay (ms)"}},
    {IDC_RR_ONCE, {"仅一次", "Once only"}},
    {kOkButton, kOk},
    {kCancelButton, kCancel},
};

// ---- serial settings IDD_SERIAL_LINES
inline constexpr ControlText kSerialLinesControls[] = {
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
    {kCancelButton, kClose},
};
// Its flow-control list, in the order of FlowControl, and its two lists of
// the levels at opening, in the order of LineLevel.
inline constexpr TextPair kFlowChoices[] = {kNone, {"RTS/CTS", "RTS/CTS"}, {"XON/XOFF", "XON/XOFF"}};
inline constexpr TextPair kLevelChoices[] = {{"不变", "Unchanged"}, {"高", "High"}, {"低", "Low"}};
// What the port refuses (IDC_SL_REFUSED), one line each.
inline constexpr TextPair kLinesRefused{"此串口不支持RTS/DTR控制", "This port does not support RTS/DTR control."};
inline constexpr TextPair kStatusRefused{"此串口不支持读取CTS/DSR/RI/DCD", "This port cannot report CTS/DSR/RI/DCD."};
inline constexpr TextPair kFlowRefused{"此串口不支持所选流控", "This port does not support the chosen flow control."};

// Every dialog template of the program with its texts.
inline constexpr platform::DialogTexts kDialogs[] = {
    platform::MakeDialogTexts(IDD_MAIN, kTitle, kMainWindowControls, kMainMenu),
    platform::MakeDialogTexts(IDD_ABOUT, {"关于", "About"}, kAboutControls),
    platform::MakeDialogTexts(IDD_PING, {"Ping工具", "Ping"}, kPingControls),
    platform::MakeDialogTexts(IDD_RECEIVE_SETTINGS, {"接收设置", "Receive Settings"}, kReceiveSettingsControls),
    platform::MakeDialogTexts(IDD_COMMAND_LIST, {"命令列表", "Command List"}, kCommandListControls),
    platform::MakeDialogTexts(IDD_COMMAND_ENTRY, {"命令", "Command"}, kCommandEntryControls),
    platform::MakeDialogTexts(IDD_SEND_SETTINGS, {"发送设置", "Send Settings"}, kSendSettingsControls),
    platform::MakeDialogTexts(IDD_AUTO_REPLY, {"自动应答", "Auto Reply"}, kAutoReplyControls),
    platform::MakeDialogTexts(IDD_REPLY_RULE, {"应答规则", "Reply Rule"}, kReplyRuleControls),
    platform::MakeDialogTexts(IDD_SERIAL_LINES, {"串口设置", "Serial Port Settings"}, kSerialLinesControls),
};

}  // namespace lbtext
#endif  // RC_INVOKED
