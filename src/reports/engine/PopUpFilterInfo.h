#pragma once

// The choices of a pop-up report filter, from the property list "PopUpFilters" that ships with the
// program: one choice, a set of up to 32 choices, or one of the company's income-tax lines; reading and
// writing the choice in the criterion, and the mapping between the pop-up's selection and the list of the
// several-choices sheet.

#include "reports/engine/ReportFilterFields.h"
#include "reports/engine/ReportFilterLogic.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace reports {

inline constexpr int32_t kPopUpAll = 0;
inline constexpr int32_t kPopUpSeveral = -1;
inline constexpr int32_t kPopUpSeparator = -2;

struct PopUpMenuItem {
    QString title;
    int32_t value = 0;
};

struct PopUpInfo {
    int32_t popUpType = 0; // 0 one choice, 1 a set of choices, 2 an income-tax line
    bool eightBit = false; // the choice is an 8-bit code
    std::optional<int32_t> defaultValue;
    std::vector<PopUpMenuItem> items;
};

// The entry of the kind; none when the list or the kind's entry is missing (the list's failure is logged
// once). `path` overrides the list's place (tests).
std::optional<PopUpInfo> PopUpInfoOf(int32_t kind, const QString& path = QString());
// Keeps the entries whose value the user may use: "All", the several-choices entry and separators always.
PopUpInfo FilterPopUpInfo(const PopUpInfo& info, const std::function<bool(int32_t value)>& mayUse);
// The transaction-type choices (values of the view mask's bits) the current user may use.
bool TransactionTypeChoiceAllowed(int32_t value);

// The criterion as a list of values: the code alone, or the values of the set bits (0 for none).
std::vector<int32_t> ReadPopUpCrit(const PopUpInfo& info, const FilterField& data1, const FilterField& data2);
// Writes the values: a set to data2 (and 0 to the code), else the first value as the code.
void WritePopUpCrit(const PopUpInfo& info, const FilterField& data1, const FilterField& data2,
                    const std::vector<int32_t>& values);

// Pop-up positions (ascending) to rows of the sheet's list: "All" marks every row.
std::vector<int> PopUpToSheetRows(const std::vector<int>& positions, int maxCount, int offset);
// Rows of the sheet's list to pop-up positions: every position adds "All" (0), two or more the
// several-choices entry (1).
std::vector<int> SheetRowsToPopUp(const std::vector<int>& rows, int maxCount, int offset);

} // namespace reports
