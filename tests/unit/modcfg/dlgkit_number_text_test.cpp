// The data exchange's reading of unsigned decimal number fields.
#include "dlgkit/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Blanks and tabs around the digits are skipped, but not between them. 4294967295 is the largest
// 32-bit value; one more is refused instead of wrapping to 0.
TEST(NumberText, UnsignedDecimalOrRefused) {
    struct Case {
        std::wstring text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {L"0", true, 0},
        {L"8801", true, 8801},
        {L"  42\t", true, 42},
        {L"007", true, 7},
        {L"4294967295", true, 4294967295u},
        {L"4294967296", false, 0},
        {L"99999999999999999999", false, 0},
        {L"", false, 0},
        {L"   ", false, 0},
        {L"-1", false, 0},
        {L"+1", false, 0},
        {L"12a", false, 0},
        {L"a12", false, 0},
        {L"1 2", false, 0},
        {L"0x10", false, 0},
        {L"１２", false, 0},  // full-width digits are not decimal digits here
    };
    for (const Case& c : cases) {
        // No case expects 12345, so a value written despite a refusal, even a zero, would show.
        uint32_t v = 12345;
        EXPECT_EQ(dlgkit::ParseUnsignedDecimal(c.text, v), c.ok) << "text of " << c.text.size() << " characters";
        EXPECT_EQ(v, c.ok ? c.value : 12345u) << "a refused text leaves the value alone";
    }
}

}  // namespace
