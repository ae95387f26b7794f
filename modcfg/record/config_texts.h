// Texts of the dialogs and commands that differ by language, as Chinese /
// English pairs (UTF-8), picked through platform::UiText (platform/ui_text.h).
// The glue converts them for the Unicode controls.
#pragma once

#include "platform/ui_text.h"

namespace modcfg {

namespace ConfigTexts {
// The status line's prefix, before every message.
constexpr platform::TextPair kStatusPrefix = {"操作状态:", "Operation Status:"};
// The data exchange's prompt for a number field that holds no number.
constexpr platform::TextPair kNumberPrompt = {"请输入一个正整数。", "Please enter a positive integer."};
// The columns of the module list, IDC_MODULE_LIST.
constexpr platform::TextPair kColumnName = {"设备名", "Name"};
constexpr platform::TextPair kColumnIp = {"设备IP", "IP"};
constexpr platform::TextPair kColumnMac = {"设备MAC", "MAC"};
constexpr platform::TextPair kColumnVersion = {"版本", "Ver"};
// The tab titles of the port pages.
constexpr platform::TextPair kPort1Tab = {"端口1", "Port 1"};
constexpr platform::TextPair kPort2Tab = {"端口2", "Port 2"};
// The second item of a page's connection-type list, IDC_PP_CONN_TYPE (the
// first, "IP", is the same in both languages).
constexpr platform::TextPair kConnTypeDomain = {"域名", "Domain"};
// The items of a page's parity list, IDC_PP_PARITY, in list order.
constexpr platform::TextPair kParityItems[] = {
    {"奇校验", "Odd"}, {"偶校验", "Even"}, {"Mark校验", "Mark"}, {"Space校验", "Space"}, {"无校验", "None"}};

// Port page store warning: the same text in both languages.
constexpr platform::TextPair kPackLengthTooLong = {"串口打包长度必须小于等于512!", "串口打包长度必须小于等于512!"};
constexpr platform::TextPair kBadAddresses = {"设置参数不正确,请检查!", "Pamameters not correct,please check!"};
constexpr platform::TextPair kNoModuleSelected = {
    "请现在模块列表中选择一个模块,若模块列表中没有模块，请先搜索模块",
    "Please choose one module from module list,if there is none,please search first"};
constexpr platform::TextPair kSaveSuccess = {"保存成功！", "Save Success!"};
constexpr platform::TextPair kLoadSuccess = {"加载成功!", "Load Success!"};
constexpr platform::TextPair kEnablePort2 = {"启用端口2", "Enable Port2"};
constexpr platform::TextPair kRebootFinished = {"重启完成!", "Rebooting finished!"};
constexpr platform::TextPair kGetFailed = {"获取配置失败", "Get Config Failed!"};
constexpr platform::TextPair kGetSuccess = {"获取配置成功", "Get Config Success!"};
constexpr platform::TextPair kSetFailed = {"配置失败", "Get Config Failed"};
constexpr platform::TextPair kSetAllSuccess = {"配置成功,设备正在复位中,请稍后操作!",
                                               "Config Success,device is rebooting,please operate later!"};
constexpr platform::TextPair kSetBasicSuccess = {"基础配置成功,设备正在复位中,请稍后操作!",
                                                 "Basic Setting success,rebooting,please opearate later!"};
constexpr platform::TextPair kSetPort1Success = {"端口1配置成功!", "Port 1 Config Success!"};
constexpr platform::TextPair kSetPort2Success = {"端口2配置成功!", "Port 2 Config Success!"};
constexpr platform::TextPair kResetSuccess = {"复位成功", "Reset Success"};
}  // namespace ConfigTexts

}  // namespace modcfg
