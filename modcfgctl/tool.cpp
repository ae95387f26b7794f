// The commands of modcfgctl (see tool.h).
#include "modcfgctl/tool.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "modcfg/record/cfg_file.h"
#include "modcfg/wire/exchange_engine.h"
#include "modcfg/wire/search_handler.h"
#include "modcfgctl/exchanger.h"
#include "modcfgctl/output.h"
#include "modcfgctl/plan_csv.h"
#include "modcfgctl/read_modify_write.h"
#include "modcfgctl/record_fields.h"

namespace modcfgctl {

using modcfg::ConfigCommand;
using modcfg::DeviceConfig;
using modcfg::MacAddress;

namespace {

const char kProgramHelp[] =
    "usage: modcfgctl [--adapter A.B.C.D] [--codepage N] COMMAND ARGS... [--json]\n"
    "\n"
    "Finds, reads, writes and resets ZQ7730 modules over UDP broadcast on one\n"
    "adapter, and reads and compares .cfg files.\n"
    "\n"
    "Global options (before the command):\n"
    "  --adapter A.B.C.D  the local adapter by its IPv4 address; without it the only\n"
    "                     adapter with an IPv4 address other than loopback is used\n"
    "  --codepage N       code page of the record's texts (default: 936 on Linux,\n"
    "                     the system's ANSI code page on Windows)\n"
    "\n"
    "Commands:\n"
    "  adapters                       list the adapters\n"
    "  search [--timeout-ms N]        list the modules that answer\n"
    "  get MAC [-o FILE.cfg]          read a module's record\n"
    "  set MAC FIELD=VALUE... [--from FILE.cfg] [--dry-run] [--no-verify]\n"
    "      [--command all|basic|port1|port2]\n"
    "                                 read, change the named fields, write, verify\n"
    "  reset MAC                      restore a module's factory settings\n"
    "  show FILE.cfg                  decode a .cfg file\n"
    "  diff A B                       compare two records (each a .cfg file or a MAC)\n"
    "  apply PLAN.csv [--from FILE.cfg] [--jobs N] [--no-verify]\n"
    "                                 set many modules from a CSV plan\n"
    "  fields                         list the field names and their values\n"
    "Every command takes --json for machine output and --help for its own help.\n"
    "\n"
    "Exit codes: 0 success; 1 an exchange failed (no answer, port 60000 busy, a\n"
    "reply refused, a verification mismatch, a failed row of a plan); 2 bad input\n"
    "(nothing was sent).\n";

struct CommandSpec {
    const char* name;
    std::size_t minArgs, maxArgs;                       // positional arguments
    std::vector<std::pair<std::string, bool>> options;  // name, takes a value
    const char* help;
};

const std::vector<CommandSpec>& Commands() {
    static const std::vector<CommandSpec> specs = {
        {"adapters",
         0,
         0,
         {},
         "usage: modcfgctl adapters [--json]\n"
         "Lists the adapters with an IPv4 address other than loopback: address, MAC and\n"
         "name. --adapter takes one of these addresses.\n"},
        {"search",
         0,
         0,
         {{"--timeout-ms", true}},
         "usage: modcfgctl [--adapter A.B.C.D] search [--timeout-ms N] [--json]\n"
         "Broadcasts a search and lists every module that answers: name, IP, MAC and\n"
         "version, one row per MAC (the first reply wins). The search ends as the\n"
         "window's does, after four silent waits in a row; --timeout-ms sets the length\n"
         "of one wait (default 500).\n"},
        {"get",
         1,
         1,
         {{"-o", true}},
         "usage: modcfgctl [--adapter A.B.C.D] get MAC [-o FILE.cfg] [--json]\n"
         "Reads the module's record and shows every field by its name. With -o the 204\n"
         "bytes are written to FILE exactly as named (no suffix added); an existing file\n"
         "is replaced whole.\n"},
        {"set",
         1,
         9999,
         {{"--from", true}, {"--dry-run", false}, {"--no-verify", false}, {"--command", true}},
         "usage: modcfgctl [--adapter A.B.C.D] set MAC FIELD=VALUE... [--from FILE.cfg]\n"
         "           [--dry-run] [--no-verify] [--command all|basic|port1|port2] [--json]\n"
         "Reads the module's record, starts from it (or from FILE, keeping the module's\n"
         "own identity bytes and MAC), applies the named fields, shows the changes,\n"
         "writes with SetAll (or the chosen command) and verifies: after the reboot\n"
         "lock (5000 ms for all and basic) it reads the record back, retrying for up to\n"
         "15 s, and compares it byte for byte with what was written. Fields not named\n"
         "keep their bytes. --dry-run shows the change and writes nothing.\n"
         "Values: numbers in decimal; addresses dotted; MACs 02:5A:51:00:00:01 or with\n"
         "'-'; flags 0, 1, on, off; netMode and parity by name or number; stopBits as\n"
         "its code; texts in UTF-8, converted to the code page. `modcfgctl fields`\n"
         "lists the names.\n"},
        {"reset",
         1,
         1,
         {},
         "usage: modcfgctl [--adapter A.B.C.D] reset MAC [--json]\n"
         "Restores the module's factory settings.\n"},
        {"show",
         1,
         1,
         {},
         "usage: modcfgctl show FILE.cfg [--json]\n"
         "Decodes a .cfg file (its first 204 bytes) field by field. Sends nothing.\n"},
        {"diff",
         2,
         2,
         {},
         "usage: modcfgctl [--adapter A.B.C.D] diff A B [--json]\n"
         "Compares two records field by field; A and B are each a .cfg file or a\n"
         "module's MAC (read from the module). Lists the fields that differ.\n"},
        {"apply",
         1,
         1,
         {{"--from", true}, {"--jobs", true}, {"--no-verify", false}},
         "usage: modcfgctl [--adapter A.B.C.D] apply PLAN.csv [--from FILE.cfg] [--jobs N]\n"
         "           [--no-verify] [--json]\n"
         "Sets many modules. The plan's header row is \"mac\" and field names; every other\n"
         "row is one module and its values (an empty cell keeps that field). Each module\n"
         "gets a read-modify-write as in set, all concurrently (at most N exchanges in\n"
         "flight, default 32); verification follows once every write has had its reboot\n"
         "lock. One result row per module; exit 1 when any row failed.\n"},
        {"fields",
         0,
         0,
         {},
         "usage: modcfgctl fields [--json]\n"
         "Lists the record's field names, their values and ranges.\n"},
    };
    return specs;
}

struct Invocation {
    std::string adapter;
    std::optional<unsigned> codePage;
    const CommandSpec* spec = nullptr;
    std::vector<std::string> args;
    std::map<std::string, std::string> options;
    bool json = false;
    bool help = false;
};

class BadInput {
public:
    explicit BadInput(std::string m) : message(std::move(m)) {}
    std::string message;
};
class Failed {
public:
    explicit Failed(std::string m) : message(std::move(m)) {}
    std::string message;
};

Invocation Parse(const std::vector<std::string>& args) {
    Invocation inv;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h" || a == "help") {
            inv.help = true;
            if (a == "help" && i + 1 < args.size()) {
                for (const CommandSpec& s : Commands())
                    if (args[i + 1] == s.name) inv.spec = &s;
            }
            return inv;
        }
        if (a == "--json") {
            inv.json = true;
            continue;
        }
        if (a == "--adapter" || a == "--codepage") {
            if (i + 1 >= args.size()) throw BadInput(a + " needs a value");
            const std::string v = args[++i];
            if (a == "--adapter") {
                modcfg::Ipv4Bytes ip{};
                if (!ParseDottedAddress(v, &ip)) throw BadInput("--adapter: '" + v + "' is not a dotted IPv4 address");
                inv.adapter = v;
            } else {
                std::uint64_t n = 0;
                if (!ParseDecimal(v, 65535, &n) || n == 0)
                    throw BadInput("--codepage: '" + v + "' is not a code page number");
                inv.codePage = static_cast<unsigned>(n);
            }
            continue;
        }
        if (!a.empty() && a[0] == '-')
            throw BadInput("unknown option " + a + " (global options come before the command)");
        break;
    }
    if (i >= args.size()) throw BadInput("no command given (modcfgctl --help lists them)");
    for (const CommandSpec& s : Commands())
        if (args[i] == s.name) inv.spec = &s;
    if (inv.spec == nullptr) throw BadInput("unknown command '" + args[i] + "' (modcfgctl --help lists them)");
    for (++i; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            inv.help = true;
            return inv;
        }
        if (a == "--json") {
            inv.json = true;
            continue;
        }
        if (a.size() > 1 && a[0] == '-' && a.find('=') == std::string::npos) {
            const auto& opts = inv.spec->options;
            auto it = std::find_if(opts.begin(), opts.end(), [&](const auto& o) { return o.first == a; });
            if (it == opts.end()) {
                if (a == "--adapter" || a == "--codepage")
                    throw BadInput(a + " is a global option: put it before the command");
                throw BadInput(std::string(inv.spec->name) + ": unknown option " + a);
            }
            if (inv.options.count(a)) throw BadInput(std::string(inv.spec->name) + ": " + a + " given twice");
            if (it->second) {
                if (i + 1 >= args.size()) throw BadInput(a + " needs a value");
                inv.options[a] = args[++i];
            } else {
                inv.options[a] = "";
            }
            continue;
        }
        inv.args.push_back(a);
    }
    if (inv.args.size() < inv.spec->minArgs || inv.args.size() > inv.spec->maxArgs)
        throw BadInput(std::string("wrong arguments\n") + inv.spec->help);
    return inv;
}

MacAddress MacArgument(const std::string& text) {
    MacAddress mac{};
    if (!ParseMacAddress(text, &mac)) throw BadInput("'" + text + "' is not a MAC address like 02:5A:51:00:00:01");
    return mac;
}

bool LooksLikeMac(const std::string& text) {
    modcfg::MacBytes m{};
    return ParseMacAddress(text, &m);
}

std::string Hex(const std::uint8_t* p, std::size_t n) {
    std::string out;
    char t[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(t, sizeof t, "%02X", p[i]);
        out += (i ? " " : "") + std::string(t);
    }
    return out;
}

// The search's socket and sinks for the window's exchange engine.
class LinkSocket : public modcfg::ExchangeSocket {
public:
    LinkSocket(DatagramLink& link, int timeoutMs) : link_(link), timeoutMs_(timeoutMs) {}
    int SendTo(const std::uint8_t* data, std::size_t size, std::uint32_t, std::uint16_t) override {
        std::string text;
        const int e = link_.Broadcast(data, size, &text);
        if (e != 0) sendError = text;
        return e;
    }
    modcfg::ReceiveOutcome Receive(std::uint8_t* buffer, std::size_t capacity) override {
        const LinkReceive r = link_.Receive(buffer, capacity, timeoutMs_);
        switch (r.kind) {
        case LinkReceive::Kind::Datagram: return modcfg::ReceiveOutcome::Datagram(buffer, r.size);
        case LinkReceive::Kind::Timeout: return modcfg::ReceiveOutcome::TimedOut();
        case LinkReceive::Kind::Error:
            receiveError = r.errorText;
            return modcfg::ReceiveOutcome::Failed(r.error ? r.error : -1);
        }
        return modcfg::ReceiveOutcome::TimedOut();
    }
    void Close() override {}
    std::string sendError, receiveError;

private:
    DatagramLink& link_;
    int timeoutMs_;
};

class StatusSink : public modcfg::ExchangeSink {
public:
    void Apply(const modcfg::ExchangeEffect& e) override {
        if (e.kind == modcfg::ExchangeEffect::Kind::ShowStatus && e.text != modcfg::SearchFinishedText(false))
            errors.push_back(e.text);
    }
    std::vector<std::string> errors;
};

class RowSink : public modcfg::ModuleListSink {
public:
    void AppendModuleRow(const modcfg::ModuleRow& row) override { rows.push_back(row); }
    std::vector<modcfg::ModuleRow> rows;
};

class Tool {
public:
    Tool(Platform& p, std::ostream& out, std::ostream& err) : p_(p), out_(out), err_(err) {}

    int Run(const std::vector<std::string>& args) {
        try {
            inv_ = Parse(args);
            if (inv_.help) {
                out_ << (inv_.spec ? inv_.spec->help : kProgramHelp);
                return kExitOk;
            }
            std::string why;
            const unsigned cp = inv_.codePage ? *inv_.codePage : p_.DefaultCodePage();
            codec_ = p_.MakeCodec(cp, &why);
            if (!codec_)
                throw BadInput("code page " + std::to_string(cp) + " is not available" +
                               (why.empty() ? "" : ": " + why));
            const std::string name = inv_.spec->name;
            if (name == "adapters") return Adapters();
            if (name == "search") return Search();
            if (name == "get") return Get();
            if (name == "set") return Set();
            if (name == "reset") return Reset();
            if (name == "show") return Show();
            if (name == "diff") return Diff();
            if (name == "apply") return Apply();
            return Fields();
        } catch (const BadInput& e) {
            err_ << "modcfgctl: " << e.message << "\n";
            return kExitBadInput;
        } catch (const Failed& e) {
            err_ << "modcfgctl: " << e.message << "\n";
            return kExitFailed;
        }
    }

private:
    // ---- adapters and the socket
    std::vector<Adapter> ListAdapters() {
        std::vector<Adapter> list;
        std::string why;
        if (!p_.ListAdapters(&list, &why)) throw Failed("cannot list the adapters: " + why);
        return list;
    }

    Adapter ChooseAdapter() {
        const std::vector<Adapter> list = ListAdapters();
        if (!inv_.adapter.empty()) {
            for (const Adapter& a : list)
                if (a.address == inv_.adapter) return a;
            throw BadInput("no adapter has the address " + inv_.adapter + AdapterLines(list));
        }
        if (list.size() == 1) return list[0];
        if (list.empty()) throw Failed("no adapter has an IPv4 address other than loopback");
        throw BadInput("several adapters have an IPv4 address; choose one with --adapter A.B.C.D:" +
                       AdapterLines(list));
    }

    static std::string AdapterLines(const std::vector<Adapter>& list) {
        std::string s;
        for (const Adapter& a : list) s += "\n  " + a.address + "  " + modcfg::FormatMac(a.mac) + "  " + a.name;
        return s;
    }

    void Open() {
        adapter_ = ChooseAdapter();
        OpenFailure failure = OpenFailure::None;
        std::string why;
        link_ = p_.OpenLink(adapter_, &failure, &why);
        if (!link_) {
            if (failure == OpenFailure::PortBusy)
                throw Failed("port 60000 on " + adapter_.address +
                             " is in use (is modcfg or another modcfgctl running?)" + (why.empty() ? "" : ": " + why));
            throw Failed("cannot open the socket on " + adapter_.address + ": " + why);
        }
        exchanger_ = std::make_unique<Exchanger>(*link_, p_.SystemClock(), adapter_.mac);
    }

    // One exchange with one module; throws Failed on any failure.
    Transaction RunOne(Transaction t) {
        std::vector<Transaction*> one{&t};
        const std::string stop = exchanger_->Run(one, 1);
        if (!stop.empty()) throw Failed(stop);
        if (t.state != Transaction::State::Done) throw Failed(t.error);
        return t;
    }

    DeviceConfig ReadModule(const MacAddress& mac) {
        const Transaction t = RunOne(MakeGet(mac));
        DeviceConfig record;
        record.ReplaceWhole(t.reply.Data());
        return record;
    }

    DeviceConfig ReadCfg(const std::string& path) {
        std::string bytes, why;
        if (!p_.ReadWholeFile(path, &bytes, &why)) throw BadInput("cannot read " + path + ": " + why);
        if (bytes.size() < DeviceConfig::kSize)
            throw BadInput(path + " is " + std::to_string(bytes.size()) + " bytes, shorter than a 204-byte record");
        DeviceConfig record;
        modcfg::ApplyLoadedBytes(record, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        return record;
    }

    // ---- output of records
    std::string Value(const DeviceConfig& r, const FieldInfo& f) { return DecodeField(r, f, *codec_); }

    std::string JsonValue(const DeviceConfig& r, const FieldInfo& f) {
        const std::string v = Value(r, f);
        return IsNumeric(f) ? v : JsonString(v);
    }

    std::string JsonRecord(const DeviceConfig& r) {
        std::string s = "{";
        bool first = true;
        for (const FieldInfo& f : AllFields()) {
            s += (first ? "" : ", ") + JsonString(f.name) + ": " + JsonValue(r, f);
            first = false;
        }
        return s + "}";
    }

    void PrintRecord(const DeviceConfig& r) {
        for (const FieldInfo& f : AllFields()) out_ << f.name << " = " << Value(r, f) << "\n";
    }

    std::string DiffValue(const DeviceConfig& r, const FieldDifference& d, bool json) {
        if (d.field != nullptr) return json ? JsonValue(r, *d.field) : Value(r, *d.field);
        const std::string hex = Hex(r.data() + d.first, d.last - d.first + 1);
        return json ? JsonString(hex) : hex;
    }

    std::string JsonDifferences(const std::vector<FieldDifference>& diffs, const DeviceConfig& a, const DeviceConfig& b,
                                const char* ka, const char* kb) {
        std::string s = "[";
        for (std::size_t i = 0; i < diffs.size(); ++i)
            s += std::string(i ? ", " : "") + "{\"field\": " + JsonString(diffs[i].name) + ", \"" + ka +
                 "\": " + DiffValue(a, diffs[i], true) + ", \"" + kb + "\": " + DiffValue(b, diffs[i], true) + "}";
        return s + "]";
    }

    // ---- commands
    int Adapters() {
        const std::vector<Adapter> list = ListAdapters();
        if (inv_.json) {
            std::string s = "{\"adapters\": [";
            for (std::size_t i = 0; i < list.size(); ++i)
                s += std::string(i ? ", " : "") + "{\"address\": " + JsonString(list[i].address) +
                     ", \"mac\": " + JsonString(modcfg::FormatMac(list[i].mac)) +
                     ", \"name\": " + JsonString(list[i].name) + "}";
            out_ << s << "]}\n";
            return kExitOk;
        }
        std::vector<std::vector<std::string>> rows{{"ADDRESS", "MAC", "NAME"}};
        for (const Adapter& a : list) rows.push_back({a.address, modcfg::FormatMac(a.mac), a.name});
        out_ << FormatTable(rows);
        return kExitOk;
    }

    int Search() {
        int timeoutMs = modcfg::exchange::kReceiveTimeoutMs;
        if (inv_.options.count("--timeout-ms")) {
            std::uint64_t n = 0;
            if (!ParseDecimal(inv_.options["--timeout-ms"], 600000, &n) || n == 0)
                throw BadInput("--timeout-ms: '" + inv_.options["--timeout-ms"] +
                               "' is not a number of milliseconds from 1 to 600000");
            timeoutMs = static_cast<int>(n);
        }
        Open();
        modcfg::ExchangeEngine engine;
        RowSink rows;
        modcfg::SearchHandler handler(rows);
        StatusSink status;
        LinkSocket socket(*link_, timeoutMs);
        engine.Arm(modcfg::BuildSearchRequest(), handler, modcfg::exchange::kNoControl, false);
        modcfg::RunExchange(engine, socket, status);
        if (inv_.json) {
            std::string s = "{\"modules\": [";
            for (std::size_t i = 0; i < rows.rows.size(); ++i) {
                const modcfg::ModuleRow& r = rows.rows[i];
                s += std::string(i ? ", " : "") + "{\"name\": " + JsonString(DisplayText(*codec_, r.name)) +
                     ", \"ip\": " + JsonString(r.ip) + ", \"mac\": " + JsonString(r.mac) +
                     ", \"version\": " + (r.version.empty() ? "null" : r.version) + "}";
            }
            out_ << s << "], \"count\": " << rows.rows.size() << "}\n";
        } else {
            std::vector<std::vector<std::string>> table{{"NAME", "IP", "MAC", "VER"}};
            for (const modcfg::ModuleRow& r : rows.rows)
                table.push_back({DisplayText(*codec_, r.name), r.ip, r.mac, r.version});
            out_ << FormatTable(table);
            out_ << rows.rows.size() << (rows.rows.size() == 1 ? " module\n" : " modules\n");
        }
        if (!status.errors.empty()) {
            std::string why = status.errors.front();
            if (!socket.receiveError.empty()) why += " (" + socket.receiveError + ")";
            if (!socket.sendError.empty()) why += " (" + socket.sendError + ")";
            throw Failed("the search ended early: " + why);
        }
        return kExitOk;
    }

    int Get() {
        const MacAddress mac = MacArgument(inv_.args[0]);
        const bool toFile = inv_.options.count("-o") != 0;
        if (toFile && inv_.options["-o"].empty()) throw BadInput("-o needs a file name");
        Open();
        const DeviceConfig record = ReadModule(mac);
        if (toFile) {
            std::string why;
            const std::string bytes(reinterpret_cast<const char*>(record.data()), record.size());
            if (!p_.ReplaceFile(inv_.options["-o"], bytes, &why))
                throw Failed("cannot write " + inv_.options["-o"] + ": " + why);
        }
        if (inv_.json) {
            out_ << "{\"mac\": " << JsonString(modcfg::FormatMac(mac))
                 << ", \"file\": " << (toFile ? JsonString(inv_.options["-o"]) : "null")
                 << ", \"record\": " << JsonRecord(record) << "}\n";
        } else {
            PrintRecord(record);
            if (toFile) out_ << "written to " << inv_.options["-o"] << " (204 bytes)\n";
        }
        return kExitOk;
    }

    ConfigCommand SetCommandOption() {
        if (!inv_.options.count("--command")) return ConfigCommand::SetAll;
        const std::string& c = inv_.options["--command"];
        if (c == "all") return ConfigCommand::SetAll;
        if (c == "basic") return ConfigCommand::SetBasic;
        if (c == "port1") return ConfigCommand::SetPort1;
        if (c == "port2") return ConfigCommand::SetPort2;
        throw BadInput("--command: '" + c + "' is not all, basic, port1 or port2");
    }

    std::vector<FieldValue> Assignments(const std::vector<std::string>& items) {
        std::vector<FieldValue> values;
        std::set<std::string> named;
        for (const std::string& a : items) {
            FieldValue v;
            std::string why;
            if (!ParseAssignment(a, *codec_, &v, &why)) throw BadInput(why);
            if (!named.insert(v.field->name).second) throw BadInput(v.field->name + " is named twice");
            values.push_back(std::move(v));
        }
        return values;
    }

    std::optional<DeviceConfig> FromOption(const std::vector<FieldValue>& values) {
        if (!inv_.options.count("--from")) return std::nullopt;
        DeviceConfig base = ReadCfg(inv_.options["--from"]);
        // The identity bytes and MAC come from each module, which does not change
        // the address check; the check can be made before anything is sent.
        const std::string refused = AddressCheckError(TargetRecord(base, std::nullopt, values));
        if (!refused.empty()) throw BadInput(refused);
        return base;
    }

    std::string JobJson(const ModuleJob& j, const WriteOptions& o) {
        std::string s = "{\"mac\": " + JsonString(modcfg::FormatMac(j.mac)) + ", \"ok\": " + (j.ok ? "true" : "false");
        s += ", \"error\": " + (j.error.empty() ? std::string("null") : JsonString(j.error));
        s += ", \"command\": " + JsonString(CommandName(static_cast<std::uint8_t>(o.command)));
        s += ", \"dryRun\": " + std::string(o.dryRun ? "true" : "false");
        s += ", \"read\": " + std::string(j.read ? "true" : "false");
        s += ", \"written\": " + std::string(j.written ? "true" : "false");
        s += ", \"status\": " + (j.setStatus.empty() ? std::string("null") : JsonString(j.setStatus));
        s += ", \"verified\": " + std::string(!o.verify || o.dryRun ? "null" : j.verified ? "true" : "false");
        s += ", \"changes\": " + (j.read ? JsonDifferences(j.changes, j.before, j.target, "from", "to") : "[]");
        s += ", \"mismatch\": " + JsonDifferences(j.mismatch, j.target, j.after, "wrote", "read");
        return s + "}";
    }

    void PrintChanges(const ModuleJob& j) {
        if (j.changes.empty()) {
            out_ << "changes: none\n";
            return;
        }
        out_ << "changes:\n";
        for (const FieldDifference& d : j.changes)
            out_ << "  " << d.name << ": " << DiffValue(j.before, d, false) << " -> " << DiffValue(j.target, d, false)
                 << "\n";
    }

    int Set() {
        const MacAddress mac = MacArgument(inv_.args[0]);
        const std::vector<FieldValue> values = Assignments({inv_.args.begin() + 1, inv_.args.end()});
        WriteOptions o;
        o.command = SetCommandOption();
        o.base = FromOption(values);
        if (values.empty() && !o.base) throw BadInput("set: name at least one FIELD=VALUE or give --from FILE.cfg");
        o.dryRun = inv_.options.count("--dry-run") != 0;
        o.verify = inv_.options.count("--no-verify") == 0;
        o.jobs = 1;
        Open();
        o.pcMac = adapter_.mac;
        std::vector<ModuleJob> jobs(1);
        jobs[0].mac = mac;
        jobs[0].values = values;
        const std::string stop = RunReadModifyWrite(*exchanger_, p_.SystemClock(), jobs, o);
        const ModuleJob& j = jobs[0];
        if (inv_.json) {
            out_ << JobJson(j, o) << "\n";
        } else {
            if (j.read) PrintChanges(j);
            if (o.dryRun && j.read && j.error.empty()) out_ << "dry run: nothing written\n";
            if (j.written) out_ << CommandName(static_cast<std::uint8_t>(o.command)) << ": " << j.setStatus << "\n";
            if (j.verified) out_ << "verified: the module holds the record written\n";
            for (const FieldDifference& d : j.mismatch)
                out_ << "  " << d.name << ": wrote " << DiffValue(j.target, d, false) << ", reads "
                     << DiffValue(j.after, d, false) << "\n";
        }
        if (!stop.empty() && j.error.empty()) throw Failed(stop);
        if (!j.ok) {
            // A record refused by the parameter check is refused input: no set was sent.
            if (j.refused) throw BadInput(j.error);
            throw Failed(j.error);
        }
        return kExitOk;
    }

    int Reset() {
        const MacAddress mac = MacArgument(inv_.args[0]);
        Open();
        const Transaction t = RunOne(MakeReset(mac));
        if (inv_.json)
            out_ << "{\"mac\": " << JsonString(modcfg::FormatMac(mac))
                 << ", \"ok\": true, \"status\": " << JsonString(t.statusText) << "}\n";
        else
            out_ << t.statusText << "\n";
        return kExitOk;
    }

    int Show() {
        const DeviceConfig r = ReadCfg(inv_.args[0]);
        if (inv_.json)
            out_ << "{\"file\": " << JsonString(inv_.args[0]) << ", \"record\": " << JsonRecord(r) << "}\n";
        else
            PrintRecord(r);
        return kExitOk;
    }

    int Diff() {
        // Files are read (and MACs parsed) before anything is sent.
        std::optional<DeviceConfig> records[2];
        MacAddress macs[2] = {};
        for (int k = 0; k < 2; ++k) {
            const std::string& a = inv_.args[static_cast<std::size_t>(k)];
            if (LooksLikeMac(a))
                macs[k] = MacArgument(a);
            else
                records[k] = ReadCfg(a);
        }
        for (int k = 0; k < 2; ++k) {
            if (records[k]) continue;
            if (!link_) Open();
            records[k] = ReadModule(macs[k]);
        }
        const std::vector<FieldDifference> diffs = DifferingFields(*records[0], *records[1]);
        if (inv_.json) {
            out_ << "{\"a\": " << JsonString(inv_.args[0]) << ", \"b\": " << JsonString(inv_.args[1])
                 << ", \"same\": " << (diffs.empty() ? "true" : "false")
                 << ", \"differences\": " << JsonDifferences(diffs, *records[0], *records[1], "a", "b") << "}\n";
        } else if (diffs.empty()) {
            out_ << "the records are the same\n";
        } else {
            std::vector<std::vector<std::string>> rows{{"FIELD", "A", "B"}};
            for (const FieldDifference& d : diffs)
                rows.push_back({d.name, DiffValue(*records[0], d, false), DiffValue(*records[1], d, false)});
            out_ << FormatTable(rows);
        }
        return kExitOk;
    }

    int Apply() {
        std::string text, why;
        if (!p_.ReadWholeFile(inv_.args[0], &text, &why)) throw BadInput("cannot read " + inv_.args[0] + ": " + why);
        std::vector<ModuleJob> jobs;
        if (!ParsePlan(text, *codec_, &jobs, &why)) throw BadInput(inv_.args[0] + ": " + why);
        WriteOptions o;
        if (inv_.options.count("--jobs")) {
            std::uint64_t n = 0;
            if (!ParseDecimal(inv_.options["--jobs"], 1024, &n) || n == 0)
                throw BadInput("--jobs: '" + inv_.options["--jobs"] + "' is not a number from 1 to 1024");
            o.jobs = static_cast<std::size_t>(n);
        }
        o.verify = inv_.options.count("--no-verify") == 0;
        if (inv_.options.count("--from")) {
            o.base = ReadCfg(inv_.options["--from"]);
            for (const ModuleJob& j : jobs) {
                const std::string refused = AddressCheckError(TargetRecord(*o.base, std::nullopt, j.values));
                if (!refused.empty())
                    throw BadInput(inv_.args[0] + ": module " + modcfg::FormatMac(j.mac) + ": " + refused);
            }
        }
        Open();
        o.pcMac = adapter_.mac;
        const std::string stop = RunReadModifyWrite(*exchanger_, p_.SystemClock(), jobs, o);
        std::size_t ok = 0;
        for (const ModuleJob& j : jobs) ok += j.ok ? 1 : 0;
        if (inv_.json) {
            std::string s = "{\"modules\": [";
            for (std::size_t i = 0; i < jobs.size(); ++i) s += std::string(i ? ", " : "") + JobJson(jobs[i], o);
            out_ << s << "], \"ok\": " << ok << ", \"failed\": " << jobs.size() - ok << "}\n";
        } else {
            std::vector<std::vector<std::string>> rows{{"MAC", "RESULT", "DETAIL"}};
            for (const ModuleJob& j : jobs) {
                std::string detail;
                if (j.ok) {
                    detail =
                        std::to_string(j.changes.size()) + (j.changes.size() == 1 ? " field" : " fields") + " changed";
                    detail += o.verify ? ", verified" : ", not verified";
                } else {
                    detail = j.error;
                }
                rows.push_back({modcfg::FormatMac(j.mac), j.ok ? "ok" : "failed", detail});
            }
            out_ << FormatTable(rows);
            out_ << jobs.size() << " modules: " << ok << " ok, " << jobs.size() - ok << " failed\n";
        }
        if (!stop.empty()) throw Failed(stop);
        return ok == jobs.size() ? kExitOk : kExitFailed;
    }

    int Fields() {
        auto describe = [](const FieldInfo& f) -> std::string {
            switch (f.kind) {
            case FieldKind::Number8:
            case FieldKind::Number16:
            case FieldKind::Number32: return "number " + std::to_string(f.minValue) + ".." + std::to_string(f.maxValue);
            case FieldKind::Flag: return "flag 0/1/on/off";
            case FieldKind::Address: return f.firstOctetNonZero ? "IPv4 address, first octet not 0" : "IPv4 address";
            case FieldKind::Mac: return "MAC address";
            case FieldKind::Text: return "text, at most " + std::to_string(f.maxTextBytes) + " bytes in the code page";
            case FieldKind::NetMode: return "TcpServer, TcpClient, UdpServer, UdpClient or 0..3";
            case FieldKind::Parity: return "Odd, Even, Mark, Space, None or 0..4";
            case FieldKind::StopBits: return "stop-bits code 0..2";
            }
            return {};
        };
        if (inv_.json) {
            std::string s = "{\"fields\": [";
            bool first = true;
            for (const FieldInfo& f : AllFields()) {
                s += std::string(first ? "" : ", ") + "{\"name\": " + JsonString(f.name) +
                     ", \"offset\": " + std::to_string(f.offset) + ", \"width\": " + std::to_string(f.width) +
                     ", \"readOnly\": " + (f.readOnly ? "true" : "false") + ", \"values\": " + JsonString(describe(f)) +
                     "}";
                first = false;
            }
            out_ << s << "]}\n";
            return kExitOk;
        }
        std::vector<std::vector<std::string>> rows{{"FIELD", "OFFSET", "VALUES"}};
        for (const FieldInfo& f : AllFields())
            rows.push_back({f.name, std::to_string(f.offset), describe(f) + (f.readOnly ? " (read only)" : "")});
        out_ << FormatTable(rows);
        return kExitOk;
    }

    Platform& p_;
    std::ostream& out_;
    std::ostream& err_;
    Invocation inv_;
    std::unique_ptr<TextCodec> codec_;
    Adapter adapter_;
    std::unique_ptr<DatagramLink> link_;
    std::unique_ptr<Exchanger> exchanger_;
};

}  // namespace

int RunTool(const std::vector<std::string>& args, Platform& platform, std::ostream& out, std::ostream& err) {
    Tool tool(platform, out, err);
    return tool.Run(args);
}

}  // namespace modcfgctl
