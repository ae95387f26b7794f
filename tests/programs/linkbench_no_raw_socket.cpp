// A test build of linkbench in which the Ping tool cannot open its raw
// socket, as for a user without the right to open one (Wine may otherwise
// fall back to other ICMP sockets). Everything else is the shipped program:
// the same glue, the same resources, the same entry steps.
#include <winsock2.h>
#include <windows.h>

#include "linkbench/ping/ping_win.h"
#include "linkbench/shell/app_win.h"

namespace {

SOCKET WSAAPI RefusedSocket(int, int, int) {
    WSASetLastError(WSAEACCES);
    return INVALID_SOCKET;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    PingSystemCalls().openSocket = RefusedSocket;
    return RunLinkbench(instance);
}
