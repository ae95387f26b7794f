// The hex editing rules of a send area (see hexfilter.h).
#include "linkbench/panes/hexfilter.h"

#include <algorithm>

namespace panes {

namespace {

inline size_t Class(size_t offset) { return offset % 3; }

inline bool IsHexDigit(unsigned c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline void Caret(HexArea& a, size_t at) { a.start = a.end = std::min(at, a.text.size()); }

inline bool IsNavigation(HexKey k) {
    return k == HexKey::Left || k == HexKey::Right || k == HexKey::Up || k == HexKey::Down || k == HexKey::Home ||
           k == HexKey::End;
}

// A lone digit D at the end with the caret at the end becomes 0D and a space:
// the caret goes back before D, "0" is typed (overwriting D), then D again.
void PadLoneDigit(HexArea& a, size_t limit) {
    const size_t L = a.text.size();
    const char d = a.text[L - 1];
    const HexArea before = a;
    Caret(a, L - 1);
    if (!TypeHexDigit(a, '0', limit) || !TypeHexDigit(a, d, limit)) a = before;
}

}  // namespace

bool TypeHexDigit(HexArea& a, char digit, size_t limit) {
    const HexArea before = a;
    // On the space after a digit pair: a space goes in first, and the
    // selection keeps covering what it covered.
    if (a.start >= 2 && Class(a.start) == 2) {
        a.text.insert(a.start, 1, ' ');
        ++a.start;
        ++a.end;
    }
    if (Class(a.start) == 2) {
        ++a.start;
        a.end = std::max(a.end, a.start);
    }
    // Inside the text the digit overwrites: the selection runs from one
    // character after its start to its end (for a plain caret: the next
    // character); at the end it is inserted.
    if (a.end < a.text.size()) {
        const size_t from = a.start + 1;
        a.start = std::min(from, a.end);
        a.end = std::max(from, a.end);
    }
    a.text.replace(a.start, a.end - a.start, 1, digit);
    Caret(a, a.start + 1);
    if (Class(a.start) == 2) {
        if (a.start < a.text.size()) {
            Caret(a, a.start + 1);
        } else {
            a.text.push_back(' ');
            Caret(a, a.text.size());
        }
    }
    if (a.text.size() > limit && a.text.size() > before.text.size()) {
        a = before;
        return false;
    }
    return true;
}

bool HexEditFilter::OnEvent(HexArea& area, const HexEvent& event) {
    switch (event.kind) {
    case HexEvent::Kind::Char: return OnChar(area, event.ch);
    case HexEvent::Kind::KeyDown: return OnKeyDown(area, event.key);
    case HexEvent::Kind::KeyUp: return OnKeyUp(area, event);
    case HexEvent::Kind::ButtonDown:
    case HexEvent::Kind::ButtonUp: return OnButton(area, event);
    case HexEvent::Kind::Paste:
        if (area.start == area.end && Class(area.start) != 0) Caret(area, area.start - Class(area.start));
        return false;
    case HexEvent::Kind::CaretMoved:
        if (area.start == area.end && area.start != area.text.size() && Class(area.start) == 2)
            Caret(area, area.start - 1);
        return false;
    }
    return false;
}

bool HexEditFilter::OnChar(HexArea& a, unsigned ch) {
    if (IsHexDigit(ch)) {
        TypeHexDigit(a, static_cast<char>(ch), limit_);
        return true;
    }
    // Backspace and the clipboard keys go to the area unchanged.
    if (ch == 8 || ch == 3 || ch == 22 || ch == 24) return false;
    return true;  // everything else, space and line breaks included, is dropped
}

bool HexEditFilter::OnKeyDown(HexArea& a, HexKey key) {
    if (key == HexKey::Shift) {
        shiftHeld_ = true;
        return false;
    }
    size_t L = a.text.size();
    if ((key == HexKey::Up || key == HexKey::Down) && a.start == L && Class(L) == 2) Caret(a, L - 1);
    if (key == HexKey::Enter || key == HexKey::Ctrl) return true;
    if (IsNavigation(key) && EndsInLoneDigit(a.text) && a.start == L) TypeHexDigit(a, '0', limit_);
    L = a.text.size();
    const size_t c = a.start;
    switch (key) {
    case HexKey::Space:
        if (EndsInLoneDigit(a.text) && c == L) PadLoneDigit(a, limit_);
        return true;
    case HexKey::Back:
        if (a.start != a.end || c == 0) return false;
        if (Class(c) == 1) {
            if (c == L) return false;  // the lone digit: the area deletes one character
            const size_t to = std::min(c + 2, L);
            a.start = to >= 3 ? to - 3 : 0;
            a.end = to;
        } else if (Class(c) == 2) {
            a.start = c - 2;
            a.end = c;
        } else {
            a.start = c - 3;
            a.end = c;
        }
        return false;
    case HexKey::Delete: {
        size_t d = a.start;
        if (L - d == 1) d = d >= 2 ? d - 2 : 0;
        if (L - d == 2 && d > 0) d -= 1;
        if (Class(d) == 1) d -= 1;
        a.start = d;
        a.end = std::min(d + 3, L);
        return false;
    }
    default: break;
    }
    if (IsNavigation(key)) {
        if (shiftHeld_) return true;  // no keyboard selection in hex mode
        if (key == HexKey::Left && Class(c) == 0 && c > 0) {
            Caret(a, c - 2);
            return true;
        }
        if (key == HexKey::Right && Class(c) == 1) {
            Caret(a, c + 2);
            return true;
        }
    }
    return false;
}

bool HexEditFilter::OnKeyUp(HexArea& a, const HexEvent& event) {
    if (event.key == HexKey::Shift) shiftHeld_ = false;
    if (event.typesHexDigit && a.start == a.end && Class(a.start) == 2 && a.start < a.text.size())
        Caret(a, a.start + 1);
    return false;
}

bool HexEditFilter::OnButton(HexArea& a, const HexEvent& event) {
    const bool release = event.kind == HexEvent::Kind::ButtonUp;
    if (release && EndsInLoneDigit(a.text) && a.start == a.text.size()) PadLoneDigit(a, limit_);
    // A plain caret on a space steps back between the digits; a selection
    // made by dragging keeps its start, for the widening below.
    if (a.start == a.end && a.start != a.text.size() && Class(a.start) == 2) Caret(a, a.start - 1);
    if (release && event.leftButton && a.start < a.end && (Class(a.start) != 0 || Class(a.end) != 0)) {
        a.start = a.start / 3 * 3;
        a.end = std::min(a.end / 3 * 3 + 3, a.text.size());
    }
    return false;
}

bool BlockCaretChar(const HexArea& a, const platform::LeadBytes& lead, std::string* character) {
    // Walk the characters up to the insertion point and count those selected.
    size_t i = 0, prev = 0;
    while (i < a.start) {
        prev = i;
        i += (lead.IsLead(static_cast<unsigned char>(a.text[i])) && i + 1 < a.text.size()) ? 2 : 1;
    }
    size_t selected = 0;
    for (size_t j = a.start; j < a.end && selected < 2; ++selected) {
        j += (lead.IsLead(static_cast<unsigned char>(a.text[j])) && j + 1 < a.text.size()) ? 2 : 1;
    }
    if (selected > 1) return false;
    if (a.start == 0) {
        *character = "x";
    } else {
        *character = a.text.substr(prev, std::min(i, a.text.size()) - prev);
    }
    return true;
}

}  // namespace panes
