// The main dialog's status line as the parts of the dialog see it.
#pragma once
#include <string>

namespace modcfg {

class StatusLine {
public:
    virtual ~StatusLine() = default;
    // Shows `message` after the language prefix; an empty message leaves the
    // prefix alone. Callable from any thread: a call from a worker is shown
    // before it returns, so calls keep their order.
    virtual void ShowStatusMessage(const std::wstring& message) = 0;
};

}  // namespace modcfg
