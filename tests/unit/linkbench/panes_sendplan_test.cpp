// One send of a pane against a fake link: payloads, CR LF, chunk sizes,
// retries of a text send, the counter, and file sends.
#include "linkbench/panes/sendplan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace panes;

namespace {

// A link that records every offered chunk and accepts at most `accept`
// bytes of each (0: nothing), optionally refusing the first few offers.
struct FakeLink {
    std::vector<std::string> offered;
    std::string accepted;
    uint64_t counter = 0;
    size_t accept = SIZE_MAX;
    int refuseFirst = 0;
    int pauses = 0;
    int stopAfterPauses = -1;  // the job is stopped after this many pauses
    bool stopped = false;

    SendLink Link() {
        SendLink l;
        l.send = [this](const char* b, size_t n) -> long {
            offered.emplace_back(b, n);
            if (refuseFirst > 0) {
                --refuseFirst;
                return -1;
            }
            const size_t k = std::min(n, accept);
            accepted.append(b, k);
            return static_cast<long>(k);
        };
        l.running = [this] { return !stopped; };
        l.counted = [this](uint32_t k) { counter += k; };
        l.pause = [this] {
            ++pauses;
            if (stopAfterPauses >= 0 && pauses >= stopAfterPauses) stopped = true;
        };
        return l;
    }
    std::vector<size_t> Sizes() const {
        std::vector<size_t> s;
        for (const auto& o : offered) s.push_back(o.size());
        return s;
    }
};

std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

}  // namespace

TEST(BuildSendPayload, HexParsesTextRestoresListedZeros) {
    struct Case {
        std::string area;
        NulPositionList list;
        bool hex;
        std::string data;
        bool nonHex;
    } cases[] = {
        {"41 42 ", {}, true, "AB", false},
        {"1234 G", {}, true, Bytes({0x12, 0x00}), true},
        {"", {}, true, "", false},
        {Bytes({7, 0x41}), {0}, false, Bytes({0, 0x41}), false},  // hex 00 41 switched back to text
        {Bytes({7, 0x41, 7}), {2}, false, Bytes({7, 0x41, 0}), false},
        {Bytes({0x42}), {0, 5}, false, Bytes({0x42}), false},  // a listed offset holding another byte
        {"AB", {}, false, "AB", false},
    };
    for (const Case& c : cases) {
        const SendPayload p = BuildSendPayload(c.area, c.list, c.hex);
        EXPECT_EQ(p.data, c.data);
        EXPECT_EQ(p.nonHex, c.nonHex);
    }
}

TEST(RunTextSend, NewLineGoesFirstAndIsCountedAsTwo) {
    FakeLink f;
    RunTextSend("AB", true, TextChunk(LinkKind::Udp), f.Link());
    EXPECT_EQ(f.offered, (std::vector<std::string>{"\r\n", "AB"}));
    EXPECT_EQ(f.counter, 4u);
    // Even when the link takes nothing of the CR LF it is counted as 2.
    FakeLink refusing;
    refusing.refuseFirst = 1;
    RunTextSend("AB", true, 128, refusing.Link());
    EXPECT_EQ(refusing.accepted, "AB");
    EXPECT_EQ(refusing.counter, 4u);
}

TEST(RunTextSend, EmptyPayloadSendsNothingEvenWithNewLine) {
    for (bool newLine : {false, true}) {
        FakeLink f;
        RunTextSend("", newLine, 512, f.Link());
        EXPECT_TRUE(f.offered.empty());
        EXPECT_EQ(f.counter, 0u);
    }
}

TEST(RunTextSend, ChunkSizesOfEachLink) {
    struct Case {
        LinkKind kind;
        size_t length;
        std::vector<size_t> sizes;
    } cases[] = {
        {LinkKind::Udp, 300, {128, 128, 44}},
        {LinkKind::Tcp, 256, {128, 128}},
        {LinkKind::Serial, 1100, {512, 512, 76}},
        {LinkKind::Serial, 1, {1}},
    };
    for (const Case& c : cases) {
        FakeLink f;
        std::string payload(c.length, 'x');
        RunTextSend(payload, false, TextChunk(c.kind), f.Link());
        EXPECT_EQ(f.Sizes(), c.sizes);
        EXPECT_EQ(f.counter, c.length);
        EXPECT_EQ(f.pauses, static_cast<int>(c.sizes.size()));  // a pause after every chunk
    }
}

TEST(RunTextSend, WhatTheLinkDidNotAcceptIsOfferedAgain) {
    std::string payload;
    for (int i = 0; i < 700; ++i) payload.push_back(static_cast<char>(i * 7));
    FakeLink f;
    f.accept = 100;
    f.refuseFirst = 2;
    RunTextSend(payload, false, 512, f.Link());
    EXPECT_EQ(f.accepted, payload);
    EXPECT_EQ(f.counter, 700u);
    EXPECT_EQ(f.offered[0].size(), 512u);
    EXPECT_EQ(f.offered[1].size(), 512u);  // refused twice, offered again
    EXPECT_EQ(f.offered[2], payload.substr(0, 512));
    EXPECT_EQ(f.offered[3], payload.substr(100, 512));
}

TEST(RunTextSend, StopsWhenTheJobIsStopped) {
    FakeLink f;
    f.accept = 0;           // a peer that takes nothing
    f.stopAfterPauses = 5;  // until the user stops the job
    RunTextSend(std::string(1000, 'a'), false, 128, f.Link());
    EXPECT_EQ(f.offered.size(), 5u);
    EXPECT_EQ(f.counter, 0u);
}

// The pane's checksum rides with the payload's last chunk, in the same write;
// the chunking of the payload itself stays as it was.
TEST(RunTextSend, TrailerGoesWithTheLastChunk) {
    struct Case {
        size_t length;
        std::vector<size_t> sizes;
    } cases[] = {
        {300, {128, 128, 46}}, {127, {129}}, {128, {130}}, {129, {128, 3}}, {256, {128, 130}},
    };
    for (const Case& c : cases) {
        FakeLink f;
        std::string payload(c.length, 'x');
        RunTextSend(payload, true, 128, f.Link(), "\x84\x0A");
        std::vector<size_t> sizes = f.Sizes();
        ASSERT_EQ(sizes.front(), 2u);  // CR LF first, without a checksum
        sizes.erase(sizes.begin());
        EXPECT_EQ(sizes, c.sizes) << c.length;
        EXPECT_EQ(f.accepted, "\r\n" + payload + "\x84\x0A");
        EXPECT_EQ(f.counter, c.length + 4);
    }
    // A link that takes part of the last write gets the rest, trailer included.
    FakeLink partial;
    partial.accept = 3;
    RunTextSend("ABCD", false, 128, partial.Link(), "\x01\x02");
    EXPECT_EQ(partial.accepted, "ABCD\x01\x02");
    EXPECT_EQ(partial.Sizes(), (std::vector<size_t>{6, 3}));
    // No payload: no trailer either.
    FakeLink empty;
    RunTextSend("", true, 128, empty.Link(), "\x01");
    EXPECT_TRUE(empty.offered.empty());
}

TEST(RunFileSend, ChunksOfTheFileEachSentOnce) {
    std::string file(1300, '\0');
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i);
    for (LinkKind kind : {LinkKind::Serial, LinkKind::Tcp, LinkKind::Udp}) {
        size_t pos = 0;
        FileReader read = [&](char* buf, size_t cap) {
            const size_t n = std::min(cap, file.size() - pos);
            std::copy(file.begin() + static_cast<long>(pos), file.begin() + static_cast<long>(pos + n), buf);
            pos += n;
            return n;
        };
        FakeLink f;
        f.accept = 300;  // the rest of each chunk is not sent again
        RunFileSend(static_cast<int64_t>(file.size()), FileChunk(kind), ChecksBeforeEachFileChunk(kind), read,
                    f.Link());
        const std::vector<size_t> expected =
            kind == LinkKind::Serial ? std::vector<size_t>{512, 512, 276} : std::vector<size_t>{520, 520, 260};
        EXPECT_EQ(f.Sizes(), expected);
        EXPECT_EQ(f.counter, 300u + 300u + std::min<size_t>(300, expected[2]));
        EXPECT_EQ(f.accepted.substr(0, 300), file.substr(0, 300));
        EXPECT_EQ(f.accepted.substr(300, 300), file.substr(expected[0], 300));
    }
}

TEST(RunFileSend, FirstUdpChunkGoesOutEvenWhenStopped) {
    std::string file(2000, 'q');
    size_t pos = 0;
    FileReader read = [&](char* buf, size_t cap) {
        const size_t n = std::min(cap, file.size() - pos);
        std::copy(file.begin() + static_cast<long>(pos), file.begin() + static_cast<long>(pos + n), buf);
        pos += n;
        return n;
    };
    FakeLink udp;
    udp.stopped = true;
    RunFileSend(2000, 520, ChecksBeforeEachFileChunk(LinkKind::Udp), read, udp.Link());
    EXPECT_EQ(udp.Sizes(), std::vector<size_t>{520});
    pos = 0;
    FakeLink tcp;
    tcp.stopped = true;
    RunFileSend(2000, 520, ChecksBeforeEachFileChunk(LinkKind::Tcp), read, tcp.Link());
    EXPECT_TRUE(tcp.offered.empty());
}

TEST(RunFileSend, EmptyOrUnreadableFile) {
    FakeLink empty;
    RunFileSend(
        0, 512, true, [](char*, size_t) { return size_t{0}; }, empty.Link());
    EXPECT_TRUE(empty.offered.empty());
    EXPECT_EQ(empty.pauses, 0);
    // A file closed meanwhile yields nothing: nothing is sent, and the send
    // goes on until the job is stopped.
    FakeLink closed;
    closed.stopAfterPauses = 20;
    RunFileSend(
        1000, 512, true, [](char*, size_t) { return size_t{0}; }, closed.Link());
    EXPECT_TRUE(closed.offered.empty());
    EXPECT_EQ(closed.pauses, 20);
}
