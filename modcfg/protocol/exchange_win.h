// The one exchange engine of modcfg (ConfigExchange): the UDP socket, the
// request being sent, the current response handler and the busy flag.
//
// Threads: the UI thread starts exchanges (only when busy is clear) and may
// close the socket outside an exchange; the worker thread of a running
// exchange owns the socket and the request until it clears busy at its end.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

class ConfigMainDialog;

struct ConfigExchange {
    static constexpr size_t kRequestSize = 285;

    ConfigExchange();    // zeroes the request buffer
    ~ConfigExchange();   // closes the socket when it is open
    ConfigExchange(const ConfigExchange&) = delete;
    ConfigExchange& operator=(const ConfigExchange&) = delete;

    // Closes the socket if one is open and marks it as none (UI thread,
    // outside an exchange: the adapter selection change).
    void CloseSocketIfOpen();

    SOCKET socket = INVALID_SOCKET;
    uint8_t request[kRequestSize];
    std::atomic<bool> busy{false};
};
