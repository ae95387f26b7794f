// The platform interface on the system the tool is built for. One
// declaration, implemented once per system: platform_posix.cpp (POSIX
// sockets, getifaddrs and iconv) in the native build, platform_win.cpp
// (Winsock, the adapter list and the system's code-page conversion) in the
// Windows build.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "modcfgctl/platform.h"

namespace modcfgctl {

class SystemPlatform : public Platform {
public:
    SystemPlatform();
    ~SystemPlatform() override;
    // False when the system's sockets cannot be started (error says why);
    // the tool then stops before any command.
    bool Started(std::string* error) const;
    bool ListAdapters(std::vector<Adapter>* out, std::string* error) override;
    std::unique_ptr<DatagramLink> OpenLink(const Adapter& adapter, OpenFailure* failure, std::string* error) override;
    std::unique_ptr<TextCodec> MakeCodec(unsigned codePage, std::string* error) override;
    unsigned DefaultCodePage() override;
    Clock& SystemClock() override;
    bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) override;
    bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error) override;
    bool FileExists(const std::string& path) override;
    std::unique_ptr<AppendFile> OpenAppend(const std::string& path, std::string* error) override;
    LocalTime Now() override;
    void CatchInterrupts() override;
    int Interrupts() override;

private:
    // What the system's layer holds (its clock; on Windows the sockets
    // library's start), defined by each implementation.
    struct System;
    std::unique_ptr<System> system_;
};

}  // namespace modcfgctl
