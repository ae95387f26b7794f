// CfgFiles: saving the working record as a .cfg file (IDC_SAVE_CONFIG) and
// loading one into it (IDC_LOAD_CONFIG). A .cfg file is the raw 204 bytes of
// the record at offset 0. Both run on the UI thread.
#pragma once
#include "dlgkit/dialog.h"
#include "modcfg/ui/panel_win.h"
#include "modcfg/ui/status_line_win.h"

namespace modcfg {

class CfgFiles {
public:
    // `dialog` owns the file dialogs and boxes; `panel` holds the record.
    CfgFiles(dlgkit::Dialog& dialog, RecordPanel& panel, StatusLine& status);
    CfgFiles(const CfgFiles&) = delete;
    CfgFiles& operator=(const CfgFiles&) = delete;

    void OnSave();
    void OnLoad();

private:
    dlgkit::Dialog& dialog_;
    RecordPanel& panel_;
    StatusLine& status_;
};

}  // namespace modcfg
