// Exchange engine and worker loop, driven by a scripted socket: what is sent,
// how replies, time-outs and errors steer the exchange, and the end of the
// exchange in its order.
#include "modcfg/wire/exchange_engine.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

namespace modcfg {
namespace {

using Kind = ExchangeEffect::Kind;

// These names become part of the log lines that the tests compare, so changing one means changing
// the expected lists.
std::string ControlName(ExchangeControl c) {
    switch (c) {
    case ExchangeControl::None: return "none";
    case ExchangeControl::AdapterSelector: return "adapter";
    case ExchangeControl::SearchButton: return "search";
    case ExchangeControl::ModuleList: return "list";
    case ExchangeControl::ResetButton: return "reset";
    }
    // Reached only by a value that is none of the enumerators above.
    return "?";
}

// One scripted receive: a datagram, a time-out or an error.
struct Scripted {
    ReceiveOutcome::Kind kind;
    std::vector<std::uint8_t> bytes;
    // Has meaning for the Error kind alone; the other two leave it 0.
    int error = 0;
    static Scripted Bytes(std::vector<std::uint8_t> b) { return {ReceiveOutcome::Kind::Datagram, std::move(b), 0}; }
    static Scripted Timeout() { return {ReceiveOutcome::Kind::Timeout, {}, 0}; }
    static Scripted Error(int e) { return {ReceiveOutcome::Kind::Error, {}, e}; }
};

// Records the calls in one log, so the order of socket and dialog effects
// can be checked together.
struct Log {
    // The socket and the sink hold references to one log, so it must outlive both.
    std::vector<std::string> lines;
};

// Plays its script from the front, one entry for each receive, and keeps what was sent for later
// checks.
class ScriptedSocket : public ExchangeSocket {
public:
    // A sendError of 0 stands for success; any other value is handed back by SendTo as the error
    // code.
    ScriptedSocket(Log& log, std::deque<Scripted> script, int sendError = 0)
        : log_(log), script_(std::move(script)), sendError_(sendError) {}
    int SendTo(const std::uint8_t* data, std::size_t size, std::uint32_t address, std::uint16_t port) override {
        // Holds the latest send only; the number of sends shows in the log.
        sent.assign(data, data + size);
        sentAddress = address;
        sentPort = port;
        log_.lines.push_back("send");
        return sendError_;
    }
    ReceiveOutcome Receive(std::uint8_t* buffer, std::size_t capacity) override {
        ++receives;
        // The whole buffer must arrive zeroed, or bytes of an earlier datagram could pass for part
        // of a shorter one. The flag is never reset, so one dirty receive is enough to fail the
        // check.
        for (std::size_t i = 0; i < capacity; ++i)
            if (buffer[i] != 0) dirtyBuffer = true;
        if (script_.empty()) {
            // Scripts that end keep timing out: an exchange must end by itself.
            return ReceiveOutcome::TimedOut();
        }
        Scripted s = std::move(script_.front());
        script_.pop_front();
        if (s.kind == ReceiveOutcome::Kind::Timeout) return ReceiveOutcome::TimedOut();
        if (s.kind == ReceiveOutcome::Kind::Error) return ReceiveOutcome::Failed(s.error);
        current_ = std::move(s.bytes);
        // Copies no more than the buffer can hold, even if the scripted datagram is longer.
        const std::size_t n = current_.size() < capacity ? current_.size() : capacity;
        std::copy(current_.begin(), current_.begin() + static_cast<std::ptrdiff_t>(n), buffer);
        // The full size is reported even when the copy was cut; this is how the engine can tell
        // that a 286-byte datagram was too long.
        return ReceiveOutcome::Datagram(buffer, current_.size());
    }
    void Close() override {
        log_.lines.push_back("close");
        ++closes;
    }

    std::vector<std::uint8_t> sent;
    std::uint32_t sentAddress = 0;
    std::uint16_t sentPort = 0;
    int receives = 0;
    int closes = 0;
    bool dirtyBuffer = false;

private:
    Log& log_;
    std::deque<Scripted> script_;
    std::vector<std::uint8_t> current_;
    int sendError_;
};

// Stands in for the dialog: it logs each effect and carries out just one, ClearBusy, on the
// engine.
class RecordingSink : public ExchangeSink {
public:
    RecordingSink(Log& log, ExchangeEngine& engine) : log_(log), engine_(engine) {}
    void Apply(const ExchangeEffect& e) override {
        effects.push_back(e);
        switch (e.kind) {
        case Kind::ShowStatus: log_.lines.push_back("status:" + e.text); break;
        case Kind::EnableControl: log_.lines.push_back("enable:" + ControlName(e.control)); break;
        case Kind::ClearBusy:
            // The request is examined before the busy mark is cleared, because from then on a new
            // exchange may be armed. A 1 in the log proves that the old request was already wiped.
            log_.lines.push_back(std::string("clearbusy:request-zero=") + (engine_.Request().IsZero() ? "1" : "0"));
            engine_.ClearBusy();
            break;
        // Logged under a different name from the socket's own close. The expected lists contain
        // only "close", so RunExchange has to close the socket itself rather than pass this effect
        // on.
        case Kind::CloseSocket: log_.lines.push_back("sink-close"); break;
        }
    }
    void Trace(const std::string& line) override { log_.lines.push_back("trace:" + line); }
    std::vector<ExchangeEffect> effects;

private:
    Log& log_;
    ExchangeEngine& engine_;
};

// A handler whose answers are scripted per call; records what it saw.
class ScriptedHandler : public ResponseHandler {
public:
    explicit ScriptedHandler(std::function<int(const ConfigPacket&)> judge) : judge_(std::move(judge)) {}
    // Stores copies, since the engine wipes its request at the end of the exchange. The reply is
    // recorded before the scripted answer runs, so even a throwing answer leaves its entry.
    int Judge(const ConfigPacket& reply, const ConfigPacket& request) override {
        seen.push_back(reply);
        requestSeen = request;
        return judge_(reply);
    }
    std::vector<ConfigPacket> seen;
    ConfigPacket requestSeen;

private:
    std::function<int(const ConfigPacket&)> judge_;
};

// Declares the log and the engine that one test shares. The log is not emptied between exchanges.
struct Rig {
    Log log;
    ExchangeEngine engine;
    std::vector<std::string> Exchange(const ConfigPacket& request, ResponseHandler& handler, ExchangeControl reenable,
                                      ScriptedSocket& socket, bool chinese = false) {
        // EXPECT is needed here: the ASSERT macros return without a value and so do not compile in
        // a function that returns one.
        EXPECT_TRUE(engine.Arm(request, handler, reenable, chinese));
        EXPECT_TRUE(engine.Busy());
        RecordingSink sink(log, engine);
        RunExchange(engine, socket, sink);
        return log.lines;
    }
};

// Builds a reply with a valid header and a recognisable filling; sizes above 285 serve to make an
// over-long datagram.
std::vector<std::uint8_t> Reply(std::uint8_t code, std::size_t size = 285) {
    ConfigPacket p;
    p.WriteFlag();
    p.SetCommandByte(code);
    std::vector<std::uint8_t> v(p.Bytes(), p.Bytes() + 30);
    // The filling applies only to added bytes, so the first 30 keep the packet's header.
    v.resize(size, 0x5A);  // data area and anything beyond it
    return v;
}

// The order matters: Arm refuses while the engine is busy, so the mark must be cleared before the
// buttons are enabled, or a quick press could be refused. The closing text comes last and belongs
// to searches only.
const std::vector<std::string> kSearchEnd = {"close", "clearbusy:request-zero=1", "enable:search", "enable:adapter",
                                             "status:Searching Finished!"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ExchangeEngine, SearchWithoutReplySendsOnceAndEndsAfterFourTimeouts) {
    Rig run;
    ScriptedHandler handler([](const ConfigPacket&) { return kHandlerKeepListening; });
    ScriptedSocket socket(run.log, {});
    const auto lines = run.Exchange(BuildSearchRequest(), handler, ExchangeControl::SearchButton, socket);
    EXPECT_EQ(lines, Concat({"send"}, kSearchEnd));
    EXPECT_EQ(socket.receives, 4);  // three tolerated time-outs, the fourth ends
    const ConfigPacket search = BuildSearchRequest();
    // The full 285-byte packet goes out, although a search carries no module data.
    EXPECT_EQ(socket.sent, std::vector<std::uint8_t>(search.Bytes(), search.Bytes() + 285));
    // All bits set is the limited broadcast address 255.255.255.255.
    EXPECT_EQ(socket.sentAddress, 0xFFFFFFFFu);
    EXPECT_EQ(socket.sentPort, 50000);
    EXPECT_TRUE(handler.seen.empty());
    EXPECT_FALSE(run.engine.Busy());
    EXPECT_TRUE(run.engine.Request().IsZero());
    EXPECT_FALSE(socket.dirtyBuffer);
}

TEST(ExchangeEngine, EveryDatagramRestartsTheTimeoutCount) {
    // A trickle of foreign datagrams, each after three time-outs, keeps the
    // exchange alive; only four time-outs in a row end it.
    std::deque<Scripted> script;
    // Without a restart of the count, the first time-out of the second round would be the fourth
    // and end the exchange.
    for (int i = 0; i < 5; ++i) {
        for (int t = 0; t < 3; ++t) script.push_back(Scripted::Timeout());
        script.push_back(Scripted::Bytes({1, 2, 3}));
    }
    Rig run;
    ScriptedHandler handler([](const ConfigPacket&) { return kHandlerKeepListening; });
    ScriptedSocket socket(run.log, script);
    run.Exchange(BuildSearchRequest(), handler, ExchangeControl::SearchButton, socket);
    // Even three meaningless bytes reach the handler: the engine does not filter by content, so
    // judging foreign datagrams is the handler's task.
    EXPECT_EQ(handler.seen.size(), 5u);
    // Five rounds of three time-outs and one datagram make 20 receives; the four time-outs after
    // the script make 24.
    EXPECT_EQ(socket.receives, 5 * 4 + 4);
    EXPECT_FALSE(socket.dirtyBuffer);  // the buffer is zeroed before every receive
}

TEST(ExchangeEngine, HandlerResultsEndOrContinue) {
    struct Case {
        int result;
        bool ends;
    };
    // The results 2 and -7 are none of the named ones, and they end the exchange as well. Of these
    // five only kHandlerKeepListening goes on.
    for (const Case c : {Case{kHandlerComplete, true}, Case{kHandlerKeepListening, false}, Case{kHandlerFailed, true},
                         Case{2, true}, Case{-7, true}}) {
        SCOPED_TRACE(c.result);
        Rig run;
        ScriptedHandler handler([&](const ConfigPacket&) { return c.result; });
        // The second reply shows the difference: it stays unread when the first result ends the
        // exchange.
        ScriptedSocket socket(run.log, {Scripted::Bytes(Reply(0x82)), Scripted::Bytes(Reply(0x82))});
        const auto lines = run.Exchange(BuildModuleRequest(ConfigCommand::GetConfig, {1, 2, 3, 4, 5, 6}), handler,
                                        ExchangeControl::ModuleList, socket);
        EXPECT_EQ(handler.seen.size(), c.ends ? 1u : 2u);
        // Going on means two replies and then four time-outs, six receives in all.
        EXPECT_EQ(socket.receives, c.ends ? 1 : 2 + 4);
        // Not a search: no closing text.
        EXPECT_EQ(lines, (std::vector<std::string>{"send", "close", "clearbusy:request-zero=1", "enable:list",
                                                   "enable:adapter"}));
    }
}

TEST(ExchangeEngine, HandlerSeesZeroPaddedReplyAndTheRequestSent) {
    Rig run;
    ScriptedHandler handler([](const ConfigPacket&) { return kHandlerComplete; });
    // These are 17 bytes, so the command byte at index 16 is the last one received.
    ScriptedSocket socket(run.log, {Scripted::Bytes({'Z', 'Q', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x83})});
    const ConfigPacket request = BuildModuleRequest(ConfigCommand::FactoryReset, {9, 8, 7, 6, 5, 4});
    run.Exchange(request, handler, ExchangeControl::ResetButton, socket);
    ASSERT_EQ(handler.seen.size(), 1u);
    EXPECT_EQ(handler.seen[0].CommandByte(), 0x83);
    // Everything after the received bytes must read as zero, so a handler can look at any field of
    // a short reply without meeting old data.
    for (std::size_t i = 17; i < 285; ++i) ASSERT_EQ(handler.seen[0].At(i), 0);
    EXPECT_EQ(handler.requestSeen, request);  // still the request during the exchange
}

TEST(ExchangeEngine, ErrorsShowTheirTextThenEndInOrder) {
    struct Case {
        const char* name;
        std::deque<Scripted> script;
        int sendError;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> sendLine = {"send"};
    // An error ends the exchange at once, with one status line before the usual end. Both ways of
    // reporting an over-long datagram must give the same text, and code 10060 must give no error
    // text at all.
    std::vector<Case> cases = {
        {"sendto", {}, 10051, Concat({"send", "status:sendto error : 10051"}, kSearchEnd)},
        {"recvfrom", {Scripted::Error(10054)}, 0, Concat({"send", "status:recvfrom error : 10054"}, kSearchEnd)},
        // A datagram over 285 bytes, reported by the socket with its full size.
        {"over-long datagram",
         {Scripted::Bytes(Reply(0x84, 286))},
         0,
         Concat({"send", "status:recvfrom error : 10040"}, kSearchEnd)},
        // ... or as the sockets library's message-size error.
        {"message-size error",
         {Scripted::Error(10040)},
         0,
         Concat({"send", "status:recvfrom error : 10040"}, kSearchEnd)},
        // The time-out error code is a time-out, not an error.
        {"timed-out code", {Scripted::Error(10060), Scripted::Error(10060)}, 0, Concat({"send"}, kSearchEnd)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig run;
        // Counts handler calls; neither an error nor a cut datagram may be judged as a reply.
        int judged = 0;
        ScriptedHandler handler([&](const ConfigPacket&) {
            ++judged;
            return kHandlerKeepListening;
        });
        ScriptedSocket socket(run.log, c.script, c.sendError);
        EXPECT_EQ(run.Exchange(BuildSearchRequest(), handler, ExchangeControl::SearchButton, socket), c.expected);
        EXPECT_EQ(judged, 0);
        EXPECT_EQ(socket.closes, 1);
        EXPECT_FALSE(run.engine.Busy());
    }
}

TEST(ExchangeEngine, ExactlyMaximumSizeIsADatagram) {
    Rig run;
    ScriptedHandler handler([](const ConfigPacket&) { return kHandlerComplete; });
    ScriptedSocket socket(run.log, {Scripted::Bytes(Reply(0x84, 285))});
    run.Exchange(BuildSearchRequest(), handler, ExchangeControl::SearchButton, socket);
    ASSERT_EQ(handler.seen.size(), 1u);
    // The last byte of the largest accepted datagram, index 284, must arrive uncut; one byte more
    // is an error.
    EXPECT_EQ(handler.seen[0].At(284), 0x5A);
}

TEST(ExchangeEngine, ChineseClosingTextAndSetCommandsReenableOnlyTheSelector) {
    {
        Rig run;
        ScriptedHandler handler([](const ConfigPacket&) { return kHandlerKeepListening; });
        ScriptedSocket socket(run.log, {});
        const auto lines = run.Exchange(BuildSearchRequest(), handler, ExchangeControl::SearchButton, socket, true);
        EXPECT_EQ(lines.back(), "status:设备搜索完成!");
    }
    {
        Rig run;
        ScriptedHandler handler([](const ConfigPacket&) { return kHandlerKeepListening; });
        ScriptedSocket socket(run.log, {});
        std::uint8_t record[204] = {};
        const auto lines = run.Exchange(BuildSetRequest(ConfigCommand::SetAll, {1}, {2}, record), handler,
                                        exchange::kNoControl, socket, true);
        // With kNoControl there is no line for a button, and the adapter selector is still
        // enabled. The language flag adds no closing text, because this is not a search.
        EXPECT_EQ(lines, (std::vector<std::string>{"send", "close", "clearbusy:request-zero=1", "enable:adapter"}));
    }
}

TEST(ExchangeEngine, OneExchangeAtATimeAndCleanRequestForTheNext) {
    Rig run;
    ScriptedHandler handler([](const ConfigPacket&) { return kHandlerComplete; });
    std::uint8_t record[204];
    // A non-zero filling makes any byte left over from this request visible in the next packet.
    for (auto& b : record) b = 0xC3;
    ASSERT_TRUE(run.engine.Arm(BuildSetRequest(ConfigCommand::SetAll, {1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, record),
                               handler, exchange::kNoControl, false));
    // A second start while busy changes nothing.
    EXPECT_FALSE(run.engine.Arm(BuildSearchRequest(), handler, ExchangeControl::SearchButton, false));
    // The command byte is still that of the first request, so the refused Arm did not overwrite
    // it.
    EXPECT_EQ(run.engine.Request().CommandByte(), 1);
    ScriptedSocket first(run.log, {Scripted::Bytes(Reply(0x81))});
    RecordingSink sink(run.log, run.engine);
    RunExchange(run.engine, first, sink);
    ASSERT_FALSE(run.engine.Busy());
    // The next request goes out exactly as built: no byte of the previous one.
    ScriptedSocket second(run.log, {});
    // Arming works again only because the sink cleared the busy mark during the first run.
    ASSERT_TRUE(run.engine.Arm(BuildModuleRequest(ConfigCommand::GetConfig, {7, 7, 7, 7, 7, 7}), handler,
                               ExchangeControl::ModuleList, false));
    RunExchange(run.engine, second, sink);
    const ConfigPacket expected = BuildModuleRequest(ConfigCommand::GetConfig, {7, 7, 7, 7, 7, 7});
    EXPECT_EQ(second.sent, std::vector<std::uint8_t>(expected.Bytes(), expected.Bytes() + 285));
}

TEST(ExchangeEngine, AbandonedStartClosesSocketClearsRequestAndEnablesSelector) {
    ExchangeEngine engine;
    ScriptedHandler handler([](const ConfigPacket&) { return kHandlerComplete; });
    std::uint8_t record[204] = {1};
    ASSERT_TRUE(
        engine.Arm(BuildSetRequest(ConfigCommand::SetAll, {1}, {2}, record), handler, exchange::kNoControl, false));
    // On this path no sink runs, so the starter has to clear the busy mark itself.
    engine.ClearBusy();  // the starter stops before starting the worker
    const auto effects = engine.AbandonBeforeSend();
    // The effects are returned, not carried out: closing the socket and enabling the selector is
    // left to the caller. No closing text is among them.
    EXPECT_EQ(effects, (std::vector<ExchangeEffect>{{Kind::CloseSocket, {}, exchange::kNoControl},
                                                    {Kind::EnableControl, {}, ExchangeControl::AdapterSelector}}));
    EXPECT_TRUE(engine.Request().IsZero());
}

TEST(ExchangeEngine, ThrowingHandlerFailsTheExchangeButItStillEnds) {
    Rig run;
    // The return type must be written out: a lambda that only throws would return void and not fit
    // the handler's function type.
    ScriptedHandler handler([](const ConfigPacket&) -> int { throw std::runtime_error("no memory"); });
    ScriptedSocket socket(run.log, {Scripted::Bytes(Reply(0x84)), Scripted::Bytes(Reply(0x84))});
    const auto lines = run.Exchange(BuildSearchRequest(), handler, ExchangeControl::SearchButton, socket);
    // The failure is traced once, before the end.
    EXPECT_EQ(lines, Concat({"send", "trace:modcfg: a response handler failed; the exchange ends\n"}, kSearchEnd));
    // The second reply is not read: an exception ends the exchange like a failed result and does
    // not leave RunExchange.
    EXPECT_EQ(socket.receives, 1);
}

// Codes are printed in decimal with their sign. The trace line has two tabs before the MAC
// address, whose bytes become two upper-case digits each.
TEST(ExchangeTexts, ErrorAndTraceTexts) {
    EXPECT_EQ(SocketErrorText(10093), "socket error : 10093");
    EXPECT_EQ(BindErrorText(10049), "bind error : 10049");
    EXPECT_EQ(SendtoErrorText(10013), "sendto error : 10013");
    EXPECT_EQ(RecvfromErrorText(-1), "recvfrom error : -1");
    EXPECT_EQ(SearchingText(true), "正在搜索设备.....");
    EXPECT_EQ(SearchingText(false), "Searching Device.....");
    EXPECT_EQ(AdapterTraceLine("10.77.0.1", {0x02, 0xab, 0, 1, 2, 0xFF}), "ip:10.77.0.1\t\tmac: 02:AB:00:01:02:FF");
}

}  // namespace
}  // namespace modcfg
