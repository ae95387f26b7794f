// Field help texts of the main dialog and the port page (see help_texts.h).
#include "modcfg/ui/help_texts.h"

#include "modcfg/resources/resource.h"

namespace modcfg {

namespace {

const HelpEntry kMainDialogHelp[] = {
    {IDC_HELP_DEVICE_TYPE, {"设备类型", "设备类型"}},
    {IDC_HELP_DEVICE_SUBTYPE, {"设备子类型", "设备子类型"}},
    {IDC_HELP_SERIAL_NUMBER, {"设备序列号", "设备序列号"}},
    {IDC_HELP_HW_VERSION, {"硬件版本号", "硬件版本号"}},
    {IDC_HELP_SW_VERSION, {"软件版本号", "软件版本号"}},
    {IDC_HELP_NAME, {"设备名称", "Module Name"}},
    {IDC_HELP_MAC, {"设备MAC地址", "Module MAC"}},
    {IDC_HELP_IP, {"设备IP地址", "Module IP"}},
    {IDC_HELP_GATEWAY, {"设备网关", "Module Gateway"}},
    {IDC_HELP_MASK, {"设备子网掩码", "Module Mask"}},
    {IDC_HELP_DHCP, {"是否开启DHCP功能", "Whether Turn on DHCP "}},
    {IDC_HELP_WEB_PORT, {"模块WEB端口号", "Module WEB Port"}},
    {IDC_HELP_USER, {"登陆模块用户名", "Login Module Name"}},
    {IDC_HELP_PASSWORD, {"登陆模块用户名对应密码", "Login Module Name And Password"}},
    {IDC_HELP_FIRMWARE, {"是否开启固件升级", "Whether Turn on Update"}},
    {IDC_HELP_SERIAL_NEGO,
     {"串口是否能通过握手方式进入配置模式", "Whether Serial can enter Configuration mode by Shaking Hands "}},
    {IDC_HELP_USER_LOGIN, {"是否开启用户名密码认证", "Whether Turn on Use and Password Verify"}},
};

const HelpEntry kPortPageHelp[] = {
    {IDC_PP_HELP_ENABLED, {"该端口是否启用", "该端口是否启用"}},
    {IDC_PP_HELP_MODE, {"端口网络模式", "Port Net Type"}},
    {IDC_PP_HELP_LOCAL_PORT,
     {"TCP 客户端模式下随即本地端口号，1：随机 0: 不随机", "TCP Client Mode,local port,1:Random 0:Fixed"}},
    {IDC_PP_HELP_CONN_TYPE, {"通过IP还是域名去连接设备", "Connect Target by IP or domain"}},
    {IDC_PP_HELP_DEST_IP, {"目的IP地址", "Destionation Ip"}},
    {IDC_PP_HELP_DEST_PORT, {"目标设备的端口号", "Target Device Port"}},
    {IDC_PP_HELP_BAUD, {"串口波特率: 300---921600bps", "Serial Port Baud:300---921600bps"}},
    {IDC_PP_HELP_DATA_BITS, {"串口数据位: 5---8位", "Serial Data Bit: 5---8"}},
    {IDC_PP_HELP_STOP_BITS,
     {"串口停止位: 0表示1个停止位; 1表示1.5个停止位; 2表示2个停止位",
      "Serial Stop Bit: 0 means One Stop Bit; 1 means 1.5 Stop Bit; 2 means 2 Stop Bit"}},
    {IDC_PP_HELP_PARITY,
     {"串口校验位: 0表示奇校验; 1表示偶校验; 2表示标志位(MARK,置1); 3表示空白位(SPACE,清0)",
      "Serial Parity: 0 means ODD; 1 means Even; 2 means MARK; 3 means SPACE"}},
    {IDC_PP_HELP_LINK_LOSS,
     {"网络物理断开时，1表示模块关闭所有Socket,0表示模块不动作",
      "When Connection is cut, 1 means Socket closes,0 means doing nothing"}},
    {IDC_PP_HELP_PACK_LEN,
     {"串口RX数据与网络数据转发时的打包长度，最大1024", "Serial RX to Network Pack Length, 1024 maximum"}},
    {IDC_PP_HELP_PACK_TIME,
     {"串口RX数据打包转发的最大等待时间,单位为: 10ms,0则表示关闭超时功能",
      "Serial RX to Network Pack maximum waiting time, uint: 10ms,0 means turning off this function"}},
    {IDC_PP_HELP_RETRY,
     {"工作于TCP CLIENT时，连接TCP SERVER的最大重试次数", "工作于TCP CLIENT时，连接TCP SERVER的最大重试次数"}},
    {IDC_PP_HELP_CONNECT,
     {"串口复位操作: 0表示不清空串口数据缓冲区; 1表示连接时清空串口数据缓冲区",
      "Serial Reset Function: 0 means not clearing serial buffer; 1 means clearing serial buffer when socket "
      "connects"}},
    {IDC_PP_HELP_DNS, {"域名功能启用标志，1：启用 2：不启用", "域名功能启用标志，1：启用 2：不启用"}},
    {IDC_PP_HELP_DOMAIN, {"域名", "域名"}},
    {IDC_PP_HELP_DNS_HOST, {"DNS 主机", "DNS 主机"}},
    {IDC_PP_HELP_DNS_PORT, {"DNS 端口", "DNS 端口"}},
};

}  // namespace

const HelpEntry* HelpTable(HelpDialog dialog, std::size_t* count) {
    if (dialog == HelpDialog::MainDialog) {
        if (count) *count = sizeof(kMainDialogHelp) / sizeof(kMainDialogHelp[0]);
        return kMainDialogHelp;
    }
    if (count) *count = sizeof(kPortPageHelp) / sizeof(kPortPageHelp[0]);
    return kPortPageHelp;
}

const HelpEntry* FindHelpEntry(HelpDialog dialog, int controlId) {
    std::size_t n = 0;
    const HelpEntry* table = HelpTable(dialog, &n);
    for (std::size_t i = 0; i < n; ++i)
        if (table[i].controlId == controlId) return &table[i];
    return nullptr;
}

}  // namespace modcfg
