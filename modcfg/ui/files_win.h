// CfgFiles: saving the working record as a .cfg file (IDC_SAVE_CONFIG) and
// loading one into it (IDC_LOAD_CONFIG). A .cfg file is the raw 204 bytes of
// the record at offset 0. Both run on the UI thread.
#pragma once
#include "modcfg/ui/dialog_host_win.h"
#include "modcfg/ui/panel_win.h"

namespace modcfg {

class CfgFiles {
public:
    // `dialog` owns the file dialogs and boxes and shows the status line;
    // `panel` holds the record.
    CfgFiles(DialogHost& dialog, RecordPanel& panel);
    CfgFiles(const CfgFiles&) = delete;
    CfgFiles& operator=(const CfgFiles&) = delete;

    void OnSave();
    void OnLoad();

private:
    DialogHost& dialog_;
    RecordPanel& panel_;
};

}  // namespace modcfg
