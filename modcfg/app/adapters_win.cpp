// The adapter selector: listing the system's adapters, the initial choice,
// a change of choice and the refresh button.
#include <winsock2.h>
#include <iphlpapi.h>

#include <memory>

#include "dlgkit/text.h"
#include "modcfg/app/adapter_entry.h"
#include "modcfg/app/main_dialog_win.h"
#include "modcfg/resources/resource.h"

namespace {
// The first request is sized for one adapter record.
const ULONG kFirstBufferSize = 640;
}  // namespace

// Calls GetAdaptersInfo twice: the first call may report an overflow and put the needed size in
// size, and the second fills the buffer, enlarged if necessary. When the second call fails, the
// selector and the chosen adapter are left as they were.
bool ConfigMainDialog::ListAdapters(int wanted, bool fill) {
    ULONG size = kFirstBufferSize;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    if (GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get()), &size) == ERROR_BUFFER_OVERFLOW)
        buffer.reset(new unsigned char[size]);
    if (GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get()), &size) != NO_ERROR) return false;

    dlgkit::ComboBox selector(Item(IDC_ADAPTER));
    const auto isLead = [](unsigned char b) { return IsDBCSLeadByte(b) != FALSE; };
    int number = 1;
    // The records are linked by pointers into buffer, so it has to outlive this loop.
    for (auto* a = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get()); a; a = a->Next, ++number) {
        if (fill) selector.AddString(dlgkit::AnsiToWide(AdapterEntryText(number, a->Description, isLead)));
        if (number == wanted + 1)
            SetLocalAdapter(MakeLocalAdapter(a->IpAddressList.IpAddress.String, a->Address, a->AddressLength));
    }
    // Selecting from code sends no CBN_SELCHANGE, which is why the loop above stores the choice
    // itself.
    if (fill) selector.SetCurSel(0);
    return true;
}

void ConfigMainDialog::OnAdapterChange() {
    dlgkit::ComboBox selector(Item(IDC_ADAPTER));
    if (selector.Count() <= 0) return;
    exchange.CloseSocketIfOpen();
    // With the choice emptied first, a listing that fails or finds no match cannot leave the
    // previous adapter chosen.
    SetLocalAdapter(LocalAdapter{});
    ListAdapters(selector.CurSel(), false);
}

void ConfigMainDialog::OnAdapterRefresh() {
    // The listing only appends entries, so the old ones go first.
    dlgkit::ComboBox(Item(IDC_ADAPTER)).ResetContent();
    ListAdapters(0, true);
}
