// The network pane's session (`NetSession`): the local adapters, the
// protocol modes and the sessions (TCP server, TCP client, UDP endpoint),
// their socket notifications (WM_NET_EVENT) and the receive worker that reads
// the data socket. The main window owns one and hands it the window and the
// network terminal pane: the worker delivers every read to the pane's receive
// entry, and the session is the link the pane's sends go out on
// (panes::Link). Its message map answers for the session's controls and for
// WM_NET_EVENT.
//
// Threads: everything runs on the window's thread except the receiver's body
// and the link, which the pane's send worker reads (atomic fields, the remote
// address under its lock).
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "dlgkit/dialog.h"
#include "linkbench/net/adapters.h"
#include "linkbench/net/session_state.h"
#include "linkbench/panes/link.h"
#include "linkbench/panes/pane_win.h"
#include "platform/ui_text.h"
#include "platform/worker_win.h"

// The session's sockets and state at one moment (LinkView).
struct NetLinkView {
    SOCKET endpoint = INVALID_SOCKET;  // INVALID_SOCKET when none
    SOCKET data = INVALID_SOCKET;      // INVALID_SOCKET when none
    bool active = false;
    sockaddr_in remote{};  // Udp destination
    ProtocolMode mode = ProtocolMode::TcpServer;
};

class NetSession : public panes::Link, public dlgkit::MessageTarget {
public:
    NetSession(HWND wnd, panes::TerminalPane& pane);

    // The protocol list, default ports 8801 and 8800, interval 500 ms, the
    // adapter list, and the sockets library (version 2.0).
    void Init();
    void ListAdapters();           // IDC_REFRESH, and at start
    void ShowAdapter();            // IDC_ADAPTER_LIST selection
    void OnProtocolChanged();      // IDC_PROTOCOL selection
    void OnLocalPortBoxToggled();  // IDC_LOCAL_PORT_BOX
    void ToggleSession();          // IDC_SESSION: opens, or closes the open session
    void CloseSession();
    // WM_NET_EVENT: wParam the socket, lParam the event and error.
    void OnNetEvent(WPARAM wParam, LPARAM lParam);

    // The sockets and state as they are now (any thread), for a look from
    // outside; the send path goes through panes::Link.
    NetLinkView LinkView() const;

    // panes::Link (any thread): a send starts once there is an endpoint and,
    // for a server, a client. A send checks that again before it reads its
    // data, and that the session is active before its bytes go out (a file
    // send checks both at its start). Writes go to the data socket, in Udp
    // mode as datagrams to the remote address.
    panes::LinkKind Kind() const override;
    bool Ready() const override;
    const char* NotReadyText() const override;
    const char* Check(panes::SendCheck point) const override;
    long Write(const char* bytes, size_t count) override;

    // IDC_SESSION, IDC_PROTOCOL and IDC_ADAPTER_LIST (selection changes
    // only), IDC_REFRESH, IDC_LOCAL_PORT_BOX, and WM_NET_EVENT.
    const dlgkit::MessageMap* GetMessageMap() const override;

private:
    LRESULT OnNetEventMessage(WPARAM wParam, LPARAM lParam);
    void Enable(int id, bool on);
    void SetText(int id, const wchar_t* text);
    void SetText(int id, const platform::TextPair& text);  // in the interface language
    void SetStatus(const platform::TextPair& text);
    bool BoxChecked();
    void Error(const platform::TextPair& text);
    ProtocolMode SelectedMode();
    int ReadPortField(int id);
    void ApplyProtocolMode();
    void StopNetSendJob();
    bool ReceiverRunning() const;
    void StartNetReceiver();
    void StopNetReceiver();
    void FinishNetReceiver();
    void Lock(const std::vector<int>& ids);
    void Unlock(const std::vector<int>& ids);
    void OnConnected();
    void OpenSession();
    void AcceptClient();
    void OnPeerClosed(SOCKET s);
    // Takes the data socket out of use (the caller closes it): a send of
    // another job (a command list, an auto-reply) that read it before is out
    // of its call by then, so no send reaches a closed socket, nor one whose
    // number the system has since given to a newer connection.
    SOCKET TakeDataSocket();

    // The session's fields. Those read by the workers are atomic (or, for the
    // remote address, copied under its lock); the rest belong to the
    // window's thread.
    struct Session {
        std::atomic<SOCKET> endpoint{INVALID_SOCKET};
        std::atomic<SOCKET> data{INVALID_SOCKET};
        std::atomic<bool> active{false};
        mutable std::mutex remoteLock;
        // Held by a send across its reading of `data` and its call, and by
        // the window's thread as it takes the socket out of `data`.
        mutable std::mutex dataUse;
        sockaddr_in remote{};
        NetState state = NetState::Idle;
        ProtocolMode mode = ProtocolMode::TcpServer;  // the mode the session was opened in
    };

    HWND wnd_;
    panes::TerminalPane& pane_;
    Session net_;
    AdapterTable adapters_;       // window's thread only
    uint32_t chosenAddress_ = 0;  // chosen adapter's address, network byte order; window's thread only
    // The protocol list's selection, kept for the send worker (it changes
    // only on the window's thread, while no session is active).
    std::atomic<ProtocolMode> mode_{ProtocolMode::TcpServer};
    // The receive worker while one runs or is being stopped; window's thread only.
    std::unique_ptr<platform::Worker> receiver_;
    // Socket notifications that arrive while a client is being taken. The
    // pause between the two status texts answers sent messages, and a
    // worker's warning box shown meanwhile runs a message loop of its own,
    // which would hand this window the next notification before the client
    // is taken. Such notifications wait here and are handled, in their
    // order, once it is. Window's thread only.
    bool accepting_ = false;
    std::vector<std::pair<WPARAM, LPARAM>> deferredEvents_;
};
