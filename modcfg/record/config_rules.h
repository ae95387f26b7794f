// What the port pages and the basic panel show of the record, and how their
// control states are written back into it. Pure rules: the Win32 glue reads
// the controls into the plain structs below, calls these functions and
// applies their results to the controls.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "modcfg/record/device_config.h"

namespace modcfg {

// The baud rates of the page's baud list, in list order.
constexpr std::array<std::uint32_t, 14> kBaudRates = {300,   600,   1200,  2400,   4800,   9600,   14400,
                                                      19200, 38400, 57600, 115200, 230400, 460800, 921600};

// List index of a baud rate, or -1 when the rate is not in the list.
int BaudRateIndex(std::uint32_t rate);

// ---- port page --------------------------------------------------------------

// What a page shows of its block. List selections of -1 mean "no selection".
struct PortPageView {
    std::uint32_t modeEcho = 0;  // data value of the mode echo field IDC_PP_MODE_ECHO
    int modeSel = -1;            // IDC_PP_MODE; -1 for a mode outside 0..3
    // IDC_PP_RANDOM, IDC_PP_DEST_IP, IDC_PP_DEST_PORT (and IDC_PP_CONN_TYPE unless below)
    bool modePeersEnabled = false;
    bool connTypeEnabled = false;   // IDC_PP_CONN_TYPE: as above, always off on port index 0
    bool randomChecked = false;     // IDC_PP_RANDOM
    bool localPortEnabled = false;  // IDC_PP_LOCAL_PORT
    std::uint32_t localPort = 0;    // data value
    Ipv4Bytes destIp{};             // IDC_PP_DEST_IP
    std::uint32_t destPort = 0;     // data value
    int baudSel = -1;               // IDC_PP_BAUD; -1 leaves the list's selection as it is
    int dataBitsSel = -1;           // IDC_PP_DATA_BITS
    int stopBitsSel = -1;           // IDC_PP_STOP_BITS
    int paritySel = -1;             // IDC_PP_PARITY
    bool closeOnLinkLoss = false;   // IDC_PP_CLOSE_ON_LOSS
    bool clearOnConnect = false;    // IDC_PP_CLEAR_ON_CONNECT
    std::uint32_t packLength = 0;   // data values
    std::uint32_t packTimeout = 0;
    std::uint32_t retryCount = 0;
    int connTypeSel = 0;            // IDC_PP_CONN_TYPE: 1 "Domain" when useDomain is nonzero, else 0 "IP"
    std::string domainName;         // data value, ANSI bytes
    bool domainGroupShown = false;  // domain group shown, IP group hidden
};

// The view of block `portIndex` (0 or 1) of the record.
PortPageView ShowBlockView(const DeviceConfig& record, int portIndex);

// A page's control states and data values as read when it stores its block
// (after the data exchange from the controls). -1 means "no selection".
struct PortPageControls {
    int modeSel = -1;               // IDC_PP_MODE
    bool randomChecked = false;     // IDC_PP_RANDOM
    std::uint32_t localPort = 0;    // data value of IDC_PP_LOCAL_PORT
    int connTypeSel = -1;           // IDC_PP_CONN_TYPE
    Ipv4Bytes destIp{};             // IDC_PP_DEST_IP, blank fields read as 0
    std::uint32_t destPort = 0;     // data value of IDC_PP_DEST_PORT
    int baudSel = -1;               // IDC_PP_BAUD
    int dataBitsSel = -1;           // IDC_PP_DATA_BITS
    int stopBitsSel = -1;           // IDC_PP_STOP_BITS
    int paritySel = -1;             // IDC_PP_PARITY
    bool closeOnLinkLoss = false;   // IDC_PP_CLOSE_ON_LOSS
    std::uint32_t packLength = 0;   // data value of IDC_PP_PACK_LEN
    std::uint32_t packTimeout = 0;  // data value of IDC_PP_PACK_TIMEOUT
    bool clearOnConnect = false;    // IDC_PP_CLEAR_ON_CONNECT
    std::string domainName;         // data value of IDC_PP_DOMAIN, ANSI bytes
    std::uint32_t retryCount = 0;   // data value of IDC_PP_RETRY
};

// Largest packing length stored without the warning.
constexpr std::uint32_t kPackLengthWarnAbove = 512;

// Writes the page into block `portIndex` in the page's fixed order. When the
// packing length is over 512, `warnPackLength` is called at its place in that
// order (after the serial settings and the link-loss flag, before the packing
// values) and the store goes on. Numbers are cut to the width of their field;
// a list without a selection stores its index arithmetic as one byte
// (mode 0xFF, data bits 4, stop bits 0, parity 0xFF) and leaves the baud rate
// as it is; the domain name is cut to 33 bytes.
void StoreBlock(DeviceConfig& record, int portIndex, const PortPageControls& page,
                const std::function<void()>& warnPackLength);

// ---- basic panel --------------------------------------------------------------

// What the panel shows of the record.
struct PanelView {
    std::array<std::uint32_t, 5> identity{};  // IDC_DEVICE_TYPE to IDC_SOFTWARE_VERSION: bytes 0..4
    std::string deviceName;                   // IDC_NAME, ANSI bytes, bounded by its field
    std::array<std::string, 6> macBoxes;      // IDC_MAC0 to IDC_MAC5: "%02X"
    Ipv4Bytes ipAddress{}, gateway{}, subnetMask{};
    bool dhcpChecked = false;               // IDC_DHCP
    bool addressesEnabled = true;           // IDC_IP, IDC_GATEWAY, IDC_MASK
    bool serialNegotiationChecked = false;  // IDC_SERIAL_NEGO
    bool twoPortDisplay = false;            // byte 75 nonzero
};

PanelView ShowRecordView(const DeviceConfig& record);

// The panel's control states as read by a store.
struct PanelControls {
    std::string deviceName;                          // text of IDC_NAME after the data exchange, ANSI bytes
    std::array<std::string, 6> macBoxes;             // texts of IDC_MAC0 to IDC_MAC5 (read only with withMac)
    Ipv4Bytes ipAddress{}, subnetMask{}, gateway{};  // blank fields read as 0
    bool dhcpChecked = false;                        // IDC_DHCP
    bool passwordChecked = false;                    // IDC_PASSWORD_ON
    bool serialNegotiationChecked = false;           // IDC_SERIAL_NEGO
};

// Writes the panel's fields and the login credentials into the record (the
// port pages are stored separately, by StoreBlock). The device name and its
// zero byte go to bytes 5..25 (at most 20 bytes of text; the rest of the
// field stays, except byte 25, which a store without the MAC boxes sets to 0).
// With `withMac` the six boxes give bytes 26..31.
void StoreRecordFields(DeviceConfig& record, const PanelControls& panel, const LoginCredentials& credentials,
                       bool withMac);

}  // namespace modcfg
