// Fuzz target: arbitrary datagrams fed to the exchange worker with the
// search, get, set and reset response handlers, and to the search reply
// reader and MAC parser.
//
// Input: one selector byte (which command's request goes out and which
// handler judges the replies: search, get, reset, or one of the four sets),
// then datagrams, each a 2-byte little-endian header and its bytes. A header
// below 0x8000 is a length followed by that many bytes (lengths over 285
// exercise the over-long datagram error; a length past the input's end takes
// what remains). A header with the top bit set makes a reply from the request
// that is out: its low six bits count byte flips, each given by three input
// bytes (a 16-bit offset and a value), and bit 0x4000 takes the reply code
// from the next input byte instead of the request's code plus 0x80. After
// the datagrams the scripted socket times out, so every exchange must end by
// itself.
//
// Checked for every exchange: it ends, busy is cleared and the request
// buffer is zero afterwards; every reply judged saw the request as sent; the
// handler ends the exchange at the first reply it does not ignore, and an
// over-long datagram ends it with the receive error. Per handler, the
// acceptance rules, as what each verdict implies about the reply's bytes:
//   search: each MAC text listed at most once, never more rows than replies,
//           names hold no zero byte and never exceed the packet;
//   get:    complete (and the record taken) exactly when the code is 0x82,
//           the module MAC matches and the data length is 204; a failure
//           only for such a reply of another length;
//   set:    complete only when the code is a set reply code and module MAC,
//           PC MAC and the echoed data all match; a failure only when the
//           MACs match and the echo does not; the reboot lock only for
//           0x81 and 0x85 replies that complete;
//   reset:  complete exactly for code 0x83 from the module; any other reply
//           fails the exchange at once, without a status.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "modcfg/record/config_texts.h"
#include "modcfg/wire/config_handlers.h"
#include "modcfg/wire/config_packet.h"
#include "modcfg/wire/exchange_engine.h"
#include "modcfg/wire/search_handler.h"

namespace {

using namespace modcfg;

void Check(bool ok) {
    if (!ok) std::abort();
}

const MacAddress kModule = {0x02, 0x5A, 0x51, 0x3C, 0x00, 0x01};
const MacAddress kPc = {0x02, 0x00, 0x00, 0x77, 0x00, 0x01};

struct Datagrams : ExchangeSocket {
    std::vector<std::vector<std::uint8_t>> items;
    std::size_t next = 0;
    int timeouts = 0;
    int SendTo(const std::uint8_t*, std::size_t size, std::uint32_t address, std::uint16_t port) override {
        Check(size == 285 && address == 0xFFFFFFFFu && port == 50000);
        return 0;
    }
    ReceiveOutcome Receive(std::uint8_t* buffer, std::size_t capacity) override {
        for (std::size_t i = 0; i < capacity; ++i) Check(buffer[i] == 0);
        if (next >= items.size()) {
            Check(++timeouts <= 4);
            return ReceiveOutcome::TimedOut();
        }
        const std::vector<std::uint8_t>& d = items[next++];
        const std::size_t n = std::min(d.size(), capacity);
        if (n > 0) std::memcpy(buffer, d.data(), n);
        return ReceiveOutcome::Datagram(buffer, d.size());
    }
    void Close() override {}
};

struct Sink : ExchangeSink {
    explicit Sink(ExchangeEngine& e) : engine(e) {}
    void Apply(const ExchangeEffect& e) override {
        if (e.kind == ExchangeEffect::Kind::ClearBusy) engine.ClearBusy();
        if (e.kind == ExchangeEffect::Kind::ShowStatus) statuses.push_back(e.text);
        if (e.kind == ExchangeEffect::Kind::EnableControl) enabled.push_back(e.control);
    }
    ExchangeEngine& engine;
    std::vector<std::string> statuses;
    std::vector<ExchangeControl> enabled;
};

struct Rows : ModuleListSink {
    std::vector<ModuleRow> rows;
    void AppendModuleRow(const ModuleRow& row) override { rows.push_back(row); }
};

// One judged reply and what the handler made of it.
struct Judged {
    ConfigPacket reply;
    ReplyVerdict verdict;
};

// The get, set and reset handlers as the dialog runs them: the core judge
// of each reply; every judgement is kept for the checks.
class RecordingHandler : public ResponseHandler {
public:
    using Judge_ = std::function<ReplyVerdict(const std::uint8_t*, const std::uint8_t*)>;
    RecordingHandler(Judge_ judge, const ConfigPacket& sent) : judge_(std::move(judge)), sent_(sent) {}
    int Judge(const ConfigPacket& reply, const ConfigPacket& request) override {
        Check(request == sent_);
        const ReplyVerdict v = judge_(reply.Bytes(), request.Bytes());
        Check(v.result == 0 || v.result == 1 || v.result == -1);
        judged.push_back({reply, v});
        return v.result;
    }
    std::vector<Judged> judged;

private:
    Judge_ judge_;
    ConfigPacket sent_;
};

// The search handler with a count of the replies it judged.
class CountingSearch : public ResponseHandler {
public:
    explicit CountingSearch(Rows& rows) : search_(rows) {}
    int Judge(const ConfigPacket& reply, const ConfigPacket& request) override {
        ++judged;
        return search_.Judge(reply, request);
    }
    int judged = 0;

private:
    SearchHandler search_;
};

enum class Kind { Search, Get, Reset, Set };

// Each command with the control its starter has the end of the exchange
// enable again, as the dialog arms it.
struct Target {
    Kind kind;
    ConfigCommand command;
    ExchangeControl control;
};

const Target kTargets[] = {
    {Kind::Search, ConfigCommand::Search, ExchangeControl::SearchButton},
    {Kind::Get, ConfigCommand::GetConfig, ExchangeControl::ModuleList},
    {Kind::Reset, ConfigCommand::FactoryReset, ExchangeControl::ResetButton},
    {Kind::Set, ConfigCommand::SetAll, ExchangeControl::None},
    {Kind::Set, ConfigCommand::SetBasic, ExchangeControl::None},
    {Kind::Set, ConfigCommand::SetPort1, ExchangeControl::None},
    {Kind::Set, ConfigCommand::SetPort2, ExchangeControl::None},
};

ConfigPacket RequestFor(const Target& t) {
    switch (t.kind) {
    case Kind::Search: return BuildSearchRequest();
    case Kind::Get:
    case Kind::Reset: return BuildModuleRequest(t.command, kModule);
    case Kind::Set: break;
    }
    std::array<std::uint8_t, packet::kRecordSize> record;
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return BuildSetRequest(t.command, kModule, kPc, record.data());
}

void CheckSearchReply(const std::uint8_t* data, std::size_t size) {
    const ConfigPacket p = ConfigPacket::FromDatagram(data, size);
    const auto r = ReadSearchReply(p);
    if (!r) {
        Check(p.CommandByte() != 0x84);
        return;
    }
    Check(r->name.size() <= 285 - 34);
    Check(r->name.find('\0') == std::string::npos);
    Check(r->macText.size() == 17);
    Check(ParseMacText(r->macText) == p.ModuleMac());
    Check(r->version.has_value() == (p.DataLength() != 255));
    if (r->version) Check(*r->version == p.At(30 + p.DataLength()));
}

bool Same(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

bool FromModule(const ConfigPacket& reply) { return reply.ModuleMac() == kModule; }

// Whether a verdict's status is the given text (the texts are constants of
// each translation unit, so they are compared by content).
bool Shows(const platform::TextPair* status, const platform::TextPair& text) {
    return status != nullptr && std::strcmp(status->chinese, text.chinese) == 0 &&
           std::strcmp(status->english, text.english) == 0;
}

void CheckGet(const Judged& j) {
    const ConfigPacket& r = j.reply;
    const bool awaited = r.CommandByte() == 0x82 && FromModule(r);
    const bool whole = awaited && r.DataLength() == packet::kRecordSize;
    Check((j.verdict.result == 0) == whole);
    Check(j.verdict.takeRecord == whole);
    Check((j.verdict.result == -1) == (awaited && !whole));
    if (whole) Check(Shows(j.verdict.status, ConfigTexts::kGetSuccess));
    if (j.verdict.result == -1) Check(Shows(j.verdict.status, ConfigTexts::kGetFailed));
    if (j.verdict.result == 1) Check(j.verdict.status == nullptr);
    Check(!j.verdict.rebootLock);
}

void CheckSet(const Judged& j, const ConfigPacket& request) {
    const ConfigPacket& r = j.reply;
    const std::uint8_t code = r.CommandByte();
    const bool setCode = code == 0x81 || code == 0x85 || code == 0x86 || code == 0x87;
    const bool ours = setCode && FromModule(r) && r.PcMac() == kPc;
    const bool echo = Same(r.Data(), request.Data(), request.DataLength());
    Check((j.verdict.result == 0) == (ours && echo));
    Check((j.verdict.result == -1) == (ours && !echo));
    Check(j.verdict.rebootLock == (j.verdict.result == 0 && (code == 0x81 || code == 0x85)));
    if (j.verdict.result == -1) Check(Shows(j.verdict.status, ConfigTexts::kSetFailed));
    if (j.verdict.result == 0) {
        const platform::TextPair& success = code == 0x81   ? ConfigTexts::kSetAllSuccess
                                            : code == 0x85 ? ConfigTexts::kSetBasicSuccess
                                            : code == 0x86 ? ConfigTexts::kSetPort1Success
                                                           : ConfigTexts::kSetPort2Success;
        Check(Shows(j.verdict.status, success));
    }
    if (j.verdict.result == 1) Check(j.verdict.status == nullptr);
    Check(!j.verdict.takeRecord);
}

void CheckReset(const Judged& j) {
    const bool done = j.reply.CommandByte() == 0x83 && FromModule(j.reply);
    Check(j.verdict.result == (done ? 0 : -1));
    Check(done ? Shows(j.verdict.status, ConfigTexts::kResetSuccess) : j.verdict.status == nullptr);
    Check(!j.verdict.takeRecord && !j.verdict.rebootLock);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Target& target = kTargets[data[0] % (sizeof kTargets / sizeof kTargets[0])];
    const ConfigPacket request = RequestFor(target);
    Datagrams socket;
    std::size_t pos = 1;
    auto byte = [&]() -> std::uint8_t { return pos < size ? data[pos++] : 0; };
    while (pos + 2 <= size && socket.items.size() < 64) {
        const std::size_t header = data[pos] | (static_cast<std::size_t>(data[pos + 1]) << 8);
        pos += 2;
        if (header & 0x8000) {
            // A reply made from the request, possibly damaged.
            std::vector<std::uint8_t> d(request.Bytes(), request.Bytes() + request.Size());
            d[packet::kCommandOffset] = (header & 0x4000) ? byte() : ResponseCodeOf(target.command);
            for (std::size_t flips = header & 0x3F; flips > 0; --flips) {
                const std::size_t at = (byte() | (static_cast<std::size_t>(byte()) << 8)) % d.size();
                d[at] ^= byte();
            }
            socket.items.push_back(std::move(d));
        } else {
            std::size_t n = header;
            if (n > size - pos) n = size - pos;
            socket.items.emplace_back(data + pos, data + pos + n);
            pos += n;
        }
        CheckSearchReply(socket.items.back().data(), socket.items.back().size());
    }
    // Any text parses to six bytes without reading past it.
    (void)ParseMacText(std::string(reinterpret_cast<const char*>(data), size < 40 ? size : 40));

    Rows rows;
    CountingSearch search(rows);
    RecordingHandler get(JudgeGetReply, request);
    RecordingHandler reset(JudgeResetReply, request);
    RecordingHandler set(
        [](const std::uint8_t* reply, const std::uint8_t* req) { return JudgeSetReply(reply, req, kPc); }, request);
    ResponseHandler* handler = &search;
    RecordingHandler* recording = nullptr;
    switch (target.kind) {
    case Kind::Search: break;
    case Kind::Get: handler = recording = &get; break;
    case Kind::Reset: handler = recording = &reset; break;
    case Kind::Set: handler = recording = &set; break;
    }

    ExchangeEngine engine;
    Check(engine.Arm(request, *handler, target.control, false));
    Sink sink(engine);
    RunExchange(engine, socket, sink);
    Check(!engine.Busy());
    Check(engine.Request().IsZero());
    // However it ended: the starter's control, then the adapter selector,
    // each enabled once.
    std::vector<ExchangeControl> enabledAtEnd;
    if (target.control != ExchangeControl::None) enabledAtEnd.push_back(target.control);
    enabledAtEnd.push_back(ExchangeControl::AdapterSelector);
    Check(sink.enabled == enabledAtEnd);

    // What reached the handler: every datagram delivered, up to an over-long one.
    const std::size_t delivered = socket.next;
    const bool overLong = delivered > 0 && socket.items[delivered - 1].size() > packet::kSize;
    const std::size_t judgedCount = recording ? recording->judged.size() : static_cast<std::size_t>(search.judged);
    Check(judgedCount == (overLong ? delivered - 1 : delivered));
    const std::string overLongText = RecvfromErrorText(exchange::kMessageSizeError);
    Check(overLong == (std::find(sink.statuses.begin(), sink.statuses.end(), overLongText) != sink.statuses.end()));

    if (target.kind == Kind::Search) {
        std::set<std::string> macs;
        for (const ModuleRow& row : rows.rows) {
            Check(macs.insert(row.mac).second);
            Check(row.name.find('\0') == std::string::npos);
        }
        Check(rows.rows.size() <= socket.items.size());
        return 0;
    }
    // The exchange ends at the first reply the handler does not ignore, and
    // only then or after the time-outs, the over-long datagram or the input.
    const std::vector<Judged>& judged = recording->judged;
    for (std::size_t i = 0; i < judged.size(); ++i) {
        const bool last = i + 1 == judged.size();
        if (!last) Check(judged[i].verdict.result == 1);
        switch (target.kind) {
        case Kind::Get: CheckGet(judged[i]); break;
        case Kind::Set: CheckSet(judged[i], request); break;
        case Kind::Reset: CheckReset(judged[i]); break;
        case Kind::Search: break;
        }
    }
    const bool endedByHandler = !judged.empty() && judged.back().verdict.result != 1;
    if (endedByHandler) Check(!overLong && delivered == judged.size());
    if (target.kind == Kind::Reset) Check(judged.size() <= 1);
    return 0;
}
