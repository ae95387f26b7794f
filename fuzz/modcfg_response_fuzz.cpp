// Fuzz target: arbitrary datagrams fed to the exchange worker with the
// command response handlers, and to the search reply reader and MAC parser.
//
// Input: one selector byte (which handler judges the datagrams), then
// datagrams, each a 2-byte little-endian length followed by that many bytes
// (lengths over 285 exercise the over-long datagram error; a length past the
// input's end takes what remains). After the datagrams the scripted socket
// times out, so every exchange must end by itself.
//
// Checked: the exchange always ends, busy is cleared and the request buffer
// is zero afterwards; the search lists each MAC text at most once, never more
// rows than replies, names hold no zero byte and never exceed the packet.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "modcfg/protocol/config_packet.h"
#include "modcfg/protocol/exchange_engine.h"
#include "modcfg/protocol/search_handler.h"

namespace {

using namespace modcfg;

void Check(bool ok) {
  if (!ok) std::abort();
}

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
    std::memcpy(buffer, d.data(), d.size() < capacity ? d.size() : capacity);
    return ReceiveOutcome::Datagram(buffer, d.size());
  }
  void Close() override {}
};

struct Sink : ExchangeSink {
  explicit Sink(ExchangeEngine& e) : engine(e) {}
  void Apply(const ExchangeEffect& e) override {
    if (e.kind == ExchangeEffect::Kind::ClearBusy) engine.ClearBusy();
  }
  ExchangeEngine& engine;
};

struct Rows : ModuleListSink {
  std::vector<ModuleRow> rows;
  void AppendModuleRow(const ModuleRow& row) override { rows.push_back(row); }
};

// Handlers to fuzz, by selector. Further command handlers plug in here:
// each entry builds the request its command sends and the handler.
struct Target {
  std::function<ConfigPacket()> request;
  std::function<std::unique_ptr<ResponseHandler>(Rows&)> handler;
};

const std::vector<Target>& Targets() {
  static const std::vector<Target> targets = {
      {[] { return BuildSearchRequest(); },
       [](Rows& rows) { return std::unique_ptr<ResponseHandler>(new SearchHandler(rows)); }},
  };
  return targets;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Target& target = Targets()[data[0] % Targets().size()];
  Datagrams socket;
  std::size_t pos = 1;
  while (pos + 2 <= size && socket.items.size() < 64) {
    std::size_t n = data[pos] | (static_cast<std::size_t>(data[pos + 1]) << 8);
    pos += 2;
    if (n > size - pos) n = size - pos;
    socket.items.emplace_back(data + pos, data + pos + n);
    pos += n;
    CheckSearchReply(socket.items.back().data(), socket.items.back().size());
  }
  // Any text parses to six bytes without reading past it.
  (void)ParseMacText(std::string(reinterpret_cast<const char*>(data), size < 40 ? size : 40));

  Rows rows;
  std::unique_ptr<ResponseHandler> handler = target.handler(rows);
  ExchangeEngine engine;
  Check(engine.Arm(target.request(), *handler, ExchangeControl::SearchButton, false));
  Sink sink(engine);
  RunExchange(engine, socket, sink);
  Check(!engine.Busy());
  Check(engine.Request().IsZero());

  std::set<std::string> macs;
  for (const ModuleRow& row : rows.rows) {
    Check(macs.insert(row.mac).second);
    Check(row.name.find('\0') == std::string::npos);
  }
  Check(rows.rows.size() <= socket.items.size());
  return 0;
}
