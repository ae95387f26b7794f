// CSV plans: cells, quoting, line ends and the refusals with their lines.
#include <gtest/gtest.h>

#include "modcfgctl/plan_csv.h"
#include "test_codecs.h"

namespace {

using modcfgctl_test::Ascii;

TEST(PlanCsv, CellsQuotesAndLineEnds) {
    std::vector<modcfgctl::CsvRow> rows;
    std::string why;
    ASSERT_TRUE(modcfgctl::SplitCsv("\xEF\xBB\xBFmac,a\r\n\r\nx,\"1,\"\"2\"\"\"\n\ny,\"two\nlines\"\nz,", &rows, &why))
        << why;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"mac", "a"}));
    EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"x", "1,\"2\""}));
    EXPECT_EQ(rows[1].line, 3u);
    EXPECT_EQ(rows[2].cells, (std::vector<std::string>{"y", "two\nlines"}));
    EXPECT_EQ(rows[3].line, 7u);
    // The comma at the end of the text opens a second, empty cell, and the last row needs no line
    // end.
    EXPECT_EQ(rows[3].cells, (std::vector<std::string>{"z", ""}));
}

TEST(PlanCsv, APlanBecomesOneJobPerRow) {
    Ascii codec;
    std::vector<modcfgctl::ModuleJob> jobs;
    std::string why;
    ASSERT_TRUE(
        modcfgctl::ParsePlan("mac,ipAddress,port1.baudRate\n02:5A:51:00:00:01,10.0.0.1,9600\n"
                             "02-5a-51-00-00-02,,4800\n",
                             codec, &jobs, &why))
        << why;
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].values.size(), 2u);
    EXPECT_EQ(jobs[1].values.size(), 1u);  // the empty cell keeps the field
    EXPECT_EQ(jobs[1].values[0].field->name, "port1.baudRate");
    // The second MAC is written with dashes, which a plan accepts as well as colons.
    EXPECT_EQ(jobs[1].mac[5], 2);
}

TEST(PlanCsv, RefusalsNameTheLine) {
    Ascii codec;
    // Repeated modules are found by MAC value, not by spelling: 02:5a and 02:5A are the same. A
    // row must have as many cells as the header, so both three and one are refused under two
    // columns.
    const struct {
        const char* text;
        const char* words;
    } cases[] = {
        {"", "empty"},
        {"mac,deviceName\n", "no module"},
        {"MAC,deviceName\n02:5A:51:00:00:01,a\n", "first column"},
        {"mac,deviceName,deviceName\n", "appears twice"},
        {"mac,port1.baud\n02:5A:51:00:00:01,1\n", "unknown field 'port1.baud'"},
        {"mac,hardwareVersion\n02:5A:51:00:00:01,1\n", "read only"},
        {"mac,deviceName\n02:5A:51:00:00:01,a,b\n", "line 2: 3 cells"},
        {"mac,deviceName\n02:5A:51:00:00:01\n", "line 2: 1 cells"},
        {"mac,deviceName\n\n02:5A:51:00:00:1,a\n", "line 3: '02:5A:51:00:00:1' is not a MAC"},
        {"mac,deviceName\n02:5A:51:00:00:01,a\n02:5a:51:00:00:01,b\n",
         "line 3: module 02:5A:51:00:00:01 is listed twice"},
        {"mac,port1.dataBits\n02:5A:51:00:00:01,9\n", "line 2: port1.dataBits"},
        {"mac,deviceName\n02:5A:51:00:00:01,\"abc\n", "line 2: a quoted cell is not closed"},
        {"mac,deviceName\n02:5A:51:00:00:01,\"abc\"x\n", "text after a quoted cell"},
        {"mac,deviceName\n02:5A:51:00:00:01,a\"b\n", "quote inside an unquoted cell"},
        {"mac,deviceName\r02:5A:51:00:00:01,a\n", "CR without LF"},
        {"mac,deviceName\n02:5A:51:00:00:01,caf\xC3\xA9\n", "cannot be written"},
    };
    for (const auto& c : cases) {
        // Jobs and message are new for each case, so words left by an earlier refusal cannot
        // satisfy the check.
        std::vector<modcfgctl::ModuleJob> jobs;
        std::string why;
        EXPECT_FALSE(modcfgctl::ParsePlan(c.text, codec, &jobs, &why)) << c.text;
        EXPECT_NE(why.find(c.words), std::string::npos) << c.text << " -> " << why;
    }
}

}  // namespace
