// The command line of modcfgctl: the command table, the parsing of the
// arguments and the dispatch to the command's handler (see tool.h).
#include "modcfgctl/tool.h"

#include <algorithm>
#include <string_view>

#include "modcfgctl/record_fields.h"
#include "modcfgctl/tool_class.h"

namespace modcfgctl {

struct OptionSpec {
    const char* name;
    bool takesValue;
};

// One command: its name, its handler, its arguments and options, its help.
// Every entry names its handler: the constructor has no form without one.
struct CommandSpec {
    using Handler = int (Tool::*)();
    template <std::size_t N>
    constexpr CommandSpec(const char* name, Handler run, std::size_t minArgs, std::size_t maxArgs,
                          const OptionSpec (&options)[N], const char* help)
        : name(name), run(run), minArgs(minArgs), maxArgs(maxArgs), options(options), optionCount(N), help(help) {}
    constexpr CommandSpec(const char* name, Handler run, std::size_t minArgs, std::size_t maxArgs, const char* help)
        : name(name), run(run), minArgs(minArgs), maxArgs(maxArgs), options(nullptr), optionCount(0), help(help) {}

    const char* name;
    Handler run;
    std::size_t minArgs, maxArgs;  // positional arguments
    const OptionSpec* options;
    std::size_t optionCount;
    const char* help;

    const OptionSpec* FindOption(std::string_view o) const {
        for (std::size_t i = 0; i < optionCount; ++i)
            if (o == options[i].name) return &options[i];
        return nullptr;
    }
};

namespace {

const char kProgramHelp[] =
    "usage: modcfgctl [--adapter A.B.C.D] [--codepage N] [--show-secrets] COMMAND ARGS... [--json]\n"
    "\n"
    "Finds, reads, writes and resets ZQ7730 modules over UDP broadcast on one\n"
    "adapter, provisions the modules of a production line, and reads and\n"
    "compares .cfg files.\n"
    "\n"
    "Global options (before the command; --json and --show-secrets also after it):\n"
    "  --adapter A.B.C.D  the local adapter by its IPv4 address; without it the only\n"
    "                     adapter with an IPv4 address other than loopback is used\n"
    "  --codepage N       code page of the record's texts (default: 936 on Linux,\n"
    "                     the system's ANSI code page on Windows)\n"
    "  --json             machine output: one JSON object per result, on one line\n"
    "  --show-secrets     show the login password (otherwise ******** when it is set)\n"
    "\n"
    "Commands:\n"
    "  adapters                       list the adapters\n"
    "  search [--timeout-ms N]        list the modules that answer\n"
    "  get MAC [-o FILE.cfg]          read a module's record\n"
    "  set MAC FIELD=VALUE... [--from FILE.cfg] [--dry-run] [--no-verify] [--force]\n"
    "      [--command all|basic|port1|port2]\n"
    "                                 read, change the named fields, write, verify\n"
    "  reset MAC                      restore a module's factory settings\n"
    "  show FILE.cfg                  decode a .cfg file\n"
    "  diff A B [--exit-code]         compare two records (each a .cfg file or a MAC)\n"
    "  apply PLAN.csv [--from FILE.cfg] [--jobs N] [--no-verify] [--force]\n"
    "                                 set many modules from a CSV plan\n"
    "  provision --from TEMPLATE.cfg --ip-pool FIRST-LAST [--name PATTERN]\n"
    "      [--log FILE.csv] [--interval-ms N] [--count N] [--jobs N] [--retries N]\n"
    "                                 give every module that arrives the template,\n"
    "                                 an address and a name, until Ctrl+C\n"
    "  fields                         list the field names and their values\n"
    "Every command takes --json for machine output and --help for its own help.\n"
    "\n"
    "Exit codes: 0 success; 1 an exchange failed (no answer, port 60000 busy, a\n"
    "reply refused, a verification mismatch, a failed row of a plan, a module left\n"
    "failed by provision, records that differ for diff --exit-code); 2 bad input\n"
    "(nothing was sent).\n";

constexpr OptionSpec kSearchOptions[] = {{"--timeout-ms", true}};
constexpr OptionSpec kGetOptions[] = {{"-o", true}};
constexpr OptionSpec kSetOptions[] = {
    {"--from", true}, {"--dry-run", false}, {"--no-verify", false}, {"--command", true}, {"--force", false}};
constexpr OptionSpec kDiffOptions[] = {{"--exit-code", false}};
constexpr OptionSpec kApplyOptions[] = {{"--from", true}, {"--jobs", true}, {"--no-verify", false}, {"--force", false}};
constexpr OptionSpec kProvisionOptions[] = {{"--from", true}, {"--ip-pool", true},     {"--name", true},
                                            {"--log", true},  {"--interval-ms", true}, {"--count", true},
                                            {"--jobs", true}, {"--retries", true}};

constexpr CommandSpec kCommands[] = {
    {"adapters", &Tool::Adapters, 0, 0,
     "usage: modcfgctl adapters [--json]\n"
     "Lists the adapters with an IPv4 address other than loopback: address, MAC and\n"
     "name. --adapter takes one of these addresses.\n"},
    {"search", &Tool::Search, 0, 0, kSearchOptions,
     "usage: modcfgctl [--adapter A.B.C.D] search [--timeout-ms N] [--json]\n"
     "Broadcasts a search and lists every module that answers: name, IP, MAC and\n"
     "version, one row per MAC (the first reply wins). The search ends as the\n"
     "window's does, after four silent waits in a row; --timeout-ms sets the length\n"
     "of one wait (default 500).\n"},
    {"get", &Tool::Get, 1, 1, kGetOptions,
     "usage: modcfgctl [--adapter A.B.C.D] get MAC [-o FILE.cfg] [--json]\n"
     "Reads the module's record and shows every field by its name (the password\n"
     "masked unless --show-secrets is given). With -o the 204 bytes are written to\n"
     "FILE exactly as named (no suffix added); an existing file is replaced whole.\n"},
    {"set", &Tool::Set, 1, 9999, kSetOptions,
     "usage: modcfgctl [--adapter A.B.C.D] set MAC FIELD=VALUE... [--from FILE.cfg]\n"
     "           [--dry-run] [--no-verify] [--force] [--command all|basic|port1|port2] [--json]\n"
     "Reads the module's record, starts from it (or from FILE, keeping the module's\n"
     "own identity bytes and MAC), applies the named fields, shows the changes,\n"
     "writes with SetAll (or the chosen command) and verifies: after the reboot\n"
     "lock (5000 ms for all and basic) it reads the record back, retrying for up to\n"
     "15 s, and compares it byte for byte with what was written. Fields not named\n"
     "keep their bytes. A module that already holds the record is not written and\n"
     "not restarted (\"unchanged\", a success) unless --force is given. --dry-run\n"
     "shows the change and writes nothing.\n"
     "Values: numbers in decimal; addresses dotted; MACs 02:5A:51:00:00:01 or with\n"
     "'-'; flags 0, 1, on, off; netMode and parity by name or number; stopBits as\n"
     "its code; texts in UTF-8, converted to the code page. `modcfgctl fields`\n"
     "lists the names.\n"},
    {"reset", &Tool::Reset, 1, 1,
     "usage: modcfgctl [--adapter A.B.C.D] reset MAC [--json]\n"
     "Restores the module's factory settings.\n"},
    {"show", &Tool::Show, 1, 1,
     "usage: modcfgctl show FILE.cfg [--json]\n"
     "Decodes a .cfg file (its first 204 bytes) field by field. Sends nothing.\n"},
    {"diff", &Tool::Diff, 2, 2, kDiffOptions,
     "usage: modcfgctl [--adapter A.B.C.D] diff A B [--exit-code] [--json]\n"
     "Compares two records field by field; A and B are each a .cfg file or a\n"
     "module's MAC (read from the module). Lists the fields that differ. With\n"
     "--exit-code it exits 1 when the records differ (0 when they are the same).\n"},
    {"apply", &Tool::Apply, 1, 1, kApplyOptions,
     "usage: modcfgctl [--adapter A.B.C.D] apply PLAN.csv [--from FILE.cfg] [--jobs N]\n"
     "           [--no-verify] [--force] [--json]\n"
     "Sets many modules. The plan's header row is \"mac\" and field names; every other\n"
     "row is one module and its values (an empty cell keeps that field). Each module\n"
     "gets a read-modify-write as in set, all concurrently (at most N exchanges in\n"
     "flight, default 32); verification follows once every write has had its reboot\n"
     "lock. A module that already holds its record is \"unchanged\" and not written,\n"
     "unless --force is given. One result row per module; exit 1 when any row failed.\n"},
    {"provision", &Tool::Provision, 0, 0, kProvisionOptions,
     "usage: modcfgctl [--adapter A.B.C.D] provision --from TEMPLATE.cfg --ip-pool FIRST-LAST\n"
     "           [--name PATTERN] [--log FILE.csv] [--interval-ms N] [--count N] [--jobs N]\n"
     "           [--retries N] [--json]\n"
     "Runs a production line until Ctrl+C (or until N modules are done). Every\n"
     "interval (default 2000 ms) it searches; each module that answers and is not\n"
     "done gets the template (keeping its own identity bytes and MAC), the next free\n"
     "address of the pool and a name from PATTERN ({n} the running number, {n:03}\n"
     "with a width, {mac} the last three MAC bytes in hex; without --name the\n"
     "template's name), and is written and verified as apply does it. At most N\n"
     "exchanges are in flight at once (--jobs, default 8). A module that already holds\n"
     "the template at an address of the pool is logged as \"already\" and not\n"
     "rewritten. A module that fails is tried again on later rounds, at most\n"
     "--retries times (default 2). The log (CSV: time,mac,address,name,result,detail)\n"
     "gets one line per module per outcome; started again with the same log the run\n"
     "resumes: done modules are skipped, used addresses stay used and the numbers go\n"
     "on. One line per outcome is printed (--json: one object per line). Ctrl+C lets\n"
     "the modules in flight finish, prints a summary and exits 0, or 1 when a module\n"
     "is left failed; exit 1 also when the pool is exhausted.\n"},
    {"fields", &Tool::Fields, 0, 0,
     "usage: modcfgctl fields [--json]\n"
     "Lists the record's field names, their values and ranges.\n"},
};

constexpr bool EveryCommandHasAHandler() {
    for (const CommandSpec& c : kCommands)
        if (c.run == nullptr) return false;
    return true;
}
static_assert(EveryCommandHasAHandler(), "every command of the table names its handler");

const CommandSpec* FindCommand(std::string_view name) {
    for (const CommandSpec& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

bool IsGlobalFlag(const std::string& a, Invocation& inv) {
    if (a == "--json") {
        inv.json = true;
        return true;
    }
    if (a == "--show-secrets") {
        inv.showSecrets = true;
        return true;
    }
    return false;
}

Invocation Parse(const std::vector<std::string>& args) {
    Invocation inv;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h" || a == "help") {
            inv.help = true;
            if (a == "help" && i + 1 < args.size()) inv.spec = FindCommand(args[i + 1]);
            return inv;
        }
        if (IsGlobalFlag(a, inv)) continue;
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
    inv.spec = FindCommand(args[i]);
    if (inv.spec == nullptr) throw BadInput("unknown command '" + args[i] + "' (modcfgctl --help lists them)");
    const std::string name = inv.spec->name;
    for (++i; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            inv.help = true;
            return inv;
        }
        if (IsGlobalFlag(a, inv)) continue;
        if (a.size() > 1 && a[0] == '-' && a.find('=') == std::string::npos) {
            const OptionSpec* o = inv.spec->FindOption(a);
            if (o == nullptr) {
                if (a == "--adapter" || a == "--codepage")
                    throw BadInput(a + " is a global option: put it before the command");
                throw BadInput(name + ": unknown option " + a);
            }
            if (inv.options.count(a)) throw BadInput(name + ": " + a + " given twice");
            if (o->takesValue) {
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

}  // namespace

int RunTool(const std::vector<std::string>& args, Platform& platform, std::ostream& out, std::ostream& err) {
    try {
        Invocation inv = Parse(args);
        if (inv.help) {
            out << (inv.spec ? inv.spec->help : kProgramHelp);
            return kExitOk;
        }
        std::string why;
        const unsigned cp = inv.codePage ? *inv.codePage : platform.DefaultCodePage();
        std::unique_ptr<TextCodec> codec = platform.MakeCodec(cp, &why);
        if (!codec)
            throw BadInput("code page " + std::to_string(cp) + " is not available" + (why.empty() ? "" : ": " + why));
        const CommandSpec::Handler run = inv.spec->run;
        Tool tool(platform, out, err, std::move(inv), std::move(codec));
        return (tool.*run)();
    } catch (const BadInput& e) {
        err << "modcfgctl: " << e.message << "\n";
        return kExitBadInput;
    } catch (const Failed& e) {
        out.flush();
        err << "modcfgctl: " << e.message << "\n";
        return kExitFailed;
    }
}

}  // namespace modcfgctl
