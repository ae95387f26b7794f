// The About dialog (IDD_ABOUT): the program's title and version and a line
// about it, no buttons. Esc and the close box end it with IDCANCEL; nothing
// else does anything.
//
// Threads: the main window's thread.
#pragma once
#include "dlgkit/dialog.h"

class AboutDialog : public dlgkit::Dialog {
public:
    AboutDialog();

protected:
    // No control takes the focus.
    BOOL OnInitDialog() override { return FALSE; }
    void OnOK() override {}
};
