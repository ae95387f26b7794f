// Text areas over real edit controls under Wine, on the session's code page:
// every byte value survives display and conversions, the control keeps
// exactly what the program gave it (so unedited areas keep their bytes), an
// edit by the user is read anew through the code page, and a double-byte
// character split across two chunks is shown once whole.
#include <gtest/gtest.h>

#include <string>

#include "dlgkit/text.h"
#include "linkbench/panes/panes_win.h"
#include "platform/codepage_win.h"
#include "tests/wine/glue_support.h"

using namespace panes;

namespace {

// A top-level window with an edit control styled like a receive display or a
// send area of the main window.
class EditFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = MakeHostWindow(L"host", 600, 400);
        ASSERT_TRUE(host_);
    }
    void TearDown() override { DestroyWindow(host_); }

    HWND MakeEdit(bool readOnly) {
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                            (readOnly ? ES_READONLY : ES_WANTRETURN);
        HWND e = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", style, 4, 4, 400, 200, host_, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        SendMessageW(e, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return e;
    }

    static std::wstring Text(HWND e) { return dlgkit::GetText(e); }
    static std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

    HWND host_ = nullptr;
};

// Every byte value, each followed by "0": after a lead byte of a double-byte
// code page that is no valid character, so the control cannot show it.
std::string AllBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) {
        s.push_back(static_cast<char>(i));
        s.push_back('0');
    }
    return s;
}

}  // namespace

TEST_F(EditFixture, EveryByteSurvivesDisplayAndConversionsOnThisCodePage) {
    TextArea area(MakeEdit(true), 1011, false);
    area.SetLimit(kTextLimit);
    const std::string all = AllBytes();
    // Received in text mode, in two chunks, then switched to hex and back.
    area.AppendReceived(reinterpret_cast<const uint8_t*>(all.data()), 201, false);
    area.AppendReceived(reinterpret_cast<const uint8_t*>(all.data()) + 201, all.size() - 201, false);
    area.ConvertToHex();
    const std::string hex = FormatHexBytes(reinterpret_cast<const uint8_t*>(all.data()), all.size());
    EXPECT_EQ(Narrow(Text(area.Control())), hex);
    area.ConvertToText();
    EXPECT_EQ(area.Model().SendBytes(), all);
    area.ConvertToHex();
    EXPECT_EQ(Narrow(Text(area.Control())), hex);
}

TEST_F(EditFixture, ControlKeepsWhatItWasGivenSoUneditedBytesStay) {
    TextArea area(MakeEdit(false), 1006, true);
    area.SetLimit(kTextLimit);
    // Line breaks of every kind, bytes that are no text in most code pages
    // and a lead byte followed by a byte that cannot end it.
    const std::string odd = std::string("a\nb\rc\r\nd\x80\x81\x0a\xff\x7f\x01", 14);
    area.AppendText(odd);
    const std::wstring shown = Text(area.Control());
    area.Sync();
    EXPECT_EQ(area.Model().Bytes(), odd);
    EXPECT_EQ(Text(area.Control()), shown);
}

TEST_F(EditFixture, AUserEditIsReadAnewThroughTheCodePageAndTheListStays) {
    TextArea area(MakeEdit(false), 1006, true);
    area.SetLimit(kTextLimit);
    area.Model().Replace("00 41 ");
    area.SetLimit(kHexLimit);
    area.ConvertToText();  // 0x07 0x41 with offset 0 listed
    ASSERT_EQ(area.Model().Nuls(), NulPositionList({0}));
    SetWindowTextW(area.Control(), L"xyz\x4e2d");  // the user typed over it
    area.Sync();
    EXPECT_EQ(area.Model().Bytes(), platform::WideToBytes(L"xyz\x4e2d"));
    EXPECT_EQ(area.Model().Nuls(), NulPositionList({0}));
}

TEST_F(EditFixture, SplitDoubleByteCharacterIsShownWholeOnceComplete) {
    if (!platform::IsAcpLeadByte(0xD6)) GTEST_SKIP() << "code page without double-byte characters";
    TextArea area(MakeEdit(true), 1011, false);
    area.SetLimit(kTextLimit);
    const uint8_t first[] = {0x41, 0xD6};
    const uint8_t second[] = {0xD0, 0x42};
    area.AppendReceived(first, 2, false);
    EXPECT_EQ(Text(area.Control()), L"A");
    area.AppendReceived(second, 2, false);
    EXPECT_EQ(Text(area.Control()), std::wstring(L"A") + platform::BytesToWide("\xD6\xD0") + L"B");
    area.ConvertToHex();
    EXPECT_EQ(Narrow(Text(area.Control())), "41 D6 D0 42 ");
}

// The limit counts code-page bytes: a character that the control would
// still take (it counts its own characters) is refused when its bytes do not
// fit, and a paste is cut to what fits.
TEST_F(EditFixture, TypingAndPastingStayWithinTheLimitInBytes) {
    if (!platform::IsAcpLeadByte(0xD6)) GTEST_SKIP() << "code page without double-byte characters";
    TextArea area(MakeEdit(false), 1006, true);
    area.SetLimit(10);
    SetWindowTextW(area.Control(), L"12345678");
    SendMessageW(area.Control(), EM_SETSEL, 8, 8);
    SendMessageW(area.Control(), WM_CHAR, 0x4E2D, 1);  // two bytes: fits exactly
    EXPECT_EQ(Text(area.Control()), L"12345678\x4e2d");
    SendMessageW(area.Control(), WM_CHAR, 'a', 1);  // an eleventh byte
    EXPECT_EQ(Text(area.Control()), L"12345678\x4e2d");

    SetWindowTextW(area.Control(), L"1234567");
    SendMessageW(area.Control(), EM_SETSEL, 7, 7);
    ASSERT_TRUE(OpenClipboard(area.Control()));
    EmptyClipboard();
    const wchar_t clip[] = L"a\x4e2d\x6587z";
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof(clip));
    memcpy(GlobalLock(mem), clip, sizeof(clip));
    GlobalUnlock(mem);
    SetClipboardData(CF_UNICODETEXT, mem);
    CloseClipboard();
    SendMessageW(area.Control(), WM_PASTE, 0, 0);  // room for 3 bytes: "a" and one character
    EXPECT_EQ(Text(area.Control()), L"1234567a\x4e2d");
    area.Sync();
    EXPECT_EQ(area.Model().Bytes().size(), 10u);
}

// Frames over a real read-only display: the control shows what the model
// holds, a frame that outgrows the display leaves the control too (also when
// it ends in half a double-byte character), and a hex switch renders the
// frames again with their times.
TEST_F(EditFixture, FramesShowAndLeaveTheControlAsTheModelDoes) {
    TextArea area(MakeEdit(true), 1011, false);
    area.SetLimit(40);
    const FrameStyle style{false, true};
    const auto rx = [&](const std::string& bytes, uint64_t tick) {
        area.AddReceivedFrame(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), FrameStamp{tick, 0}, 50,
                              style, false);
    };
    rx("first", 0);
    rx("ab\xd6", 100);  // a lead byte held back until its character is whole
    EXPECT_EQ(Text(area.Control()), L"RX< first\r\nRX< ab");
    rx(std::string(30, 'x'), 110);  // the frame would need 47 characters: it leaves the display
    EXPECT_EQ(area.Model().Bytes(), "RX< first");
    EXPECT_EQ(Text(area.Control()), L"RX< first");
    rx("\xd0", 120);  // the rest of the refused frame
    EXPECT_EQ(Text(area.Control()), L"RX< first");
    rx("ok", 300);
    EXPECT_EQ(Text(area.Control()), L"RX< first\r\nRX< ok");
    area.RenderFrames(style, true);
    EXPECT_EQ(Narrow(Text(area.Control())), "RX< 66 69 72 73 74 \r\nRX< 6F 6B ");
    area.RenderFrames(style, false);
    EXPECT_EQ(Text(area.Control()), L"RX< first\r\nRX< ok");
    area.Clear();
    EXPECT_EQ(area.Frames().Count(), 0u);
}
