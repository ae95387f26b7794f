// The network session's state table: transitions, mode captions and field
// enabling, locked controls and the reading of socket notifications.
#include "linkbench/net/session_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "linkbench/resources/resource.h"
#include "tests/unit/linkbench/english_ui.h"

namespace {

// The loops below cover what these two arrays hold. A new mode or state has to be added here by
// hand, or the tests pass without trying it.
const ProtocolMode kModes[] = {ProtocolMode::Udp, ProtocolMode::TcpServer, ProtocolMode::TcpClient};
const NetState kStates[] = {NetState::Idle, NetState::Listening, NetState::Serving, NetState::Connected,
                            NetState::UdpOpen};

TEST(NetStateTable, OpeningFromIdleReachesTheModesState) {
    EXPECT_EQ(NextNetState(NetState::Idle, ProtocolMode::TcpServer, NetEvent::Opened), NetState::Listening);
    EXPECT_EQ(NextNetState(NetState::Idle, ProtocolMode::TcpClient, NetEvent::Opened), NetState::Connected);
    EXPECT_EQ(NextNetState(NetState::Idle, ProtocolMode::Udp, NetEvent::Opened), NetState::UdpOpen);
    // Opened counts from Idle; in the other four states, tried here with the UDP mode, it must
    // leave the state as it is.
    for (NetState s : kStates) {
        if (s == NetState::Idle) continue;
        EXPECT_EQ(NextNetState(s, ProtocolMode::Udp, NetEvent::Opened), s);
    }
}

TEST(NetStateTable, ServerSurvivesItsClients) {
    const ProtocolMode m = ProtocolMode::TcpServer;
    // The state is carried from step to step, so the order matters: Idle, Listening, Serving, then
    // back to Listening when the client goes.
    NetState s = NextNetState(NetState::Idle, m, NetEvent::Opened);
    s = NextNetState(s, m, NetEvent::ClientAccepted);
    EXPECT_EQ(s, NetState::Serving);
    EXPECT_EQ(NextNetState(s, m, NetEvent::ClientAccepted), NetState::Serving);  // a newer client replaces it
    s = NextNetState(s, m, NetEvent::PeerClosed);
    EXPECT_EQ(s, NetState::Listening);
    // A close notification with no client served is a leftover: no change.
    EXPECT_EQ(NextNetState(s, m, NetEvent::PeerClosed), NetState::Listening);
    // Losing the client returns the server to Listening and not to Idle, so the session still
    // counts as active.
    EXPECT_TRUE(SessionActive(s));
}

TEST(NetStateTable, ClientEndsWhenItsServerGoes) {
    EXPECT_EQ(NextNetState(NetState::Connected, ProtocolMode::TcpClient, NetEvent::PeerClosed), NetState::Idle);
    EXPECT_EQ(NextNetState(NetState::Idle, ProtocolMode::TcpClient, NetEvent::PeerClosed), NetState::Idle);
    // An open UDP session has no peer whose closing could end it, so the event changes nothing.
    EXPECT_EQ(NextNetState(NetState::UdpOpen, ProtocolMode::Udp, NetEvent::PeerClosed), NetState::UdpOpen);
    EXPECT_EQ(NextNetState(NetState::Connected, ProtocolMode::TcpClient, NetEvent::ClientAccepted),
              NetState::Connected);
    // An accept that arrives when the session is already Idle must not bring it back to Serving.
    EXPECT_EQ(NextNetState(NetState::Idle, ProtocolMode::TcpServer, NetEvent::ClientAccepted), NetState::Idle);
}

TEST(NetStateTable, ClosingAlwaysEndsIdle) {
    // Runs through all 15 pairs of state and mode, including Idle itself, where closing again is
    // harmless and stays Idle.
    for (NetState s : kStates)
        for (ProtocolMode m : kModes) EXPECT_EQ(NextNetState(s, m, NetEvent::Closed), NetState::Idle);
    EXPECT_FALSE(SessionActive(NetState::Idle));
    for (NetState s : kStates) {
        if (s == NetState::Idle) continue;
        EXPECT_TRUE(SessionActive(s));
    }
}

TEST(PlanProtocolMode, ServerForcesTheFixedPortAndDisablesTheTarget) {
    // The second argument is the box state before the plan. The server mode overrides it: passed
    // as false, the box comes back checked and locked, with the port field enabled.
    const ModeFields unchecked = PlanProtocolMode(ProtocolMode::TcpServer, false);
    EXPECT_STREQ(unchecked.caption, "监听");
    EXPECT_STREQ(unchecked.localPortText, "8801");
    EXPECT_TRUE(unchecked.boxChecked);
    EXPECT_FALSE(unchecked.boxEnabled);
    EXPECT_TRUE(unchecked.localPortEnabled);
    EXPECT_FALSE(unchecked.targetEnabled);
    // A checked box keeps the typed port.
    EXPECT_EQ(PlanProtocolMode(ProtocolMode::TcpServer, true).localPortText, nullptr);
}

TEST(PlanProtocolMode, UdpAndClientFollowTheBox) {
    for (ProtocolMode m : {ProtocolMode::Udp, ProtocolMode::TcpClient}) {
        const std::string caption = m == ProtocolMode::Udp ? "创建" : "连接";
        const ModeFields off = PlanProtocolMode(m, false);
        EXPECT_EQ(off.caption, caption);
        EXPECT_FALSE(off.boxChecked);
        EXPECT_TRUE(off.boxEnabled);
        EXPECT_FALSE(off.localPortEnabled);
        // This text is a placeholder and not a port; the port field tests show that it reads as 0,
        // which is out of range.
        EXPECT_STREQ(off.localPortText, "随机");
        EXPECT_TRUE(off.targetEnabled);
        const ModeFields on = PlanProtocolMode(m, true);
        EXPECT_TRUE(on.boxChecked);
        EXPECT_TRUE(on.localPortEnabled);
        // A null text means that the field is left alone, so a port already typed survives; a
        // non-null text is what the plan puts there.
        EXPECT_EQ(on.localPortText, nullptr);
        EXPECT_TRUE(on.targetEnabled);
    }
}

bool Has(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }

TEST(LockedControls, EachActiveStateLocksItsFieldsAndCloseUnlocksThem) {
    const std::vector<int> server = ControlsLockedOnOpen(ProtocolMode::TcpServer);
    // Compared as a whole vector, so the order counts too. The target fields and the box are
    // missing because the server mode's plan already has them disabled.
    EXPECT_EQ(server, (std::vector<int>{IDC_ADAPTER_LIST, IDC_PROTOCOL, IDC_LOCAL_PORT, IDC_REFRESH}));
    for (ProtocolMode m : {ProtocolMode::Udp, ProtocolMode::TcpClient}) {
        const std::vector<int> l = ControlsLockedOnOpen(m);
        // Seven entries together with the seven distinct ids found below prove that the list holds
        // exactly these, in whatever order.
        EXPECT_EQ(l.size(), 7u);
        for (int id : {IDC_ADAPTER_LIST, IDC_PROTOCOL, IDC_LOCAL_PORT, IDC_TARGET_IP, IDC_TARGET_PORT, IDC_REFRESH,
                       IDC_LOCAL_PORT_BOX})
            EXPECT_TRUE(Has(l, id)) << id;
        EXPECT_FALSE(Has(l, IDC_SESSION));
    }
    // After a close, the close's own list plus what the mode enables gives
    // the pane's idle enabling for each mode and box state.
    struct Case {
        // Each row names the mode, the box state and the controls expected to be disabled once the
        // session is closed; the other controls in the array below must be enabled.
        ProtocolMode mode;
        bool box;
        std::vector<int> disabled;
    } cases[] = {
        {ProtocolMode::TcpServer, true, {IDC_LOCAL_PORT_BOX, IDC_TARGET_IP, IDC_TARGET_PORT}},
        {ProtocolMode::Udp, false, {IDC_LOCAL_PORT}},
        {ProtocolMode::Udp, true, {}},
        {ProtocolMode::TcpClient, false, {IDC_LOCAL_PORT}},
        {ProtocolMode::TcpClient, true, {}},
    };
    const int all[] = {IDC_ADAPTER_LIST, IDC_PROTOCOL, IDC_LOCAL_PORT,    IDC_TARGET_IP,
                       IDC_TARGET_PORT,  IDC_REFRESH,  IDC_LOCAL_PORT_BOX};
    for (const Case& c : cases) {
        const ModeFields f = PlanProtocolMode(c.mode, c.box);
        for (int id : all) {
            // The close list gives the starting value, and the mode's plan then overrides it for
            // four of the ids, so these lines must come first. The list therefore decides just the
            // adapter list, the protocol and the refresh control. For UDP with the box off,
            // localPortEnabled is false, which leaves IDC_LOCAL_PORT as the one disabled control.
            bool enabled = Has(ControlsUnlockedOnClose(), id);
            if (id == IDC_LOCAL_PORT) enabled = f.localPortEnabled;
            if (id == IDC_LOCAL_PORT_BOX) enabled = f.boxEnabled;
            if (id == IDC_TARGET_IP || id == IDC_TARGET_PORT) enabled = f.targetEnabled;
            EXPECT_EQ(enabled, !Has(c.disabled, id)) << static_cast<int>(c.mode) << " box " << c.box << " id " << id;
        }
    }
    // The server going away leaves the box to the mode.
    EXPECT_EQ(ControlsUnlockedOnServerGone(), (std::vector<int>{IDC_PROTOCOL, IDC_ADAPTER_LIST, IDC_REFRESH}));
}

TEST(ClassifyNetEvent, ErrorsEndTheConnectionWhateverTheEvent) {
    struct Case {
        // The low 16 bits carry the event and the high 16 bits the error code. A non-zero error
        // wins over the event: (10053 << 16) | kFdAccept is no accept but a closed peer, and event
        // 1, ignored without an error, ends the connection with one. The event is matched as a
        // whole value and not bit by bit, so accept and close combined match neither.
        uint32_t lParam;
        NetEventAction action;
    } cases[] = {
        {kFdAccept, NetEventAction::Accept},
        {kFdClose, NetEventAction::PeerClosed},
        {1 /*FD_READ*/, NetEventAction::Ignore},
        {16 /*FD_CONNECT*/, NetEventAction::Ignore},
        {(10053u << 16) | kFdAccept, NetEventAction::PeerClosed},
        {(10054u << 16) | kFdClose, NetEventAction::PeerClosed},
        {(1u << 16) | 1, NetEventAction::PeerClosed},
        {kFdAccept | kFdClose, NetEventAction::Ignore},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyNetEvent(c.lParam), c.action) << c.lParam;
}

TEST(ClientStatusText, DottedAddressAndDecimalPort) {
    // The bytes are in the order in which they are printed, first part first, and the port is a
    // plain number that needs no byte swap.
    const uint8_t a[4] = {10, 77, 0, 2};
    EXPECT_EQ(ClientStatusText(a, 51234), "客户端IP:10.77.0.2,端口:51234");
    const uint8_t b[4] = {255, 255, 255, 255};
    // The largest values also give the longest text, which must come out uncut.
    EXPECT_EQ(ClientStatusText(b, 65535), "客户端IP:255.255.255.255,端口:65535");
}

TEST(ClientStatusText, InEnglish) {
    EnglishUi english;
    const uint8_t a[4] = {10, 77, 0, 2};
    EXPECT_EQ(ClientStatusText(a, 51234), "Client IP: 10.77.0.2, port: 51234");
}

TEST(PlanProtocolMode, CaptionsAndTheSystemChosenPortInEnglish) {
    EnglishUi english;
    EXPECT_STREQ(PlanProtocolMode(ProtocolMode::TcpServer, false).caption, "Listen");
    EXPECT_STREQ(PlanProtocolMode(ProtocolMode::TcpServer, false).localPortText, "8801");
    EXPECT_STREQ(PlanProtocolMode(ProtocolMode::TcpClient, false).caption, "Connect");
    EXPECT_STREQ(PlanProtocolMode(ProtocolMode::Udp, true).caption, "Open");
    EXPECT_STREQ(PlanProtocolMode(ProtocolMode::Udp, false).localPortText, "Auto");
    EXPECT_EQ(PlanProtocolMode(ProtocolMode::TcpClient, true).localPortText, nullptr);
}

TEST(ProtocolEntries, ListOrderMatchesTheModeValues) {
    // The mode's numeric value is used as the index into the entries, so reordering either the
    // enum or the list alone would pair a caption with the wrong mode.
    EXPECT_STREQ(kProtocolEntries[static_cast<int>(ProtocolMode::Udp)], "UDP");
    EXPECT_STREQ(kProtocolEntries[static_cast<int>(ProtocolMode::TcpServer)], "TCP Server");
    EXPECT_STREQ(kProtocolEntries[static_cast<int>(ProtocolMode::TcpClient)], "TCP Client");
}

}  // namespace
