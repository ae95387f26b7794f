// Search handler: one row per MAC text, the first reply's data, foreign
// datagrams ignored, and through the exchange worker a whole search.
#include "modcfg/wire/search_handler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

namespace modcfg {
namespace {

// Feeds hand-built search replies to a SearchHandler and checks the rows it appends to a
// ModuleListSink. Reply lays out the datagram, Judge takes it together with the request, and
// RowList keeps what comes out, so a test reads the outcome from the rows and the returned code.
// The last test replaces the direct calls with a whole exchange: Arm hands request and handler to
// the engine, RunExchange drains Socket's queue, and Sink collects the effects. Each test builds
// its own list and handler, since the handler remembers the MACs it has listed.
struct RowList : ModuleListSink {
    void AppendModuleRow(const ModuleRow& row) override { rows.push_back(row); }
    std::vector<ModuleRow> rows;
};

// Data starts at packet byte 30: four address bytes, the name and its zero, with the version just
// past the declared length. For "first" the length is 4 + 5 + 1 = 10, so the version lands at
// d[10]. A dataLength of 0 or more replaces that sum.
ConfigPacket Reply(const MacAddress& mac, const std::uint8_t ip[4], const std::string& name, std::uint8_t version,
                   int dataLength = -1, std::uint8_t code = 0x84) {
    ConfigPacket p;
    p.WriteFlag();
    p.SetCommandByte(code);
    p.SetModuleMac(mac);
    std::uint8_t* d = p.MutableBytes() + 30;
    std::memcpy(d, ip, 4);
    std::memcpy(d + 4, name.data(), name.size());
    const std::size_t length = dataLength >= 0 ? static_cast<std::size_t>(dataLength) : 4 + name.size() + 1;
    p.SetDataLength(static_cast<std::uint8_t>(length));
    // The packet has 285 bytes, 30 before the data and 255 of data, so at length 255 the index
    // d[255] would be one past its end.
    if (length < 255) d[length] = version;
    return p;
}

const std::uint8_t kIpA[4] = {10, 77, 0, 50};
const std::uint8_t kIpB[4] = {10, 77, 0, 51};
const MacAddress kMacA{0x02, 0x5A, 0x51, 0x00, 0x00, 0x01};
const MacAddress kMacB{0x02, 0x5A, 0x51, 0x00, 0x00, 0x02};

TEST(SearchHandler, OneRowPerMacWithTheFirstRepliesData) {
    RowList list;
    SearchHandler h(list);
    const ConfigPacket request = BuildSearchRequest();
    EXPECT_EQ(h.Judge(Reply(kMacA, kIpA, "first", 3), request), kHandlerKeepListening);
    EXPECT_EQ(h.Judge(Reply(kMacA, kIpB, "second", 9), request), kHandlerKeepListening);
    // Same address, other MAC: a row of its own.
    EXPECT_EQ(h.Judge(Reply(kMacB, kIpA, "twin", 4), request), kHandlerKeepListening);
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0], (ModuleRow{"first", "10.77.0.50", "02:5A:51:00:00:01", "3"}));
    EXPECT_EQ(list.rows[1], (ModuleRow{"twin", "10.77.0.50", "02:5A:51:00:00:02", "4"}));
    EXPECT_EQ(h.RowCount(), 2u);
}

TEST(SearchHandler, NonSearchDatagramsKeepListeningAndAddNothing) {
    RowList list;
    SearchHandler h(list);
    // Apart from the command byte these are complete search replies, so that byte alone must keep
    // them out: 0x04 lacks the high bit of 0x84, and 0xC4 has one bit more.
    for (std::uint8_t code : {0x04, 0x81, 0x82, 0x83, 0x85, 0x00, 0xC4}) {
        EXPECT_EQ(h.Judge(Reply(kMacA, kIpA, "x", 1, -1, code), BuildSearchRequest()), kHandlerKeepListening);
    }
    EXPECT_EQ(h.Judge(ConfigPacket(), BuildSearchRequest()), kHandlerKeepListening);
    EXPECT_TRUE(list.rows.empty());
}

TEST(SearchHandler, ClearForgetsTheRowsOfTheLastSearch) {
    RowList list;
    SearchHandler h(list);
    h.Judge(Reply(kMacA, kIpA, "a", 1), BuildSearchRequest());
    h.Clear();
    h.Judge(Reply(kMacA, kIpA, "a", 1), BuildSearchRequest());
    // Clear empties the handler's memory, not the sink: the first row stays in the list and the
    // same MAC adds a second one.
    EXPECT_EQ(list.rows.size(), 2u);
}

TEST(SearchHandler, NameAndVersionFollowTheDeclaredLength) {
    RowList list;
    SearchHandler h(list);
    // "AB" needs only 4 + 2 + 1 = 7 data bytes; declaring 10 moves the version to packet byte 30 +
    // 10 = 40. The 0x21 there must be shown in decimal, as 33.
    ConfigPacket p = Reply(kMacA, kIpA, "AB", 0x21, 10);
    p.MutableBytes()[37] = 0x77;  // the byte after the name is not the version
    h.Judge(p, BuildSearchRequest());
    // Data length 255: the version byte would be past the packet; the column stays empty.
    h.Judge(Reply(kMacB, kIpB, "Z", 0, 255), BuildSearchRequest());
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].name, "AB");
    EXPECT_EQ(list.rows[0].version, "33");
    EXPECT_EQ(list.rows[1].version, "");
}

// A whole search through the worker loop: replies, duplicates, foreign
// traffic, then silence.
class Socket : public ExchangeSocket {
public:
    explicit Socket(std::deque<std::vector<std::uint8_t>> replies) : replies_(std::move(replies)) {}
    int SendTo(const std::uint8_t*, std::size_t, std::uint32_t, std::uint16_t) override { return 0; }
    ReceiveOutcome Receive(std::uint8_t* buffer, std::size_t capacity) override {
        // An empty queue is the silence that lets the search end; each later call times out as
        // well.
        if (replies_.empty()) return ReceiveOutcome::TimedOut();
        current_ = std::move(replies_.front());
        replies_.pop_front();
        std::memcpy(buffer, current_.data(), current_.size() < capacity ? current_.size() : capacity);
        // The size reported is the datagram's full size, even where the copy above stopped at the
        // capacity.
        return ReceiveOutcome::Datagram(buffer, current_.size());
    }
    void Close() override {}

private:
    std::deque<std::vector<std::uint8_t>> replies_;
    std::vector<std::uint8_t> current_;
};

struct Sink : ExchangeSink {
    explicit Sink(ExchangeEngine& e) : engine(e) {}
    void Apply(const ExchangeEffect& e) override {
        // The engine holds the busy state, so this effect must be passed back to it; status texts
        // are only recorded.
        if (e.kind == ExchangeEffect::Kind::ClearBusy) engine.ClearBusy();
        if (e.kind == ExchangeEffect::Kind::ShowStatus) texts.push_back(e.text);
    }
    ExchangeEngine& engine;
    std::vector<std::string> texts;
};

TEST(SearchHandler, ManyModulesThroughTheWorkerEachListedOnce) {
    std::deque<std::vector<std::uint8_t>> replies;
    for (int i = 0; i < 1000; ++i) {
        // The counter is split over two bytes because one would repeat after 256 modules: 999 is
        // 0x03E7 and gives a MAC ending in 03:E7.
        MacAddress mac{0x02, 0x5A, 0x51, 0x00, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
        std::uint8_t ip[4] = {10, 77, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
        const ConfigPacket p = Reply(mac, ip, "m" + std::to_string(i), static_cast<std::uint8_t>(i));
        const std::vector<std::uint8_t> bytes(p.Bytes(), p.Bytes() + 285);
        replies.push_back(bytes);
        if (i % 3 == 0) replies.push_back(bytes);                     // duplicate
        if (i % 7 == 0) replies.push_back({0xDE, 0xAD, 0xBE, 0xEF});  // foreign traffic
        // It follows the whole reply of the same MAC, so it must not add a second row or disturb
        // the one already listed.
        if (i % 11 == 0) replies.push_back(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 40));  // truncated
    }
    RowList list;
    SearchHandler h(list);
    ExchangeEngine engine;
    ASSERT_TRUE(engine.Arm(BuildSearchRequest(), h, ExchangeControl::SearchButton, false));
    Socket socket(replies);
    Sink sink(engine);
    RunExchange(engine, socket, sink);
    ASSERT_EQ(list.rows.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(list.rows[i].name, "m" + std::to_string(i)) << i;
    EXPECT_EQ(sink.texts, std::vector<std::string>{"Searching Finished!"});
}

}  // namespace
}  // namespace modcfg
