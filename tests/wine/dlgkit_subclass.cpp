// The subclass helper on a real edit control: two subclasses on one window
// see its messages newest first and pass on what they do not take; each
// leaves the window when its object goes, or when the window goes first;
// and an exception inside one stays inside.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dlgkit/subclass.h"
#include "tests/wine/glue_support.h"

namespace {

using Log = std::vector<std::string>;

// Logs the characters typed into its window; swallows `swallow`, throws on
// `thrown`.
class CharLog : public dlgkit::WindowSubclass {
public:
    CharLog(Log& log, const char* name, wchar_t swallow, wchar_t thrown = 0)
        : log_(log), name_(name), swallow_(swallow), thrown_(thrown) {}

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_CHAR) {
            log_.push_back(name_ + " " + static_cast<char>(wParam));
            if (static_cast<wchar_t>(wParam) == thrown_) throw std::runtime_error("thrown in a subclass");
            if (static_cast<wchar_t>(wParam) == swallow_) return 0;
        }
        return Default(msg, wParam, lParam);
    }

private:
    Log& log_;
    std::string name_;
    wchar_t swallow_, thrown_;
};

class SubclassTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = MakeHostWindow(L"host", 300, 200);
        ASSERT_TRUE(host_);
        edit_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, host_, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(edit_);
    }
    void TearDown() override { DestroyWindow(host_); }
    Log Type(wchar_t c) {
        log_.clear();
        SendMessageW(edit_, WM_CHAR, c, 1);
        return log_;
    }
    std::wstring Text() {
        wchar_t buf[64] = {};
        GetWindowTextW(edit_, buf, 64);
        return buf;
    }
    HWND host_ = nullptr, edit_ = nullptr;
    Log log_;
};

TEST_F(SubclassTest, NewestSeesFirstAndEachLeavesWithItsObject) {
    CharLog low(log_, "low", L'x');
    ASSERT_TRUE(low.Install(edit_));
    {
        CharLog high(log_, "high", L'y');
        ASSERT_TRUE(high.Install(edit_));
        EXPECT_EQ(high.SubclassedWindow(), edit_);
        EXPECT_EQ(Type(L'a'), (Log{"high a", "low a"}));
        EXPECT_EQ(Type(L'y'), (Log{"high y"}));
        EXPECT_EQ(Type(L'x'), (Log{"high x", "low x"}));
        EXPECT_EQ(Text(), L"a");
    }
    EXPECT_EQ(Type(L'b'), (Log{"low b"}));
    low.Remove();
    EXPECT_EQ(low.SubclassedWindow(), nullptr);
    EXPECT_EQ(Type(L'c'), Log{});
    EXPECT_EQ(Text(), L"abc");
}

TEST_F(SubclassTest, AWindowThatGoesFirstLeavesItsSubclassesBehind) {
    CharLog log(log_, "log", 0);
    ASSERT_TRUE(log.Install(edit_));
    DestroyWindow(edit_);
    EXPECT_EQ(log.SubclassedWindow(), nullptr);
    // Installed again elsewhere, on a window of its own.
    edit_ =
        CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 200, 20, host_, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(log.Install(edit_));
    EXPECT_EQ(Type(L'q'), (Log{"log q"}));
}

TEST_F(SubclassTest, AnExceptionStaysInsideTheSubclass) {
    CharLog below(log_, "below", 0);
    CharLog thrower(log_, "thrower", 0, L'!');
    ASSERT_TRUE(below.Install(edit_));
    ASSERT_TRUE(thrower.Install(edit_));
    EXPECT_EQ(Type(L'!'), (Log{"thrower !"}));  // the message ends there
    EXPECT_EQ(Type(L'k'), (Log{"thrower k", "below k"}));
    EXPECT_EQ(Text(), L"k");
}

}  // namespace
