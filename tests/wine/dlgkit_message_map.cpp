// Message maps on a real dialog window: a dialog's map with its own entries,
// chained parts (one class twice, each with its own control), notification
// codes (one, or any), the lookup going on past a part that leaves a message
// to the entries after it and to the base class's map, and a chain whose
// part is not there yet.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dlgkit/dialog.h"
#include "dlgkit_dialogs.h"

namespace {

constexpr UINT kProbe = WM_APP + 1;

using Log = std::vector<std::string>;

// A part of the dialog: its map, built per object, answers for its button
// and for the probe message while `takesProbe` says so.
class Part : public dlgkit::MessageTarget {
public:
    Part(Log& log, const char* name, UINT button)
        : log_(log),
          name_(name),
          entries_{dlgkit::OnCommand<&Part::OnButton>(button), dlgkit::OnMessageOrDefault<&Part::OnProbe>(kProbe)},
          map_(nullptr, entries_) {}
    const dlgkit::MessageMap* GetMessageMap() const override { return &map_; }
    bool takesProbe = true;

private:
    void OnButton() { log_.push_back(name_ + " button"); }
    bool OnProbe(WPARAM w, LPARAM, LRESULT& r) {
        log_.push_back(name_ + " probe");
        if (!takesProbe) return false;
        r = static_cast<LRESULT>(100 + w);
        return true;
    }
    Log& log_;
    std::string name_;
    dlgkit::MessageEntry entries_[2];
    dlgkit::MessageMap map_;
};

class Host : public dlgkit::Dialog {
public:
    Host()
        : dlgkit::Dialog(IDD_DK_PLAIN), first(log, "first", IDC_DK_BUTTON_A), second(log, "second", IDC_DK_BUTTON_B) {}

    const dlgkit::MessageMap* GetMessageMap() const override {
        static const dlgkit::MessageEntry entries[] = {
            dlgkit::OnCommand<&Host::OnButtonC>(IDC_DK_BUTTON_C),
            dlgkit::OnCommand<&Host::OnListChange>(IDC_DK_LIST, CBN_SELCHANGE),
            dlgkit::OnCommand<&Host::OnEdit>(IDC_DK_EDIT1, dlgkit::kAnyCode),
            dlgkit::Chain<&Host::First>(),
            dlgkit::Chain<&Host::Second>(),
            dlgkit::OnMessage<&Host::OnProbe>(kProbe),  // what both parts leave
        };
        static const dlgkit::MessageMap map{dlgkit::Dialog::GetMessageMap(), entries};
        return &map;
    }

    Log log;
    Part first, second;
    bool partsThere = true;

protected:
    void OnCancel() override {
        log.push_back("cancel");
        dlgkit::Dialog::OnCancel();
    }

private:
    dlgkit::MessageTarget* First() { return partsThere ? &first : nullptr; }
    dlgkit::MessageTarget* Second() { return partsThere ? &second : nullptr; }
    void OnButtonC() { log.push_back("host button"); }
    void OnListChange() { log.push_back("host list"); }
    void OnEdit() { log.push_back("host edit"); }
    LRESULT OnProbe(WPARAM, LPARAM) {
        log.push_back("host probe");
        return 7;
    }
};

class MessageMapTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host_.Create(nullptr)); }
    LRESULT Command(int id, UINT code) {
        host_.log.clear();
        return SendMessageW(host_.hwnd(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(host_.Item(id)));
    }
    LRESULT Probe(WPARAM w) {
        host_.log.clear();
        return SendMessageW(host_.hwnd(), kProbe, w, 0);
    }
    Host host_;
};

TEST_F(MessageMapTest, EachPartAnswersForItsOwnControlAndTheHostForItsOwn) {
    const struct Case {
        int id;
        UINT code;
        Log seen;
    } cases[] = {
        {IDC_DK_BUTTON_A, BN_CLICKED, {"first button"}},
        {IDC_DK_BUTTON_B, BN_CLICKED, {"second button"}},
        {IDC_DK_BUTTON_C, BN_CLICKED, {"host button"}},
        {IDC_DK_BUTTON_A, BN_SETFOCUS, {}},  // another code of the part's button
        {IDC_DK_EDIT2, EN_CHANGE, {}},       // nobody's control
        {IDC_DK_LIST, CBN_DROPDOWN, {}},     // not the code of the entry
        {IDC_DK_LIST, CBN_SELCHANGE, {"host list"}},
        {IDC_DK_EDIT1, EN_CHANGE, {"host edit"}},  // any code
        {IDC_DK_EDIT1, EN_SETFOCUS, {"host edit"}},
        {IDC_DK_EDIT1, 0, {"host edit"}},
    };
    for (const Case& c : cases) {
        Command(c.id, c.code);
        EXPECT_EQ(host_.log, c.seen) << c.id << " code " << c.code;
    }
}

TEST_F(MessageMapTest, AMessageAPartLeavesGoesOnToTheNextEntries) {
    EXPECT_EQ(Probe(1), 101);
    EXPECT_EQ(host_.log, (Log{"first probe"}));
    host_.first.takesProbe = false;
    EXPECT_EQ(Probe(2), 102);
    EXPECT_EQ(host_.log, (Log{"first probe", "second probe"}));
    host_.second.takesProbe = false;
    EXPECT_EQ(Probe(3), 7);
    EXPECT_EQ(host_.log, (Log{"first probe", "second probe", "host probe"}));
    // Before its parts exist the dialog's chains pass everything on.
    host_.partsThere = false;
    EXPECT_EQ(Probe(4), 7);
    EXPECT_EQ(host_.log, (Log{"host probe"}));
    Command(IDC_DK_BUTTON_A, BN_CLICKED);
    EXPECT_TRUE(host_.log.empty());
}

TEST_F(MessageMapTest, TheBaseMapComesAfterTheChainedParts) {
    Command(IDCANCEL, BN_CLICKED);
    ASSERT_FALSE(host_.log.empty());
    EXPECT_EQ(host_.log.front(), "cancel");  // then the edit's notices as the window goes
    EXPECT_EQ(host_.hwnd(), nullptr) << "a modeless dialog ends by going";
}

}  // namespace
