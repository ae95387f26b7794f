// Local network adapters on Win32: the system's adapter list through
// GetAdaptersInfo, with the retry that the call needs when its first buffer
// is too small (and again if the list grew between the two calls).
//
// Any thread may call; the list is read anew on every call.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <vector>

#include "platform/adapters.h"

namespace platform {

// The system call that fills the list; the tests put a scripted one in its
// place to see the retry.
using AdapterQuery = ULONG(WINAPI*)(PIP_ADAPTER_INFO info, PULONG size);

// Most calls a listing makes before it gives up on a list that keeps growing.
constexpr int kAdapterQueryTries = 4;

// The adapters in the order the system lists them. The first call gets a
// buffer for one adapter record; when the system answers that the buffer is
// too small it names the size, and the call is made again with that much.
// Returns false (and leaves `out` empty) when the system reports no adapter
// or an error, or when the list still did not fit after kAdapterQueryTries
// calls.
bool ListAdapters(std::vector<AdapterInfo>& out, AdapterQuery query = GetAdaptersInfo);

}  // namespace platform
