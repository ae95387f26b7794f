// The POSIX implementation of the platform interface (platform_posix.cpp).
#pragma once

#include <memory>

#include "modcfgctl/platform.h"

namespace modcfgctl {

// Offers adapters, links, codecs, files and time through the Platform interface. An entry from
// ListAdapters serves as the argument of OpenLink; links and codecs pass to the caller in a
// unique_ptr, while SystemClock gives out a reference only.
class PosixPlatform : public Platform {
 public:
  PosixPlatform();
  ~PosixPlatform() override;
  bool ListAdapters(std::vector<Adapter>* out, std::string* error) override;
  std::unique_ptr<DatagramLink> OpenLink(const Adapter& adapter, OpenFailure* failure, std::string* error) override;
  std::unique_ptr<TextCodec> MakeCodec(unsigned codePage, std::string* error) override;
  unsigned DefaultCodePage() override;
  Clock& SystemClock() override;
  bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) override;
  bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error) override;

 private:
  std::unique_ptr<Clock> clock_;
};

}  // namespace modcfgctl
