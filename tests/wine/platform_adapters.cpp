// The adapter listing against scripted system answers: the retry with the
// size the system names, a list that grows between calls, a list that never
// fits, errors, and the fields taken from each record.
#include "platform/adapters_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::AdapterInfo;
using platform::ListAdapters;

// The scripted system: the record counts it reports call after call (the
// last repeats), and the sizes it was offered.
struct Script {
    std::vector<int> records;
    ULONG error = NO_ERROR;  // answered instead of a list when not NO_ERROR
    std::vector<ULONG> offered;
};
Script* g_script = nullptr;

void FillRecord(IP_ADAPTER_INFO& a, int i) {
    std::memset(&a, 0, sizeof a);
    const std::string name = "{adapter-" + std::to_string(i) + "}";
    const std::string description = "Ethernet " + std::to_string(i);
    const std::string address = "10.0.0." + std::to_string(i + 1);
    std::strcpy(a.AdapterName, name.c_str());
    std::strcpy(a.Description, description.c_str());
    std::strcpy(a.IpAddressList.IpAddress.String, address.c_str());
    std::strcpy(a.IpAddressList.IpMask.String, "255.255.255.0");
    a.AddressLength = i == 2 ? 8 : 6;
    for (UINT b = 0; b < a.AddressLength; ++b) a.Address[b] = static_cast<BYTE>(0x10 * i + b);
}

ULONG WINAPI ScriptedQuery(PIP_ADAPTER_INFO info, PULONG size) {
    Script& s = *g_script;
    s.offered.push_back(*size);
    if (s.error != NO_ERROR) return s.error;
    const size_t call = s.offered.size() - 1;
    const int n = s.records[call < s.records.size() ? call : s.records.size() - 1];
    const ULONG need = static_cast<ULONG>(n * sizeof(IP_ADAPTER_INFO));
    if (*size < need) {
        *size = need;
        return ERROR_BUFFER_OVERFLOW;
    }
    for (int i = 0; i < n; ++i) {
        FillRecord(info[i], i);
        info[i].Next = i + 1 < n ? &info[i + 1] : nullptr;
    }
    return NO_ERROR;
}

TEST(ListAdapters, RetriesWithTheNamedSizeUntilTheListFits) {
    struct Case {
        std::vector<int> records;
        bool listed;
        size_t count;
        size_t calls;
    } cases[] = {
        {{1}, true, 1, 1},                // one record fits the first buffer
        {{3}, true, 3, 2},                // too small once, then the named size
        {{2, 4}, true, 4, 3},             // the list grew between the calls
        {{2, 3, 5, 8, 13}, false, 0, 4},  // keeps growing: given up after four calls
    };
    for (const Case& c : cases) {
        Script s;
        s.records = c.records;
        g_script = &s;
        std::vector<AdapterInfo> out(5);  // left over from an earlier listing
        EXPECT_EQ(ListAdapters(out, ScriptedQuery), c.listed) << c.records.size();
        EXPECT_EQ(out.size(), c.count);
        EXPECT_EQ(s.offered.size(), c.calls);
        EXPECT_GE(s.offered.front(), sizeof(IP_ADAPTER_INFO));
        for (size_t i = 1; i < s.offered.size(); ++i) EXPECT_GT(s.offered[i], s.offered[i - 1]);
    }
    g_script = nullptr;
}

TEST(ListAdapters, ErrorsListNothing) {
    for (ULONG error : {static_cast<ULONG>(ERROR_NO_DATA), static_cast<ULONG>(ERROR_NOT_SUPPORTED)}) {
        Script s;
        s.error = error;
        g_script = &s;
        std::vector<AdapterInfo> out(2);
        EXPECT_FALSE(ListAdapters(out, ScriptedQuery));
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(s.offered.size(), 1u);
    }
    g_script = nullptr;
}

TEST(ListAdapters, TakesEachRecordsFieldsInTheSystemsOrder) {
    Script s;
    s.records = {3};
    g_script = &s;
    std::vector<AdapterInfo> out;
    ASSERT_TRUE(ListAdapters(out, ScriptedQuery));
    g_script = nullptr;
    ASSERT_EQ(out.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const AdapterInfo& a = out[i];
        EXPECT_EQ(a.name, "{adapter-" + std::to_string(i) + "}");
        EXPECT_EQ(a.description, "Ethernet " + std::to_string(i));
        EXPECT_EQ(a.address, "10.0.0." + std::to_string(i + 1));
        EXPECT_EQ(a.mask, "255.255.255.0");
        EXPECT_EQ(a.macLength, i == 2 ? 8u : 6u);
        for (size_t b = 0; b < a.macLength; ++b) EXPECT_EQ(a.mac[b], 0x10 * i + b);
    }
}

}  // namespace
