// Modeless tool dialogs beside a dialog that runs modally, as linkbench's
// tools will sit beside its main window: created with CreateModeless, a tool
// dialog takes Tab, Enter and Esc as a dialog does while its owner's modal
// loop runs; created plainly (Create), its keys reach its controls as plain
// keys, which is what the message filter mends. The keys are posted into the
// thread's queue, as the keyboard's are, and the owner's modal loop takes
// them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dlgkit/dialog.h"
#include "dlgkit_dialogs.h"

namespace {

constexpr UINT kStep = WM_APP + 1;

using Log = std::vector<std::string>;

class Tool : public dlgkit::Dialog {
public:
    explicit Tool(Log& log) : dlgkit::Dialog(IDD_DK_TOOL), log_(log) {}

protected:
    void OnOK() override { log_.push_back("tool ok"); }  // stays open
    void OnCancel() override {
        log_.push_back("tool cancel");
        dlgkit::Dialog::OnCancel();
    }

private:
    Log& log_;
};

// Runs modally; its steps, each posted behind the keys of the step before,
// open the tool, press keys in it and note what became of them.
class Owner : public dlgkit::Dialog {
public:
    explicit Owner(bool shareKeys) : dlgkit::Dialog(IDD_DK_OWNER), tool(log), shareKeys_(shareKeys) {}

    const dlgkit::MessageMap* GetMessageMap() const override {
        static const dlgkit::MessageEntry entries[] = {
            dlgkit::OnMessage<&Owner::OnStep>(kStep),
            dlgkit::OnMessage<&Owner::OnTimer>(WM_TIMER),
        };
        static const dlgkit::MessageMap map{dlgkit::Dialog::GetMessageMap(), entries};
        return &map;
    }

    Log log;
    Tool tool;

protected:
    BOOL OnInitDialog() override {
        SetTimer(hwnd(), 1, 10000, nullptr);  // a test that goes wrong ends anyway
        PostMessageW(hwnd(), kStep, 0, 0);
        return TRUE;
    }

private:
    void Key(WPARAM vk) {
        HWND focus = GetFocus();
        PostMessageW(focus, WM_KEYDOWN, vk, 1);
        PostMessageW(focus, WM_KEYUP, vk, 0xC0000001);
    }
    std::string FocusName() {
        HWND focus = GetFocus();
        if (focus && focus == tool.Item(IDC_DK_TOOL_EDIT1)) return "edit1";
        if (focus && focus == tool.Item(IDC_DK_TOOL_EDIT2)) return "edit2";
        return "elsewhere";
    }
    LRESULT OnStep(WPARAM step, LPARAM) {
        switch (step) {
        case 0: {
            const bool made = shareKeys_ ? tool.CreateModeless(hwnd()) : tool.Create(hwnd());
            log.push_back(made ? "tool open" : "tool not made");
            SetFocus(tool.Item(IDC_DK_TOOL_EDIT1));
            Key(VK_TAB);
            break;
        }
        case 1:
            log.push_back("focus " + FocusName());
            Key(VK_RETURN);
            break;
        case 2: Key(VK_ESCAPE); break;
        case 3:
            log.push_back(tool.hwnd() ? "tool still open" : "tool gone");
            tool.DestroyWindow();
            EndDialog(IDOK);
            return 0;
        }
        PostMessageW(hwnd(), kStep, step + 1, 0);
        return 0;
    }
    LRESULT OnTimer(WPARAM, LPARAM) {
        log.push_back("timed out");
        tool.DestroyWindow();
        EndDialog(IDABORT);
        return 0;
    }

    bool shareKeys_;
};

// Twice: the filter leaves with the last tool and comes back with the next.
TEST(ModelessDialog, TakesTabEnterAndEscWhileItsOwnerRunsModally) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Owner owner(true);
        EXPECT_EQ(owner.DoModal(nullptr), IDOK);
        EXPECT_EQ(owner.log, (Log{"tool open", "focus edit2", "tool ok", "tool cancel", "tool gone"}));
    }
}

TEST(ModelessDialog, WithoutTheFilterItsKeysAreOnlyKeys) {
    Owner owner(false);
    EXPECT_EQ(owner.DoModal(nullptr), IDOK);
    EXPECT_EQ(owner.log, (Log{"tool open", "focus edit1", "tool still open"}));
}

}  // namespace
