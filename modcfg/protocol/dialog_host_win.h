// Connects the main dialog's ConfigExchange to the dialog: the exchange's
// status texts go to the status line (ShowStatus), its control updates to the
// dialog's controls, and its queued updates run on the dialog's thread.
// Every command starter calls ConnectExchange first; it acts once.
#pragma once

class ConfigMainDialog;

namespace modcfg {

void ConnectExchange(ConfigMainDialog& dialog);

}  // namespace modcfg
