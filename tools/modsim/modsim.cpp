// modsim: answers the module configuration protocol on UDP like one or many
// modules, for the end-to-end tests and for trying the configuration tool
// without hardware.
//
// It sends replies to the requester's address or to the broadcast address,
// and shows faults on demand. It refuses to run in the initial network
// namespace and without an explicit bind address: it is meant for a private
// namespace (ip netns exec NS modsim --bind ADDR ...), where its broadcasts
// reach only that namespace's links.
//
// What it received and the records it holds are written to a state folder
// (--state-dir) for tests to read back:
//   requests.log        one line per datagram: "<n> <ip>:<port> <size> <hex>"
//   last_request.bin    the bytes of the latest datagram
//   records/<MAC>.bin   each module's current 204-byte record (MAC with '-')
//   stats               "requests N", "replies N", "foreign N"
#include <arpa/inet.h>
#include <dirent.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

#include "tools/modsim/sim_module.h"

namespace modsim {
namespace {

using Clock = std::chrono::steady_clock;

// Set by the handler and read by the loop in Run. A store to a volatile sig_atomic_t is one of the
// few things a signal handler may do, so all clean-up waits for the loop to end.
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

const char kUsage[] =
    "usage: modsim --bind ADDR [options]\n"
    "  --bind ADDR          address of an interface of this (private) namespace; required\n"
    "  --port N             UDP port to answer on (50000)\n"
    "  --module SPEC        one module; SPEC is comma-separated key=value:\n"
    "                       name=TEXT ip=A.B.C.D mac=XX:XX:XX:XX:XX:XX ver=N record=FILE twoport\n"
    "                       reply=sender|broadcast, and faults:\n"
    "                       silent delay=MS dup=N wrongmac code=N datalen=N trunc=N overlong=N\n"
    "                       flip=N (data byte) pcmac=MAC stray for=search|get|set|reset|any\n"
    "                       reboot=MS (deaf for MS after answering a SetAll or SetBasic)\n"
    "                       appear=MS (arrives MS after the start: hears nothing before)\n"
    "                       corrupt=N (set: keeps and echoes the record with data byte N flipped)\n"
    "  --count N[,SPEC]     N generated modules (names ZQ-0001.., MACs 02:5A:51:00:xx:xx),\n"
    "                       SPEC (faults, reply=, ver=, ip= for one factory address) applied to each\n"
    "  --arrive N:MS        the generated modules arrive N at a time, a batch every MS\n"
    "                       (the first at the start)\n"
    "  --reply sender|broadcast   default reply address for all modules (sender)\n"
    "  --reboot MS          reboot time of every module after a SetAll or SetBasic (0)\n"
    "  --pace MS            gap between the replies of successive modules (0: none)\n"
    "  --lead MS            wait before the first reply to each request (0)\n"
    "  --foreign N:MS       after each request send N foreign datagrams MS apart\n"
    "  --state-dir DIR      write requests and records there\n"
    "  --quiet              no per-request lines on stdout\n"
    "  --demo               add a handful of modules (one two-port, one replying to the\n"
    "                       broadcast address, one with a Chinese name in GBK)\n"
    "Prints \"modsim: ready ...\" on stdout when it listens.\n";

// Ends the process with status 2. It is called only during start-up, before the loop in Run, and
// being noreturn it lets callers go on after a check without an else branch. std::exit does not
// destroy the callers' local objects.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "modsim: %s\n", message.c_str());
    std::exit(2);
}

// True when this process runs in a network namespace made with
// `ip netns add` (one of the names under /run/netns): a private namespace whose
// links the caller created. Anywhere else (the machine's own network, or a
// namespace that cannot be told apart from it) the simulator refuses to run.
bool InNamedNetworkNamespace() {
    // A namespace is identified by the device and inode pair that stat gives for its /proc entry;
    // equal pairs mean the same namespace.
    struct stat self {};
    if (stat("/proc/self/ns/net", &self) != 0) return false;
    struct stat init {};
    // Sharing the namespace of process 1 is refused even if that namespace also has a name. When
    // the entry of process 1 cannot be read, this test is skipped and the scan of names below
    // decides.
    if (stat("/proc/1/ns/net", &init) == 0 && init.st_dev == self.st_dev && init.st_ino == self.st_ino) return false;
    for (const char* dir : {"/run/netns", "/var/run/netns"}) {
        DIR* d = opendir(dir);
        if (d == nullptr) continue;
        bool found = false;
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            struct stat ns {};
            const std::string path = std::string(dir) + "/" + e->d_name;
            // `ip netns add` mounts the namespace over the file of that name, so stat returns the
            // namespace's own device and inode. The loop runs on after a match so that closedir is
            // reached in one place.
            if (stat(path.c_str(), &ns) == 0 && ns.st_dev == self.st_dev && ns.st_ino == self.st_ino) found = true;
        }
        closedir(d);
        if (found) return true;
    }
    return false;
}

// Empty pieces are dropped: "ver=3,,twoport," gives two items, and an empty string gives none.
// There is no escape character, so a value inside a module spec cannot contain a comma.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, sep))
        if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// Accepts decimal, 0x hexadecimal and leading-0 octal, so "010" is 8. The whole text must be used
// up ("20ms" fails), and negative values are refused, which leaves -1 free to mean "not given" in
// ModuleSpec.
long Number(const std::string& key, const std::string& v) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    const long n = std::strtol(v.c_str(), &end, 0);
    if (v.empty() || *end != '\0' || errno != 0 || n < 0) Fail("bad number for " + key + ": " + v);
    return n;
}

struct ModuleSpec {
    std::string name;
    bool hasIp = false;
    std::uint8_t ip[4] = {0, 0, 0, 0};
    bool hasMac = false;
    MacAddress mac{};
    int version = -1;
    std::string recordFile;
    bool twoPorts = false;
    bool hasReply = false;
    ReplyTo replyTo = ReplyTo::Sender;
    int rebootMs = -1;  // -1: the simulator's --reboot
    int appearMs = -1;  // -1: from the start (or as --arrive says)
    Faults faults;
};

void ApplyKey(ModuleSpec& s, const std::string& item) {
    const std::size_t eq = item.find('=');
    const std::string key = item.substr(0, eq);
    const std::string v = eq == std::string::npos ? "" : item.substr(eq + 1);
    Faults& f = s.faults;
    if (key == "name")
        s.name = v;
    else if (key == "ip") {
        if (!ParseIpv4(v, s.ip)) Fail("bad ip: " + v);
        s.hasIp = true;
    } else if (key == "mac") {
        if (!ParseMac(v, &s.mac)) Fail("bad mac: " + v);
        s.hasMac = true;
    } else if (key == "ver")
        s.version = static_cast<int>(Number(key, v)) & 0xFF;
    else if (key == "record")
        s.recordFile = v;
    else if (key == "twoport")
        s.twoPorts = true;
    else if (key == "reply") {
        if (v != "sender" && v != "broadcast") Fail("reply must be sender or broadcast");
        s.hasReply = true;
        s.replyTo = v == "broadcast" ? ReplyTo::Broadcast : ReplyTo::Sender;
    } else if (key == "silent")
        f.silent = true;
    else if (key == "delay")
        f.delayMs = static_cast<int>(Number(key, v));
    else if (key == "dup")
        f.copies = static_cast<int>(Number(key, v));
    else if (key == "wrongmac")
        f.wrongMac = true;
    else if (key == "code")
        f.code = static_cast<int>(Number(key, v));
    else if (key == "datalen")
        f.dataLength = static_cast<int>(Number(key, v));
    else if (key == "trunc")
        f.truncate = static_cast<std::size_t>(Number(key, v));
    else if (key == "overlong")
        f.overLong = static_cast<std::size_t>(Number(key, v));
    else if (key == "flip")
        f.flip = static_cast<std::size_t>(Number(key, v));
    else if (key == "pcmac") {
        MacAddress m;
        if (!ParseMac(v, &m)) Fail("bad pcmac: " + v);
        f.pcMac = m;
    } else if (key == "stray")
        f.stray = true;
    else if (key == "reboot")
        s.rebootMs = static_cast<int>(Number(key, v));
    else if (key == "appear")
        s.appearMs = static_cast<int>(Number(key, v));
    else if (key == "corrupt")
        f.corrupt = static_cast<std::size_t>(Number(key, v));
    else if (key == "for") {
        if (v == "any")
            f.scope = FaultScope::Any;
        else if (v == "search")
            f.scope = FaultScope::Search;
        else if (v == "get")
            f.scope = FaultScope::Get;
        else if (v == "set")
            f.scope = FaultScope::Set;
        else if (v == "reset")
            f.scope = FaultScope::Reset;
        else
            Fail("for= must be search, get, set, reset or any");
    } else
        Fail("unknown module key: " + key);
}

// A module spec from its comma-separated key=value items.
ModuleSpec ParseSpec(const std::string& text) {
    ModuleSpec s;
    for (const std::string& item : Split(text, ',')) ApplyKey(s, item);
    return s;
}

Module MakeModule(const ModuleSpec& s, ReplyTo defaultReply, int defaultRebootMs) {
    Module m;
    m.mac = s.mac;
    m.version = s.version >= 0 ? s.version : 12;
    if (!s.recordFile.empty()) {
        std::ifstream in(s.recordFile, std::ios::binary);
        in.read(reinterpret_cast<char*>(m.record.data()), static_cast<std::streamsize>(m.record.size()));
        if (in.gcount() != static_cast<std::streamsize>(m.record.size()))
            Fail("record file needs 204 bytes: " + s.recordFile);
        if (!s.name.empty()) {  // a given name wins over the file's
            for (std::size_t i = 0; i < 21; ++i) m.record[5 + i] = i < s.name.size() && i < 20 ? s.name[i] : 0;
        }
        if (s.hasIp) std::memcpy(&m.record[32], s.ip, 4);
    } else {
        m.record = DefaultRecord(s.name, s.mac, s.ip, m.version, s.twoPorts);
    }
    m.factory = m.record;
    m.faults = s.faults;
    m.replyTo = s.hasReply ? s.replyTo : defaultReply;
    m.rebootMs = s.rebootMs >= 0 ? s.rebootMs : defaultRebootMs;
    m.appearMs = s.appearMs >= 0 ? s.appearMs : 0;
    return m;
}

struct Options {
    std::string bind;
    int port = 50000;
    std::vector<ModuleSpec> modules;
    ReplyTo reply = ReplyTo::Sender;
    int paceMs = 0;
    int leadMs = 0;
    int rebootMs = 0;
    int foreignCount = 0;
    int foreignMs = 0;
    int arriveBatch = 0;
    int arriveEveryMs = 0;
    std::string stateDir;
    bool quiet = false;
};

// A handful of modules for trying the tool without hardware.
void AddDemoModules(Options& o) {
    const char* specs[] = {
        "name=ZQ7730-Lab1,ip=192.168.1.50,mac=02:5A:51:10:00:01,ver=21",
        "name=ZQ7730-Lab2,ip=192.168.1.51,mac=02:5A:51:10:00:02,ver=21,twoport",
        "name=Pump-Station,ip=10.20.0.7,mac=02:5A:51:10:00:03,ver=18",
        "name=Boiler-Ctl,ip=10.20.0.8,mac=02:5A:51:10:00:04,ver=19,reply=broadcast",
    };
    for (const char* spec : specs) o.modules.push_back(ParseSpec(spec));
    // "网关模块" in the GBK code page, as a Chinese module names itself
    ModuleSpec chinese = ParseSpec("ip=10.20.0.9,mac=02:5A:51:10:00:05,ver=20,twoport");
    // Written as hex escapes so that the bytes do not depend on the encoding of this source file.
    chinese.name = "\xCD\xF8\xB9\xD8\xC4\xA3\xBF\xE9";
    o.modules.push_back(chinese);
}

Options ParseArgs(int argc, char** argv) {
    Options o;
    std::vector<std::pair<long, std::string>> counts;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail("missing value for " + a);
            return argv[++i];
        };
        if (a == "--bind")
            o.bind = value();
        else if (a == "--port")
            o.port = static_cast<int>(Number(a, value()));
        else if (a == "--module")
            o.modules.push_back(ParseSpec(value()));
        else if (a == "--count") {
            const std::string v = value();
            const std::size_t comma = v.find(',');
            counts.emplace_back(Number(a, v.substr(0, comma)), comma == std::string::npos ? "" : v.substr(comma + 1));
        } else if (a == "--reply") {
            const std::string v = value();
            if (v != "sender" && v != "broadcast") Fail("--reply must be sender or broadcast");
            o.reply = v == "broadcast" ? ReplyTo::Broadcast : ReplyTo::Sender;
        } else if (a == "--pace")
            o.paceMs = static_cast<int>(Number(a, value()));
        else if (a == "--lead")
            o.leadMs = static_cast<int>(Number(a, value()));
        else if (a == "--reboot")
            o.rebootMs = static_cast<int>(Number(a, value()));
        else if (a == "--foreign") {
            const std::string v = value();
            const std::size_t colon = v.find(':');
            if (colon == std::string::npos) Fail("--foreign needs N:MS");
            o.foreignCount = static_cast<int>(Number(a, v.substr(0, colon)));
            o.foreignMs = static_cast<int>(Number(a, v.substr(colon + 1)));
        } else if (a == "--arrive") {
            const std::string v = value();
            const std::size_t colon = v.find(':');
            if (colon == std::string::npos) Fail("--arrive needs N:MS");
            o.arriveBatch = static_cast<int>(Number(a, v.substr(0, colon)));
            o.arriveEveryMs = static_cast<int>(Number(a, v.substr(colon + 1)));
            if (o.arriveBatch == 0) Fail("--arrive needs at least one module a batch");
        } else if (a == "--state-dir")
            o.stateDir = value();
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--demo")
            AddDemoModules(o);
        else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else
            Fail("unknown option " + a + "\n" + kUsage);
    }
    // Explicit modules without a name, address or MAC get distinct ones.
    for (std::size_t k = 0; k < o.modules.size(); ++k) {
        ModuleSpec& s = o.modules[k];
        const auto n = static_cast<std::uint8_t>(k + 1);
        if (s.name.empty()) s.name = "ZQ-M" + std::to_string(k + 1);
        if (!s.hasMac) s.mac = {0x02, 0x5A, 0x51, 0xFF, 0x00, n};
        if (!s.hasIp) {
            s.ip[0] = 192;
            s.ip[1] = 168;
            s.ip[2] = 1;
            s.ip[3] = static_cast<std::uint8_t>(200 + n);
        }
    }
    int generated = 0;
    for (const auto& [n, spec] : counts) {
        for (long k = 0; k < n; ++k, ++generated) {
            ModuleSpec s = ParseSpec(spec);
            const int g = generated + 1;
            char name[24];
            std::snprintf(name, sizeof name, "ZQ-%04d", g);
            s.name = name;
            s.mac = {0x02, 0x5A, 0x51, 0x00, static_cast<std::uint8_t>(g >> 8), static_cast<std::uint8_t>(g)};
            s.hasMac = true;
            if (!s.hasIp) {  // ip= in SPEC: every module at that one (factory) address
                s.ip[0] = 192;
                s.ip[1] = 168;
                s.ip[2] = static_cast<std::uint8_t>(10 + g / 250);
                s.ip[3] = static_cast<std::uint8_t>(1 + g % 250);
                s.hasIp = true;
            }
            if (s.version < 0) s.version = 10 + g % 50;
            if (s.appearMs < 0 && o.arriveBatch > 0) s.appearMs = (generated / o.arriveBatch) * o.arriveEveryMs;
            o.modules.push_back(s);
        }
    }
    return o;
}

// ---- state folder ---------------------------------------------------------------

class State {
public:
    // An empty folder name leaves log_ null and turns every method into a no-op. The mkdir results
    // are ignored because the folders may exist already; opening the log is what proves the folder
    // usable. Mode "w" drops the log of an earlier run.
    explicit State(std::string dir) : dir_(std::move(dir)) {
        if (dir_.empty()) return;
        mkdir(dir_.c_str(), 0755);
        mkdir((dir_ + "/records").c_str(), 0755);
        log_ = std::fopen((dir_ + "/requests.log").c_str(), "w");
        if (log_ == nullptr) Fail("cannot write " + dir_ + "/requests.log");
    }
    // The object owns log_, so it must not be copied: each copy would close the same file.
    ~State() {
        if (log_ != nullptr) std::fclose(log_);
    }
    // Run calls this before any module answers, and the log is flushed here, so a test that has
    // received a reply can already read the request behind it. An empty datagram is logged with
    // size 0 and no hex digits.
    void Request(unsigned long n, const sockaddr_in& from, const std::uint8_t* d, std::size_t size) {
        if (log_ == nullptr) return;
        char addr[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &from.sin_addr, addr, sizeof addr);
        std::fprintf(log_, "%lu %s:%u %zu ", n, addr, ntohs(from.sin_port), size);
        for (std::size_t i = 0; i < size; ++i) std::fprintf(log_, "%02x", d[i]);
        std::fputc('\n', log_);
        std::fflush(log_);
        WriteFile("last_request.bin", d, size);
    }
    // The file name comes from the MAC alone, so modules given the same MAC share one file and the
    // latest write stays.
    void Record(const Module& m) {
        if (dir_.empty()) return;
        char name[40];
        std::snprintf(name, sizeof name, "records/%02X-%02X-%02X-%02X-%02X-%02X.bin", m.mac[0], m.mac[1], m.mac[2],
                      m.mac[3], m.mac[4], m.mac[5]);
        WriteFile(name, m.record.data(), m.record.size());
    }
    // first/last_send_ms: wall-clock milliseconds of the first and the last
    // datagram sent for the latest request (for timing from outside).
    void Stats(unsigned long requests, unsigned long replies, unsigned long foreign, long long firstMs,
               long long lastMs) {
        if (dir_.empty()) return;
        char text[192];
        // The labels and line ends take 57 characters and five numbers at most 20 each, 157 in
        // all. The text is never cut, so n can serve as the size to write.
        const int n = std::snprintf(text, sizeof text,
                                    "requests %lu\nreplies %lu\nforeign %lu\nfirst_send_ms %lld\nlast_send_ms %lld\n",
                                    requests, replies, foreign, firstMs, lastMs);
        WriteFile("stats", reinterpret_cast<const std::uint8_t*>(text), static_cast<std::size_t>(n));
    }

private:
    // Written whole under a temporary name, then renamed, so a reader never
    // sees half a file.
    void WriteFile(const std::string& name, const std::uint8_t* d, std::size_t size) {
        // The temporary file lies in the same folder as its target, which keeps both on one file
        // system, as rename requires.
        const std::string path = dir_ + "/" + name, tmp = path + ".tmp";
        FILE* f = std::fopen(tmp.c_str(), "wb");
        // A file that cannot be opened is skipped, so trouble in the state folder does not stop
        // the simulator from answering.
        if (f == nullptr) return;
        std::fwrite(d, 1, size, f);
        std::fclose(f);
        std::rename(tmp.c_str(), path.c_str());
    }
    std::string dir_;
    FILE* log_ = nullptr;
};

// ---- network --------------------------------------------------------------------

// The interface holding `address`; fails when none of this namespace does.
std::string InterfaceOf(const std::string& address) {
    in_addr want{};
    if (inet_pton(AF_INET, address.c_str(), &want) != 1) Fail("--bind needs an IPv4 address: " + address);
    if (want.s_addr == htonl(INADDR_ANY) || want.s_addr == htonl(INADDR_BROADCAST))
        Fail("--bind needs the address of an interface, not " + address);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) Fail("cannot list interfaces");
    std::string name;
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        // The list has one entry per address, and an interface without an address has a null
        // pointer here.
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        if (reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr == want.s_addr) {
            name = i->ifa_name;
            break;
        }
    }
    freeifaddrs(list);
    if (name.empty()) Fail("no interface of this namespace has the address " + address);
    return name;
}

// A socket that receives unicast and broadcast datagrams on the interface of
// the bind address (a Linux socket bound to the unicast address would miss
// the broadcast requests), and sends from it.
int OpenSocket(const std::string& address, int port) {
    // Returns a descriptor that the caller must close; every failure that matters ends the
    // process.
    const std::string ifname = InterfaceOf(address);
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) Fail(std::string("socket: ") + std::strerror(errno));
    const int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) Fail("SO_BROADCAST failed");
    if (setsockopt(s, SOL_SOCKET, SO_BINDTODEVICE, ifname.c_str(), static_cast<socklen_t>(ifname.size() + 1)) != 0)
        Fail("cannot bind to device " + ifname + ": " + std::strerror(errno));
    // Asks for 4194304 bytes each way. The kernel may grant less, and the results are not checked
    // because smaller buffers still work.
    const int big = 4 << 20;  // bursts of replies and requests
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        Fail("bind to port " + std::to_string(port) + " on " + ifname + ": " + std::strerror(errno));
    return s;
}

// One datagram waiting to be sent. std::greater with this operator puts the earliest on top of the
// queue. A priority_queue does not keep the order of equal elements, so the unique seq makes
// datagrams due at the same instant leave in the order they were queued.
struct Pending {
    Clock::time_point when;
    unsigned long seq;
    std::vector<std::uint8_t> bytes;
    sockaddr_in to;
    bool foreign;
    bool operator>(const Pending& o) const { return when != o.when ? when > o.when : seq > o.seq; }
};

int Run(const Options& o) {
    std::vector<Module> modules;
    for (const ModuleSpec& s : o.modules) modules.push_back(MakeModule(s, o.reply, o.rebootMs));
    // Until when each module is restarting and hears nothing.
    std::vector<Clock::time_point> deafUntil(modules.size());
    State state(o.stateDir);
    for (const Module& m : modules) state.Record(m);

    const int sock = OpenSocket(o.bind, o.port);
    const auto started = Clock::now();  // the modules' appearance times count from here
    std::printf("modsim: ready %s:%d modules=%zu\n", o.bind.c_str(), o.port, modules.size());
    std::fflush(stdout);

    std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> pending;
    unsigned long seq = 0, requests = 0, replies = 0, foreign = 0;
    long long firstSendMs = 0, lastSendMs = 0;
    bool firstOfRequest = true;
    auto wallMs = [] {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
    bool statsDirty = true;
    std::vector<std::uint8_t> buf(65536);

    while (!g_stop) {
        // Send what is due.
        const auto now = Clock::now();
        while (!pending.empty() && pending.top().when <= now) {
            const Pending& p = pending.top();
            const ssize_t n =
                sendto(sock, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
            if (n < 0 && !o.quiet) std::fprintf(stderr, "modsim: sendto: %s\n", std::strerror(errno));
            if (n >= 0) (p.foreign ? foreign : replies)++;
            lastSendMs = wallMs();
            if (firstOfRequest) {
                firstSendMs = lastSendMs;
                firstOfRequest = false;
            }
            pending.pop();
            statsDirty = true;
        }
        if (pending.empty() && statsDirty) {
            state.Stats(requests, replies, foreign, firstSendMs, lastSendMs);
            statsDirty = false;
        }
        int timeout = 200;
        if (!pending.empty()) {
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(pending.top().when - Clock::now()).count();
            timeout = wait < 0 ? 0 : static_cast<int>(wait);
        }
        pollfd pfd{sock, POLLIN, 0};
        const int ready = poll(&pfd, 1, timeout);
        if (ready <= 0 || !(pfd.revents & POLLIN)) continue;

        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t got = recvfrom(sock, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (got < 0) continue;
        ++requests;
        statsDirty = true;
        firstOfRequest = true;
        const std::size_t size = static_cast<std::size_t>(got);
        state.Request(requests, from, buf.data(), size);
        if (!o.quiet) {
            std::printf("modsim: request %lu from %s:%u, %zu bytes, code %d\n", requests, inet_ntoa(from.sin_addr),
                        ntohs(from.sin_port), size, size > 16 ? buf[16] : -1);
            std::fflush(stdout);
        }

        const auto start = Clock::now();
        int answered = 0;
        for (std::size_t k = 0; k < modules.size(); ++k) {
            Module& m = modules[k];
            if (deafUntil[k] > start) continue;                                     // restarting
            if (start < started + std::chrono::milliseconds(m.appearMs)) continue;  // not on the line yet
            bool changed = false;
            std::vector<Outgoing> out = Answer(m, buf.data(), size, &changed);
            if (changed) state.Record(m);
            if (out.empty()) continue;
            const std::uint8_t code = size > 16 ? buf[16] : 0;
            if (m.rebootMs > 0 && (code == 1 || code == 5))
                deafUntil[k] =
                    start + std::chrono::milliseconds(static_cast<long>(o.leadMs) + out.back().delayMs + m.rebootMs);
            const auto base =
                start + std::chrono::milliseconds(static_cast<long>(o.leadMs) + static_cast<long>(o.paceMs) * answered);
            ++answered;
            for (Outgoing& g : out) {
                sockaddr_in to = from;
                if (g.to == ReplyTo::Broadcast) to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
                pending.push({base + std::chrono::milliseconds(g.delayMs), seq++, std::move(g.bytes), to, false});
            }
        }
        for (int k = 0; k < o.foreignCount; ++k) {
            pending.push({start + std::chrono::milliseconds(static_cast<long>(o.foreignMs) * (k + 1)), seq++,
                          ForeignDatagram(static_cast<unsigned>(k)), from, true});
        }
    }
    state.Stats(requests, replies, foreign, firstSendMs, lastSendMs);
    close(sock);
    return 0;
}

}  // namespace
}  // namespace modsim

// The bind address and the namespace are checked before Run, which is where files are written and
// the socket is opened, so a refused start leaves nothing behind.
int main(int argc, char** argv) {
    using namespace modsim;
    const Options o = ParseArgs(argc, argv);
    if (o.bind.empty()) Fail(std::string("--bind ADDR is required\n") + kUsage);
    if (!InNamedNetworkNamespace())
        Fail(
            "refusing to run outside a private network namespace; run it inside one made with "
            "`ip netns add NS`: ip netns exec NS modsim --bind ADDR ...");
    // Installed before Run, so a signal during start-up only sets the flag and the program still
    // leaves through the normal clean-up.
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);
    // A test that closes its end of the output pipe would otherwise kill the simulator at its next
    // printed line.
    signal(SIGPIPE, SIG_IGN);
    return Run(o);
}
