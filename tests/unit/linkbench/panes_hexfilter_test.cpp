// The hex editing rules of a send area. A key press is run as the window
// system delivers it (key down, the typed character, key up); what the filter
// passes on is done by a small stand-in for the area's own editing, which
// handles exactly what the rules leave to it (Backspace, Delete and arrows on
// one line). The real control is exercised by the end-to-end tests.
#include "linkbench/panes/hexfilter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

using namespace panes;

namespace {

struct Area {
    HexEditFilter filter;
    HexArea a;

    explicit Area(const std::string& text, size_t caret = std::string::npos) {
        a.text = text;
        a.start = a.end = caret == std::string::npos ? text.size() : caret;
    }
    Area(const std::string& text, size_t start, size_t end) {
        a.text = text;
        a.start = start;
        a.end = end;
    }

    void DeleteSelectionOr(int direction) {
        if (a.start < a.end) {
            a.text.erase(a.start, a.end - a.start);
            a.end = a.start;
        } else if (direction < 0 && a.start > 0) {
            a.text.erase(--a.start, 1);
            a.end = a.start;
        } else if (direction > 0 && a.start < a.text.size()) {
            a.text.erase(a.start, 1);
        }
    }

    // Where Up, Down, Home and End put the caret when the text runs over
    // several lines: anywhere (a proportional font does not keep columns).
    std::mt19937* lines = nullptr;

    // What the area does with a key it is given (one line of text, unless
    // `lines` is set).
    void Default(HexKey key) {
        const size_t L = a.text.size();
        const bool byLine = key == HexKey::Up || key == HexKey::Down || key == HexKey::Home || key == HexKey::End;
        if (byLine && lines) {
            a.start = a.end = (*lines)() % (L + 1);
        } else {
            switch (key) {
            case HexKey::Left: a.start = a.end = a.start < a.end ? a.start : (a.start ? a.start - 1 : 0); break;
            case HexKey::Right: a.start = a.end = a.start < a.end ? a.end : std::min(a.start + 1, L); break;
            case HexKey::Home: a.start = a.end = 0; break;
            case HexKey::End: a.start = a.end = L; break;
            case HexKey::Delete: DeleteSelectionOr(+1); break;
            default: break;
            }
        }
        if (byLine) filter.OnEvent(a, HexEvent::Moved());
    }

    void Press(HexKey key, unsigned ch = 0, bool digitKey = false) {
        if (!filter.OnEvent(a, HexEvent::Down(key))) Default(key);
        if (ch && !filter.OnEvent(a, HexEvent::Typed(ch))) {
            if (ch == 8) DeleteSelectionOr(-1);
        }
        filter.OnEvent(a, HexEvent::Up(key, digitKey));
    }
    void Type(const std::string& s) {
        for (char c : s)
            Press(HexKey::Other, static_cast<unsigned char>(c), std::isxdigit(static_cast<unsigned char>(c)) != 0);
    }
    void Backspace() { Press(HexKey::Back, 8); }
    void Click(size_t at, bool left = true) {
        filter.OnEvent(a, HexEvent::Button(true, left));
        a.start = a.end = at;
        filter.OnEvent(a, HexEvent::Button(false, left));
    }
    void Drag(size_t from, size_t to) {
        filter.OnEvent(a, HexEvent::Button(true, true));
        a.start = std::min(from, to);
        a.end = std::max(from, to);
        filter.OnEvent(a, HexEvent::Button(false, true));
    }
};

bool ValidLayout(const std::string& t) {
    if (t.size() % 3 == 2) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        const bool ok = i % 3 == 2 ? t[i] == ' ' : std::isxdigit(static_cast<unsigned char>(t[i])) != 0;
        if (!ok) return false;
    }
    return true;
}

}  // namespace

TEST(HexEditFilter, TypingBuildsGroupsAndSpaceOrLeftFinishesALoneDigit) {
    Area a("");
    a.Type("12");
    EXPECT_EQ(a.a.text, "12 ");
    EXPECT_EQ(a.a.start, 3u);
    a.Type("3");
    EXPECT_EQ(a.a.text, "12 3");

    Area space = a;
    space.Press(HexKey::Space, ' ');
    EXPECT_EQ(space.a.text, "12 03 ");
    EXPECT_EQ(space.a.start, 6u);

    Area left = a;
    left.Press(HexKey::Left);
    EXPECT_EQ(left.a.text, "12 30 ");
    EXPECT_EQ(left.a.start, 4u);  // between the digits of the finished group
}

TEST(HexEditFilter, TypedCaseStaysAndOtherCharactersAreDropped) {
    Area a("");
    a.Type("aB g\r\n\tZ-c");
    EXPECT_EQ(a.a.text, "aB c");
}

TEST(HexEditFilter, DigitsOverwriteInsideTheText) {
    struct Case {
        std::string text;
        size_t caret;
        std::string typed;
        std::string result;
        size_t caretAfter;
    } cases[] = {
        {"AA BB CC ", 3, "1", "AA 1B CC ", 4},  // on a group start: the first digit is replaced
        {"AA BB CC ", 4, "2", "AA B2 CC ", 6},  // between the digits: the second, then over the space
        {"AA BB CC ", 3, "12", "AA 12 CC ", 6},
        {"AA BB CC ", 0, "123456", "12 34 56 ", 9},
        {"AA BB CC ", 7, "9", "AA BB C9 ", 9},
        {"AA BB CC ", 9, "9", "AA BB CC 9", 10},  // at the end the digit is inserted
        {"AA BB C", 6, "1", "AA BB 1", 7},
        {"AA BB", 5, "1", "AA BB 1", 7},  // after a pair without its space: the space goes in first
    };
    for (const Case& c : cases) {
        Area a(c.text, c.caret);
        a.Type(c.typed);
        EXPECT_EQ(a.a.text, c.result) << c.text << " @" << c.caret << " +" << c.typed;
        EXPECT_EQ(a.a.start, c.caretAfter) << c.text << " @" << c.caret << " +" << c.typed;
    }
}

TEST(HexEditFilter, BackspaceAndDeleteRemoveWholeGroups) {
    struct Case {
        std::string text;
        size_t caret;
        bool del;
        std::string result;
        size_t caretAfter;
    } cases[] = {
        {"AA BB CC ", 4, false, "AA CC ", 3},  // between the B digits
        {"AA BB CC ", 4, true, "AA CC ", 3},
        {"AA BB CC ", 3, false, "BB CC ", 0},  // at a group start: the previous group
        {"AA BB CC ", 9, false, "AA BB ", 6},
        {"AA BB CC ", 0, false, "AA BB CC ", 0},
        {"AA BB C", 7, false, "AA BB ", 6},  // the lone digit alone
        {"AA BB", 5, false, "AA ", 3},       // after the last pair: the pair
        {"AA BB CC ", 3, true, "AA CC ", 3},
        {"AA BB CC ", 0, true, "BB CC ", 0},
        {"AA BB CC ", 8, true, "AA BB ", 6},     // one character follows: back two, then the group
        {"AA BB CC ", 7, true, "AA BB ", 6},     // two follow: back one
        {"AA BB CC ", 9, true, "AA BB CC ", 9},  // nothing follows
        {"AA BB C", 6, true, "AA C", 3},         // one follows: the group before it goes
        {"AA BB C", 7, true, "AA BB ", 6},
    };
    for (const Case& c : cases) {
        Area a(c.text, c.caret);
        if (c.del)
            a.Press(HexKey::Delete);
        else
            a.Backspace();
        EXPECT_EQ(a.a.text, c.result) << c.text << " @" << c.caret << (c.del ? " Delete" : " Backspace");
        EXPECT_EQ(a.a.start, c.caretAfter) << c.text << " @" << c.caret << (c.del ? " Delete" : " Backspace");
    }
}

TEST(HexEditFilter, ArrowsStepOverSpacesAndShiftSelectsNothing) {
    Area a("AA BB CC ", 3);
    a.Press(HexKey::Left);
    EXPECT_EQ(a.a.start, 1u);  // over the space to between the A digits
    a.Press(HexKey::Right);
    EXPECT_EQ(a.a.start, 3u);  // over the second digit and the space
    a.Press(HexKey::Right);
    EXPECT_EQ(a.a.start, 4u);
    a.Press(HexKey::Left);
    EXPECT_EQ(a.a.start, 3u);

    a.Press(HexKey::Shift);  // released: no effect afterwards
    EXPECT_FALSE(a.filter.ShiftHeld());
    EXPECT_FALSE(a.filter.OnEvent(a.a, HexEvent::Down(HexKey::Shift)));
    EXPECT_TRUE(a.filter.ShiftHeld());
    for (HexKey k : {HexKey::Left, HexKey::Right, HexKey::Up, HexKey::Down, HexKey::Home, HexKey::End}) {
        EXPECT_TRUE(a.filter.OnEvent(a.a, HexEvent::Down(k)));
    }
    EXPECT_EQ(a.a.start, 3u);
    EXPECT_EQ(a.a.end, 3u);
    a.filter.OnEvent(a.a, HexEvent::Up(HexKey::Shift));
    EXPECT_FALSE(a.filter.ShiftHeld());
    EXPECT_FALSE(a.filter.OnEvent(a.a, HexEvent::Down(HexKey::Home)));
}

TEST(HexEditFilter, KeysThatAreSwallowedOrPassed) {
    Area a("AA ", 3);
    EXPECT_TRUE(a.filter.OnEvent(a.a, HexEvent::Down(HexKey::Enter)));
    EXPECT_TRUE(a.filter.OnEvent(a.a, HexEvent::Down(HexKey::Ctrl)));
    EXPECT_FALSE(a.filter.OnEvent(a.a, HexEvent::Down(HexKey::Other)));
    for (unsigned ch : {8u, 3u, 22u, 24u}) EXPECT_FALSE(a.filter.OnEvent(a.a, HexEvent::Typed(ch))) << ch;
    for (unsigned ch : {13u, 10u, 32u, unsigned('g'), 0x4E2Du})
        EXPECT_TRUE(a.filter.OnEvent(a.a, HexEvent::Typed(ch))) << ch;
    EXPECT_EQ(a.a.text, "AA ");
    // Space without a lone digit at the caret does nothing.
    Area b("AA B", 1);
    b.Press(HexKey::Space, ' ');
    EXPECT_EQ(b.a.text, "AA B");
}

TEST(HexEditFilter, NavigationFinishesALoneDigitAtTheEnd) {
    for (HexKey k : {HexKey::Right, HexKey::Up, HexKey::Down, HexKey::Home, HexKey::End}) {
        Area a("12 3");
        EXPECT_FALSE(a.filter.OnEvent(a.a, HexEvent::Down(k))) << static_cast<int>(k);
        EXPECT_EQ(a.a.text, "12 30 ");
    }
    Area mid("12 3", 1);  // not at the end: nothing is typed
    mid.Press(HexKey::End);
    EXPECT_EQ(mid.a.text, "12 3");
    // Up or Down at the end right after a pair steps back between its digits.
    Area pair("12 34", 5);
    EXPECT_FALSE(pair.filter.OnEvent(pair.a, HexEvent::Down(HexKey::Up)));
    EXPECT_EQ(pair.a.start, 4u);
}

TEST(HexEditFilter, MouseKeepsTheCaretOffSpacesAndWidensSelections) {
    Area a("AA BB CC ");
    a.Click(5);
    EXPECT_EQ(a.a.start, 4u);  // on a space: one left, between the digits
    a.Click(9);
    EXPECT_EQ(a.a.start, 9u);  // at the end it stays
    a.Click(4);
    EXPECT_EQ(a.a.start, 4u);

    a.Drag(4, 7);
    EXPECT_EQ(a.a.start, 3u);
    EXPECT_EQ(a.a.end, 9u);
    a.Drag(3, 6);  // already on group bounds
    EXPECT_EQ(a.a.start, 3u);
    EXPECT_EQ(a.a.end, 6u);

    Area lone("12 3");
    lone.Click(4, false);  // a middle-button release at the end finishes the lone digit
    EXPECT_EQ(lone.a.text, "12 03 ");
    // A middle button does not widen.
    Area mid("AA BB CC ");
    mid.filter.OnEvent(mid.a, HexEvent::Button(true, false));
    mid.a.start = 4;
    mid.a.end = 7;
    mid.filter.OnEvent(mid.a, HexEvent::Button(false, false));
    EXPECT_EQ(mid.a.start, 4u);
    EXPECT_EQ(mid.a.end, 7u);
}

TEST(HexEditFilter, TypingOverASelectionShrinksItByItsFirstCharacter) {
    // "BB " selected in "AA BB CC ": the selection first shrinks by its first
    // character, so the digit replaces "B " and the layout breaks.
    Area a("AA BB CC ", 3, 6);
    a.Type("1");
    EXPECT_EQ(a.a.text, "AA B1CC ");
    // A selection reaching the end is replaced by the digit.
    Area b("AA BB CC ", 6, 9);
    b.Type("7");
    EXPECT_EQ(b.a.text, "AA BB 7");
}

TEST(HexEditFilter, PasteStartsAtTheCaretsGroup) {
    for (size_t caret : {3u, 4u, 5u}) {
        Area a("AA BB CC ", caret);
        EXPECT_FALSE(a.filter.OnEvent(a.a, HexEvent::Pasted()));
        EXPECT_EQ(a.a.start, 3u) << caret;
    }
    Area sel("AA BB CC ", 4, 7);
    sel.filter.OnEvent(sel.a, HexEvent::Pasted());
    EXPECT_EQ(sel.a.start, 4u);
    EXPECT_EQ(sel.a.end, 7u);
}

TEST(HexEditFilter, RefusesTypingBeyondTheLimit) {
    Area a("AA ");
    a.filter.SetLimit(4);
    a.Type("1");
    EXPECT_EQ(a.a.text, "AA 1");
    a.Type("2");  // "AA 12 " would be 6 characters
    EXPECT_EQ(a.a.text, "AA 1");
    Area over("12 3");
    over.filter.SetLimit(4);
    over.Press(HexKey::Space, ' ');
    EXPECT_EQ(over.a.text, "12 3");
}

TEST(HexEditFilter, ALineMoveOntoASpaceStepsBackBetweenTheDigits) {
    HexArea a;
    a.text = "AA BB CC ";
    HexEditFilter f;
    for (size_t at : {2u, 5u}) {
        a.start = a.end = at;
        EXPECT_FALSE(f.OnEvent(a, HexEvent::Moved()));
        EXPECT_EQ(a.start, at - 1);
    }
    for (size_t at : {0u, 1u, 3u, 4u, 9u}) {  // off the spaces, or at the end
        a.start = a.end = at;
        f.OnEvent(a, HexEvent::Moved());
        EXPECT_EQ(a.start, at);
    }
    a.text = "AA BB";  // a pair at the very end keeps the caret after it
    a.start = a.end = 5;
    f.OnEvent(a, HexEvent::Moved());
    EXPECT_EQ(a.start, 5u);
    // Typing after the line move goes into the group, keeping the layout.
    Area typed("AA BB CC ", 5);
    typed.filter.OnEvent(typed.a, HexEvent::Moved());
    typed.Type("7");
    EXPECT_EQ(typed.a.text, "AA B7 CC ");
}

// From any valid layout with a plain caret anywhere, any run of typed
// characters, arrows, Home, End, Space, Backspace and Delete keeps a valid
// layout, also where Up, Down, Home and End may put the caret anywhere.
TEST(HexEditFilter, PropertyKeyboardEditingKeepsTheLayout) {
    std::mt19937 rng(20240611);
    const HexKey keys[] = {HexKey::Left, HexKey::Right, HexKey::Up,   HexKey::Down,  HexKey::Home,
                           HexKey::End,  HexKey::Space, HexKey::Back, HexKey::Delete};
    const char typed[] = "0123456789abcdefABCDEF gx\r";
    for (int trial = 0; trial < 20000; ++trial) {
        std::string text;
        const int groups = static_cast<int>(rng() % 6);
        for (int g = 0; g < groups; ++g)
            text += "0123456789ABCDEF"[rng() % 16], text += "0123456789abcdef"[rng() % 16], text += ' ';
        if (rng() % 2) text += "0123456789ABCDEF"[rng() % 16];
        // A caret on a space inside the text is reached only by a line move,
        // so it starts where such a move leaves it.
        size_t caret = rng() % (text.size() + 1);
        Area a(text, caret);
        a.lines = &rng;
        a.filter.OnEvent(a.a, HexEvent::Moved());
        std::string trace = "[" + text + "|" + std::to_string(caret) + "]";
        for (int step = 0; step < 12; ++step) {
            if (rng() % 3 == 0) {
                const char c = typed[rng() % (sizeof typed - 1)];
                a.Type(std::string(1, c));
                trace += std::string(" '") + c + "'";
            } else {
                const HexKey k = keys[rng() % 9];
                a.Press(k, k == HexKey::Back ? 8 : k == HexKey::Space ? ' ' : 0);
                trace += " k" + std::to_string(static_cast<int>(k));
            }
            trace += " [" + a.a.text + "|" + std::to_string(a.a.start) + "]";
            ASSERT_TRUE(ValidLayout(a.a.text)) << trace;
            ASSERT_EQ(a.a.start, a.a.end) << trace;
            ASSERT_LE(a.a.start, a.a.text.size()) << trace;
        }
    }
}

TEST(BlockCaret, WidthCharacterIsTheOneBeforeTheInsertionPoint) {
    std::string ch;
    HexArea a;
    a.text = "AB C";
    a.start = a.end = 0;
    ASSERT_TRUE(BlockCaretChar(a, platform::LeadBytes(), &ch));
    EXPECT_EQ(ch, "x");
    a.start = a.end = 2;
    ASSERT_TRUE(BlockCaretChar(a, platform::LeadBytes(), &ch));
    EXPECT_EQ(ch, "B");
    a.start = 1;  // one character selected: still a caret
    ASSERT_TRUE(BlockCaretChar(a, platform::LeadBytes(), &ch));
    EXPECT_EQ(ch, "A");
    a.start = 0;  // two characters: none
    EXPECT_FALSE(BlockCaretChar(a, platform::LeadBytes(), &ch));

    // A double-byte character counts as one, measured whole.
    const platform::LeadBytes lead = platform::LeadBytes::Range(0x81, 0xFE);
    HexArea d;
    d.text =
        "A\xD6\xD0"
        "B";
    d.start = d.end = 3;
    ASSERT_TRUE(BlockCaretChar(d, lead, &ch));
    EXPECT_EQ(ch, "\xD6\xD0");
    d.start = 1;  // the double-byte character selected
    ASSERT_TRUE(BlockCaretChar(d, lead, &ch));
    EXPECT_EQ(ch, "A");
}
