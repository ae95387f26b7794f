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

#include <cstring>
#include <string_view>
#include <vector>

#include "modcfgctl/platform_win.h"
#include "platform/adapters_win.h"
#include "platform/codepage_win.h"

namespace modcfgctl {

namespace {

std::string Code(const char* what, int code) { return std::string(what) + " error : " + std::to_string(code); }

class TickClock : public Clock {
 public:
  std::int64_t NowMs() override { return static_cast<std::int64_t>(GetTickCount64()); }
};

class WinLink : public DatagramLink {
 public:
  WinLink(SOCKET s, Clock& clock) : s_(s), clock_(clock) {}
  ~WinLink() override { closesocket(s_); }

  int Broadcast(const std::uint8_t* data, std::size_t size, std::string* errorText) override {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(50000);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    if (sendto(s_, reinterpret_cast<const char*>(data), static_cast<int>(size), 0, reinterpret_cast<sockaddr*>(&to),
               sizeof to) == SOCKET_ERROR) {
      const int e = WSAGetLastError();
      *errorText = Code("sendto", e);
      return e;
    }
    return 0;
  }

  LinkReceive Receive(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
    const std::int64_t end = clock_.NowMs() + timeoutMs;
    while (true) {
      const std::int64_t left = end - clock_.NowMs();
      fd_set set;
      FD_ZERO(&set);
      FD_SET(s_, &set);
      timeval tv{};
      tv.tv_sec = static_cast<long>(left > 0 ? left / 1000 : 0);
      tv.tv_usec = static_cast<long>(left > 0 ? (left % 1000) * 1000 : 0);
      const int ready = select(0, &set, nullptr, nullptr, &tv);
      if (ready == SOCKET_ERROR) return Error(WSAGetLastError(), "select");
      if (ready == 0) {
        if (clock_.NowMs() >= end) return {};
        continue;
      }
      sockaddr_in from{};
      int fromLen = sizeof from;
      const int n = recvfrom(s_, reinterpret_cast<char*>(buffer), static_cast<int>(capacity), 0,
                             reinterpret_cast<sockaddr*>(&from), &fromLen);
      LinkReceive r;
      r.kind = LinkReceive::Kind::Datagram;
      if (n == SOCKET_ERROR) {
        const int e = WSAGetLastError();
        if (e == WSAEMSGSIZE) {
          r.size = capacity + 1;  // longer than the buffer; its exact size is not reported
          return r;
        }
        if (e == WSAECONNRESET) continue;  // an ICMP error of an earlier send
        return Error(e, "recvfrom");
      }
      r.size = static_cast<std::size_t>(n);
      return r;
    }
  }

 private:
  static LinkReceive Error(int e, const char* what) {
    LinkReceive r;
    r.kind = LinkReceive::Kind::Error;
    r.error = e;
    r.errorText = Code(what, e);
    return r;
  }

  SOCKET s_;
  Clock& clock_;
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
    if (platform::WideToBytes(wide, CP_UTF8) != utf8) return false;  // not UTF-8
    std::string out = platform::WideToBytes(wide, cp_);
    if (platform::BytesToWide(out, cp_) != wide) return false;
    *bytes = std::move(out);
    return true;
  }

  bool Decode(std::string_view bytes, std::string* utf8) const override {
    const std::wstring wide = platform::BytesToWide(bytes, cp_);
    if (platform::WideToBytes(wide, cp_) != bytes) return false;
    *utf8 = platform::WideToBytes(wide, CP_UTF8);
    return true;
  }

 private:
  unsigned cp_;
};

std::string LastErrorText() {
  const DWORD e = GetLastError();
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 e, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string s = text ? Utf8Of(text) : "error " + std::to_string(e);
  if (text) LocalFree(text);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

std::string Utf8Of(const wchar_t* text) { return text ? platform::WideToBytes(text, CP_UTF8) : std::string(); }

std::wstring WideOf(const std::string& utf8) { return platform::BytesToWide(utf8, CP_UTF8); }

WinPlatform::WinPlatform() : clock_(std::make_unique<TickClock>()) {
  WSADATA data;
  startError_ = WSAStartup(MAKEWORD(2, 2), &data);
}

WinPlatform::~WinPlatform() {
  if (startError_ == 0) WSACleanup();
}

bool WinPlatform::Started(std::string* error) const {
  if (startError_ == 0) return true;
  *error = "the sockets library cannot be started (error " + std::to_string(startError_) + ")";
  return false;
}

bool WinPlatform::ListAdapters(std::vector<Adapter>* out, std::string*) {
  // The shared listing reports no adapter and a failed call alike; both
  // leave the list empty, which the command reports.
  std::vector<platform::AdapterInfo> list;
  out->clear();
  if (!platform::ListAdapters(list)) return true;
  WinCodec ansi(GetACP());
  for (const platform::AdapterInfo& a : list) {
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

std::unique_ptr<DatagramLink> WinPlatform::OpenLink(const Adapter& adapter, OpenFailure* failure,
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
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(60000);
  a.sin_addr.s_addr = inet_addr(adapter.address.c_str());
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == SOCKET_ERROR) {
    const int e = WSAGetLastError();
    if (e == WSAEADDRINUSE || e == WSAEACCES) *failure = OpenFailure::PortBusy;
    *error = Code("bind", e);
    closesocket(s);
    return nullptr;
  }
  if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) == SOCKET_ERROR) {
    *error = Code("SO_BROADCAST", WSAGetLastError());
    closesocket(s);
    return nullptr;
  }
  // Room for the replies of a thousand modules answering one search at once.
  const int big = 8 << 20;
  setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&big), sizeof big);
  *failure = OpenFailure::None;
  return std::make_unique<WinLink>(s, *clock_);
}

std::unique_ptr<TextCodec> WinPlatform::MakeCodec(unsigned codePage, std::string* error) {
  if (!IsValidCodePage(codePage)) {
    *error = "the system has no code page " + std::to_string(codePage);
    return nullptr;
  }
  return std::make_unique<WinCodec>(codePage);
}

unsigned WinPlatform::DefaultCodePage() { return GetACP(); }

Clock& WinPlatform::SystemClock() { return *clock_; }

bool WinPlatform::ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) {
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

bool WinPlatform::ReplaceFile(const std::string& path, const std::string& bytes, std::string* error) {
  const std::wstring target = WideOf(path);
  const std::wstring temp = target + L".modcfgctl-" + std::to_wstring(GetCurrentProcessId());
  HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *error = LastErrorText();
    return false;
  }
  DWORD written = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size() && FlushFileBuffers(h);
  if (!ok) *error = LastErrorText();
  CloseHandle(h);
  if (!ok) {
    DeleteFileW(temp.c_str());
    return false;
  }
  if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    *error = LastErrorText();
    DeleteFileW(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace modcfgctl
