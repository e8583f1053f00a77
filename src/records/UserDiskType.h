#pragma once

// The user record of older company files: name, password and permission bytes behind a version and a
// check byte. The password bytes are kept as the file held them and are never shown or logged.

#include "records/RecordBase.h"

#include <cstdint>

class UserDiskType : public DBRecordInfo {
public:
    struct Rights {
        uint8_t create = 0;
        uint8_t print = 0;
        uint8_t report = 0;
    };
    struct Permissions {
        uint8_t owner = 0;
        uint8_t editTrans = 0;
        uint8_t historicalEdit = 0;
        Rights banking, finance, AR, AP, inventory, sensitiveReports, payroll, timeTracking, fileActivities;
        uint8_t unusedfield_allowCOM = 0;
        Rights businessServices;
    };

    // The 8-bit sum of the 96 bytes after the check byte (name, password and permission bytes).
    uint8_t ComputeCheckSumm() const;
    void SetCheckSumm() { checkSumm = ComputeCheckSumm(); }
    // Records before version 4 carry no check.
    bool ValidateCheckSumm() const { return version < 4 || checkSumm == ComputeCheckSumm(); }

    uint8_t version = 0;
    uint8_t checkSumm = 0;
    uint8_t name[30] = {};
    uint8_t password[30] = {};
    Permissions permissions;
    uint8_t obsolete = 0;
    uint8_t isCaseSensitive = 0;
};
