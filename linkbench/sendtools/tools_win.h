// The send tools of linkbench, reached from the main window's 工具 menu:
// "命令列表..." (the command list), "发送设置..." (each pane's checksum) and
// "自动应答..." (the auto-replies). The main window owns one and its map
// chains here for the three commands. Everything is off or empty at start
// and lives in memory until the program ends or the user saves a file.
//
// Each pane gets its tools (PaneTools: the tap on its receive worker, its
// wait watch and its replier); both windows work on the two panes alike.
//
// Threads: the window's thread.
#pragma once
#include <windows.h>

#include <memory>

#include "dlgkit/dialog.h"
#include "linkbench/panes/pane_win.h"
#include "linkbench/sendtools/auto_reply_win.h"
#include "linkbench/sendtools/command_list_win.h"
#include "linkbench/sendtools/pane_tools_win.h"

namespace sendtools {

class SendTools : public dlgkit::MessageTarget {
public:
    SendTools(HWND wnd, panes::TerminalPane& serial, panes::TerminalPane& net);

    // The exit path: a command-list run is stopped and auto-replies are
    // turned off, before the links close.
    void Shutdown();

    // IDM_COMMAND_LIST, IDM_SEND_SETTINGS and IDM_AUTO_REPLY.
    const dlgkit::MessageMap* GetMessageMap() const override;

private:
    void ShowCommandList() { commands_.Show(); }
    void RunSendSettings();
    void ShowAutoReply() { replies_.Show(); }

    HWND wnd_;
    panes::TerminalPane& serial_;
    panes::TerminalPane& net_;
    AutoReplyDialog replies_;  // made first: the panes' repliers report to it
    std::unique_ptr<PaneTools> serialTools_;
    std::unique_ptr<PaneTools> netTools_;
    PaneTools* tools_[2];
    CommandListDialog commands_;
};

}  // namespace sendtools
