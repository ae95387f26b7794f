// The interface language follows the system's default language: Chinese only
// for Chinese (PRC). A TextPair gives the half of the language chosen.
#include "platform/ui_text.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(UiFormat, FormatsTheHalfOfTheLanguageWhateverItsLength) {
    using namespace platform;
    const TextPair opened = {"串口状态：串口%s已打开", "Serial port: %s open"};
    EXPECT_EQ(UiFormat(opened, "COM7"), "串口状态：串口COM7已打开");
    SetUiLanguage(UiLanguage::English);
    EXPECT_EQ(UiFormat(opened, "COM7"), "Serial port: COM7 open");
    const std::string name(5000, 'x');
    EXPECT_EQ(UiFormat(opened, name.c_str()), "Serial port: " + name + " open");
    EXPECT_EQ(UiFormat({"%d-%u", "%d/%u"}, -3, 7u), "-3/7");
    SetUiLanguage(UiLanguage::Chinese);
    EXPECT_EQ(UiFormat({"", ""}), "");
}

TEST(DialogTexts, FoundByTemplate) {
    using namespace platform;
    static constexpr ControlText controls[] = {{7, {"扫描", "Scan"}}};
    static constexpr MenuText menu[] = {{0, 0, {"文件", "&File"}}};
    static constexpr DialogTexts tables[] = {
        MakeDialogTexts(101, {"主窗口", "Main"}, controls, menu),
        MakeDialogTexts(111, {"关于", "About"}, controls),
    };
    const DialogTexts* main = FindDialogTexts(tables, 2, 101);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->controlCount, 1u);
    EXPECT_EQ(main->menuCount, 1u);
    const DialogTexts* about = FindDialogTexts(tables, 2, 111);
    ASSERT_NE(about, nullptr);
    EXPECT_STREQ(about->caption.english, "About");
    EXPECT_EQ(about->menu, nullptr);
    EXPECT_EQ(FindDialogTexts(tables, 2, 121), nullptr);
}

}  // namespace
