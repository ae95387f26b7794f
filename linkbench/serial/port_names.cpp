// Port list rules of the serial pane (see port_names.h).
#include "linkbench/serial/port_names.h"

#include "linkbench/resources/texts.h"
#include "linkbench/serial/port_config.h"

std::string SerialDevicePath(const std::string& portName) { return "\\\\.\\" + portName; }

std::string PortNameFromValue(const char* data, size_t size) {
    if (!data) return std::string();
    size_t n = 0;
    while (n < size && data[n] != '\0') ++n;
    return std::string(data, n);
}

namespace {

bool IsComName(const std::string& name) {
    // Four characters are the shortest match, "COM" plus one digit; this also keeps the indexing
    // below in range.
    if (name.size() < 4) return false;
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    if (upper(name[0]) != 'C' || upper(name[1]) != 'O' || upper(name[2]) != 'M') return false;
    for (size_t i = 3; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

}  // namespace

std::vector<std::string> ComNamesFromDeviceList(const char* list, size_t size) {
    std::vector<std::string> names;
    size_t pos = 0;
    while (list && pos < size) {
        size_t end = pos;
        while (end < size && list[end] != '\0') ++end;
        if (end == pos) break;  // an empty name ends the list
        std::string name(list + pos, end - pos);
        if (IsComName(name)) names.push_back(name);
        // Steps over the zero byte: in "COM1\0COM10\0\0" the names start at 0 and 5, and the empty
        // one at 11 stops the loop. An unterminated last name puts pos past size, which ends it
        // too.
        pos = end + 1;
    }
    return names;
}

PortList BuildPortList(const std::vector<std::string>& setupNames, const std::vector<std::string>& deviceListNames) {
    PortList list;
    for (const std::string& n : setupNames)
        if (!n.empty()) list.entries.push_back(n);
    if (list.entries.empty())
        for (const std::string& n : deviceListNames)
            if (!n.empty()) list.entries.push_back(n);
    list.portsListed = !list.entries.empty();
    if (!list.portsListed) list.entries.push_back(platform::UiText(lbtext::kNoPorts));
    return list;
}
