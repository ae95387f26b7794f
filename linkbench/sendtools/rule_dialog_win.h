// The dialog of one auto-reply rule ("应答规则", IDD_REPLY_RULE), run
// modally over the auto-replies: on or off, its pane, the pattern and the
// reply as text or hex, the reply's checksum, the delay and whether it
// answers only once. 确定 checks the fields in their order: a bad one is
// named in a box, focused, and the dialog stays open.
#pragma once
#include "dlgkit/dialog.h"
#include "linkbench/sendtools/commands.h"

namespace sendtools {

class RuleDialog : public dlgkit::Dialog {
public:
    explicit RuleDialog(const ReplyRule& rule);
    const ReplyRule& Rule() const { return rule_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    ReplyRule rule_;
};

}  // namespace sendtools
