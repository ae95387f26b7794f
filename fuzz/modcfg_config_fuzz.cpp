// Fuzzes the configuration record rules with arbitrary records, page and
// panel states and reply packets: text reads stay inside their fields, a
// page's store writes only its own block (never its portEnabled byte), the
// panel's store never touches bytes the tool does not own, and the reply
// judges stay inside the 285-byte packets and give 0, 1 or -1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "modcfg/record/cfg_file.h"
#include "modcfg/record/config_rules.h"
#include "modcfg/wire/config_handlers.h"

using namespace modcfg;

namespace {

struct Input {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t Byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
        return v;
    }
    int Sel(int count) { return static_cast<int>(Byte() % (count + 2)) - 1; }  // -1 .. count
    std::string Text() {
        std::size_t len = Byte() % 64;
        std::string s;
        for (std::size_t i = 0; i < len; ++i) s.push_back(static_cast<char>(Byte()));
        return s;
    }
};

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    // The record: taken from the input like a load (short input zero-fills).
    DeviceConfig record;
    ApplyLoadedBytes(record, data, size);
    for (int i = 0; i < 204 && in.n; ++i) in.Byte();

    // Bounded reads: every text is at most its field's width.
    Check(record.deviceName().size() <= 21);
    Check(record.userName().size() <= 8 && record.password().size() <= 8);
    for (int idx : {0, 1}) {
        Check(record.Port(idx).domainName().size() <= 34);
        PortPageView v = ShowBlockView(record, idx);
        Check(v.modeSel >= -1 && v.modeSel <= 3);
        Check(v.baudSel >= -1 && v.baudSel <= 13);
        Check(v.dataBitsSel >= -1 && v.dataBitsSel <= 3);
        Check(v.stopBitsSel >= -1 && v.stopBitsSel <= 1);
        Check(v.paritySel >= -1 && v.paritySel <= 4);
    }
    (void)ShowRecordView(record);

    // A page store writes only inside its block.
    const int index = in.Byte() & 1;
    PortPageControls page;
    page.modeSel = in.Sel(4);
    page.randomChecked = in.Byte() & 1;
    page.localPort = in.U32();
    page.connTypeSel = in.Sel(2);
    for (auto& b : page.destIp) b = in.Byte();
    page.destPort = in.U32();
    page.baudSel = in.Sel(14);
    page.dataBitsSel = in.Sel(4);
    page.stopBitsSel = in.Sel(2);
    page.paritySel = in.Sel(5);
    page.closeOnLinkLoss = in.Byte() & 1;
    page.packLength = in.U32();
    page.packTimeout = in.U32();
    page.clearOnConnect = in.Byte() & 1;
    page.domainName = in.Text();
    page.retryCount = in.U32();
    DeviceConfig before = record;
    bool warned = false;
    StoreBlock(record, index, page, [&] { warned = true; });
    Check(warned == (page.packLength > 512));
    const std::size_t first = 74 + 65 * static_cast<std::size_t>(index);
    for (std::size_t i = 0; i < 204; ++i)
        if (i < first || i >= first + 65 || i == first + 1) Check(record.Bytes()[i] == before.Bytes()[i]);
    Check(record.Port(index).domainName().size() <= 33);

    // The panel store leaves the bytes it does not own.
    PanelControls panel;
    panel.deviceName = in.Text();
    for (auto& box : panel.macBoxes) box = in.Text();
    for (auto& b : panel.ipAddress) b = in.Byte();
    panel.dhcpChecked = in.Byte() & 1;
    LoginCredentials cred;
    cred.userName = CredentialBuffer(in.Text());
    cred.password = CredentialBuffer(in.Text());
    Check(cred.userName[7] == 0 && cred.password[7] == 0);
    before = record;
    StoreRecordFields(record, panel, cred, in.Byte() & 1);
    for (std::size_t i : {0, 1, 2, 3, 4, 45, 46, 64, 66, 67, 68, 69, 70, 71, 72, 73})
        Check(record.Bytes()[i] == before.Bytes()[i]);
    for (std::size_t i = 74; i < 204; ++i) Check(record.Bytes()[i] == before.Bytes()[i]);

    // Reply judges over arbitrary packets.
    std::uint8_t reply[285] = {}, request[285] = {};
    for (auto& b : reply) b = in.Byte();
    for (auto& b : request) b = in.Byte();
    MacAddress mac{};
    std::memcpy(mac.data(), reply + 23, 6);
    for (const ReplyVerdict& v :
         {JudgeGetReply(reply, request), JudgeSetReply(reply, request, mac), JudgeResetReply(reply, request)})
        Check(v.result == 0 || v.result == 1 || v.result == -1);
    return 0;
}
