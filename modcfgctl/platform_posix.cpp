// The POSIX layer of modcfgctl: adapters from getifaddrs, the socket, iconv
// code-page conversion, files and the clock.
//
// A Linux socket bound to a unicast address does not receive datagrams sent
// to the broadcast address, and modules may answer either way. The socket is
// therefore bound to port 60000 on all addresses and restricted to the
// adapter's interface (SO_BINDTODEVICE); every datagram it sends names the
// adapter's address and interface (IP_PKTINFO), so requests leave by that
// adapter only. Of what arrives, only datagrams sent to the adapter's address
// or broadcast are taken, as a socket bound to the adapter's address would
// take them on Windows.
#include <arpa/inet.h>
#include <fcntl.h>
#include <iconv.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "modcfg/wire/exchange_engine.h"
#include "modcfgctl/socket_link.h"
#include "modcfgctl/system_platform.h"

namespace modcfgctl {

namespace {

// Gives the command its sockets, text conversion, files and time on Linux. ListAdapters supplies
// addresses; OpenLink looks one up again with FindInterface, prepares a UDP socket and hands it to
// a PosixLink, whose WaitReadable is to come before ReadOne because the socket blocks. MakeCodec
// picks an iconv name that Available has tested, and IconvCodec opens a fresh descriptor for each
// conversion. Failures come back as false, null or an error number together with a text. The one
// clock sits in system_ and is passed by reference to the links.
std::string ErrnoText(const char* what, int e) { return std::string(what) + ": " + std::strerror(e); }

volatile sig_atomic_t g_interrupts = 0;
void OnInterrupt(int) { g_interrupts = g_interrupts + 1; }

class PosixAppendFile : public AppendFile {
public:
    explicit PosixAppendFile(int fd) : fd_(fd) {}
    ~PosixAppendFile() override { close(fd_); }
    bool Append(const std::string& bytes, std::string* error) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                *error = ErrnoText("write", errno);
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        if (fdatasync(fd_) != 0) {
            *error = ErrnoText("fdatasync", errno);
            return false;
        }
        return true;
    }

private:
    int fd_;
};

class SteadyClock : public Clock {
public:
    // Milliseconds of the monotonic clock, so setting the system time does not disturb waits. Only
    // differences between two readings mean anything.
    std::int64_t NowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

struct Interface {
    std::string name;
    in_addr address{};
    in_addr broadcast{};
    bool hasBroadcast = false;
    unsigned index = 0;
};

// A message over one buffer, with the peer's address and room for control
// data (the sending interface, or the address a datagram was sent to).
msghdr Message(sockaddr_in* peer, iovec* iov, void* control, std::size_t controlSize) {
    // The message keeps pointers to its arguments, so peer, iov and control must outlive the
    // sendmsg or recvmsg call that uses it.
    msghdr msg{};
    msg.msg_name = peer;
    msg.msg_namelen = sizeof *peer;
    msg.msg_iov = iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = controlSize;
    return msg;
}

class PosixLink : public SocketLink {
public:
    // Takes ownership of fd, which the destructor closes; nothing else may close it.
    PosixLink(int fd, Interface itf, Clock& clock) : SocketLink(clock), fd_(fd), itf_(std::move(itf)) {}
    ~PosixLink() override { close(fd_); }

    // Returns 0 or the errno value of the failed send; errorText is written only on failure.
    int Broadcast(const std::uint8_t* data, std::size_t size, std::string* errorText) override {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(modcfg::exchange::kModulePort);
        to.sin_addr.s_addr = htonl(modcfg::exchange::kBroadcastAddress);
        iovec iov{const_cast<std::uint8_t*>(data), size};
        // CMSG_SPACE counts the padding after the data, CMSG_LEN below does not: with a 16-byte
        // header and a 12-byte in_pktinfo they give 32 and 28. The alignment lets the buffer be
        // used as a cmsghdr.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        msghdr msg = Message(&to, &iov, control, sizeof control);
        // Needs msg_control and msg_controllen to be set already, since the macro finds the header
        // through them.
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = IPPROTO_IP;
        c->cmsg_type = IP_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_ifindex = static_cast<int>(itf_.index);
        // On sending, ipi_spec_dst is the source address of the datagram. The socket is bound to
        // all addresses and so has no fixed one of its own.
        info.ipi_spec_dst = itf_.address;
        std::memcpy(CMSG_DATA(c), &info, sizeof info);
        if (sendmsg(fd_, &msg, 0) < 0) {
            const int e = errno;
            *errorText = ErrnoText("sendto 255.255.255.255:50000", e);
            return e;
        }
        return 0;
    }

    // A waitMs of 0 only looks and a negative one waits without limit, as poll defines it. A
    // signal gives Interrupted and leaves failure untouched, so the caller can work out the time
    // that remains. A pending socket error also counts as Readable and then comes out of ReadOne.
    Wait WaitReadable(int waitMs, LinkReceive* failure) override {
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, waitMs);
        if (ready > 0) return Wait::Readable;
        if (ready == 0) return Wait::TimedOut;
        const int e = errno;
        if (e == EINTR) return Wait::Interrupted;
        *failure = LinkReceive::Failed(e, ErrnoText("poll", e));
        return Wait::Failed;
    }

    // False means nothing for this link was taken and got is unchanged: a signal, an empty queue
    // or a datagram for another address. True means got holds either a size or a failure.
    bool ReadOne(std::uint8_t* buffer, std::size_t capacity, LinkReceive* got) override {
        iovec iov{buffer, capacity};
        alignas(cmsghdr) char control[256];
        sockaddr_in from{};
        msghdr msg = Message(&from, &iov, control, sizeof control);
        // MSG_TRUNC makes the result the datagram's real length even when the buffer is shorter:
        // with a capacity of 600, a datagram of 700 bytes gives 700 while 600 are stored. The
        // caller must compare the size with its capacity before using the bytes.
        const ssize_t n = recvmsg(fd_, &msg, MSG_TRUNC);
        if (n < 0) {
            const int e = errno;
            if (e == EINTR || e == EAGAIN) return false;
            *got = LinkReceive::Failed(e, ErrnoText("recvfrom", e));
            return true;
        }
        if (!ForUs(msg)) return false;
        *got = LinkReceive::Got(static_cast<std::size_t>(n));
        return true;
    }

private:
    // Sent to the adapter's address or broadcast (limited or the subnet's).
    bool ForUs(msghdr& msg) const {
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
            in_pktinfo info{};
            // Copied out because CMSG_DATA need not be aligned for an in_pktinfo.
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            const in_addr_t to = info.ipi_addr.s_addr;
            return to == itf_.address.s_addr || to == htonl(INADDR_BROADCAST) ||
                   (itf_.hasBroadcast && to == itf_.broadcast.s_addr);
        }
        // Without the control message the destination is unknown, so the datagram is dropped.
        return false;
    }

    int fd_;
    Interface itf_;
};

class IconvCodec : public TextCodec {
public:
    IconvCodec(unsigned cp, std::string name) : cp_(cp), name_(std::move(name)) {}
    unsigned CodePage() const override { return cp_; }
    bool Encode(std::string_view utf8, std::string* bytes) const override {
        return Convert("UTF-8", name_, utf8, bytes);
    }
    bool Decode(std::string_view bytes, std::string* utf8) const override {
        return Convert(name_, "UTF-8", bytes, utf8);
    }

    // Tests the direction towards UTF-8 only; a failed iconv_open for the other direction makes
    // Encode return false.
    static bool Available(const std::string& name) {
        iconv_t cd = iconv_open("UTF-8", name.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) return false;
        iconv_close(cd);
        return true;
    }

private:
    // Whole text or nothing: an invalid or unencodable character fails.
    static bool Convert(const std::string& from, const std::string& to, std::string_view in, std::string* out) {
        // iconv_open takes the target encoding first, the reverse of this method's parameter
        // order.
        iconv_t cd = iconv_open(to.c_str(), from.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) return false;
        // Four output bytes for each input byte and 16 spare: 10 bytes in give room for 56. Should
        // that not suffice, iconv reports an error and the conversion fails instead of being cut
        // short.
        std::string result(in.size() * 4 + 16, '\0');
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = result.data();
        std::size_t dstLeft = result.size();
        bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1) && srcLeft == 0;
        // The call without input writes whatever a stateful encoding needs to return to its
        // initial state. It has to come before the length is taken from dstLeft.
        if (ok) ok = iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<std::size_t>(-1);
        iconv_close(cd);
        if (!ok) return false;
        result.resize(result.size() - dstLeft);
        *out = std::move(result);
        return true;
    }

    unsigned cp_;
    std::string name_;
};

// Fills out from the first interface entry with exactly this IPv4 address. Loopback is not
// excluded here, unlike in ListAdapters.
bool FindInterface(const std::string& address, Interface* out, std::string* error) {
    in_addr want{};
    if (inet_pton(AF_INET, address.c_str(), &want) != 1) {
        *error = "not an IPv4 address: " + address;
        return false;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        *error = ErrnoText("getifaddrs", errno);
        return false;
    }
    bool found = false;
    for (ifaddrs* i = list; i != nullptr && !found; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        const in_addr a = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr;
        if (a.s_addr != want.s_addr) continue;
        found = true;
        out->name = i->ifa_name;
        out->address = a;
        out->index = if_nametoindex(i->ifa_name);
        // ifa_broadaddr shares its storage with the peer address of a point-to-point link, so the
        // flag decides whether it may be read as a broadcast address.
        if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr != nullptr) {
            out->broadcast = reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr;
            out->hasBroadcast = true;
        }
    }
    freeifaddrs(list);
    if (!found) *error = "no interface has the address " + address;
    return found;
}

}  // namespace

struct SystemPlatform::System {
    // Reached through a unique_ptr, so references to the clock stay valid for as long as the
    // platform object lives.
    SteadyClock clock;
};

SystemPlatform::SystemPlatform() : system_(std::make_unique<System>()) {}
SystemPlatform::~SystemPlatform() = default;

// Sockets need no start-up call here, so the answer is fixed and the error text stays untouched.
bool SystemPlatform::Started(std::string*) const { return true; }

// An interface with two IPv4 addresses gives two adapters with the same name and MAC. On failure
// out keeps its former content, as it is cleared only after getifaddrs succeeds.
bool SystemPlatform::ListAdapters(std::vector<Adapter>* out, std::string* error) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        *error = ErrnoText("getifaddrs", errno);
        return false;
    }
    out->clear();
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK)) continue;
        Adapter a;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        a.address = text;
        a.name = i->ifa_name;
        // getifaddrs lists the hardware address as a separate AF_PACKET entry under the same name,
        // hence the second pass. Only a 6-byte address is copied; otherwise mac keeps its initial
        // value.
        for (ifaddrs* k = list; k != nullptr; k = k->ifa_next) {
            if (k->ifa_addr == nullptr || k->ifa_addr->sa_family != AF_PACKET || a.name != k->ifa_name) continue;
            const auto* ll = reinterpret_cast<sockaddr_ll*>(k->ifa_addr);
            if (ll->sll_halen == 6) std::memcpy(a.mac.data(), ll->sll_addr, 6);
        }
        out->push_back(a);
    }
    freeifaddrs(list);
    return true;
}

std::unique_ptr<DatagramLink> SystemPlatform::OpenLink(const Adapter& adapter, OpenFailure* failure,
                                                       std::string* error) {
    *failure = OpenFailure::Other;
    Interface itf;
    if (!FindInterface(adapter.address, &itf, error)) return nullptr;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = ErrnoText("socket", errno);
        return nullptr;
    }
    // Reads errno before close, which may overwrite it. Every failure after the socket exists must
    // leave through here or fd leaks.
    auto fail = [&](const char* what) {
        *error = ErrnoText(what, errno);
        close(fd);
        return nullptr;
    };
    const int one = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) return fail("SO_BROADCAST");
    // Asks the kernel to attach the destination address to received datagrams; without it ForUs
    // would find no control message and drop them all.
    if (setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one) != 0) return fail("IP_PKTINFO");
    // Set before bind, so no datagram from another interface can be queued first. The length
    // includes the terminating null.
    if (setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, itf.name.c_str(), static_cast<socklen_t>(itf.name.size() + 1)) != 0)
        return fail(("SO_BINDTODEVICE " + itf.name).c_str());
    // Room for the replies of a thousand modules answering one search at once.
    const int big = 8 << 20;
    // The forced variant may exceed the system's limit but needs privilege. Without it the plain
    // option asks for the same 8 MiB and the kernel caps it; a smaller buffer does not stop the
    // link from opening.
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &big, sizeof big) != 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(modcfg::exchange::kLocalPort);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // Must be tested before fail runs, because close may change errno.
        if (errno == EADDRINUSE) *failure = OpenFailure::PortBusy;
        return fail("bind to port 60000");
    }
    *failure = OpenFailure::None;
    return std::make_unique<PosixLink>(fd, itf, system_->clock);
}

std::unique_ptr<TextCodec> SystemPlatform::MakeCodec(unsigned codePage, std::string* error) {
    // 1252 becomes "CP1252" and 65001 becomes "UTF-8". For 936 "GBK" is the second choice, and the
    // codec still reports 936 as its code page.
    std::string name = codePage == 65001 ? "UTF-8" : "CP" + std::to_string(codePage);
    if (!IconvCodec::Available(name)) {
        if (codePage == 936 && IconvCodec::Available("GBK")) {
            name = "GBK";
        } else {
            *error = "iconv has no " + name;
            return nullptr;
        }
    }
    return std::make_unique<IconvCodec>(codePage, name);
}

// A fixed value, independent of the locale; MakeCodec can still refuse it where iconv knows
// neither name.
unsigned SystemPlatform::DefaultCodePage() { return 936; }

Clock& SystemPlatform::SystemClock() { return system_->clock; }

bool SystemPlatform::ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    std::string data;
    char buf[65536];
    while (true) {
        // A read may return less than the buffer holds, so only 0 marks the end of the file.
        // Opening a directory succeeds, and the failure then appears here.
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            *error = std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    *bytes = std::move(data);
    return true;
}

// Writes a temporary file and renames it over path, so a reader sees the old content or the new,
// never a part. If path is a symbolic link, the link itself is replaced, not the file it points
// to.
bool SystemPlatform::ReplaceFile(const std::string& path, const std::string& bytes, std::string* error) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    // The temporary file lies in the target's directory because rename cannot cross file systems:
    // "conf/a.bin" gives "conf/.modcfgctl-XXXXXX", and plain "a.bin" gives ".modcfgctl-XXXXXX".
    std::string temp = (slash == std::string::npos ? std::string() : dir) + ".modcfgctl-XXXXXX";
    // mkstemp writes the chosen name into its argument, so it needs a writable, null-terminated
    // copy.
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        *error = ErrnoText(("creating a temporary file in " + dir).c_str(), errno);
        return false;
    }
    temp = name.data();
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the data; done marks where the next call goes on. Empty
        // bytes skip the loop and leave an empty file.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = ErrnoText("write", errno);
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // mkstemp creates the file readable by its owner only. The new mode applies whatever mode the
    // replaced file had.
    fchmod(fd, 0644);
    // The data must be on disk before the rename, or a crash could leave the new name with
    // incomplete content.
    if (fsync(fd) != 0 || close(fd) != 0) {
        *error = ErrnoText("write", errno);
        unlink(temp.c_str());
        return false;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        *error = ErrnoText("rename", errno);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

bool SystemPlatform::FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

std::unique_ptr<AppendFile> SystemPlatform::OpenAppend(const std::string& path, std::string* error) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<PosixAppendFile>(fd);
}

LocalTime SystemPlatform::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.offsetMinutes = static_cast<int>(tm.tm_gmtoff / 60);
    return t;
}

void SystemPlatform::CatchInterrupts() {
    // Without SA_RESTART, so a wait the signal interrupts returns.
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

int SystemPlatform::Interrupts() { return g_interrupts; }

}  // namespace modcfgctl
