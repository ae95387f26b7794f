// Configuration commands: get, set (whole, basic, port), factory reset and
// the reboot timer.
#include "modcfg/app/main_dialog_win.h"

void ConfigMainDialog::OnGetConfig(NMHDR*, LRESULT* result) { *result = 0; }

void ConfigMainDialog::OnSetAll() {}

void ConfigMainDialog::OnSetBasic() {}

void ConfigMainDialog::OnFactoryReset() {}

LRESULT ConfigMainDialog::OnSetPortMessage(WPARAM, LPARAM) { return 0; }

LRESULT ConfigMainDialog::OnTimer(WPARAM, LPARAM) { return 0; }
