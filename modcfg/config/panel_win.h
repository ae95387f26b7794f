// State of the basic settings panel of the main dialog: which port display is
// shown, the data values of the main dialog's data exchange and the login
// credentials.
//
// Threads: UI thread only. A record read from a module is copied and shown
// on the UI thread too (commands_win.cpp), so that it never interleaves with
// a store, a save or a load.
#pragma once
#include <cstdint>
#include <string>

class ConfigMainDialog;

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

    // Set while StoreRecord runs. Its message boxes (the number prompt, the
    // packing-length warning) run a message loop in which a record read from
    // a module could arrive; such a record is kept here and shown once the
    // caller of the store has taken the stored record (ApplyPendingRead).
    bool storing = false;
    bool readPending = false;
    uint8_t pendingRead[204] = {};
};

// A record read from a module (the 204 data bytes of an accepted get reply):
// replaces the working record and shows it, enables the controls the get
// enables, hides the retry row and reports success. Runs on the UI thread;
// while a store runs it is kept and carried out when the store ends.
void ApplyReadRecord(ConfigMainDialog& dialog, const uint8_t* data204);
// Carries out a read kept during a store, if any (UI thread): called by the
// save and the set once they have taken their copy of the stored record.
void ApplyPendingRead(ConfigMainDialog& dialog);
