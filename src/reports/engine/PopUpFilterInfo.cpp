/*
 * Reads a filter kind's pop-up description from a property list, narrows its menu to what the user
 * may pick, and moves the choice between the criterion's fields and a list of values. PopUpInfoOf
 * finds the kind's entry and InfoFrom turns it into a PopUpInfo, which the other functions take as
 * input. ReadPopUpCrit and WritePopUpCrit must test eightBit before popUpType in the same order,
 * or a choice would be written to another field than it is read from. The two position functions
 * are counterparts and need the same maxCount and offset.
 */
#include "reports/engine/PopUpFilterInfo.h"

#include "platform/PropertyList.h"
#include "transactions/txlist/LineTest.h"
#include "users/UsersMgr.h"

#include <QDebug>
#include <QVariantMap>

#include <algorithm>

namespace reports {

namespace {

const QString kPopUpFiltersPath = QStringLiteral(":/bundle/PopUpFilters.plist");

PopUpInfo InfoFrom(const QVariantMap& entry) {
    PopUpInfo info;
    info.popUpType = entry.value(QStringLiteral("popUpTypeKey")).toInt();
    info.eightBit = entry.value(QStringLiteral("critTypeKey")).toInt() != 0;
    // A missing default stays an empty optional, so it can be told from a default of 0.
    if (entry.contains(QStringLiteral("defaultCritValueKey"))) {
        info.defaultValue = entry.value(QStringLiteral("defaultCritValueKey")).toInt();
    }
    for (const QVariant& item : entry.value(QStringLiteral("menuItemsKey")).toList()) {
        const QVariantMap m = item.toMap();
        info.items.push_back({m.value(QStringLiteral("titleKey")).toString(),
                              m.value(QStringLiteral("critValueKey")).toInt()});
    }
    return info;
}

} // namespace

std::optional<PopUpInfo> PopUpInfoOf(int32_t kind, const QString& path) {
    QString error;
    const QVariant root = ReadPropertyListFile(path.isEmpty() ? kPopUpFiltersPath : path, &error);
    if (!root.isValid() || root.typeId() != QMetaType::QVariantMap) {
        qWarning().noquote() << QStringLiteral("could not load plist - %1")
                                    .arg(error.isEmpty() ? QStringLiteral("not a dictionary") : error);
        return std::nullopt;
    }
    const QVariantMap map = root.toMap();
    // The dictionary is keyed by the kind as decimal text: kind 12 is looked up as "12". A kind
    // without an entry is not logged, unlike a list that fails to load.
    const auto it = map.find(QString::number(kind));
    if (it == map.end()) {
        return std::nullopt;
    }
    return InfoFrom(it->toMap());
}

PopUpInfo FilterPopUpInfo(const PopUpInfo& info, const std::function<bool(int32_t)>& mayUse) {
    PopUpInfo out = info;
    out.items.clear();
    for (const PopUpMenuItem& item : info.items) {
        if (item.value <= 0 || mayUse(item.value)) {
            out.items.push_back(item);
        }
    }
    return out;
}

bool TransactionTypeChoiceAllowed(int32_t value) {
    if (value <= 0 || value > 32) {
        return true;
    }
    // Value 1 is bit 0 and value 32 is bit 31, so value 3 gives the mask 4. The range test above
    // keeps the shift within 0 to 31, outside which it would be undefined.
    const uint32_t bit = uint32_t(1) << (value - 1);
    for (int view : UsersMgr::sharedInstance().allowedViewsForCurrentUser()) {
        if (TView2CView(int16_t(view)) & bit) {
            return true;
        }
    }
    return false;
}

std::vector<int32_t> ReadPopUpCrit(const PopUpInfo& info, const FilterField& data1,
                                   const FilterField& data2) {
    const ChoiceRef* code = FieldAs<ChoiceRef>(data1);
    if (info.eightBit) {
        return {code && code->code8 ? int32_t(*code->code8) : 0};
    }
    if (info.popUpType == 1) {
        const ChoiceRef* set = FieldAs<ChoiceRef>(data2);
        return PopUpSetToValues(set && set->set ? *set->set : 0);
    }
    return {code && code->code16 ? int32_t(*code->code16) : 0};
}

void WritePopUpCrit(const PopUpInfo& info, const FilterField& data1, const FilterField& data2,
                    const std::vector<int32_t>& values) {
    const ChoiceRef* code = FieldAs<ChoiceRef>(data1);
    if (info.eightBit) {
        // An empty list leaves the stored code as it was.
        if (code && code->code8 && !values.empty()) {
            *code->code8 = uint8_t(values.front());
        }
        return;
    }
    if (info.popUpType == 1) {
        if (const ChoiceRef* set = FieldAs<ChoiceRef>(data2); set && set->set) {
            *set->set = PopUpValuesToSet(values);
        }
        // Clears the single code, so no earlier choice remains beside the set.
        if (code && code->code16) {
            *code->code16 = 0;
        }
        return;
    }
    if (code && code->code16 && !values.empty()) {
        *code->code16 = int16_t(values.front());
    }
}

std::vector<int> PopUpToSheetRows(const std::vector<int>& positions, int maxCount, int offset) {
    std::vector<int> rows;
    int walked = 0;
    for (int p : positions) {
        if (++walked > maxCount) {
            break;
        }
        // Position 0 overrides whatever else is selected: with maxCount 6 and offset 3 it gives
        // rows 0, 1 and 2.
        if (p == 0) {
            rows.clear();
            for (int r = 0; r < maxCount - offset; ++r) {
                rows.push_back(r);
            }
            return rows;
        }
        if (p >= offset) {
            rows.push_back(p - offset);
        }
    }
    return rows;
}

std::vector<int> SheetRowsToPopUp(const std::vector<int>& rows, int maxCount, int offset) {
    std::vector<int> positions;
    for (int r : rows) {
        positions.push_back(r + offset);
    }
    std::sort(positions.begin(), positions.end());
    // Starting from false when the sheet has no rows keeps an empty list from counting as
    // complete. With maxCount 6 and offset 3, rows 2 and 0 become 1, 3, 5, and rows 0 to 2 become
    // 0, 3, 4, 5.
    bool every = maxCount > offset;
    for (int p = offset; p < maxCount && every; ++p) {
        every = std::binary_search(positions.begin(), positions.end(), p);
    }
    if (every) {
        positions.insert(positions.begin(), 0);
    } else if (positions.size() >= 2) {
        positions.insert(positions.begin(), 1);
    }
    return positions;
}

} // namespace reports
