// The send tools of linkbench (see tools_win.h).
#include "linkbench/sendtools/tools_win.h"

#include "linkbench/resources/resource.h"
#include "linkbench/sendtools/send_settings_win.h"

namespace sendtools {

SendTools::SendTools(HWND wnd, panes::TerminalPane& serial, panes::TerminalPane& net)
    : wnd_(wnd),
      serial_(serial),
      net_(net),
      replies_(wnd, serial.Ui()),
      serialTools_(std::make_unique<PaneTools>(serial, replies_)),
      netTools_(std::make_unique<PaneTools>(net, replies_)),
      tools_{serialTools_.get(), netTools_.get()},
      commands_(wnd, tools_) {
    replies_.SetPanes(tools_[0], tools_[1]);
}

const dlgkit::MessageMap* SendTools::GetMessageMap() const {
    static const dlgkit::MessageEntry entries[] = {
        // The notification code does not matter: every one of a command acts.
        dlgkit::OnCommand<&SendTools::ShowCommandList>(IDM_COMMAND_LIST, dlgkit::kAnyCode),
        dlgkit::OnCommand<&SendTools::RunSendSettings>(IDM_SEND_SETTINGS, dlgkit::kAnyCode),
        dlgkit::OnCommand<&SendTools::ShowAutoReply>(IDM_AUTO_REPLY, dlgkit::kAnyCode),
    };
    static const dlgkit::MessageMap map{nullptr, entries};
    return &map;
}

void SendTools::RunSendSettings() { SendSettingsDialog(serial_, net_).DoModal(wnd_); }

void SendTools::Shutdown() {
    commands_.StopRun();
    replies_.TurnOff();
}

}  // namespace sendtools
