// Conversion between the UTF-8 text of arguments and output and the bytes of
// the record's code page (GBK on a Chinese system). The platform layer
// supplies the implementation (iconv on POSIX, the system's conversion pair
// on Windows); the core only sees this interface.
#pragma once

#include <string>
#include <string_view>

namespace modcfgctl {

class TextCodec {
public:
    virtual ~TextCodec() = default;
    // The code page number this codec converts (936, 1252, 65001, ...).
    virtual unsigned CodePage() const = 0;
    // UTF-8 to code-page bytes. False when the text is not valid UTF-8 or holds
    // a character the code page cannot encode; nothing is replaced or dropped.
    virtual bool Encode(std::string_view utf8, std::string* bytes) const = 0;
    // Code-page bytes to UTF-8. False when the bytes are not valid text of the
    // code page (the caller then shows them escaped).
    virtual bool Decode(std::string_view bytes, std::string* utf8) const = 0;
};

}  // namespace modcfgctl
