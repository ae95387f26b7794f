// The main dialog as the host of its exchange.
#include "modcfg/protocol/dialog_host_win.h"

#include <memory>

#include "modcfg/app/main_dialog_win.h"
#include "modcfg/protocol/dialog_controls_win.h"

namespace modcfg {

namespace {

// Lets an exchange act on the main dialog: status text is widened from UTF-8, and control roles
// become dialog control IDs. ConnectExchange gives the exchange ownership of the host, which
// itself keeps only a reference, so the dialog must outlive it.
class DialogHost : public ExchangeHost {
 public:
  explicit DialogHost(ConfigMainDialog& dialog) : dialog_(dialog) {}
  void ShowExchangeStatus(const std::string& utf8) override {
    if (utf8.empty()) {
      dialog_.ShowStatus(L"");
    } else {
      const std::wstring text = WideFromUtf8(utf8);
      // Passed as an argument so that a percent sign in the text is not read as a format.
      dialog_.ShowStatus(L"%ls", text.c_str());
    }
  }
  void EnableExchangeControl(ExchangeControl role) override { dialog_.EnableItem(DialogControlId(role), true); }

 private:
  ConfigMainDialog& dialog_;
};

}  // namespace

void ConnectExchange(ConfigMainDialog& dialog) {
  if (dialog.exchange.Attached()) return;
  dialog.exchange.AttachOwned(dialog.hwnd(), std::make_unique<DialogHost>(dialog));
}

}  // namespace modcfg
