#include "purchases/PoSelect.h"

#include "store/TFCoreDataAccessHelper.h"

#include <algorithm>

namespace {

PoSelDialogRunner& runner() {
    static PoSelDialogRunner r;
    return r;
}

} // namespace

void PoSelApply(TFConnection& connection, const std::vector<PoSelRow>& rows, bool vendorChanged,
                TFSet& chosen, bool& error) {
    if (vendorChanged) {
        chosen.clear();
    }
    auto drop = [&](uint32_t master) {
        chosen.erase(std::remove(chosen.begin(), chosen.end(), master), chosen.end());
    };
    for (const PoSelRow& row : rows) {
        const uint32_t master = TargNumToMasterNum(connection, row.targRecNum);
        if (!row.checked) {
            if (master != 0) {
                drop(master);
            }
        } else if (master == 0) {
            error = true;
        } else {
            if (std::find(chosen.begin(), chosen.end(), master) == chosen.end()) {
                chosen.push_back(master);
            }
        }
    }
}

bool PoSelect(int16_t& vendor, TFSet& chosen, bool& error) {
    if (!runner()) {
        return false;
    }
    const PoSelDialogResult result = runner()(vendor, chosen);
    if (!result.ok || result.rows.empty()) {
        return false;
    }
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    if (!connection) {
        return false;
    }
    PoSelApply(*connection, result.rows, result.vendor != vendor, chosen, error);
    vendor = result.vendor;
    return true;
}

void SetPoSelDialogRunner(PoSelDialogRunner r) {
    runner() = std::move(r);
}
