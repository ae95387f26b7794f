// Every text of the send tools that a user reads, in Chinese and English:
// one table per dialog (the command list 141, a command 142, the send
// settings 143, the auto-replies 144, a reply rule 145), then the lists
// that several of them show and the message boxes. The Chinese halves of
// the control tables are the texts of the templates (sendtools.rc); the
// program shows the half of the language chosen at start. Texts with
// printf-style fields take the same arguments in both halves.
//
// Platform-free core: pairs of UTF-8 literals and tables of control
// identifiers and pairs.
#pragma once
#include <cstddef>

#include "linkbench/resources/resource.h"
#include "platform/ui_text.h"

namespace sendtools {

using platform::TextPair;

// The dialog manager's OK and Cancel buttons (IDOK, IDCANCEL).
constexpr int kOkButton = 1;
constexpr int kCancelButton = 2;

// A control of a template and its caption.
struct ControlCaption {
    int id;
    TextPair text;
};

// ---- shared by several dialogs
inline constexpr TextPair kOk{"确定", "OK"};
inline constexpr TextPair kCancel{"取消", "Cancel"};
inline constexpr TextPair kHex{"十六进制", "Hex"};
inline constexpr TextPair kChecksumLabel{"校验", "Checksum"};
inline constexpr TextPair kAdd{"添加...", "Add..."};
inline constexpr TextPair kEdit{"编辑...", "Edit..."};
inline constexpr TextPair kRemove{"删除", "Remove"};
inline constexpr TextPair kSave{"保存...", "Save..."};
inline constexpr TextPair kLoad{"载入...", "Load..."};
// The panes, in the order of the "发送到" and "端口" lists.
inline constexpr TextPair kPaneNames[2] = {{"串口", "Serial port"}, {"网络", "Network"}};
// The checksum choices, in the order of sendtools::Checksum.
inline constexpr TextPair kChecksumNames[6] = {
    {"无", "None"},     {"Modbus CRC16", "Modbus CRC16"}, {"CRC16-CCITT (XModem)", "CRC16-CCITT (XModem)"},
    {"CRC32", "CRC32"}, {"累加和", "Sum (8-bit)"},        {"异或", "XOR (8-bit)"},
};

// ---- the menu entries of the main window's 工具 menu
inline constexpr TextPair kMenuCommandList{"命令列表...", "&Command List..."};
inline constexpr TextPair kMenuSendSettings{"发送设置...", "&Send Settings..."};
inline constexpr TextPair kMenuAutoReply{"自动应答...", "&Auto Reply..."};

// ---- 141 命令列表
inline constexpr TextPair kCommandListCaption{"命令列表", "Command List"};
inline constexpr ControlCaption kCommandListControls[] = {
    {IDC_CL_ADD, kAdd},
    {IDC_CL_EDIT, kEdit},
    {IDC_CL_REMOVE, kRemove},
    {IDC_CL_UP, {"上移", "Move Up"}},
    {IDC_CL_DOWN, {"下移", "Move Down"}},
    {IDC_CL_SEND, {"发送", "Send"}},
    {IDC_CL_SEND_ALL, {"发送全部", "Send All"}},
    {IDC_CL_STOP, {"停止", "Stop"}},
    {IDC_CL_LBL_TARGET, {"发送到", "Send to"}},
    {IDC_CL_LBL_REPEAT, {"重复次数", "Repeat"}},
    {IDC_CL_LBL_REPEAT_HINT, {"(0：直到停止)", "(0: until stopped)"}},
    {IDC_CL_SAVE, kSave},
    {IDC_CL_LOAD, kLoad},
};
// The columns of IDC_CL_LIST.
inline constexpr TextPair kCommandColumns[4] = {
    {"名称", "Name"}, {"内容", "Data"}, {"校验", "Checksum"}, {"暂停/超时", "Pause/Timeout"}};
// The fourth column of a send entry and of a wait step (milliseconds).
inline constexpr TextPair kPauseCell{"暂停 %u ms", "pause %u ms"};
inline constexpr TextPair kTimeoutCell{"超时 %u ms", "timeout %u ms"};
// IDC_CL_STATE: a run's state (the entry's name).
inline constexpr TextPair kStateSending{"正在发送：%s", "Sending: %s"};
inline constexpr TextPair kStateWaiting{"正在等待：%s", "Waiting: %s"};
inline constexpr TextPair kStateTimedOut{"等待应答超时：%s", "No answer in time: %s"};
inline constexpr TextPair kStateDone{"已完成", "Done"};
inline constexpr TextPair kStateStopped{"已停止", "Stopped"};
// The file dialog of 保存... and 载入... ('|' between description and pattern).
inline constexpr TextPair kCommandFileFilter{"命令列表 (*.lbcmd)|*.lbcmd|所有文件 (*.*)|*.*|",
                                             "Command lists (*.lbcmd)|*.lbcmd|All files (*.*)|*.*|"};

// ---- 142 命令
inline constexpr TextPair kEntryCaption{"命令", "Command"};
inline constexpr ControlCaption kEntryControls[] = {
    {IDC_CE_LBL_NAME, {"名称", "Name"}},
    {IDC_CE_LBL_KIND, {"类型", "Type"}},
    {IDC_CE_LBL_DATA, {"内容", "Data"}},
    {IDC_CE_HEX, kHex},
    {IDC_CE_NEWLINE, {"发送新行", "Newline"}},
    {IDC_CE_LBL_CHECKSUM, kChecksumLabel},
    {IDC_CE_LBL_PAUSE, {"发送后暂停(ms)", "Pause after (ms)"}},
    {IDC_CE_LBL_TIMEOUT, {"等待超时(ms)", "Timeout (ms)"}},
    {kOkButton, kOk},
    {kCancelButton, kCancel},
};
// The entries of IDC_CE_KIND, in the order of sendtools::EntryKind.
inline constexpr TextPair kEntryKinds[2] = {{"发送", "Send"}, {"等待", "Wait"}};

// ---- 143 发送设置
inline constexpr TextPair kSendSettingsCaption{"发送设置", "Send Settings"};
inline constexpr TextPair kAppendChecksum{"追加校验", "Append checksum"};
inline constexpr TextPair kPreview{"预览", "Preview"};
inline constexpr ControlCaption kSendSettingsControls[] = {
    {IDC_SS_S_GROUP, {"串口", "Serial Port"}},
    {IDC_SS_S_LBL_CHECKSUM, kAppendChecksum},
    {IDC_SS_S_LBL_PREVIEW, kPreview},
    {IDC_SS_N_GROUP, {"网络", "Network"}},
    {IDC_SS_N_LBL_CHECKSUM, kAppendChecksum},
    {IDC_SS_N_LBL_PREVIEW, kPreview},
    {kOkButton, kOk},
    {kCancelButton, kCancel},
};

// ---- 144 自动应答
inline constexpr TextPair kAutoReplyCaption{"自动应答", "Auto Reply"};
inline constexpr ControlCaption kAutoReplyControls[] = {
    {IDC_AR_ADD, kAdd},   {IDC_AR_EDIT, kEdit}, {IDC_AR_REMOVE, kRemove},
    {IDC_AR_SAVE, kSave}, {IDC_AR_LOAD, kLoad}, {IDC_AR_ENABLE, {"启用自动应答", "Enable auto-reply"}},
};
// The columns of IDC_AR_LIST.
inline constexpr TextPair kRuleColumns[6] = {{"启用", "On"},    {"端口", "Port"},  {"匹配", "Match"},
                                             {"应答", "Reply"}, {"延时", "Delay"}, {"次数", "Times"}};
inline constexpr TextPair kRuleOn{"是", "Yes"};
inline constexpr TextPair kRuleOff{"否", "No"};
inline constexpr TextPair kRulePanes[2] = {{"串口", "Serial"}, {"网络", "Network"}};
inline constexpr TextPair kRuleEvery{"每次", "Every time"};
inline constexpr TextPair kRuleOnce{"仅一次", "Once"};
inline constexpr TextPair kDelayCell{"%u ms", "%u ms"};
// A reply with a checksum: the reply, then the checksum's name.
inline constexpr TextPair kReplyWithChecksum{"%s + %s", "%s + %s"};
inline constexpr TextPair kRuleFileFilter{"应答规则 (*.lbrule)|*.lbrule|所有文件 (*.*)|*.*|",
                                          "Reply rules (*.lbrule)|*.lbrule|All files (*.*)|*.*|"};

// ---- 145 应答规则
inline constexpr TextPair kRuleCaption{"应答规则", "Reply Rule"};
inline constexpr ControlCaption kRuleControls[] = {
    {IDC_RR_ON, {"启用", "Enabled"}},
    {IDC_RR_LBL_PANE, {"端口", "Port"}},
    {IDC_RR_LBL_PATTERN, {"匹配", "Match"}},
    {IDC_RR_PATTERN_HEX, kHex},
    {IDC_RR_LBL_REPLY, {"应答", "Reply"}},
    {IDC_RR_REPLY_HEX, kHex},
    {IDC_RR_LBL_CHECKSUM, kChecksumLabel},
    {IDC_RR_LBL_DELAY, {"延时(ms)", "Delay (ms)"}},
    {IDC_RR_ONCE, {"仅一次", "Once only"}},
    {kOkButton, kOk},
    {kCancelButton, kCancel},
};

// ---- message boxes
inline constexpr TextPair kNoticeCaption{"提示", "Notice"};
inline constexpr TextPair kWarningCaption{"警告", "Warning"};
inline constexpr TextPair kFileErrorCaption{" 信息提示 ", "File Error"};

// A field that the dialog refuses (caption kNoticeCaption).
inline constexpr TextPair kNameEmpty{"名称不能为空", "The name must not be empty."};
inline constexpr TextPair kDataBadHex{"内容不是有效的十六进制：每个字节应为一到两位十六进制数字，以空格分隔",
                                      "Data is not valid hex: each byte must be one or two hex digits, separated by "
                                      "spaces."};
inline constexpr TextPair kDataEmpty{"内容不能为空：等待步骤至少要等一个字节",
                                     "Data must not be empty: a wait step waits for at least one byte."};
inline constexpr TextPair kPauseRange{"发送后暂停应为0到60000之间的整数",
                                      "The pause after sending must be a whole number from 0 to 60000."};
inline constexpr TextPair kTimeoutRange{"等待超时应为1到60000之间的整数",
                                        "The timeout must be a whole number from 1 to 60000."};
inline constexpr TextPair kRepeatRange{"重复次数应为0到9999之间的整数",
                                       "The repeat count must be a whole number from 0 to 9999."};
inline constexpr TextPair kPatternBadHex{"匹配不是有效的十六进制：每个字节应为一到两位十六进制数字，以空格分隔",
                                         "Match is not valid hex: each byte must be one or two hex digits, "
                                         "separated by spaces."};
inline constexpr TextPair kPatternEmpty{"匹配不能为空", "Match must not be empty."};
inline constexpr TextPair kReplyBadHex{"应答不是有效的十六进制：每个字节应为一到两位十六进制数字，以空格分隔",
                                       "Reply is not valid hex: each byte must be one or two hex digits, "
                                       "separated by spaces."};
inline constexpr TextPair kDelayRange{"延时应为0到60000之间的整数",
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
                                           "The message is %u bytes long, more than the 1472 bytes one UDP datagram "
                                           "can carry. It was not sent."};
inline constexpr TextPair kReplyStorm{"一秒内的自动应答超过100次，已关闭自动应答。",
                                      "More than 100 auto-replies within one second: auto-reply has been turned "
                                      "off."};

// Files (caption kFileErrorCaption).
inline constexpr TextPair kFileOpenFailed{"文件打开失败！", "The file could not be opened."};
inline constexpr TextPair kFileWriteFailed{"文件写入失败！", "Writing to the file failed."};
// A file that does not load: the line's number and why (kLineFaults).
inline constexpr TextPair kFileRefused{"无法载入文件：第%u行%s。\n当前列表未改变。",
                                       "The file could not be loaded: line %u %s.\nThe list is unchanged."};
// Why a line was refused, in the order of sendtools::LineFault; the header
// fault names the header of the file's kind (kCommandHeaderFault,
// kRuleHeaderFault) instead.
inline constexpr TextPair kLineFaults[11] = {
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

}  // namespace sendtools
