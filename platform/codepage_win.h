// Code-page text on Win32: the one conversion pair between bytes of a code
// page and UTF-16 (the text of the Unicode controls), and the lead bytes of
// a real code page. The default code page is CP_ACP, the system's ANSI code
// page (GBK on a Chinese system); CP_UTF8 serves texts written in the
// sources.
//
// Every function may be called from any thread.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace platform {

// Bytes of `codePage` to UTF-16. Bytes that are no valid text of the code
// page become what the system makes of them (usually U+FFFD or a private
// character); an empty input, or a code page the system does not know,
// gives an empty string.
// (Only views are taken, so that a literal and a code page can never be
// mistaken for a pointer and a length.)
std::wstring BytesToWide(std::string_view bytes, UINT codePage = CP_ACP);

// UTF-16 to bytes of `codePage`; characters the code page cannot hold
// become its default character ('?'). Empty input or an unknown code page
// gives an empty string.
std::string WideToBytes(std::wstring_view text, UINT codePage = CP_ACP);

// The longest beginning of `text`, in UTF-16 units, whose characters take
// at most `maxBytes` bytes of `codePage`; a surrogate pair is kept or left
// out whole.
size_t WidePrefixWithinBytes(std::wstring_view text, size_t maxBytes, UINT codePage = CP_ACP);

// Most bytes of the ANSI code page that one UTF-16 unit can take (1 for a
// single-byte code page, 2 for a double-byte one, 3 for UTF-8), measured
// once: n units never take more than n times this.
size_t AcpBytesPerUnit();

// The lead bytes of `codePage`, as the system reports them (none for a
// single-byte code page and for UTF-8). Measured on every call.
LeadBytes LeadBytesOf(UINT codePage);
// The lead bytes of the ANSI code page, measured once.
const LeadBytes& AcpLeadBytes();
// The lead-byte predicate of the ANSI code page.
inline bool IsAcpLeadByte(unsigned char b) { return AcpLeadBytes().IsLead(b); }

}  // namespace platform
