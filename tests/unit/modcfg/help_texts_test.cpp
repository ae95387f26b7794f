// The field help tables.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "modcfg/ui/help_texts.h"

namespace {

using namespace modcfg;

// Control ids run without gaps: 1099 to 1115 makes 17 entries, 1098 to 1116 makes 19. A new help
// control at either end needs its bound changed here.
TEST(HelpTexts, EveryHelpControlHasOneEntry) {
    for (auto [dialog, first, last] :
         {std::tuple{HelpDialog::MainDialog, 1099, 1115}, std::tuple{HelpDialog::PortPage, 1098, 1116}}) {
        std::size_t n = 0;
        const HelpEntry* table = HelpTable(dialog, &n);
        EXPECT_EQ(n, static_cast<std::size_t>(last - first + 1));
        // A set drops duplicates, so an id entered twice would make it smaller than the table.
        std::set<int> ids;
        for (std::size_t i = 0; i < n; ++i) ids.insert(table[i].controlId);
        EXPECT_EQ(ids.size(), n);
        for (int id = first; id <= last; ++id) EXPECT_NE(FindHelpEntry(dialog, id), nullptr) << id;
        EXPECT_EQ(FindHelpEntry(dialog, first - 1), nullptr);
        EXPECT_EQ(FindHelpEntry(dialog, last + 1), nullptr);
    }
}

// Ids overlap between the dialogs: 1114 is the domain name on one and serial negotiation on the
// other, so a lookup needs both. Where no English text exists, In(false) gives the Chinese one.
// Trailing blanks count in the comparison.
TEST(HelpTexts, LanguageChoiceAndChineseFallback) {
    const struct {
        HelpDialog dialog;
        int id;
        const char* chinese;
        const char* english;
    } cases[] = {
        {HelpDialog::PortPage, 1105, "串口数据位: 5---8位", "Serial Data Bit: 5---8"},
        {HelpDialog::PortPage, 1111, "工作于TCP CLIENT时，连接TCP SERVER的最大重试次数",
         "工作于TCP CLIENT时，连接TCP SERVER的最大重试次数"},
        {HelpDialog::PortPage, 1114, "域名", "域名"},
        {HelpDialog::MainDialog, 1109, "是否开启DHCP功能", "Whether Turn on DHCP "},
        {HelpDialog::MainDialog, 1099, "设备类型", "设备类型"},
        {HelpDialog::MainDialog, 1114, "串口是否能通过握手方式进入配置模式",
         "Whether Serial can enter Configuration mode by Shaking Hands "},
        {HelpDialog::MainDialog, 1104, "设备名称", "Module Name"},
    };
    for (const auto& c : cases) {
        const HelpEntry* e = FindHelpEntry(c.dialog, c.id);
        // Stops the test here, since the next lines use the pointer.
        ASSERT_NE(e, nullptr) << c.id;
        EXPECT_STREQ(e->text.In(true), c.chinese) << c.id;
        EXPECT_STREQ(e->text.In(false), c.english) << c.id;
    }
}

}  // namespace
