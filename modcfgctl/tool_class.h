// The tool's class: the state an invocation shares (the parsed command line,
// the code page, the result printer, the adapter and its socket) with the
// helpers every command uses, and one member function per command, each
// defined in its own file (command_<name>.cpp). The command table
// (command_table.cpp) names each command's member function; the dispatch
// calls the one of the command given.
//
// Platform-free core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "modcfg/record/device_config.h"
#include "modcfg/wire/config_packet.h"
#include "modcfgctl/exchanger.h"
#include "modcfgctl/platform.h"
#include "modcfgctl/read_modify_write.h"
#include "modcfgctl/record_view.h"
#include "modcfgctl/result_printer.h"
#include "modcfgctl/text_codec.h"

namespace modcfgctl {

struct CommandSpec;

// Refused input: exit 2, nothing sent.
class BadInput {
public:
    explicit BadInput(std::string m) : message(std::move(m)) {}
    std::string message;
};
// A failed exchange or file: exit 1.
class Failed {
public:
    explicit Failed(std::string m) : message(std::move(m)) {}
    std::string message;
};

// The parsed command line.
struct Invocation {
    std::string adapter;
    std::optional<unsigned> codePage;
    const CommandSpec* spec = nullptr;
    std::vector<std::string> args;
    std::map<std::string, std::string> options;
    bool json = false;
    bool showSecrets = false;
    bool help = false;
};

class Tool {
public:
    Tool(Platform& platform, std::ostream& out, std::ostream& err, Invocation invocation,
         std::unique_ptr<TextCodec> codec);

    // ---- the commands, one file each
    int Adapters();
    int Search();
    int Get();
    int Set();
    int Reset();
    int Show();
    int Diff();
    int Apply();
    int Fields();
    int Provision();

private:
    // ---- options
    bool Has(const char* option) const { return inv_.options.count(option) != 0; }
    const std::string& Option(const char* option) const { return inv_.options.at(option); }
    // The option's number, from 1 (or `least`) to `most`; the default when it is not given.
    std::uint64_t NumberOption(const char* option, std::uint64_t least, std::uint64_t most, std::uint64_t byDefault,
                               const char* what) const;
    modcfg::MacAddress MacArgument(const std::string& text) const;

    // ---- files
    modcfg::DeviceConfig ReadCfg(const std::string& path);

    // ---- adapters and modules
    std::vector<Adapter> ListAdapters();
    Adapter ChooseAdapter();
    // Chooses the adapter and opens its socket.
    void Open();
    // One exchange with one module; throws Failed on any failure.
    Transaction RunOne(Transaction t);
    modcfg::DeviceConfig ReadModule(const modcfg::MacAddress& mac);

    // ---- set and apply: the write options and a module's result
    std::vector<FieldValue> Assignments(const std::vector<std::string>& items);
    // The template of --from, checked with each module's values (and the
    // message prefix naming the module) before anything is sent.
    using ValuesToCheck = std::vector<std::pair<std::string, const std::vector<FieldValue>*>>;
    std::optional<modcfg::DeviceConfig> Template(const ValuesToCheck& values);
    // A module's result of set or apply as JSON members.
    void JobMembers(const ModuleJob& job, const WriteOptions& options);

    Platform& p_;
    std::ostream& out_;
    std::ostream& err_;
    Invocation inv_;
    std::unique_ptr<TextCodec> codec_;
    ResultPrinter printer_;
    RecordView view_;
    Adapter adapter_;
    std::unique_ptr<DatagramLink> link_;
    std::unique_ptr<Exchanger> exchanger_;
};

}  // namespace modcfgctl
