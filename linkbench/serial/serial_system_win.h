// The system calls through which the serial pane lists, opens and configures
// ports and shows its messages. The program uses the real calls; the glue
// tests replace entries to see what is written to a port or to make a call
// fail (the emulated ports of the test machine accept every configuration).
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
};

// The calls in use; entries may be replaced on the window's thread while no
// port is open.
SerialSystem& SerialSystemCalls();
// Puts the real calls back.
void RestoreSerialSystemCalls();

// The real listings, for tests that wrap them.
std::vector<std::string> SetupApiPortNames(HWND parent);
std::vector<std::string> DosDevicePortNames();

// Number of serial receive workers that are still running (they end within
// a few milliseconds of the port's close).
int SerialReadersRunning();
