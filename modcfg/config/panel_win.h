// State of the basic settings panel of the main dialog: which port display is
// shown, the data values of the main dialog's data exchange and the login
// credentials.
//
// Threads: UI thread, except that showing a record after a read runs on the
// exchange's worker while the UI thread starts no command (busy set).
#pragma once
#include <cstdint>
#include <string>

struct PanelState {
    // Two port pages (tab 1098) instead of one (tab 1097).
    bool twoPortDisplay = false;

    // Data values exchanged with the main dialog's fields.
    uint32_t deviceType = 0;        // 1090
    uint32_t deviceSubtype = 0;     // 1091
    uint32_t serialNumber = 0;      // 1092
    uint32_t hardwareVersion = 0;   // 1093
    uint32_t softwareVersion = 0;   // 1094
    std::string deviceName;         // 1053, ANSI bytes
    uint32_t webPort = 0;           // 1058
    std::string userName;           // 1059, ANSI bytes
    std::string password;           // 1061, ANSI bytes

    // LoginCredentials: written only by the user-info dialog's OK.
    uint8_t loginUserName[8] = {};
    uint8_t loginPassword[8] = {};
};
