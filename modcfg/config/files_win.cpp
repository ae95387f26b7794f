// Configuration files: saving and loading the record as a .cfg file.
#include "modcfg/app/main_dialog_win.h"

void ConfigMainDialog::OnSave() {}

void ConfigMainDialog::OnLoad() {}
