// Status line text: prefix by language, byte limit counted in the ANSI code
// page, cut before a character that does not fit whole.
#include "modcfg/record/config_texts.h"
#include "modcfg/ui/status_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A double-byte code page as GBK behaves: ASCII takes one byte, every other
// character two; a surrogate pair (not in the code page) becomes one '?'.
size_t GbkLength(const wchar_t* text, size_t count) {
    if (count == 2) return 1;
    return static_cast<unsigned>(text[0]) < 0x80 ? 1 : 2;
}

size_t GbkBytes(const std::wstring& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) n += GbkLength(&s[i], 1);
    return n;
}

const std::wstring kChinesePrefix = L"操作状态:";
const std::wstring kEnglishPrefix = L"Operation Status:";

TEST(StatusText, PrefixAndMessageByLanguage) {
    using platform::UiLanguage;
    EXPECT_STREQ(modcfg::ConfigTexts::kStatusPrefix.In(UiLanguage::Chinese), "操作状态:");
    EXPECT_STREQ(modcfg::ConfigTexts::kStatusPrefix.In(UiLanguage::English), "Operation Status:");
    EXPECT_EQ(BuildStatusText(kEnglishPrefix, L"", GbkLength), L"Operation Status:");
    EXPECT_EQ(BuildStatusText(kChinesePrefix, L"", GbkLength), L"操作状态:");
    EXPECT_EQ(BuildStatusText(kChinesePrefix, L"socket error : 10048", GbkLength), L"操作状态:socket error : 10048");
    EXPECT_EQ(BuildStatusText(kEnglishPrefix, L"Searching Finished!", GbkLength),
              L"Operation Status:Searching Finished!");
}

TEST(StatusText, CutToTheByteLimitWithThePrefixCounted) {
    // Chinese prefix: 4 double-byte characters and ':' = 9 bytes.
    struct Case {
        std::wstring message;
        std::wstring expected;  // of the message part
    } cases[] = {
        // exactly 499 bytes: kept whole
        {std::wstring(490, L'a'), std::wstring(490, L'a')},
        // one byte over: the last character goes
        {std::wstring(491, L'a'), std::wstring(490, L'a')},
        // a double-byte character that would end at byte 500 is dropped whole
        {std::wstring(489, L'a') + L"中", std::wstring(489, L'a')},
        // one that ends at byte 499 is kept
        {std::wstring(488, L'a') + L"中", std::wstring(488, L'a') + L"中"},
        // all double-byte: 245 characters fill 499 bytes, the 246th does not fit
        {std::wstring(300, L'中'), std::wstring(245, L'中')},
        // 'a' then double-byte: 1 + 2 * 244 = 489 bytes of message, 498 in all
        {L"a" + std::wstring(300, L'中'), L"a" + std::wstring(244, L'中')},
    };
    for (const Case& c : cases) {
        const std::wstring got = BuildStatusText(kChinesePrefix, c.message, GbkLength);
        EXPECT_EQ(got, std::wstring(L"操作状态:") + c.expected) << "message of " << c.message.size() << " characters";
        EXPECT_LE(GbkBytes(got), kStatusByteLimit);
    }
    // English prefix: 17 bytes.
    EXPECT_EQ(BuildStatusText(kEnglishPrefix, std::wstring(1000, L'x'), GbkLength),
              L"Operation Status:" + std::wstring(482, L'x'));
}

TEST(StatusText, NeverSplitsASurrogatePair) {
    if (sizeof(wchar_t) != 2) GTEST_SKIP() << "wide characters hold whole code points here";
    std::wstring pair;
    pair.push_back(static_cast<wchar_t>(0xD83D));
    pair.push_back(static_cast<wchar_t>(0xDE00));
    // Three bytes left after the ASCII: the pair (one '?') fits, and so on.
    std::wstring text = std::wstring(3, L'a');
    for (int i = 0; i < 3; ++i) text += pair;
    EXPECT_EQ(FitAnsiBytes(text, 4, GbkLength), 5u);  // "aaa" + one pair
    EXPECT_EQ(FitAnsiBytes(text, 3, GbkLength), 3u);  // not half a pair
    EXPECT_EQ(FitAnsiBytes(text, 100, GbkLength), text.size());
    EXPECT_EQ(FitAnsiBytes(L"", 0, GbkLength), 0u);
}

}  // namespace
