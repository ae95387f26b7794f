// The hex editing rules of a send area as a state machine. While the area's
// "16进制" box is checked, every keyboard, mouse-button and paste event of the
// area runs through HexEditFilter::OnEvent before the area's own editing: the
// filter may change the text and the selection, and says whether the event is
// swallowed or passed on to the area.
//
// Hex layout: groups of two digits and a space ("48 65 6C "). An offset's
// class is offset mod 3: 0 a group start, 1 between the digits, 2 after the
// second digit (on the space). The caret is the start of the selection.
//
// Where a rule deletes several characters, the filter selects them and passes
// the key on, and the area's own Backspace or Delete removes the selection.
//
// Up, Down, Home and End move by the lines the area shows, and with a
// proportional font a line below may put the caret on a space inside the
// text, where the next digit would break the layout. After such a move the
// caret steps back between the digits, as after a mouse click.
#pragma once
#include <cstddef>
#include <string>

#include "linkbench/panes/hexconv.h"
#include "platform/codepage.h"

namespace panes {

enum class HexKey { Left, Right, Up, Down, Home, End, Space, Back, Delete, Enter, Ctrl, Shift, Other };

struct HexEvent {
    // CaretMoved: the area itself has just moved the caret for an Up, Down,
    // Home or End key that the filter passed on.
    enum class Kind { Char, KeyDown, KeyUp, ButtonDown, ButtonUp, Paste, CaretMoved };
    Kind kind = Kind::Char;
    unsigned ch = 0;             // Char: the typed character
    HexKey key = HexKey::Other;  // KeyDown, KeyUp
    bool typesHexDigit = false;  // KeyUp: the released key types a hex digit
    bool leftButton = true;      // ButtonDown, ButtonUp: left (else middle)

    static HexEvent Typed(unsigned c) {
        HexEvent e;
        e.kind = Kind::Char;
        e.ch = c;
        return e;
    }
    static HexEvent Down(HexKey k) {
        HexEvent e;
        e.kind = Kind::KeyDown;
        e.key = k;
        return e;
    }
    static HexEvent Up(HexKey k, bool digitKey = false) {
        HexEvent e;
        e.kind = Kind::KeyUp;
        e.key = k;
        e.typesHexDigit = digitKey;
        return e;
    }
    static HexEvent Button(bool down, bool left) {
        HexEvent e;
        e.kind = down ? Kind::ButtonDown : Kind::ButtonUp;
        e.leftButton = left;
        return e;
    }
    static HexEvent Pasted() {
        HexEvent e;
        e.kind = Kind::Paste;
        return e;
    }
    static HexEvent Moved() {
        HexEvent e;
        e.kind = Kind::CaretMoved;
        return e;
    }
};

// Text and selection of the area (start <= end, both at most text.size()).
struct HexArea {
    std::string text;
    size_t start = 0;
    size_t end = 0;
};

class HexEditFilter {
public:
    // Runs one event over the area (changed in place). Returns true when the
    // event is swallowed, false when it goes on to the area's own editing.
    bool OnEvent(HexArea& area, const HexEvent& event);

    bool ShiftHeld() const { return shiftHeld_; }
    // Changes that would make the text longer than this are refused.
    void SetLimit(size_t limit) { limit_ = limit; }

private:
    bool OnChar(HexArea& area, unsigned ch);
    bool OnKeyDown(HexArea& area, HexKey key);
    bool OnKeyUp(HexArea& area, const HexEvent& event);
    bool OnButton(HexArea& area, const HexEvent& event);

    bool shiftHeld_ = false;
    size_t limit_ = kHexLimit;
};

// The typing rule for one hex digit, as the filter applies it (also when it
// types a digit itself). Returns false, leaving the area as it was, when the
// text would exceed limit.
bool TypeHexDigit(HexArea& area, char digit, size_t limit);

// True when the text ends in a lone digit (its length mod 3 is 1).
inline bool EndsInLoneDigit(const std::string& text) { return text.size() % 3 == 1; }

// The block caret: none while the selection covers more than one character;
// otherwise the caret is as wide as the character just before the insertion
// point, or "x" at offset 0. `lead` tells the lead bytes of a double-byte
// code page (none for single-byte text). Returns false when no caret is shown; else *character
// gets the bytes of the character to measure.
bool BlockCaretChar(const HexArea& area, const platform::LeadBytes& lead, std::string* character);

}  // namespace panes
