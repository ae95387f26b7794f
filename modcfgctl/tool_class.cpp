// The tool's shared helpers: options, files, the adapter and its socket,
// single exchanges (see tool_class.h).
#include "modcfgctl/tool_class.h"

#include <set>

#include "modcfg/record/cfg_file.h"
#include "modcfgctl/record_fields.h"

namespace modcfgctl {

using modcfg::DeviceConfig;
using modcfg::MacAddress;

Tool::Tool(Platform& platform, std::ostream& out, std::ostream& err, Invocation invocation,
           std::unique_ptr<TextCodec> codec)
    : p_(platform),
      out_(out),
      err_(err),
      inv_(std::move(invocation)),
      codec_(std::move(codec)),
      printer_(out, inv_.json),
      view_(*codec_, inv_.showSecrets) {}

std::uint64_t Tool::NumberOption(const char* option, std::uint64_t least, std::uint64_t most, std::uint64_t byDefault,
                                 const char* what) const {
    if (!Has(option)) return byDefault;
    std::uint64_t n = 0;
    if (!ParseDecimal(Option(option), most, &n) || n < least)
        throw BadInput(std::string(option) + ": '" + Option(option) + "' is not " + what + " from " +
                       std::to_string(least) + " to " + std::to_string(most));
    return n;
}

MacAddress Tool::MacArgument(const std::string& text) const {
    MacAddress mac{};
    if (!ParseMacAddress(text, &mac)) throw BadInput("'" + text + "' is not a MAC address like 02:5A:51:00:00:01");
    return mac;
}

DeviceConfig Tool::ReadCfg(const std::string& path) {
    std::string bytes, why;
    if (!p_.ReadWholeFile(path, &bytes, &why)) throw BadInput("cannot read " + path + ": " + why);
    if (bytes.size() < DeviceConfig::kSize)
        throw BadInput(path + " is " + std::to_string(bytes.size()) + " bytes, shorter than a 204-byte record");
    DeviceConfig record;
    modcfg::ApplyLoadedBytes(record, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return record;
}

std::vector<Adapter> Tool::ListAdapters() {
    std::vector<Adapter> list;
    std::string why;
    if (!p_.ListAdapters(&list, &why)) throw Failed("cannot list the adapters: " + why);
    return list;
}

namespace {

std::string AdapterLines(const std::vector<Adapter>& list) {
    std::string s;
    for (const Adapter& a : list) s += "\n  " + a.address + "  " + modcfg::FormatMac(a.mac) + "  " + a.name;
    return s;
}

}  // namespace

Adapter Tool::ChooseAdapter() {
    const std::vector<Adapter> list = ListAdapters();
    if (!inv_.adapter.empty()) {
        for (const Adapter& a : list)
            if (a.address == inv_.adapter) return a;
        throw BadInput("no adapter has the address " + inv_.adapter + AdapterLines(list));
    }
    if (list.size() == 1) return list[0];
    if (list.empty()) throw Failed("no adapter has an IPv4 address other than loopback");
    throw BadInput("several adapters have an IPv4 address; choose one with --adapter A.B.C.D:" + AdapterLines(list));
}

void Tool::Open() {
    if (!link_) {
        if (adapter_.address.empty()) adapter_ = ChooseAdapter();
        OpenFailure failure = OpenFailure::None;
        std::string why;
        link_ = p_.OpenLink(adapter_, &failure, &why);
        if (!link_) {
            if (failure == OpenFailure::PortBusy)
                throw Failed("port 60000 on " + adapter_.address +
                             " is in use (is modcfg or another modcfgctl running?)" + (why.empty() ? "" : ": " + why));
            throw Failed("cannot open the socket on " + adapter_.address + ": " + why);
        }
    }
    if (!exchanger_) exchanger_ = std::make_unique<Exchanger>(*link_, p_.SystemClock(), adapter_.mac);
}

Transaction Tool::RunOne(Transaction t) {
    std::vector<Transaction*> one{&t};
    const std::string stop = exchanger_->Run(one, 1);
    if (!stop.empty()) throw Failed(stop);
    if (t.state != Transaction::State::Done) throw Failed(t.error);
    return t;
}

DeviceConfig Tool::ReadModule(const MacAddress& mac) {
    const Transaction t = RunOne(MakeGet(mac));
    DeviceConfig record;
    record.ReplaceWhole(t.reply.Data());
    return record;
}

std::vector<FieldValue> Tool::Assignments(const std::vector<std::string>& items) {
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

std::optional<DeviceConfig> Tool::Template(const ValuesToCheck& values) {
    if (!Has("--from")) return std::nullopt;
    const DeviceConfig base = ReadCfg(Option("--from"));
    // The identity bytes and MAC come from each module, which does not change
    // the address check; the check can be made before anything is sent.
    for (const auto& [where, v] : values) {
        const std::string refused = AddressCheckError(TargetRecord(base, std::nullopt, *v));
        if (!refused.empty()) throw BadInput(where + refused);
    }
    return base;
}

void Tool::JobMembers(const ModuleJob& j, const WriteOptions& o) {
    auto differences = [&](const char* key, const std::vector<FieldDifference>& diffs, const DeviceConfig& a,
                           const DeviceConfig& b, const char* ka, const char* kb) {
        std::vector<std::vector<Cell>> rows;
        for (const FieldDifference& d : diffs)
            rows.push_back({Cell::Text(d.name), view_.ChangeValue(a, d), view_.ChangeValue(b, d)});
        printer_.List(key, {{nullptr, "field"}, {nullptr, ka}, {nullptr, kb}}, rows);
    };
    printer_.Member("mac", Cell::Text(modcfg::FormatMac(j.mac)));
    printer_.Member("ok", Cell::Bool(j.ok));
    printer_.Member("error", j.error.empty() ? Cell::Null() : Cell::Text(j.error));
    printer_.Member("command", Cell::Text(CommandName(static_cast<std::uint8_t>(o.command))));
    printer_.Member("dryRun", Cell::Bool(o.dryRun));
    printer_.Member("read", Cell::Bool(j.read));
    printer_.Member("unchanged", Cell::Bool(j.unchanged));
    printer_.Member("written", Cell::Bool(j.written));
    printer_.Member("status", j.setStatus.empty() ? Cell::Null() : Cell::Text(j.setStatus));
    printer_.Member("verified", !o.verify || o.dryRun || j.unchanged ? Cell::Null() : Cell::Bool(j.verified));
    differences("changes", j.read ? j.changes : std::vector<FieldDifference>{}, j.before, j.target, "from", "to");
    differences("mismatch", j.mismatch, j.target, j.after, "wrote", "read");
}

}  // namespace modcfgctl
