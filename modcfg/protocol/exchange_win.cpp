// ConfigExchange: socket open and close, the worker of an exchange.
#include "modcfg/protocol/exchange_win.h"

#include <cstring>

ConfigExchange::ConfigExchange() { std::memset(request, 0, sizeof(request)); }

ConfigExchange::~ConfigExchange() { CloseSocketIfOpen(); }

void ConfigExchange::CloseSocketIfOpen() {
    if (socket != INVALID_SOCKET) {
        closesocket(socket);
        socket = INVALID_SOCKET;
    }
}
