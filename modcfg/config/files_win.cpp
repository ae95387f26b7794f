// Configuration files: saving and loading the record as a .cfg file (the raw
// 204 bytes at offset 0). Both run on the UI thread.
#include "modcfg/app/main_dialog_win.h"

#include <commdlg.h>

#include "dlgkit/file_dialog.h"
#include "modcfg/app/ui_language.h"
#include "modcfg/config/cfg_file.h"
#include "modcfg/config/cfg_io_win.h"
#include "modcfg/config/config_texts.h"
#include "modcfg/config/text_win.h"

using namespace modcfg;

void ConfigMainDialog::OnSave() {
    // 1-3. the panel and the shown pages into the record (without the
    //      hardware-address boxes), then a copy of it
    ShowStatus(L"");
    StoreRecord(false);
    uint8_t copy[DeviceConfig::kSize];
    record.CopyOut(copy);
    // A record read while the store showed a box is shown now, after the
    // copy: the file holds what the panel and pages stored.
    ApplyPendingRead(*this);

    // 4. the save dialog; the overwrite prompt concerns the chosen name
    dlgkit::FileDialog dialog(false, L"CFG Files (*.cfg)|*.cfg||", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    if (!dialog.DoModal(hwnd())) return;

    // 5-7. ".cfg" always appended; opened without truncating, so a longer
    //      file keeps its bytes after the record. No message when it cannot
    //      be opened.
    if (!WriteCfgFile(CfgSaveName(dialog.PathName()), copy, sizeof copy)) return;

    // 8.
    MessageBox(Wide(ConfigTexts::kSaveSuccess.In(UiChinese())), MB_OK);
}

void ConfigMainDialog::OnLoad() {
    // 1. the open dialog
    dlgkit::FileDialog dialog(true, L"CFG Files (*.cfg)|*.cfg|", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    if (!dialog.DoModal(hwnd())) return;

    // 2-3. opened for reading and writing like a save, so a read-only file
    //      cannot be loaded; then up to 204 bytes from offset 0
    uint8_t bytes[DeviceConfig::kSize] = {};
    size_t read = 0;
    if (!ReadCfgFile(dialog.PathName(), bytes, sizeof bytes, &read)) return;

    // 4-6. the record replaced whole (a short file leaves the rest zero),
    //      shown, and the success box
    ApplyLoadedBytes(record, bytes, read);
    ShowRecord();
    MessageBox(Wide(ConfigTexts::kLoadSuccess.In(UiChinese())), MB_OK);
}
