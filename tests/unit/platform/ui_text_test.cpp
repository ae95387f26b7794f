// The interface language follows the system's default language: Chinese only
// for Chinese (PRC). A TextPair gives the half of the language chosen.
#include "platform/ui_text.h"

#include <gtest/gtest.h>

namespace {

using platform::UiLanguage;

TEST(UiLanguage, ChineseOnlyForPrc) {
    struct Case {
        uint16_t langId;
        UiLanguage expected;
    } cases[] = {
        {0x0804, UiLanguage::Chinese},  // Chinese (PRC)
        {0x0409, UiLanguage::English},  // English (US)
        {0x0404, UiLanguage::English},  // Chinese (Taiwan)
        {0x0C04, UiLanguage::English},  // Chinese (Hong Kong)
        {0x1004, UiLanguage::English},  // Chinese (Singapore)
        {0x0004, UiLanguage::English},  // Chinese, no region
        {0x0407, UiLanguage::English}, {0x0000, UiLanguage::English},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::LanguageForLangId(c.langId), c.expected) << std::hex << c.langId;
}

TEST(UiLanguage, TextPairFollowsTheChoice) {
    using namespace platform;
    const UiLanguage before = CurrentUiLanguage();
    const TextPair search = {"搜索设备", "Search"};
    SetUiLanguage(UiLanguage::English);
    EXPECT_STREQ(UiText(search), "Search");
    EXPECT_FALSE(UiChinese());
    SetUiLanguage(UiLanguage::Chinese);
    EXPECT_STREQ(UiText(search), "搜索设备");
    EXPECT_TRUE(UiChinese());
    SetUiLanguage(before);
}

}  // namespace
