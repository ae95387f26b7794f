// The user-info dialog (template IDD_USER_INFO): shows the login user name
// and password of the record when it opens; OK writes at most 7 bytes of
// each, zero-filled to 8, into the LoginCredentials it was given. Cancel
// (Escape, the close box) changes nothing. The password field is masked.
#pragma once
#include "dlgkit/dialog.h"
#include "modcfg/record/device_config.h"

namespace modcfg {

class UserInfoDialog : public dlgkit::Dialog {
public:
    // `record` is read only while the dialog opens; OK writes `credentials`.
    UserInfoDialog(const DeviceConfig& record, LoginCredentials& credentials);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    const DeviceConfig& record_;
    LoginCredentials& credentials_;
};

}  // namespace modcfg
