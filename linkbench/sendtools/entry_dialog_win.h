// The dialog of one command-list entry ("命令", IDD_COMMAND_ENTRY), run
// modally over the command list: its name, whether it sends or waits, its
// data (or the pattern it waits for) as text or hex, CR LF before it, its
// checksum, and the pause after it or the wait's time-out. 确定 checks the
// fields in their order: a bad one is named in a box, focused, and the
// dialog stays open.
#pragma once
#include "dlgkit/dialog.h"
#include "linkbench/sendtools/commands.h"

namespace sendtools {

class EntryDialog : public dlgkit::Dialog {
public:
    explicit EntryDialog(const CommandEntry& entry);
    // The entry as shown at the start, and as accepted after 确定.
    const CommandEntry& Entry() const { return entry_; }

    const dlgkit::MessageMap* GetMessageMap() const override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // The fields of a send or of a wait step enabled, the others disabled.
    void OnKindChanged();

    CommandEntry entry_;
};

}  // namespace sendtools
