// The Win32 implementation of the platform interface (platform_win.cpp).
#pragma once

#include <memory>

#include "modcfgctl/platform.h"

namespace modcfgctl {

class WinPlatform : public Platform {
 public:
  WinPlatform();
  ~WinPlatform() override;
  // False when the sockets library cannot be started (error says why).
  bool Started(std::string* error) const;
  bool ListAdapters(std::vector<Adapter>* out, std::string* error) override;
  std::unique_ptr<DatagramLink> OpenLink(const Adapter& adapter, OpenFailure* failure, std::string* error) override;
  std::unique_ptr<TextCodec> MakeCodec(unsigned codePage, std::string* error) override;
  unsigned DefaultCodePage() override;
  Clock& SystemClock() override;
  bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) override;
  bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error) override;

 private:
  std::unique_ptr<Clock> clock_;
  int startError_ = 0;
};

// UTF-16 and UTF-8 of the command line and of paths.
std::string Utf8Of(const wchar_t* text);
std::wstring WideOf(const std::string& utf8);

}  // namespace modcfgctl
