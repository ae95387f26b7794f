// Configuration commands: get (double click on the module list), set (whole
// record, basic settings, one port), factory reset, the reboot lock and its
// timer.
//
// Starters run on the UI thread. The handlers judge replies on the
// exchange's worker (the pure judges of config_handlers.h) and pass every
// update of the dialog to the UI thread through the exchange's ordered
// queue: status texts, the copy of a record read into the working record and
// its display, the reboot lock and its timer (a Win32 timer belongs to the
// thread that sets it). The working record is thus only ever touched on the
// UI thread, never at the same time as a save or a load.
#include "modcfg/app/main_dialog_win.h"

#include <commctrl.h>

#include <cstring>
#include <memory>

#include "dlgkit/controls.h"
#include "modcfg/app/ui_language.h"
#include "modcfg/config/config_texts.h"
#include "modcfg/config/text_win.h"
#include "modcfg/protocol/config_handlers.h"
#include "modcfg/protocol/dialog_host_win.h"
#include "modcfg/protocol/search_win.h"
#include "modcfg/resources/resource.h"

using namespace modcfg;

static void StartRebootLock(ConfigMainDialog& d);

namespace {

constexpr UINT_PTR kRebootTimer = 1;
constexpr UINT kRebootMs = 5000;

const int kMacBoxes[] = {IDC_MAC0, IDC_MAC1, IDC_MAC2, IDC_MAC3, IDC_MAC4, IDC_MAC5};

// Controls the reboot lock holds, apart from the pages' "Set Port" buttons.
const int kLockedControls[] = {IDC_MODULE_LIST, IDC_SEARCH, IDC_FACTORY_RESET, IDC_SET_BASIC, IDC_SET_ALL};

// Controls a successful read enables, whatever the record's display gave
// them: on the main dialog, and on the single-port page.
const int kReadEnablesMain[] = {IDC_DHCP_LABEL,       IDC_HELP_DHCP,        IDC_DHCP,
                                IDC_USER_LOGIN_LABEL, IDC_HELP_USER_LOGIN,  IDC_USER_LOGIN,
                                IDC_SERIAL_NEGO_LABEL, IDC_HELP_SERIAL_NEGO, IDC_SERIAL_NEGO};
const int kReadEnablesPage[] = {IDC_PP_RANDOM,          IDC_PP_CONN_TYPE_LABEL, IDC_PP_HELP_CONN_TYPE,
                                IDC_PP_CONN_TYPE,       IDC_PP_LINK_LOSS_LABEL, IDC_PP_HELP_LINK_LOSS,
                                IDC_PP_CLOSE_ON_LOSS,   IDC_PP_PACK_LEN_LABEL,  IDC_PP_PACK_LEN_NOTE,
                                IDC_PP_HELP_PACK_LEN,   IDC_PP_PACK_LEN,        IDC_PP_PACK_TIME_LABEL,
                                IDC_PP_PACK_TIME_NOTE,  IDC_PP_HELP_PACK_TIME,  IDC_PP_PACK_TIMEOUT,
                                IDC_PP_CONNECT_LABEL,   IDC_PP_HELP_CONNECT,    IDC_PP_CLEAR_ON_CONNECT};

MacAddress AdapterMac(const LocalAdapter& adapter) {
    MacAddress mac;
    std::memcpy(mac.data(), adapter.mac, mac.size());
    return mac;
}

// Shows a core status text (UTF-8 pair) on the status line, in the order of
// the exchange's other updates.
void PostStatus(ConfigMainDialog* dialog, const TextPair* text) {
    if (!text) return;
    const std::wstring wide = Wide(text->In(UiChinese()));
    dialog->exchange.PostToUi([dialog, wide] { dialog->ShowStatus(L"%ls", wide.c_str()); });
}

class GetHandler : public ResponseHandler {
public:
    explicit GetHandler(ConfigMainDialog* dialog) : dialog_(dialog) {}
    int Judge(const ConfigPacket& reply, const ConfigPacket& request) override {
        const ReplyVerdict v = JudgeGetReply(reply.Bytes(), request.Bytes());
        if (v.takeRecord) {
            // The 204 data bytes travel by value to the UI thread, which
            // copies them into the record and shows it.
            std::array<uint8_t, DeviceConfig::kSize> data;
            std::memcpy(data.data(), reply.Bytes() + packet::kDataOffset, data.size());
            ConfigMainDialog* dialog = dialog_;
            dialog->exchange.PostToUi([dialog, data] { ApplyReadRecord(*dialog, data.data()); });
        } else {
            PostStatus(dialog_, v.status);
        }
        return v.result;
    }

private:
    ConfigMainDialog* dialog_;
};

class SetHandler : public ResponseHandler {
public:
    explicit SetHandler(ConfigMainDialog* dialog) : dialog_(dialog) {}
    int Judge(const ConfigPacket& reply, const ConfigPacket& request) override {
        // The adapter's MAC as it is now: a refresh during the exchange
        // replaces the MAC the reply is compared with.
        const LocalAdapter adapter = dialog_->LocalAdapterCopy();
        const ReplyVerdict v = JudgeSetReply(reply.Bytes(), request.Bytes(), AdapterMac(adapter));
        PostStatus(dialog_, v.status);
        if (v.rebootLock) {
            ConfigMainDialog* dialog = dialog_;
            dialog->exchange.PostToUi([dialog] { StartRebootLock(*dialog); });
        }
        return v.result;
    }

private:
    ConfigMainDialog* dialog_;
};

class ResetHandler : public ResponseHandler {
public:
    explicit ResetHandler(ConfigMainDialog* dialog) : dialog_(dialog) {}
    int Judge(const ConfigPacket& reply, const ConfigPacket& request) override {
        const ReplyVerdict v = JudgeResetReply(reply.Bytes(), request.Bytes());
        PostStatus(dialog_, v.status);
        return v.result;
    }

private:
    ConfigMainDialog* dialog_;
};

// The "Set Port" buttons of the three pages.
void EnableSetPortButtons(ConfigMainDialog& d, bool enable) {
    for (PortPageDialog* page : {&d.singlePortPage, &d.twoPortPage1, &d.twoPortPage2})
        page->EnableItem(IDC_PP_SET_PORT, enable);
}

// The "启用端口2" box: hidden, with its caption in the current language.
void HidePort2Box(ConfigMainDialog& d) {
    d.ShowItem(IDC_ENABLE_PORT2, false);
    d.SetItemText(IDC_ENABLE_PORT2, Wide(ConfigTexts::kEnablePort2.In(UiChinese())));
}

void ShowNoModuleBox(ConfigMainDialog& d) { d.MessageBox(Wide(ConfigTexts::kNoModuleSelected.In(UiChinese())), MB_OK); }

}  // namespace

// Reboot lock (UI thread): the command controls held for one timer period.
static void StartRebootLock(ConfigMainDialog& d) {
    for (int id : kLockedControls) d.EnableItem(id, false);
    EnableSetPortButtons(d, false);
    SetTimer(d.hwnd(), kRebootTimer, kRebootMs, nullptr);
}

void ApplyReadRecord(ConfigMainDialog& d, const uint8_t* data204) {
    if (d.panel.storing) {
        // A store is showing a box; the read is shown once the store is over.
        std::memcpy(d.panel.pendingRead, data204, sizeof d.panel.pendingRead);
        d.panel.readPending = true;
        return;
    }
    // 4-5. the record replaced and shown
    d.record.ReplaceWhole(data204);
    d.ShowRecord();
    // 6. controls a read enables, whatever the display gave them
    for (int id : kReadEnablesMain) d.EnableItem(id, true);
    for (int id : kReadEnablesPage) d.singlePortPage.EnableItem(id, true);
    // 7. the retry row stays hidden
    for (int id : {IDC_PP_RETRY_LABEL, IDC_PP_HELP_RETRY, IDC_PP_RETRY}) d.singlePortPage.ShowItem(id, false);
    // 8.
    d.ShowStatus(L"%ls", Wide(ConfigTexts::kGetSuccess.In(UiChinese())).c_str());
}

void ApplyPendingRead(ConfigMainDialog& d) {
    if (!d.panel.readPending || d.panel.storing) return;
    d.panel.readPending = false;
    uint8_t data[sizeof d.panel.pendingRead];
    std::memcpy(data, d.panel.pendingRead, sizeof data);
    ApplyReadRecord(d, data);
}

void ConfigMainDialog::OnGetConfig(NMHDR* header, LRESULT* result) {
    *result = 0;
    ConnectExchange(*this);
    const int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
    const HWND list = Item(IDC_MODULE_LIST);

    // 1. the row's MAC text into the six boxes (empty without a row), also
    //    while an exchange runs
    const std::string macText = row >= 0 ? ModuleListMacText(list, row) : std::string();
    for (int i = 0; i < 6; ++i) {
        const size_t at = static_cast<size_t>(3 * i);
        const std::string two = at < macText.size() ? macText.substr(at, 2) : std::string();
        SetItemText(kMacBoxes[i], std::wstring(two.begin(), two.end()));
    }

    // 2-5.
    if (row < 0 || exchange.Busy()) return;
    ShowStatus(L"");
    EnableItem(IDC_MODULE_LIST, false);
    EnableItem(IDC_ADAPTER, false);
    const LocalAdapter adapter = LocalAdapterCopy();
    if (!exchange.OpenSocket(adapter.address, AdapterMac(adapter))) {
        EnableItem(IDC_MODULE_LIST, true);
        EnableItem(IDC_ADAPTER, true);
        return;
    }

    // 6-7. the port-2 box hidden; "Set Basic" and the single page's "Set Port" shown
    HidePort2Box(*this);
    ShowItem(IDC_SET_BASIC, true);
    singlePortPage.ShowItem(IDC_PP_SET_PORT, true);

    // 8-9.
    const ConfigPacket request = BuildModuleRequest(ConfigCommand::GetConfig, ModuleListMac(list, row));
    exchange.Start(request, std::make_shared<GetHandler>(this), ExchangeControl::ModuleList, UiChinese());
}

// The four set commands: the whole record goes out with code `command`.
static void StartSet(ConfigMainDialog& d, ConfigCommand command) {
    // 1-3.
    ConnectExchange(d);
    if (d.exchange.Busy()) return;
    d.ShowStatus(L"");
    const HWND list = d.Item(IDC_MODULE_LIST);
    const int row = ModuleListSelectedRow(list);
    if (row < 0) {
        ShowNoModuleBox(d);
        return;
    }

    // 4-5.
    d.EnableItem(IDC_ADAPTER, false);
    const LocalAdapter adapter = d.LocalAdapterCopy();
    if (!d.exchange.OpenSocket(adapter.address, AdapterMac(adapter))) {
        d.EnableItem(IDC_SET_ALL, true);
        d.EnableItem(IDC_ADAPTER, true);
        return;
    }

    // 6-9. the record refreshed from the dialog (boxes it shows do not stop
    //      the command) and sent whole, with our adapter's MAC
    HidePort2Box(d);
    const MacAddress module = ModuleListMac(list, row);
    d.StoreRecord(true);
    const ConfigPacket request = BuildSetRequest(command, module, AdapterMac(adapter), d.record.data());
    // (No read can be kept here: a set starts only while no exchange runs.)
    ApplyPendingRead(d);

    // 10. refused addresses: nothing sent, the socket closed again
    if (!d.ValidateAddresses()) {
        d.exchange.AbandonStart();
        return;
    }

    // 11.
    d.exchange.Start(request, std::make_shared<SetHandler>(&d), exchange::kNoControl, UiChinese());
}

void ConfigMainDialog::OnSetAll() { StartSet(*this, ConfigCommand::SetAll); }

void ConfigMainDialog::OnSetBasic() { StartSet(*this, ConfigCommand::SetBasic); }

LRESULT ConfigMainDialog::OnSetPortMessage(WPARAM portIndex, LPARAM) {
    StartSet(*this, portIndex == 0 ? ConfigCommand::SetPort2 : ConfigCommand::SetPort1);
    return 0;
}

void ConfigMainDialog::OnFactoryReset() {
    // 1-3.
    ConnectExchange(*this);
    if (exchange.Busy()) return;
    ShowStatus(L"");
    const HWND list = Item(IDC_MODULE_LIST);
    const int row = ModuleListSelectedRow(list);
    if (row < 0) {
        ShowNoModuleBox(*this);
        return;
    }
    // 4-5.
    EnableItem(IDC_FACTORY_RESET, false);
    EnableItem(IDC_ADAPTER, false);
    const LocalAdapter adapter = LocalAdapterCopy();
    if (!exchange.OpenSocket(adapter.address, AdapterMac(adapter))) {
        EnableItem(IDC_FACTORY_RESET, true);
        EnableItem(IDC_ADAPTER, true);
        return;
    }
    // 6-7. sent at once: no question, no lock
    const ConfigPacket request = BuildModuleRequest(ConfigCommand::FactoryReset, ModuleListMac(list, row));
    exchange.Start(request, std::make_shared<ResetHandler>(this), ExchangeControl::ResetButton, UiChinese());
}

// Reboot timer expiry: the lock ends after one period.
LRESULT ConfigMainDialog::OnTimer(WPARAM, LPARAM) {
    for (int id : {IDC_MODULE_LIST, IDC_SEARCH, IDC_SET_ALL, IDC_FACTORY_RESET, IDC_SET_BASIC}) EnableItem(id, true);
    EnableSetPortButtons(*this, true);
    ShowStatus(L"%ls", Wide(ConfigTexts::kRebootFinished.In(UiChinese())).c_str());
    KillTimer(hwnd(), kRebootTimer);
    return 0;
}
