// Device discovery: the search command and its response handler.
#include "modcfg/app/main_dialog_win.h"

void ConfigMainDialog::OnSearch() {}
