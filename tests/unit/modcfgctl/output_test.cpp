// What scripts read: escaped lines (one value, one line) and their reverse,
// the record's code-page texts shown piece by piece, the JSON writer (always
// valid UTF-8), the result printer's "Raw" hex beside undecodable texts, and
// the password masked in every form but the record's bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "modcfgctl/json_writer.h"
#include "modcfgctl/output.h"
#include "modcfgctl/record_view.h"
#include "modcfgctl/result_printer.h"
#include "test_platform.h"

namespace {

using modcfgctl::Cell;
using modcfgctl::EscapeLine;

modcfgctl::TextCodec& Gbk() {
    static modcfgctl_test::TestPlatform platform;
    static std::unique_ptr<modcfgctl::TextCodec> codec = [] {
        std::string why;
        return platform.MakeCodec(936, &why);
    }();
    return *codec;
}

// A strict UTF-8 check, independent of the code under test.
bool ValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size() || (n == 2 && b < 0xC2)) return false;
        for (int k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

TEST(Output, EscapedLinesHoldNoLineBreakAndReadBack) {
    const struct {
        std::string text, line;
    } cases[] = {
        {"plain", "plain"},
        {"a\nb", "a\\nb"},
        {"tab\there", "tab\\there"},
        {"back\\slash", "back\\\\slash"},
        {"cr\r", "cr\\r"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1b[31m", "\\x1B[31m"},
        {"\x7f", "\\x7F"},
        {"\xC2\x85next", "\\u0085next"},      // NEL
        {"\xE2\x80\xA8sep", "\\u2028sep"},    // line separator
        {"产线", "产线"},                     // valid UTF-8 stays
        {"bad\xFF\xC3", "bad\\xFF\\xC3"},     // bytes that are no UTF-8
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate is no UTF-8
    };
    for (const auto& c : cases) {
        const std::string line = EscapeLine(c.text);
        EXPECT_EQ(line, c.line) << c.line;
        EXPECT_EQ(line.find_first_of("\n\r"), std::string::npos);
        std::string back;
        ASSERT_TRUE(modcfgctl::UnescapeLine(line, &back)) << c.line;
        EXPECT_EQ(back, c.text) << c.line;
    }
    std::string out;
    for (const char* bad : {"\\", "\\q", "\\x4", "\\xZZ", "\\u12", "\\uD800"})
        EXPECT_FALSE(modcfgctl::UnescapeLine(bad, &out)) << bad;
}

TEST(Output, CodePageTextDecodesPieceByPiece) {
    // 网关 in GBK, a lead byte without its second byte, a newline, a backslash.
    const std::string bytes = "\xCD\xF8\xB9\xD8\x81\n\\";
    EXPECT_EQ(modcfgctl::LineText(Gbk(), bytes), "网关\\x81\\n\\\\");
    EXPECT_EQ(modcfgctl::LineText(Gbk(), "\xCD\xF8\xB9\xD8"), "网关");
    EXPECT_EQ(modcfgctl::HexDigits("AB\x81"), "414281");
}

TEST(Output, TheJsonWriterPlacesSeparatorsAndKeepsUtf8Valid) {
    modcfgctl::JsonWriter w;
    w.BeginObject().Key("a").Number(-3).Key("list").BeginArray().String("x").Bool(false).Null().EndArray();
    w.Key("nested").BeginObject().Key("q").String("say \"hi\"\n\x01\xFF").EndObject().EndObject();
    EXPECT_TRUE(w.Complete());
    EXPECT_EQ(
        w.Text(),
        "{\"a\": -3, \"list\": [\"x\", false, null], \"nested\": {\"q\": \"say \\\"hi\\\"\\n\\u0001\xEF\xBF\xBD\"}}");
    EXPECT_TRUE(ValidUtf8(w.Text()));
}

TEST(Output, ThePrinterShowsUndecodableTextsEscapedWithTheirBytesBeside) {
    const std::string name = "A\tB\\\x81";
    std::ostringstream json, text;
    for (auto* out : {&json, &text}) {
        modcfgctl::ResultPrinter p(*out, out == &json);
        p.Begin();
        p.Member("name", Cell::Bytes(Gbk(), name));
        p.Member("plain", Cell::Bytes(Gbk(), "x\ny"));
        p.Fields("record", {{"deviceName", Cell::Bytes(Gbk(), name)}, {"port", Cell::Number(7)}});
        p.List("rows", {{"NAME", "name"}, {"N", "n"}}, {{Cell::Bytes(Gbk(), "a\nb"), Cell::Null()}});
        p.Line("done");
        p.End();
    }
    EXPECT_EQ(json.str(),
              "{\"name\": \"A\\\\tB\\\\\\\\\\\\x81\", \"nameRaw\": \"4109425C81\", \"plain\": \"x\\ny\", "
              "\"record\": {\"deviceName\": \"A\\\\tB\\\\\\\\\\\\x81\", \"deviceNameRaw\": \"4109425C81\", "
              "\"port\": 7}, \"rows\": [{\"name\": \"a\\nb\", \"n\": null}]}\n");
    EXPECT_EQ(text.str(),
              "deviceName = A\\tB\\\\\\x81\n"
              "port = 7\n"
              "NAME  N\n"
              "a\\nb  \n"
              "done\n");
}

TEST(Output, ThePasswordIsMaskedUnlessSecretsAreShownAndNeverInChangeLists) {
    modcfg::DeviceConfig a, b;
    std::memcpy(a.data() + 56, "admin", 5);
    std::memcpy(b.data() + 56, "s3cret", 6);
    const modcfgctl::FieldInfo& pw = *modcfgctl::FindField("password");
    const modcfgctl::RecordView masked(Gbk(), false), shown(Gbk(), true);
    EXPECT_EQ(masked.Value(a, pw).Shown(), "********");
    EXPECT_EQ(masked.Value(modcfg::DeviceConfig(), pw).Shown(), "");
    modcfg::DeviceConfig afterZero;
    afterZero[63] = 1;  // a byte after the first zero still counts as set
    EXPECT_EQ(masked.Value(afterZero, pw).Shown(), "********");
    EXPECT_EQ(shown.Value(a, pw).Shown(), "admin");
    const auto diffs = modcfgctl::DifferingFields(a, b);
    ASSERT_EQ(diffs.size(), 1u);
    for (const auto* view : {&masked, &shown}) {
        EXPECT_EQ(view->ChangeLine(diffs[0], a, b), "password: changed");
        EXPECT_EQ(view->ChangeValue(b, diffs[0]).Shown(), "********");
    }
    EXPECT_EQ(shown.DifferenceValue(b, diffs[0]).Shown(), "s3cret");
    for (const auto& [name, cell] : masked.Fields(b)) EXPECT_EQ(cell.Shown().find("s3cret"), std::string::npos) << name;
    // A value refused for the password is not echoed in the message.
    modcfgctl::FieldValue v;
    std::string why;
    EXPECT_FALSE(modcfgctl::ParseAssignment("password=toolongsecret", Gbk(), &v, &why));
    EXPECT_EQ(why.find("toolongsecret"), std::string::npos) << why;
    EXPECT_NE(why.find("more than the 7"), std::string::npos) << why;
}

}  // namespace
