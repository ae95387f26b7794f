// The user-info dialog (template 136): shows the login user name and
// password of the record when it opens; OK writes at most 7 bytes of each,
// zero-filled to 8, into the main dialog's LoginCredentials. Cancel (Escape,
// the close box) changes nothing. The password field is masked.
#pragma once
#include "dlgkit/dialog.h"
#include "modcfg/app/record_bytes.h"
#include "modcfg/config/panel_win.h"

class UserInfoDialog : public dlgkit::Dialog {
public:
    // `record` is read only while the dialog opens; `panel` holds the
    // credentials that OK writes.
    UserInfoDialog(const RecordBytes& record, PanelState& panel);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    const RecordBytes& record_;
    PanelState& panel_;
};
