#pragma once

// The online-banking settings records of a company file ("fiAccountSettings", one per account set up for
// downloads): new and copied settings objects, and the next free record number.

#include "records/StoreRecordKinds.h"

#include <optional>

namespace store {
class TFCoreDataAccess;
}

namespace banking {

// New settings: empty user id, password, last request id and client id; the other texts unset; record 0.
FIAccountSettings NewFIAccountSettings();
// A copy of every value but the id of the request being built; new settings for none.
FIAccountSettings CopyFIAccountSettings(const FIAccountSettings* settings);
// The highest record number in use plus 1 (1 for none); none when the store cannot be read.
std::optional<int32_t> NextAvailFIAccountRecNum(store::TFCoreDataAccess& connection);

} // namespace banking
