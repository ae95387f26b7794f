// What the command layer needs of the system. SystemPlatform
// (system_platform.h) implements it once per system; the core reaches the
// system only through this interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "modcfg/wire/config_packet.h"
#include "modcfgctl/datagram_link.h"
#include "modcfgctl/text_codec.h"

namespace modcfgctl {

struct Adapter {
    std::string address;       // dotted IPv4 address
    modcfg::MacAddress mac{};  // hardware address (zero when it has none of 6 bytes)
    std::string name;          // interface name or adapter description (UTF-8)
};

enum class OpenFailure { None, PortBusy, Other };

// The local time of day, with its offset from UTC.
struct LocalTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int offsetMinutes = 0;  // east of UTC
};

// A file written by appending whole lines.
class AppendFile {
public:
    virtual ~AppendFile() = default;
    // Appends the bytes with one write and makes them durable (flushed to the
    // disk) before it returns, so a power cut loses no line written before.
    virtual bool Append(const std::string& bytes, std::string* error) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;
    // Adapters with an IPv4 address other than loopback, in the system's order.
    virtual bool ListAdapters(std::vector<Adapter>* out, std::string* error) = 0;
    // The socket of the tool on `adapter`: port 60000, broadcast enabled,
    // replies sent to the adapter's address and broadcast ones received.
    virtual std::unique_ptr<DatagramLink> OpenLink(const Adapter& adapter, OpenFailure* failure,
                                                   std::string* error) = 0;
    virtual std::unique_ptr<TextCodec> MakeCodec(unsigned codePage, std::string* error) = 0;
    // 936 on POSIX; the system's ANSI code page on Windows.
    virtual unsigned DefaultCodePage() = 0;
    virtual Clock& SystemClock() = 0;
    // Whole files; paths are UTF-8.
    virtual bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) = 0;
    // Writes exactly `bytes` as the file: through a temporary file in the same
    // folder and a rename, so an existing file is replaced whole or not at all.
    virtual bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error) = 0;
    // False when nothing of that name exists.
    virtual bool FileExists(const std::string& path) = 0;
    // Opens the file for appending, creating it when it does not exist.
    virtual std::unique_ptr<AppendFile> OpenAppend(const std::string& path, std::string* error) = 0;
    virtual LocalTime Now() = 0;
    // From now on an interrupt (Ctrl+C; on POSIX also SIGTERM, on Windows
    // also Ctrl+Break) no longer ends the program: it is counted, for the
    // command to look at between its waits.
    virtual void CatchInterrupts() = 0;
    // The interrupts counted since CatchInterrupts.
    virtual int Interrupts() = 0;
};

}  // namespace modcfgctl
