// The user-info dialog (see user_info_win.h).
#include "modcfg/ui/user_info_win.h"

#include "modcfg/resources/resource.h"
#include "platform/codepage_win.h"
#include "platform/ui_text.h"

namespace modcfg {

UserInfoDialog::UserInfoDialog(const DeviceConfig& record, LoginCredentials& credentials)
    : dlgkit::Dialog(IDD_USER_INFO), record_(record), credentials_(credentials) {}

BOOL UserInfoDialog::OnInitDialog() {
    dlgkit::Dialog::OnInitDialog();
    // The record's values, not the buffers': each opening starts again from them.
    SetItemText(IDC_UI_NAME, platform::BytesToWide(record_.userName()));
    SetItemText(IDC_UI_PASSWORD, platform::BytesToWide(record_.password()));
    // English captions over the template's Chinese ones.
    if (!platform::UiChinese()) {
        SetWindowTextW(hwnd(), L"User Info Input");
        SetItemText(IDC_UI_NAME_LABEL, L"Name:");
        SetItemText(IDC_UI_PASSWORD_LABEL, L"Password:");
    }
    return TRUE;
}

void UserInfoDialog::OnOK() {
    // At most 7 bytes of each text; a double-byte character that would
    // straddle the limit is left out whole rather than cut in half.
    credentials_.userName = CredentialBuffer(
        platform::CutToWholeChars(platform::WideToBytes(ItemText(IDC_UI_NAME)), 7, platform::AcpLeadBytes()));
    credentials_.password = CredentialBuffer(
        platform::CutToWholeChars(platform::WideToBytes(ItemText(IDC_UI_PASSWORD)), 7, platform::AcpLeadBytes()));
    EndDialog(IDOK);
}

}  // namespace modcfg
