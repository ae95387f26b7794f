// Configuration files (see files_win.h).
#include "modcfg/ui/files_win.h"

#include <commdlg.h>

#include "dlgkit/file_dialog.h"
#include "modcfg/record/cfg_file.h"
#include "modcfg/record/cfg_io_win.h"
#include "modcfg/record/config_texts.h"
#include "platform/ui_text_win.h"

namespace modcfg {

CfgFiles::CfgFiles(DialogHost& dialog, RecordPanel& panel) : dialog_(dialog), panel_(panel) {}

void CfgFiles::OnSave() {
    // The panel and the shown pages into the record (without the
    // hardware-address boxes), then a copy of it.
    dialog_.ShowStatusText({});
    panel_.StoreRecord(false);
    uint8_t copy[DeviceConfig::kSize];
    panel_.Record().CopyOut(copy);
    // A record read while the store showed a box is shown now, after the
    // copy: the file holds what the panel and pages stored.
    panel_.ApplyPendingRead();

    // The save dialog; the overwrite prompt concerns the chosen name.
    dlgkit::FileDialog dialog(false, L"CFG Files (*.cfg)|*.cfg||", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    if (!dialog.DoModal(dialog_.hwnd())) return;

    // ".cfg" always appended; opened without truncating, so a longer file
    // keeps its bytes after the record. No message when it cannot be opened.
    if (!WriteCfgFile(CfgSaveName(dialog.PathName()), copy, sizeof copy)) return;

    dialog_.MessageBox(platform::UiWide(ConfigTexts::kSaveSuccess), MB_OK);
}

void CfgFiles::OnLoad() {
    dlgkit::FileDialog dialog(true, L"CFG Files (*.cfg)|*.cfg|", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    if (!dialog.DoModal(dialog_.hwnd())) return;

    // Opened for reading and writing like a save, so a read-only file cannot
    // be loaded; then up to 204 bytes from offset 0.
    uint8_t bytes[DeviceConfig::kSize] = {};
    size_t read = 0;
    if (!ReadCfgFile(dialog.PathName(), bytes, sizeof bytes, &read)) return;

    // The record replaced whole (a short file leaves the rest zero), shown,
    // and the success box.
    ApplyLoadedBytes(panel_.Record(), bytes, read);
    panel_.ShowRecord();
    dialog_.MessageBox(platform::UiWide(ConfigTexts::kLoadSuccess), MB_OK);
}

}  // namespace modcfg
