#include "prefs/PrefGroups.h"

std::vector<DiskPrefsList> PrefCompanyRecordGroups() {
    return {};
}

DiskPrefsList PrefTimeTrackingGroup() {
    return {};
}
