// Show and store rules of the port pages and the basic panel (see config_rules.h).
#include "modcfg/record/config_rules.h"

namespace modcfg {

int BaudRateIndex(std::uint32_t rate) {
    for (std::size_t i = 0; i < kBaudRates.size(); ++i)
        if (kBaudRates[i] == rate) return static_cast<int>(i);
    return -1;
}

// A list index for a stored code, or -1 when it lies outside a list of `count` items.
static int ListIndex(int index, int count) { return index >= 0 && index < count ? index : -1; }

PortPageView ShowBlockView(const DeviceConfig& record, int portIndex) {
    ConstPortConfig b = record.Port(portIndex);
    PortPageView v;
    v.modeEcho = b.netMode();
    v.modeSel = NetModeFromByte(b.netMode()) ? b.netMode() : -1;
    v.modePeersEnabled = b.netMode() != 0;
    v.connTypeEnabled = v.modePeersEnabled && portIndex != 0;
    v.randomChecked = b.randomLocalPort() != 0;
    v.localPortEnabled = b.randomLocalPort() == 0;
    v.localPort = b.localPort();
    v.destIp = b.destIp();
    v.destPort = b.destPort();
    v.baudSel = BaudRateIndex(b.baudRate());
    v.dataBitsSel = ListIndex(static_cast<int>(b.dataBits()) - 5, 4);
    v.stopBitsSel = ListIndex(static_cast<int>(b.stopBits()) - 1, 2);
    v.paritySel = ParityFromByte(b.parity()) ? b.parity() : -1;
    v.closeOnLinkLoss = b.closeOnLinkLoss() != 0;
    v.clearOnConnect = b.clearOnConnect() != 0;
    v.packLength = b.packLength();
    v.packTimeout = b.packTimeout();
    v.retryCount = b.retryCount();
    v.connTypeSel = b.useDomain() != 0 ? 1 : 0;
    v.domainName = b.domainName();
    v.domainGroupShown = b.useDomain() != 0;
    return v;
}

void StoreBlock(DeviceConfig& record, int portIndex, const PortPageControls& page,
                const std::function<void()>& warnPackLength) {
    PortConfig b = record.Port(portIndex);
    b.SetPortNumber(static_cast<std::uint8_t>(portIndex == 0 ? 0 : 1));
    b.SetNetMode(static_cast<std::uint8_t>(page.modeSel));
    b.SetRandomLocalPort(page.randomChecked);
    b.SetLocalPort(static_cast<std::uint16_t>(page.localPort & 0xFFFF));
    if (page.connTypeSel == 0) b.SetDestIp(page.destIp);
    b.SetDestPort(static_cast<std::uint16_t>(page.destPort & 0xFFFF));
    if (page.baudSel >= 0 && page.baudSel < static_cast<int>(kBaudRates.size()))
        b.SetBaudRate(kBaudRates[static_cast<std::size_t>(page.baudSel)]);
    b.SetDataBits(static_cast<std::uint8_t>(page.dataBitsSel + 5));
    b.SetStopBits(static_cast<std::uint8_t>(page.stopBitsSel + 1));
    b.SetParity(static_cast<std::uint8_t>(page.paritySel));
    b.SetCloseOnLinkLoss(page.closeOnLinkLoss);
    if (page.packLength > kPackLengthWarnAbove && warnPackLength) warnPackLength();
    b.SetPackLength(page.packLength);
    b.SetPackTimeout(page.packTimeout);
    b.SetClearOnConnect(page.clearOnConnect);
    b.SetUseDomain(page.connTypeSel == 1);
    b.SetDomainName(page.domainName);
    b.SetRetryCount(static_cast<std::uint8_t>(page.retryCount & 0xFF));
}

PanelView ShowRecordView(const DeviceConfig& record) {
    PanelView v;
    const auto& bytes = record.Bytes();
    for (std::size_t i = 0; i < v.identity.size(); ++i) v.identity[i] = bytes[i];
    v.deviceName = record.deviceName();
    MacBytes mac = record.mac();
    for (std::size_t i = 0; i < mac.size(); ++i) v.macBoxes[i] = MacBoxText(mac[i]);
    v.ipAddress = record.ipAddress();
    v.gateway = record.gateway();
    v.subnetMask = record.subnetMask();
    v.dhcpChecked = record.dhcpEnabled() != 0;
    v.addressesEnabled = record.dhcpEnabled() == 0;
    v.serialNegotiationChecked = record.serialNegotiation() != 0;
    v.twoPortDisplay = record.secondPortEnabled();
    return v;
}

void StoreRecordFields(DeviceConfig& record, const PanelControls& panel, const LoginCredentials& credentials,
                       bool withMac) {
    auto& bytes = record.Bytes();
    record.SetDeviceName(panel.deviceName);
    if (!withMac) bytes[RecordLayout::kDeviceName + RecordLayout::kDeviceNameWidth - 1] = 0;
    if (withMac) {
        MacBytes mac{};
        for (std::size_t i = 0; i < mac.size(); ++i) mac[i] = ParseMacBox(panel.macBoxes[i]);
        record.SetMac(mac);
    }
    record.SetIpAddress(panel.ipAddress);
    record.SetSubnetMask(panel.subnetMask);
    record.SetGateway(panel.gateway);
    record.SetDhcpEnabled(panel.dhcpChecked);
    record.SetPasswordEnabled(panel.passwordChecked);
    record.SetSerialNegotiation(panel.serialNegotiationChecked);
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[RecordLayout::kUserName + i] = credentials.userName[i];
        bytes[RecordLayout::kPassword + i] = credentials.password[i];
    }
}

}  // namespace modcfg
