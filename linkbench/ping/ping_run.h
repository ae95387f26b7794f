// One run of the Ping tool without the platform: the output texts and the
// five passes of a run (four echo requests, then the statistics). The
// dialog glue supplies the raw socket, the clock, the pause, the output and
// the run flag through PingPlatform; the unit tests supply a scripted one.
//
// Texts are UTF-8, in the interface language (linkbench/resources/texts.h);
// the glue converts them for the Unicode output control.
// Addresses are IPv4 addresses in host byte order (first octet in the top
// byte), as the address controls hand them out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "linkbench/resources/texts.h"

namespace ping {

constexpr uint32_t kReceiveTimeoutMs = 1000;  // longest wait for one reply
constexpr uint32_t kReplyPauseMs = 1000;      // pause after a reply
constexpr int kRequestsPerRun = 4;
constexpr size_t kReceiveBufferSize = 1024;

// "a.b.c.d" of a host-order address.
std::string DottedAddress(uint32_t hostOrder);

// The lines of the output, exactly as the tool prints them.
std::string HeaderText(uint32_t destination);
// The reply line: source, byte count, and the round trip in milliseconds
// (" 时间<1 ms", "time<1ms", for 0).
std::string ReplyText(uint32_t source, size_t bytes, uint32_t elapsedMs);
// A line that is the same on every run: wherever a string is taken it reads
// as the line of the interface language.
struct FixedLine {
    const platform::TextPair* text;
    operator std::string() const { return platform::UiText(*text); }
};
inline constexpr FixedLine kTimeoutText{&lbtext::kPingTimedOut};
inline constexpr FixedLine kSendFailedText{&lbtext::kPingSendFailed};
// The statistics block: address, requests sent, replies received, and
// sent minus received as the loss.
std::string StatisticsText(uint32_t address, int sent, int received);

// What a run needs of the platform. Every call comes from the run's thread.
class PingPlatform {
public:
    virtual ~PingPlatform() = default;
    // Sends the ICMP message to the run's destination; false when it failed
    // (including when there is no socket).
    virtual bool Send(const uint8_t* message, size_t length) = 0;
    // Receives one packet (IP header first) into `buffer`, waiting at most
    // `timeoutMs`; sets its length and source address. False on time-out or
    // failure.
    virtual bool Receive(uint32_t timeoutMs, uint8_t* buffer, size_t capacity, size_t& length, uint32_t& source) = 0;
    // The millisecond tick count.
    virtual uint32_t TickCount() = 0;
    virtual void Pause(uint32_t ms) = 0;
    // Appends UTF-8 text at the end of the output.
    virtual void Append(const std::string& text) = 0;
    // The run flag: false once a stop was requested.
    virtual bool Running() = 0;
};

// Counters of a run, for the caller and the tests.
struct PingTally {
    int sent = 0;           // successful sends
    int received = 0;       // replies counted
    bool finished = false;  // the statistics were printed (not stopped)
};

// Prints the header, then runs the passes: each of the first four stamps
// the request with the next sequence number (0 to 3) and the tick count,
// sends it and waits up to 1000 ms for its echo reply, ignoring every other
// packet that arrives in that time (its own request looped back, replies
// to other programs or to earlier requests, error reports); a reply is
// printed and followed by a 1000 ms pause, a time-out or a failed receive
// prints the time-out line, a failed send the send failure line. The fifth
// pass prints the statistics, naming the source of the last reply, or the
// destination when none came. The run flag is checked before the first
// pass and after each; a cleared flag ends the run without statistics.
PingTally RunPasses(PingPlatform& platform, uint32_t destination, uint16_t identifier);

}  // namespace ping
