// The port list of the serial pane: which names a scan lists, and the
// placeholder shown when it finds none. The glue asks the device-setup
// service first; when that yields no port at all it takes the COM names of
// the system's device name list instead (drivers that do not register the
// serial-port interface, and emulated ports, appear only there).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct PortList {
    std::vector<std::string> entries;  // port names in the order found, or the placeholder alone
    bool portsListed = false;          // at least one real port name is listed
};

// A "PortName" registry value as read: its bytes up to the first zero byte
// (the value need not be terminated). Names of any length are kept whole:
// the name opens the device, so a shortened name would open another one or
// none.
std::string PortNameFromValue(const char* data, size_t size);

// The COM port names in a device name list (names separated by zero bytes,
// ended by an empty name or by the end of the buffer), in the order listed.
// A COM port name is "COM" (any case) followed by one or more digits.
std::vector<std::string> ComNamesFromDeviceList(const char* list, size_t size);

// The list a scan shows: the non-empty names of the device-setup service if
// there are any, else the COM names of the device name list, else the
// placeholder "无设备" (UTF-8, in the interface language) alone with
// portsListed clear.
PortList BuildPortList(const std::vector<std::string>& setupNames, const std::vector<std::string>& deviceListNames);
