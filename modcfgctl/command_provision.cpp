// `provision`: the production line. Checks everything it was given before it
// sends anything, resumes from its log, runs the provisioning loop
// (provisioner.h) until Ctrl+C, --count or an exhausted pool, and logs and
// prints one line per outcome.
#include <cstdio>

#include "modcfgctl/output.h"
#include "modcfgctl/provisioner.h"
#include "modcfgctl/record_fields.h"
#include "modcfgctl/tool.h"
#include "modcfgctl/tool_class.h"

namespace modcfgctl {

namespace RL = modcfg::RecordLayout;

namespace {

// The longest name a record holds: 20 bytes and its zero.
constexpr std::size_t kLongestName = RL::kDeviceNameWidth - 1;

const char* StopName(ProvisionSummary::Stop stop) {
    switch (stop) {
    case ProvisionSummary::Stop::Count: return "count";
    case ProvisionSummary::Stop::Interrupted: return "interrupted";
    case ProvisionSummary::Stop::PoolExhausted: return "pool exhausted";
    case ProvisionSummary::Stop::LogFailed: return "log failed";
    case ProvisionSummary::Stop::SocketError: return "socket error";
    }
    return "interrupted";
}

// Logs each outcome (before it is printed) and prints it.
class LineEvents : public ProvisionEvents {
public:
    LineEvents(Platform& p, ResultPrinter& printer, std::ostream& err, const TextCodec& codec, AppendFile* log)
        : p_(p), printer_(printer), err_(err), codec_(codec), log_(log) {}

    bool Outcome(const ProvisionOutcome& o) override {
        const LocalTime now = p_.Now();
        const std::string time = IsoTime(now);
        const std::string address = o.hasAddress ? AddressText(o.address) : "";
        const Cell name = Cell::Bytes(codec_, o.name);
        bool logged = true;
        if (log_ != nullptr) {
            const LogLine line{time, o.mac, address, name.Shown(), o.result, o.detail};
            std::string why;
            logged = log_->Append(FormatLogLine(line), &why);
            if (!logged) err_ << "modcfgctl: cannot write the log: " << why << "\n";
        }
        printer_.Begin();
        printer_.Member("kind", Cell::Text("outcome"));
        printer_.Member("time", Cell::Text(time));
        printer_.Member("mac", Cell::Text(modcfg::FormatMac(o.mac)));
        printer_.Member("address", o.hasAddress ? Cell::Text(address) : Cell::Null());
        printer_.Member("name", o.hasAddress ? name : Cell::Null());
        printer_.Member("result", Cell::Text(ResultName(o.result)));
        printer_.Member("detail", Cell::Text(o.detail));
        printer_.Member("attempt", Cell::Number(o.attempt));
        printer_.Member("number", o.number ? Cell::Number(static_cast<std::int64_t>(o.number)) : Cell::Null());
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", now.hour, now.minute, now.second);
        std::string result = ResultName(o.result);
        result.resize(7, ' ');
        printer_.Line(std::string(clock) + "  " + result + "  " + modcfg::FormatMac(o.mac) + "  " +
                      (o.hasAddress ? address : "-") + "  " + (o.hasAddress ? name.Shown() : "-") + "  " +
                      Cell::Text(o.detail).Shown());
        printer_.End();
        return logged;
    }

    int Interrupts() override { return p_.Interrupts(); }

    void Note(const std::string& text) override { err_ << "modcfgctl: " << text << "\n" << std::flush; }

private:
    Platform& p_;
    ResultPrinter& printer_;
    std::ostream& err_;
    const TextCodec& codec_;
    AppendFile* log_;
};

}  // namespace

int Tool::Provision() {
    if (!Has("--from")) throw BadInput("provision: --from TEMPLATE.cfg is required");
    if (!Has("--ip-pool")) throw BadInput("provision: --ip-pool FIRST-LAST is required");
    ProvisionOptions o;
    o.templ = ReadCfg(Option("--from"));
    std::string why;
    if (!ParsePool(Option("--ip-pool"), &o.pool, &why)) throw BadInput(why);
    o.intervalMs = static_cast<int>(NumberOption("--interval-ms", 100, 3600000, 2000, "a number of milliseconds"));
    o.count = static_cast<std::size_t>(NumberOption("--count", 1, 100000000, 0, "a number"));
    o.jobs = static_cast<std::size_t>(NumberOption("--jobs", 1, 1024, 8, "a number"));
    o.retries = static_cast<int>(NumberOption("--retries", 0, 1000, 2, "a number"));

    // The template with an address of the pool passes the window's check.
    modcfg::DeviceConfig probe = o.templ;
    StoreAddress(probe.data() + RL::kIpAddress, o.pool.first);
    const std::string refused = AddressCheckError(probe);
    if (!refused.empty()) throw BadInput("the template " + Option("--from") + " is refused: " + refused);

    // What earlier runs did.
    ProvisionHistory history;
    std::string logText;
    const bool logged = Has("--log") && p_.FileExists(Option("--log"));
    if (Has("--log") && Option("--log").empty()) throw BadInput("--log needs a file name");
    if (logged) {
        if (!p_.ReadWholeFile(Option("--log"), &logText, &why))
            throw BadInput("cannot read the log " + Option("--log") + ": " + why);
        if (!ParseLog(logText, &history, &why)) throw BadInput("the log " + Option("--log") + ": " + why);
    }

    if (Has("--name")) {
        NamePattern pattern;
        if (!pattern.Parse(Option("--name"), &why)) throw BadInput(why);
        const std::uint64_t last = FirstNumber(history) + o.pool.Size() - 1;
        std::size_t bytes = 0;
        if (!pattern.LongestName(*codec_, last, &bytes, &why)) throw BadInput(why);
        if (bytes > kLongestName)
            throw BadInput("--name: '" + Option("--name") + "' gives names of up to " + std::to_string(bytes) +
                           " bytes in code page " + std::to_string(codec_->CodePage()) + " (number " +
                           std::to_string(last) + "), more than the " + std::to_string(kLongestName) + " a name holds");
        o.names = pattern;
    }

    adapter_ = ChooseAdapter();
    modcfg::Ipv4Bytes own{};
    ParseDottedAddress(adapter_.address, &own);
    const std::string badPool = PoolCheckError(o.pool, o.templ, AddressValue(own.data()));
    if (!badPool.empty()) throw BadInput(badPool);

    // The log: a last line cut by a power loss is dropped, a new log gets its header.
    std::unique_ptr<AppendFile> log;
    if (Has("--log")) {
        if (history.cutLine) {
            const std::size_t end = logText.rfind('\n');
            const std::string kept = end == std::string::npos ? std::string() : logText.substr(0, end + 1);
            Cell cut = Cell::Text(logText.substr(kept.size()));
            if (!p_.ReplaceFile(Option("--log"), kept, &why))
                throw BadInput("cannot repair the log " + Option("--log") + ": " + why);
            err_ << "modcfgctl: the last line of the log was cut off (a power loss?) and is dropped: " << cut.Shown()
                 << "\n";
            logText = kept;
        }
        log = p_.OpenAppend(Option("--log"), &why);
        if (!log) throw BadInput("cannot write the log " + Option("--log") + ": " + why);
        if (logText.empty() && !log->Append(kLogHeader, &why))
            throw BadInput("cannot write the log " + Option("--log") + ": " + why);
    }

    Open();
    o.pcMac = adapter_.mac;
    LineEvents events(p_, printer_, err_, *codec_, log.get());
    err_ << "modcfgctl: provisioning on " << adapter_.address << ", pool " << AddressText(o.pool.first) << "-"
         << AddressText(o.pool.last) << ", a search every " << o.intervalMs << " ms"
         << (history.lines ? ", resuming after " + std::to_string(history.done.size()) + " modules done" : "")
         << "; Ctrl+C stops\n"
         << std::flush;
    p_.CatchInterrupts();
    const ProvisionSummary s = RunProvision(*exchanger_, p_.SystemClock(), *codec_, o, history, events);

    const std::size_t done = s.ok + s.already;
    std::vector<Cell> left;
    std::string leftText;
    for (const modcfg::MacAddress& m : s.leftFailed) {
        left.push_back(Cell::Text(modcfg::FormatMac(m)));
        leftText += (leftText.empty() ? "" : ", ") + modcfg::FormatMac(m);
    }
    printer_.Begin();
    printer_.Member("kind", Cell::Text("summary"));
    printer_.Member("stopped", Cell::Text(StopName(s.stop)));
    printer_.Member("why", s.why.empty() ? Cell::Null() : Cell::Text(s.why));
    printer_.Member("done", Cell::Number(static_cast<std::int64_t>(done)));
    printer_.Member("ok", Cell::Number(static_cast<std::int64_t>(s.ok)));
    printer_.Member("already", Cell::Number(static_cast<std::int64_t>(s.already)));
    printer_.Member("failures", Cell::Number(static_cast<std::int64_t>(s.failures)));
    printer_.BeginList("leftFailed");
    for (const Cell& c : left) printer_.Element(c);
    printer_.EndList();
    printer_.Member("rounds", Cell::Number(static_cast<std::int64_t>(s.rounds)));
    printer_.Member("freeAddresses", Cell::Number(static_cast<std::int64_t>(s.freeAddresses)));
    printer_.Line("stopped (" + std::string(StopName(s.stop)) + "): " + std::to_string(done) + " modules done (" +
                  std::to_string(s.ok) + " ok, " + std::to_string(s.already) + " already); failed attempts: " +
                  std::to_string(s.failures) + "; searches: " + std::to_string(s.rounds));
    printer_.Line(s.leftFailed.empty() ? std::string("no module left failed")
                                       : std::to_string(s.leftFailed.size()) + " left failed: " + leftText);
    printer_.Line("pool " + AddressText(o.pool.first) + "-" + AddressText(o.pool.last) + ": " +
                  std::to_string(s.freeAddresses) + " addresses free");
    printer_.End();
    if (s.stop == ProvisionSummary::Stop::PoolExhausted || s.stop == ProvisionSummary::Stop::LogFailed ||
        s.stop == ProvisionSummary::Stop::SocketError)
        return kExitFailed;
    return s.leftFailed.empty() ? kExitOk : kExitFailed;
}

}  // namespace modcfgctl
