// The system calls through which the serial pane lists, opens, configures,
// reads, writes and watches ports and shows its messages. The program uses
// the real calls; the glue tests replace entries to see what is written to a
// port, to script what a port answers (its queue, its events, its modem
// lines, a driver that refuses a call) or to make a call fail (the emulated
// ports of the test machine accept every configuration and have no lines).
#pragma once
#include <string>
#include <vector>

#include <windows.h>

struct SerialSystem {
    HANDLE(WINAPI* createFile)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    BOOL(WINAPI* setupComm)(HANDLE, DWORD, DWORD);
    BOOL(WINAPI* setCommTimeouts)(HANDLE, LPCOMMTIMEOUTS);
    BOOL(WINAPI* getCommState)(HANDLE, LPDCB);
    BOOL(WINAPI* setCommState)(HANDLE, LPDCB);
    BOOL(WINAPI* closeHandle)(HANDLE);
    int(WINAPI* messageBox)(HWND, LPCWSTR, LPCWSTR, UINT);
    // Port names of the device-setup service, one per device member in
    // enumeration order (empty for a member without a readable name).
    std::vector<std::string> (*setupPortNames)(HWND parent);
    // COM names of the system's device name list, in the order listed.
    std::vector<std::string> (*deviceListPortNames)();
    // The port's handle is opened for overlapped I/O: reads, writes and
    // event waits take an OVERLAPPED and complete through its event.
    BOOL(WINAPI* clearCommError)(HANDLE, LPDWORD, LPCOMSTAT);
    BOOL(WINAPI* readFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI* writeFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI* setCommMask)(HANDLE, DWORD);
    BOOL(WINAPI* waitCommEvent)(HANDLE, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI* getOverlappedResult)(HANDLE, LPOVERLAPPED, LPDWORD, BOOL);
    // Cancels the I/O that the calling thread started on the handle.
    BOOL(WINAPI* cancelIo)(HANDLE);
    BOOL(WINAPI* getCommModemStatus)(HANDLE, LPDWORD);
    BOOL(WINAPI* escapeCommFunction)(HANDLE, DWORD);
    // Whether a port of that name is still in the system's device name list.
    bool (*portPresent)(const std::string& name);
};

// The calls in use. Entries are read by the window's thread, the receive
// worker, the send worker and the search for a lost port; a test replaces
// them on the window's thread while no port is open and no search runs.
SerialSystem& SerialSystemCalls();
// Puts the real calls back.
void RestoreSerialSystemCalls();

// The real listings, for tests that wrap them.
std::vector<std::string> SetupApiPortNames(HWND parent);
std::vector<std::string> DosDevicePortNames();
bool DosDevicePresent(const std::string& name);

// Number of serial receive workers that are still running (they end within
// a few milliseconds of the port's close).
int SerialReadersRunning();
