// Network session tables (see session_state.h).
#include "linkbench/net/session_state.h"

#include <cstdio>

#include "linkbench/resources/resource.h"
#include "linkbench/resources/texts.h"

// Holds the session's rules as pure functions, with no window or socket calls, so the caller
// applies every result itself. A notification is first classified, then turned into an event whose
// transition gives the next state. Other functions say which fields and controls a mode enables,
// locks or frees.
const char* const kProtocolEntries[3] = {"UDP", "TCP Server", "TCP Client"};

NetState NextNetState(NetState s, ProtocolMode m, NetEvent e) {
    switch (e) {
    case NetEvent::Opened:
        if (s != NetState::Idle) return s;
        switch (m) {
        case ProtocolMode::Udp: return NetState::UdpOpen;
        case ProtocolMode::TcpServer: return NetState::Listening;
        case ProtocolMode::TcpClient: return NetState::Connected;
        }
        return s;
    // Serving stays Serving, because a new client may replace the current one.
    case NetEvent::ClientAccepted: return (s == NetState::Listening || s == NetState::Serving) ? NetState::Serving : s;
    case NetEvent::PeerClosed:
        if (s == NetState::Serving) return NetState::Listening;
        if (s == NetState::Connected) return NetState::Idle;
        return s;
    case NetEvent::Closed: return NetState::Idle;
    }
    return s;
}

bool SessionActive(NetState s) { return s != NetState::Idle; }

ModeFields PlanProtocolMode(ProtocolMode m, bool boxChecked) {
    ModeFields f{};
    switch (m) {
    case ProtocolMode::TcpServer:
        // A server always listens on a typed port.
        f.caption = platform::UiText(lbtext::kListen);
        f.localPortText = boxChecked ? nullptr : "8801";
        f.boxChecked = true;
        f.boxEnabled = false;
        f.localPortEnabled = true;
        f.targetEnabled = false;
        return f;
    case ProtocolMode::Udp:
    case ProtocolMode::TcpClient: break;
    }
    f.caption = platform::UiText(m == ProtocolMode::Udp ? lbtext::kCreate : lbtext::kConnect);
    f.boxChecked = boxChecked;
    f.boxEnabled = true;
    f.localPortEnabled = boxChecked;
    f.localPortText = boxChecked ? nullptr : platform::UiText(lbtext::kAnyLocalPort);
    f.targetEnabled = true;
    return f;
}

std::vector<int> ControlsLockedOnOpen(ProtocolMode m) {
    switch (m) {
    case ProtocolMode::TcpServer: return {IDC_ADAPTER_LIST, IDC_PROTOCOL, IDC_LOCAL_PORT, IDC_REFRESH};
    case ProtocolMode::Udp:
        return {IDC_ADAPTER_LIST, IDC_PROTOCOL, IDC_LOCAL_PORT,    IDC_TARGET_IP,
                IDC_TARGET_PORT,  IDC_REFRESH,  IDC_LOCAL_PORT_BOX};
    case ProtocolMode::TcpClient:
        return {IDC_PROTOCOL, IDC_TARGET_IP,  IDC_ADAPTER_LIST,  IDC_TARGET_PORT,
                IDC_REFRESH,  IDC_LOCAL_PORT, IDC_LOCAL_PORT_BOX};
    }
    return {};
}

// The local port and target fields are left out because their state depends on the mode and the
// box.
std::vector<int> ControlsUnlockedOnClose() { return {IDC_PROTOCOL, IDC_ADAPTER_LIST, IDC_REFRESH, IDC_LOCAL_PORT_BOX}; }

std::vector<int> ControlsUnlockedOnServerGone() { return {IDC_PROTOCOL, IDC_ADAPTER_LIST, IDC_REFRESH}; }

NetEventAction ClassifyNetEvent(uint32_t lParam) {
    const uint16_t event = static_cast<uint16_t>(lParam & 0xFFFF);
    const uint16_t error = static_cast<uint16_t>(lParam >> 16);
    // Tested first: 0x27460008 carries event 8 (accept) but error 0x2746, so it counts as an ended
    // connection.
    if (error != 0) return NetEventAction::PeerClosed;
    if (event == kFdAccept) return NetEventAction::Accept;
    if (event == kFdClose) return NetEventAction::PeerClosed;
    return NetEventAction::Ignore;
}

std::string ClientStatusText(const uint8_t address[4], unsigned port) {
    char dotted[16];
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
    return platform::UiFormat(lbtext::kNetClientAddress, dotted, port);
}
