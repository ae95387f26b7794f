// The Win32 layer of modcfgctl: Winsock, the adapter list, the system's
// code-page conversion, files and the clock.
//
// The socket is bound to the adapter's address and port 60000, as modcfg
// binds it; on Windows such a socket receives the datagrams sent to that
// address and those broadcast on the adapter.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string_view>
#include <vector>

#include "modcfg/wire/exchange_engine.h"
#include "modcfgctl/socket_link.h"
#include "modcfgctl/system_platform.h"
#include "platform/adapters_win.h"
#include "platform/codepage_win.h"

namespace modcfgctl {

namespace {

// Gives the command its sockets, text conversion, files and time on Windows. The constructor
// starts Winsock and keeps the result; OpenLink checks it through Started before it binds a socket
// and hands it to a WinLink. WinCodec serves the caller's code page and also turns adapter
// descriptions into UTF-8. Paths are taken as UTF-8 and widened for the file calls. Socket
// failures are reported by number, file failures by the system's message from LastErrorText.
std::string Code(const char* what, int code) { return std::string(what) + " error : " + std::to_string(code); }

class TickClock : public Clock {
public:
    // Milliseconds since the system started, advancing in steps of several milliseconds; setting
    // the time of day does not affect them.
    std::int64_t NowMs() override { return static_cast<std::int64_t>(GetTickCount64()); }
};

// UTF-16 and UTF-8 of paths and system messages.
std::string Utf8Of(const wchar_t* text) { return text ? platform::WideToBytes(text, CP_UTF8) : std::string(); }

std::wstring WideOf(const std::string& utf8) { return platform::BytesToWide(utf8, CP_UTF8); }

class WinLink : public SocketLink {
public:
    // Takes ownership of the socket, which the destructor closes.
    WinLink(SOCKET s, Clock& clock) : SocketLink(clock), s_(s) {}
    ~WinLink() override { closesocket(s_); }

    int Broadcast(const std::uint8_t* data, std::size_t size, std::string* errorText) override {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(modcfg::exchange::kModulePort);
        to.sin_addr.s_addr = htonl(modcfg::exchange::kBroadcastAddress);
        if (sendto(s_, reinterpret_cast<const char*>(data), static_cast<int>(size), 0, reinterpret_cast<sockaddr*>(&to),
                   sizeof to) == SOCKET_ERROR) {
            const int e = WSAGetLastError();
            *errorText = Code("sendto", e);
            return e;
        }
        return 0;
    }

    // Returns TimedOut, Readable or Failed, and fills failure only for the last.
    Wait WaitReadable(int waitMs, LinkReceive* failure) override {
        // select changes the set it is given, so it is built anew on each call.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s_, &set);
        timeval tv{};
        // The microseconds must stay below one million, hence the split: 2500 ms becomes 2 s and
        // 500000 us.
        tv.tv_sec = static_cast<long>(waitMs / 1000);
        tv.tv_usec = static_cast<long>((waitMs % 1000) * 1000);
        // Winsock ignores the first argument.
        const int ready = select(0, &set, nullptr, nullptr, &tv);
        if (ready == SOCKET_ERROR) {
            const int e = WSAGetLastError();
            *failure = LinkReceive::Failed(e, Code("select", e));
            return Wait::Failed;
        }
        return ready == 0 ? Wait::TimedOut : Wait::Readable;
    }

    // False leaves got unchanged and means there was nothing to deliver. A size above capacity
    // marks a datagram that did not fit: with a capacity of 600 it is 601 here, while the POSIX
    // link gives the true length. An empty datagram is a valid result of size 0.
    bool ReadOne(std::uint8_t* buffer, std::size_t capacity, LinkReceive* got) override {
        sockaddr_in from{};
        int fromLen = sizeof from;
        const int n = recvfrom(s_, reinterpret_cast<char*>(buffer), static_cast<int>(capacity), 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n == SOCKET_ERROR) {
            const int e = WSAGetLastError();
            if (e == WSAECONNRESET) return false;  // an ICMP error of an earlier send
            // Longer than the buffer; its exact size is not reported.
            *got = e == WSAEMSGSIZE ? LinkReceive::Got(capacity + 1) : LinkReceive::Failed(e, Code("recvfrom", e));
            return true;
        }
        *got = LinkReceive::Got(static_cast<std::size_t>(n));
        return true;
    }

private:
    SOCKET s_;
};

// Conversions through the shared code-page pair. The pair replaces what it
// cannot convert; a conversion counts only when it converts back unchanged,
// so a text the code page cannot hold, or bytes that are no valid text, are
// refused instead of being changed.
class WinCodec : public TextCodec {
public:
    explicit WinCodec(unsigned cp) : cp_(cp) {}
    unsigned CodePage() const override { return cp_; }

    bool Encode(std::string_view utf8, std::string* bytes) const override {
        const std::wstring wide = platform::BytesToWide(utf8, CP_UTF8);
        // A stray byte FF, for example, turns into the replacement character and comes back as EF
        // BF BD, which differs from the input.
        if (platform::WideToBytes(wide, CP_UTF8) != utf8) return false;  // not UTF-8
        std::string out = platform::WideToBytes(wide, cp_);
        // A Chinese character in code page 1252 becomes "?", which converts back to "?" and not to
        // the character, so Encode refuses the text. bytes is still untouched at this point.
        if (platform::BytesToWide(out, cp_) != wide) return false;
        *bytes = std::move(out);
        return true;
    }

    // The comparison is made in the code page's own bytes, before utf8 is written.
    bool Decode(std::string_view bytes, std::string* utf8) const override {
        const std::wstring wide = platform::BytesToWide(bytes, cp_);
        if (platform::WideToBytes(wide, cp_) != bytes) return false;
        *utf8 = platform::WideToBytes(wide, CP_UTF8);
        return true;
    }

private:
    unsigned cp_;
};

std::atomic<int> g_interrupts{0};

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    ++g_interrupts;
    return TRUE;
}

std::string LastErrorText();

class WinAppendFile : public AppendFile {
public:
    explicit WinAppendFile(HANDLE h) : h_(h) {}
    ~WinAppendFile() override { CloseHandle(h_); }
    bool Append(const std::string& bytes, std::string* error) override {
        DWORD written = 0;
        if (!WriteFile(h_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written != bytes.size() || !FlushFileBuffers(h_)) {
            *error = LastErrorText();
            return false;
        }
        return true;
    }

private:
    HANDLE h_;
};

std::string LastErrorText() {
    // Must come first, since any later system call can replace the last error.
    const DWORD e = GetLastError();
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer to its own buffer in text, to be released
    // with LocalFree. IGNORE_INSERTS keeps placeholders such as %1 from being looked up in
    // arguments that were not passed. If there is no message, text stays null and the number is
    // used.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   e, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string s = text ? Utf8Of(text) : "error " + std::to_string(e);
    if (text) LocalFree(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

struct SystemPlatform::System {
    TickClock clock;
    int startError = 0;
};

SystemPlatform::SystemPlatform() : system_(std::make_unique<System>()) {
    WSADATA data;
    // WSAStartup returns its error directly. A constructor has no result to report it by, so it is
    // kept for Started.
    system_->startError = WSAStartup(MAKEWORD(2, 2), &data);
}

SystemPlatform::~SystemPlatform() {
    // Only a successful start may be paired with a cleanup. Links must be gone by then, as the
    // last cleanup in a process ends its sockets.
    if (system_->startError == 0) WSACleanup();
}

bool SystemPlatform::Started(std::string* error) const {
    if (system_->startError == 0) return true;
    *error = "the sockets library cannot be started (error " + std::to_string(system_->startError) + ")";
    return false;
}

bool SystemPlatform::ListAdapters(std::vector<Adapter>* out, std::string*) {
    // The shared listing reports no adapter and a failed call alike; both
    // leave the list empty, which the command reports.
    std::vector<platform::AdapterInfo> list;
    out->clear();
    if (!platform::ListAdapters(list)) return true;
    // Descriptions are decoded from the system's ANSI code page; one that does not convert cleanly
    // is passed on as raw bytes.
    WinCodec ansi(GetACP());
    for (const platform::AdapterInfo& a : list) {
        // Skips adapters without a usable address and loopback; rfind with position 0 tests for a
        // prefix.
        if (a.address.empty() || a.address == "0.0.0.0" || a.address.rfind("127.", 0) == 0) continue;
        Adapter ad;
        ad.address = a.address;
        if (a.macLength == 6) std::memcpy(ad.mac.data(), a.mac, 6);
        std::string name;
        ad.name = ansi.Decode(a.description, &name) ? name : a.description;
        out->push_back(ad);
    }
    return true;
}

std::unique_ptr<DatagramLink> SystemPlatform::OpenLink(const Adapter& adapter, OpenFailure* failure,
                                                       std::string* error) {
    *failure = OpenFailure::Other;
    if (!Started(error)) return nullptr;
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        *error = Code("socket", WSAGetLastError());
        return nullptr;
    }
    // No other socket may share the port, whatever options it set.
    BOOL on = TRUE;
    // Has to precede bind, which is where the claim on the port is made.
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(modcfg::exchange::kLocalPort);
    a.sin_addr.s_addr = inet_addr(adapter.address.c_str());
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == SOCKET_ERROR) {
        // Saved before closesocket, which may set another error.
        const int e = WSAGetLastError();
        // Windows reports WSAEACCES instead of WSAEADDRINUSE when another socket holds the port
        // exclusively, so both mean a busy port.
        if (e == WSAEADDRINUSE || e == WSAEACCES) *failure = OpenFailure::PortBusy;
        *error = Code("bind", e);
        closesocket(s);
        return nullptr;
    }
    // Without this option Winsock refuses a send to the broadcast address.
    if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) == SOCKET_ERROR) {
        *error = Code("SO_BROADCAST", WSAGetLastError());
        closesocket(s);
        return nullptr;
    }
    // Room for the replies of a thousand modules answering one search at once.
    const int big = 8 << 20;
    // The result is not examined: a smaller buffer does not stop the link from opening.
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&big), sizeof big);
    *failure = OpenFailure::None;
    return std::make_unique<WinLink>(s, system_->clock);
}

std::unique_ptr<TextCodec> SystemPlatform::MakeCodec(unsigned codePage, std::string* error) {
    if (!IsValidCodePage(codePage)) {
        *error = "the system has no code page " + std::to_string(codePage);
        return nullptr;
    }
    return std::make_unique<WinCodec>(codePage);
}

// The system's ANSI code page, so the default varies between machines, unlike the fixed 936 of the
// POSIX layer.
unsigned SystemPlatform::DefaultCodePage() { return GetACP(); }

Clock& SystemPlatform::SystemClock() { return system_->clock; }

bool SystemPlatform::ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) {
    // The sharing flags allow reading a file that another program has open for writing.
    HANDLE h = CreateFileW(WideOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *error = LastErrorText();
        return false;
    }
    std::string data;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
    CloseHandle(h);
    *bytes = std::move(data);
    return true;
}

bool SystemPlatform::ReplaceFile(const std::string& path, const std::string& bytes, std::string* error) {
    const std::wstring target = WideOf(path);
    // Beside the target, so the move stays on one volume: "a.bin" gives "a.bin.modcfgctl-1234" in
    // process 1234. The process number keeps two running commands apart, and CREATE_ALWAYS
    // overwrites a leftover of the same name.
    const std::wstring temp = target + L".modcfgctl-" + std::to_wstring(GetCurrentProcessId());
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *error = LastErrorText();
        return false;
    }
    DWORD written = 0;
    // The flush puts the data on disk before the move makes it visible under the target's name.
    const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size() && FlushFileBuffers(h);
    if (!ok) *error = LastErrorText();
    // Opened without sharing, so the file can be neither deleted nor moved until the handle is
    // closed. The error text is taken before this call, which could change the last error.
    CloseHandle(h);
    if (!ok) {
        DeleteFileW(temp.c_str());
        return false;
    }
    // Replaces an existing target and returns only when the move is on disk. If it fails, the
    // temporary file is removed.
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        *error = LastErrorText();
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

bool SystemPlatform::FileExists(const std::string& path) {
    if (GetFileAttributesW(WideOf(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD e = GetLastError();
    return e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND;
}

std::unique_ptr<AppendFile> SystemPlatform::OpenAppend(const std::string& path, std::string* error) {
    HANDLE h = CreateFileW(WideOf(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *error = LastErrorText();
        return nullptr;
    }
    return std::make_unique<WinAppendFile>(h);
}

LocalTime SystemPlatform::Now() {
    FILETIME utc{}, local{};
    GetSystemTimeAsFileTime(&utc);
    FileTimeToLocalFileTime(&utc, &local);
    SYSTEMTIME st{};
    FileTimeToSystemTime(&local, &st);
    const auto ticks = [](const FILETIME& f) {
        return static_cast<long long>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
    };
    LocalTime t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    // 100 ns ticks; the difference is a whole number of minutes.
    const long long diff = ticks(local) - ticks(utc);
    t.offsetMinutes = static_cast<int>((diff + (diff < 0 ? -300000000LL : 300000000LL)) / 600000000LL);
    return t;
}

void SystemPlatform::CatchInterrupts() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

int SystemPlatform::Interrupts() { return g_interrupts.load(); }

}  // namespace modcfgctl
