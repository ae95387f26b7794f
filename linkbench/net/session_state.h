// The network session as a table: the protocol modes, the session states and
// their transitions, the session button's caption and the enabling of the
// local-port and target fields per mode, the controls each state locks, and
// how a socket notification is read. The glue (net_win.cpp) owns the sockets
// and the controls and follows these tables.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The selection index of the protocol list.
enum class ProtocolMode : int { Udp = 0, TcpServer = 1, TcpClient = 2 };

// The protocol list's entries, in list order.
extern const char* const kProtocolEntries[3];

enum class NetState {
    Idle,       // no session (or a client session whose server went away)
    Listening,  // server listening, no client served
    Serving,    // server serving one client
    Connected,  // client connected to its server
    UdpOpen,    // datagram endpoint created
};

enum class NetEvent {
    Opened,          // the session for the current mode was set up
    ClientAccepted,  // the server took a client
    PeerClosed,      // the connection of the data socket ended
    Closed,          // the user (or the exit path) closed the session
};

// The state after event in state s for mode m. Events that do not apply to
// a state leave it unchanged: an Opened while active, an acceptance without
// a listening server, or a PeerClosed without a connection (a notification
// left over from a socket that is already gone).
NetState NextNetState(NetState s, ProtocolMode m, NetEvent e);

// Whether a session is active in state s (the session button then reads
// "断开" and closes it).
bool SessionActive(NetState s);

// What ApplyProtocolMode does to the session button and the fields.
struct ModeFields {
    const char* caption;  // caption of the session button (UTF-8, in the interface language)
    bool boxChecked;      // the local-port box afterwards
    bool boxEnabled;
    bool localPortEnabled;
    const char* localPortText;  // text put into the local port field, nullptr keeps it (UTF-8, as the caption)
    bool targetEnabled;         // target address and target port
};
ModeFields PlanProtocolMode(ProtocolMode m, bool boxChecked);

// Controls disabled when a session of mode m opens, in the order they are
// disabled.
std::vector<int> ControlsLockedOnOpen(ProtocolMode m);
// Controls enabled when the user closes the session (ApplyProtocolMode then
// sets the rest for the mode).
std::vector<int> ControlsUnlockedOnClose();
// Controls enabled when the server of a client session goes away.
std::vector<int> ControlsUnlockedOnServerGone();

// Socket notification events.
constexpr uint16_t kFdAccept = 8;
constexpr uint16_t kFdClose = 32;

enum class NetEventAction { Accept, PeerClosed, Ignore };
// The action for a notification's second parameter: an error code in the
// high 16 bits ends the socket's connection whatever the event; otherwise
// FD_ACCEPT accepts, FD_CLOSE ends the connection, anything else is ignored.
NetEventAction ClassifyNetEvent(uint32_t lParam);

// "客户端IP:%s,端口:%d" for the client's address (first octet first) and port,
// in the interface language (UTF-8).
std::string ClientStatusText(const uint8_t address[4], unsigned port);
