#pragma once

// The report filter editors without their widgets: the per-kind set-up of each editor, the comparison
// signs, the text buffers' limits, the periods a date filter offers, the list editor's type-ahead and the
// coding of a pop-up's set of choices.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace reports {

// ---- Comparison

struct CompareSign {
    int32_t critSign = 0;
    QString signString;
    bool isAnyCrit = false;
};
enum class CompareNumberType { Integer = 0, Amount = 1 };
struct CompareSetup {
    CompareNumberType numberType = CompareNumberType::Integer;
    std::vector<CompareSign> signs; // "Any", "=", "<", ">"; empty for a kind no comparison knows
};
CompareSetup CompareSetupOf(int32_t kind);

// ---- Text

// The most characters a list-report text kind takes (its buffer's size less the NUL); none for a kind
// that edits a string object.
std::optional<int32_t> TextLimitOf(int32_t kind);

// ---- Date

struct CalendarElement {
    int16_t key = 0;
    QString name;
};
// The periods of the string list the year kind chooses (1 fiscal, 2 VAT, 3 income tax, else calendar).
std::vector<CalendarElement> CalendarPeriodsFor(int16_t calendarType);
int16_t CalendarStringListFor(int16_t calendarType);
inline constexpr int16_t kDatePeriodAll = 0;
inline constexpr int16_t kDatePeriodCustom = 13;

// ---- List entries

struct ListFilterSetup {
    int16_t listId = 0; // 0: the kind has no list
    int16_t view = 0;
    int16_t nameType = -1; // names of this type only; -1 all
    bool namedChoices = false;
    bool skipItem32001 = false;
    bool initials = false; // employees shown by their initials
};
ListFilterSetup ListFilterSetupOf(int32_t kind);

// One entry the list editor offers, as the type-ahead sees it.
struct TypeAheadEntry {
    QString pathString;       // display names of the entry and its ancestors, top first, joined by ":"
    QString simplePathString; // the same with the plain names
};

struct TypeAheadResult {
    bool beep = false;       // no entry begins the text: the edit is refused
    QString text;            // the text the field shows
    int selectionStart = 0;  // the caret, or the start of the selected suggestion
    int selectionLength = 0; // the suggested rest that further typing overwrites
    int matched = -1;        // the first entry matched, or -1
};

// Completes a proposed edit of the field over the entries in display order. `before` is the text before
// the edit; `deleted` says the edit deleted characters (it then never completes); `secondWalk` allows the
// walk over the plain names (accounts) when the first gives fewer than two matches.
TypeAheadResult ListTypeAhead(const std::vector<TypeAheadEntry>& entries, const QString& before,
                              const QString& proposed, bool deleted, bool secondWalk);

// ---- Pop-up choices

// The values of a set of choices: bit (v - 1) for value v; a set of none reads as the single value 0.
std::vector<int32_t> PopUpSetToValues(uint32_t set);
// The set of the values: a 0 clears it and ends the walk, values 1 to 32 set their bit, others are skipped.
uint32_t PopUpValuesToSet(const std::vector<int32_t>& values);

} // namespace reports
