// Fuzz target: the send parser and the hex-to-text conversion on arbitrary
// text, with the properties that must hold for any input: the parser never
// writes more bytes than the text had; the conversion lists ascending offsets
// of stand-ins inside its output; its output rendered as hex and read back
// gives the same bytes and list; the parser reads that rendering back into
// the sent bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// The conversion code is compiled into this target itself, so that it is
// built with the sanitizers and coverage of the fuzzer (the core library of
// the fuzz build is not).
#include "linkbench/panes/hexconv.cpp"

using namespace panes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::string work = input;
    bool nonHex = false;
    const size_t n = ParseHexSend(&work[0], work.size(), &nonHex);
    if (n > size) abort();

    NulPositionList list;
    std::string text;
    ConvertHexToText(input.data(), input.size(), list, [&](const char* p, size_t len) {
        if (len > kPieceChars) abort();
        text.append(p, len);
    });
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] >= text.size()) abort();
        if (static_cast<uint8_t>(text[list[i]]) != kNulStandIn) abort();
        if (i > 0 && list[i] <= list[i - 1]) abort();
    }

    std::string hex;
    ConvertTextToHex(text.data(), text.size(), list, [&](const char* p, size_t len) {
        if (len > kPieceChars) abort();
        hex.append(p, len);
    });
    if (hex.size() != 3 * text.size()) abort();

    NulPositionList list2;
    std::string text2;
    ConvertHexToText(hex.data(), hex.size(), list2, [&](const char* p, size_t len) { text2.append(p, len); });
    if (text2 != text || list2 != list) abort();

    // What a hex send of that rendering puts out: the text with its listed
    // zero bytes restored.
    std::string sent = text;
    for (uint32_t at : list) sent[at] = '\0';
    bool flag = false;
    std::string parsed = hex;
    parsed.resize(ParseHexSend(&parsed[0], parsed.size(), &flag));
    if (flag || parsed != sent) abort();
    return 0;
}
