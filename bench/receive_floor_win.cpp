// The receive floor: the least a Windows program can do to take a stream in
// and write it to a file, making the same reads as linkbench's receive
// workers. bench/receive_bench.py runs it beside linkbench, in the same
// session and against the same peers, so that the ratio of the two figures
// shows linkbench's own cost per chunk.
//
//   receive_floor tcp ADDR PORT SIZE FILE         listen, accept one client
//   receive_floor udp ADDR PORT SIZE FILE IDLE_MS  bind; ends at SIZE bytes or
//                                                  IDLE_MS after the last datagram
//   receive_floor udp-blocking ...                 the same on a blocking socket
//                                                  (as linkbench's UDP endpoint is)
//   receive_floor serial PORT BAUD SIZE FILE       \\.\PORT, 8N1, opened and set up
//                                                  as linkbench opens a port
//   receive_floor serial-polling PORT BAUD SIZE FILE  the same with the reads of
//                                                  linkbench's earlier reader
//
// Reads: TCP `recv` of 4096 bytes and UDP `recvfrom` of 4096 bytes on a
// non-blocking socket, 1 ms sleep on an empty read; serial, on a handle
// opened for overlapped I/O, `ClearCommError` then `ReadFile` of at most 2048
// queued bytes, and when none are queued a wait inside a one-byte `ReadFile`
// (what linkbench's reader ends up doing on a pty under Wine, whose event
// waits end at once), whose byte goes with the queued bytes behind it;
// serial-polling, on a synchronous handle, `ClearCommError` then `ReadFile` of
// at most 2048 queued bytes, 1 ms sleep when none are queued. Every chunk is
// written to FILE (created as the save dialog's file is) with one
// `WriteFile`.
//
// Prints "ready" once it takes data, then "done BYTES MS" with the bytes
// taken and the milliseconds from the first chunk to the last.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kNetChunk = 4096;
constexpr DWORD kSerialChunk = 2048;

HANDLE CreateSaveFile(const char* path) {
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteChunk(HANDLE file, const char* bytes, DWORD count) {
    DWORD written = 0;
    return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

int Fail(const char* what) {
    std::printf("error %s %lu %d\n", what, GetLastError(), WSAGetLastError());
    std::fflush(stdout);
    return 1;
}

void Ready() {
    std::printf("ready\n");
    std::fflush(stdout);
}

void Done(unsigned long long bytes, DWORD first, DWORD last) {
    std::printf("done %llu %lu\n", bytes, bytes ? static_cast<unsigned long>(last - first) : 0UL);
    std::fflush(stdout);
}

sockaddr_in Address(const char* addr, const char* port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(std::atoi(port)));
    a.sin_addr.s_addr = inet_addr(addr);
    return a;
}

int ReceiveTcp(const char* addr, const char* port, unsigned long long size, HANDLE file) {
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in local = Address(addr, port);
    BOOL reuse = TRUE;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse);
    if (bind(listener, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return Fail("bind");
    if (listen(listener, 1) != 0) return Fail("listen");
    Ready();
    SOCKET s = accept(listener, nullptr, nullptr);
    if (s == INVALID_SOCKET) return Fail("accept");
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    char buffer[kNetChunk + 1];
    unsigned long long got = 0;
    DWORD first = 0, last = 0;
    while (got < size) {
        const int n = recv(s, buffer, kNetChunk, 0);
        if (n > 0) {
            last = GetTickCount();
            if (got == 0) first = last;
            got += static_cast<unsigned long long>(n);
            WriteChunk(file, buffer, static_cast<DWORD>(n));
        } else if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) {
            break;  // the peer ended early
        } else {
            Sleep(1);
        }
    }
    Done(got, first, last);
    closesocket(s);
    closesocket(listener);
    return 0;
}

int ReceiveUdp(const char* addr, const char* port, unsigned long long size, HANDLE file, DWORD idleMs, bool blocking) {
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const sockaddr_in local = Address(addr, port);
    if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return Fail("bind");
    if (blocking) {
        // A blocking read that gives up after the idle time, so that a lost
        // tail ends the run.
        DWORD timeout = idleMs;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    } else {
        u_long nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
    }
    Ready();
    char buffer[kNetChunk + 1];
    unsigned long long got = 0;
    DWORD first = 0, last = 0;
    while (got < size) {
        sockaddr_in from{};
        int fromLength = sizeof from;
        const int n = recvfrom(s, buffer, kNetChunk, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n > 0) {
            last = GetTickCount();
            if (got == 0) first = last;
            got += static_cast<unsigned long long>(n);
            WriteChunk(file, buffer, static_cast<DWORD>(n));
        } else if (blocking) {
            if (got > 0) break;  // nothing within the idle time: the rest was lost
        } else {
            if (got > 0 && GetTickCount() - last > idleMs) break;  // the rest was lost
            Sleep(1);
        }
    }
    Done(got, first, last);
    closesocket(s);
    return 0;
}

// Waits for an overlapped operation; its byte count (0 when it failed).
DWORD Finish(HANDLE port, OVERLAPPED& ov, BOOL started) {
    DWORD n = 0;
    if (!started && GetLastError() != ERROR_IO_PENDING) return 0;
    return GetOverlappedResult(port, &ov, &n, TRUE) ? n : 0;
}

int ReceiveSerial(const char* name, const char* baud, unsigned long long size, HANDLE file, bool polling) {
    const std::string path = std::string("\\\\.\\") + name;
    HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              polling ? 0 : FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) return Fail("open");
    if (polling || !SetupComm(port, 64 * 1024, 1024)) SetupComm(port, 1024, 1024);
    COMMTIMEOUTS timeouts{1000, 500, 5000, 5000, 0};
    SetCommTimeouts(port, &timeouts);
    DCB config{};
    config.DCBlength = sizeof config;
    GetCommState(port, &config);
    config.BaudRate = static_cast<DWORD>(std::atol(baud));
    config.ByteSize = 8;
    config.Parity = NOPARITY;
    config.StopBits = ONESTOPBIT;
    config.XonLim = 1024;
    config.XoffLim = 1024;
    if (!SetCommState(port, &config)) return Fail("configure");
    Ready();
    char buffer[kSerialChunk + 1];
    unsigned long long got = 0;
    DWORD first = 0, last = 0;
    OVERLAPPED ov{};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD held = 0;  // a byte the one-byte read took, at buffer[0]
    while (got < size) {
        DWORD errors = 0;
        COMSTAT status{};
        DWORD want = 0;
        if (ClearCommError(port, &errors, &status))
            want = status.cbInQue < kSerialChunk - held ? status.cbInQue : kSerialChunk - held;
        DWORD n = 0;
        if (polling) {
            if (want == 0 || !ReadFile(port, buffer, want, &n, nullptr) || n == 0) {
                Sleep(1);
                continue;
            }
        } else {
            if (want > 0) n = Finish(port, ov, ReadFile(port, buffer + held, want, nullptr, &ov));
            n += held;
            held = 0;
            if (n == 0) {
                held = Finish(port, ov, ReadFile(port, buffer, 1, nullptr, &ov));
                continue;
            }
        }
        last = GetTickCount();
        if (got == 0) first = last;
        got += n;
        WriteChunk(file, buffer, n);
    }
    Done(got, first, last);
    CloseHandle(ov.hEvent);
    CloseHandle(port);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: receive_floor tcp|udp ADDR PORT SIZE FILE [IDLE_MS] | serial|serial-polling PORT BAUD "
                     "SIZE FILE\n");
        return 2;
    }
    const std::string mode = argv[1];
    const unsigned long long size = std::strtoull(argv[4], nullptr, 10);
    HANDLE file = CreateSaveFile(argv[5]);
    if (file == INVALID_HANDLE_VALUE) return Fail("create");
    int rc = 2;
    if (mode == "serial" || mode == "serial-polling") {
        rc = ReceiveSerial(argv[2], argv[3], size, file, mode == "serial-polling");
    } else {
        WSADATA wsa;
        if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return Fail("startup");
        if (mode == "tcp") rc = ReceiveTcp(argv[2], argv[3], size, file);
        const DWORD idleMs = argc > 6 ? std::strtoul(argv[6], nullptr, 10) : 1000;
        if (mode == "udp") rc = ReceiveUdp(argv[2], argv[3], size, file, idleMs, false);
        if (mode == "udp-blocking") rc = ReceiveUdp(argv[2], argv[3], size, file, idleMs, true);
        WSACleanup();
    }
    CloseHandle(file);
    return rc;
}
