// Configuration commands (see commands_win.h).
#include "modcfg/ui/commands_win.h"

#include <array>
#include <cstring>
#include <memory>

#include "modcfg/record/config_texts.h"
#include "modcfg/resources/resource.h"
#include "modcfg/ui/dialog_controls_win.h"
#include "modcfg/ui/search_win.h"
#include "modcfg/wire/config_handlers.h"
#include "platform/ui_text_win.h"

namespace modcfg {

namespace {

constexpr UINT_PTR kRebootTimer = 1;

// Controls the reboot lock holds, apart from the pages' "Set Port" buttons.
const int kLockedControls[] = {IDC_MODULE_LIST, IDC_SEARCH, IDC_FACTORY_RESET, IDC_SET_BASIC, IDC_SET_ALL};

}  // namespace

class ModuleCommands::GetHandler : public ResponseHandler {
public:
    explicit GetHandler(ModuleCommands* commands) : commands_(commands) {}
    int Judge(const ConfigPacket& reply, const ConfigPacket& request) override {
        const ReplyVerdict v = JudgeGetReply(reply.Bytes(), request.Bytes());
        if (v.takeRecord) {
            // The 204 data bytes travel by value to the UI thread, which
            // copies them into the record and shows it.
            std::array<uint8_t, DeviceConfig::kSize> data;
            std::memcpy(data.data(), reply.Bytes() + packet::kDataOffset, data.size());
            RecordPanel* panel = &commands_->panel_;
            commands_->exchange_.PostToUi([panel, data] { panel->ApplyReadRecord(data.data()); });
        } else {
            commands_->PostStatus(v.status);
        }
        return v.result;
    }

private:
    ModuleCommands* commands_;
};

class ModuleCommands::SetHandler : public ResponseHandler {
public:
    explicit SetHandler(ModuleCommands* commands) : commands_(commands) {}
    int Judge(const ConfigPacket& reply, const ConfigPacket& request) override {
        // The adapter's MAC as it is now: a refresh during the exchange
        // replaces the MAC the reply is compared with.
        const LocalAdapter adapter = commands_->dialog_.ChosenAdapter();
        const ReplyVerdict v = JudgeSetReply(reply.Bytes(), request.Bytes(), adapter.mac);
        commands_->PostStatus(v.status);
        if (v.rebootLock) {
            ModuleCommands* commands = commands_;
            commands->exchange_.PostToUi([commands] { commands->StartRebootLock(); });
        }
        return v.result;
    }

private:
    ModuleCommands* commands_;
};

class ModuleCommands::ResetHandler : public ResponseHandler {
public:
    explicit ResetHandler(ModuleCommands* commands) : commands_(commands) {}
    int Judge(const ConfigPacket& reply, const ConfigPacket& request) override {
        const ReplyVerdict v = JudgeResetReply(reply.Bytes(), request.Bytes());
        commands_->PostStatus(v.status);
        return v.result;
    }

private:
    ModuleCommands* commands_;
};

ModuleCommands::ModuleCommands(DialogHost& dialog, ConfigExchange& exchange, RecordPanel& panel)
    : dialog_(dialog), exchange_(exchange), panel_(panel) {}

void ModuleCommands::PostStatus(const platform::TextPair* text) {
    if (!text) return;
    const std::string utf8 = platform::UiText(*text);
    DialogHost* dialog = &dialog_;
    exchange_.PostToUi([dialog, utf8] { dialog->ShowStatusText(utf8); });
}

// Reboot lock (UI thread): the command controls held for one timer period.
void ModuleCommands::StartRebootLock() {
    for (int id : kLockedControls) dialog_.EnableItem(id, false);
    panel_.EnableSetPortButtons(false);
    SetTimer(dialog_.hwnd(), kRebootTimer, kRebootLockMs, nullptr);
}

// The "启用端口2" box (IDC_ENABLE_PORT2): hidden, with its caption in the
// current language.
void ModuleCommands::HidePort2Box() {
    dialog_.ShowItem(IDC_ENABLE_PORT2, false);
    dialog_.SetItemText(IDC_ENABLE_PORT2, platform::UiWide(ConfigTexts::kEnablePort2));
}

int ModuleCommands::SelectedRowForCommand() {
    if (exchange_.Busy()) return -1;
    dialog_.ShowStatusText({});
    const int row = ModuleListSelectedRow(dialog_.Item(IDC_MODULE_LIST));
    if (row < 0) dialog_.MessageBox(platform::UiWide(ConfigTexts::kNoModuleSelected), MB_OK);
    return row;
}

bool ModuleCommands::OpenSocket(std::initializer_list<int> disable, std::initializer_list<int> enableOnFailure,
                                LocalAdapter& adapter) {
    for (int id : disable) dialog_.EnableItem(id, false);
    adapter = dialog_.ChosenAdapter();
    if (exchange_.OpenSocket(adapter.address, adapter.mac)) return true;
    for (int id : enableOnFailure) dialog_.EnableItem(id, true);
    return false;
}

void ModuleCommands::OnGetConfig(NMHDR* header, LRESULT* result) {
    *result = 0;
    const int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
    const HWND list = dialog_.Item(IDC_MODULE_LIST);

    // The row's MAC text into the six boxes (empty without a row), also
    // while an exchange runs.
    const std::string macText = row >= 0 ? ModuleListMacText(list, row) : std::string();
    for (int i = 0; i < 6; ++i) {
        const size_t at = static_cast<size_t>(3 * i);
        const std::string two = at < macText.size() ? macText.substr(at, 2) : std::string();
        dialog_.SetItemText(kMacBoxes[i], std::wstring(two.begin(), two.end()));
    }

    if (row < 0 || exchange_.Busy()) return;
    dialog_.ShowStatusText({});
    LocalAdapter adapter;
    if (!OpenSocket({IDC_MODULE_LIST, IDC_ADAPTER}, {IDC_MODULE_LIST, IDC_ADAPTER}, adapter)) return;

    // The port-2 box hidden; "Set Basic" and the single page's "Set Port" shown.
    HidePort2Box();
    dialog_.ShowItem(IDC_SET_BASIC, true);
    panel_.ShowSinglePageSetPort();

    const ConfigPacket request = BuildModuleRequest(ConfigCommand::GetConfig, ModuleListMac(list, row));
    exchange_.Start(request, std::make_shared<GetHandler>(this), ExchangeControl::ModuleList, platform::UiChinese());
}

// The four set commands: the whole record goes out with code `command`.
void ModuleCommands::StartSet(ConfigCommand command) {
    const int row = SelectedRowForCommand();
    if (row < 0) return;
    const HWND list = dialog_.Item(IDC_MODULE_LIST);
    LocalAdapter adapter;
    if (!OpenSocket({IDC_ADAPTER}, {IDC_SET_ALL, IDC_ADAPTER}, adapter)) return;

    // The record refreshed from the dialog (boxes it shows do not stop the
    // command) and sent whole, with our adapter's MAC.
    HidePort2Box();
    const MacAddress module = ModuleListMac(list, row);
    panel_.StoreRecord(true);
    const ConfigPacket request = BuildSetRequest(command, module, adapter.mac, panel_.Record().data());
    // (No read can be kept here: a set starts only while no exchange runs.)
    panel_.ApplyPendingRead();

    // Refused addresses: nothing sent, the socket closed again.
    if (!panel_.ValidateAddresses()) {
        exchange_.AbandonStart();
        return;
    }

    exchange_.Start(request, std::make_shared<SetHandler>(this), exchange::kNoControl, platform::UiChinese());
}

void ModuleCommands::OnSetAll() { StartSet(ConfigCommand::SetAll); }

void ModuleCommands::OnSetBasic() { StartSet(ConfigCommand::SetBasic); }

void ModuleCommands::OnSetPort(WPARAM portIndex) {
    StartSet(portIndex == 0 ? ConfigCommand::SetPort2 : ConfigCommand::SetPort1);
}

void ModuleCommands::OnFactoryReset() {
    const int row = SelectedRowForCommand();
    if (row < 0) return;
    const HWND list = dialog_.Item(IDC_MODULE_LIST);
    LocalAdapter adapter;
    if (!OpenSocket({IDC_FACTORY_RESET, IDC_ADAPTER}, {IDC_FACTORY_RESET, IDC_ADAPTER}, adapter)) return;
    // Sent at once: no question, no lock.
    const ConfigPacket request = BuildModuleRequest(ConfigCommand::FactoryReset, ModuleListMac(list, row));
    exchange_.Start(request, std::make_shared<ResetHandler>(this), ExchangeControl::ResetButton, platform::UiChinese());
}

// Reboot timer expiry: the lock ends after one period.
void ModuleCommands::OnRebootTimer() {
    for (int id : {IDC_MODULE_LIST, IDC_SEARCH, IDC_SET_ALL, IDC_FACTORY_RESET, IDC_SET_BASIC})
        dialog_.EnableItem(id, true);
    panel_.EnableSetPortButtons(true);
    dialog_.ShowStatusText(platform::UiText(ConfigTexts::kRebootFinished));
    KillTimer(dialog_.hwnd(), kRebootTimer);
}

}  // namespace modcfg
