// The explanations behind every "(?)" of the basic panel and of the port
// pages. A row without an English text of its own shows its Chinese text in
// both languages.
#pragma once
#include <cstddef>

#include "platform/ui_text.h"

namespace modcfg {

enum class HelpDialog { MainDialog, PortPage };

struct HelpEntry {
    int controlId;
    platform::TextPair text;
};

// The entry of a help control, or nullptr when the control has none.
const HelpEntry* FindHelpEntry(HelpDialog dialog, int controlId);

// The whole table of a dialog (for iteration), with its length.
const HelpEntry* HelpTable(HelpDialog dialog, std::size_t* count);

}  // namespace modcfg
