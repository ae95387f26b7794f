// Port fields read as atoi over at most 7 characters, then checked 1..65535.
#include "linkbench/net/port_field.h"

#include <gtest/gtest.h>

namespace {

TEST(PortFieldValue, ReadsLikeAtoiOverSevenCharacters) {
    struct Case {
        const char* text;
        int value;
        bool valid;
    } cases[] = {
        {"8801", 8801, true},     {"1", 1, true},          {"65535", 65535, true},
        {"0", 0, false},          {"65536", 65536, false}, {"", 0, false},
        {"abc", 0, false},        {"12a", 12, true},       {"  8800", 8800, true},
        {"\t\n5000", 5000, true}, {"+80", 80, true},       {"-1", -1, false},
        {"+-5", 0, false},        {" - 5", 0, false},      {"99999999", 9999999, false},
        {"0000000123", 0, false},  // only the first 7 characters are read
        {"      12", 1, true},     // six blanks, then one digit inside the 7
        {"       5", 0, false},    // seven blanks: the digit is not read
        {"随机", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PortFieldValue(c.text), c.value) << '"' << c.text << '"';
        EXPECT_EQ(PortInRange(PortFieldValue(c.text)), c.valid) << '"' << c.text << '"';
    }
    EXPECT_EQ(PortFieldValue(nullptr), 0);
}

}  // namespace
