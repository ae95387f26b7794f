// The explanations behind every "(?)" of the basic panel and of the port
// pages. Texts are UTF-8; a row without an English text shows its Chinese
// text in both languages.
#pragma once
#include <cstddef>

namespace modcfg {

enum class HelpDialog { MainDialog, PortPage };

struct HelpEntry {
    int controlId;
    const char* chinese;
    const char* english;   // nullptr: the Chinese text is shown in English too
};

// The entry of a help control, or nullptr when the control has none.
const HelpEntry* FindHelpEntry(HelpDialog dialog, int controlId);

// The text an entry shows in the chosen language.
const char* HelpEntryText(const HelpEntry& entry, bool chinese);

// The whole table of a dialog (for iteration), with its length.
const HelpEntry* HelpTable(HelpDialog dialog, std::size_t* count);

}  // namespace modcfg
