#pragma once

// What a report filter editor edits: typed handles into one field of the filter window's own copy of the
// criteria (never a raw address or offset), the small interface of a filter row, and the editor each filter
// kind gets. A handle is made by the row over the window's copy and never outlives it.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "core/values/DateRanges.h"
#include "lists/engine/EdListCrit.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <variant>

namespace reports {

// A list criterion: the 16-bit choice or encoded record number, and the set of several entries when the
// criterion has one (the list reports' criteria have none).
struct ListCritRef {
    int16_t* crit = nullptr;
    std::shared_ptr<EdListSelType>* selection = nullptr;
    static ListCritRef Of(EdListCritType& c) { return {&c.crit, &c.selection}; }
    // A list-report criterion: its crit field is the same 16 bits, stored unsigned.
    template <class T>
    static ListCritRef OfListReport(T& c) {
        return {reinterpret_cast<int16_t*>(&c.crit), nullptr};
    }
};

// The 8-bit sign code of a comparison.
struct SignRef {
    uint8_t* sign = nullptr;
};

// The number of a comparison: an amount or a 16-bit integer (exactly one set).
struct NumberRef {
    BalType* amount = nullptr;
    int16_t* integer = nullptr;
};

// A choice code of 8 or 16 bits, or a 32-bit set of choices.
struct ChoiceRef {
    uint8_t* code8 = nullptr;
    int16_t* code16 = nullptr;
    uint32_t* set = nullptr;
};

// A date criterion: the transaction criteria's form or one of the list reports' forms (32-bit period and
// year kind). Read and written whole as a DateCritType.
class DateCritRef {
public:
    DateCritRef() = default;
    explicit DateCritRef(DateCritType& c) : m_crit(&c) {}
    template <class T>
    static DateCritRef OfListReport(T& c) {
        DateCritRef r;
        r.m_macro = &c.macro;
        r.m_calendar = &c.calendarType;
        r.m_low = &c.lowDate;
        r.m_high = &c.highDate;
        return r;
    }
    bool isNull() const { return !m_crit && !m_macro; }
    DateCritType get() const;
    void set(const DateCritType& value) const;

private:
    DateCritType* m_crit = nullptr;
    int32_t* m_macro = nullptr;
    int32_t* m_calendar = nullptr;
    DateType* m_low = nullptr;
    DateType* m_high = nullptr;
};

// A text: a string object, or a fixed-size NUL-terminated buffer of the given byte size.
struct TextRef {
    QString* string = nullptr;
    char* buffer = nullptr;
    int32_t size = 0;
    template <size_t N>
    static TextRef OfBuffer(char (&b)[N]) {
        return {nullptr, b, int32_t(N)};
    }
    bool isBuffer() const { return buffer != nullptr; }
    QString get() const;
    // A buffer takes the UTF-8 text cut at a character boundary so that it fits with its NUL.
    void set(const QString& text) const;
};

// The 16-bit id of the pick list of periods a date filter offers.
struct PickListIdRef {
    int16_t* id = nullptr;
};

using FilterField = std::variant<std::monostate, ListCritRef, SignRef, NumberRef, ChoiceRef, DateCritRef,
                                 TextRef, PickListIdRef>;

// A filter row as its editor sees it: the kind, the displayed name and the two field handles.
class ReportFilterRow {
public:
    virtual ~ReportFilterRow() = default;
    virtual int32_t filterType() const = 0;
    virtual QString filterName() const = 0;
    virtual const FilterField& filterData1() const = 0;
    virtual const FilterField& filterData2() const = 0;
};

// The handle of the wanted form in a field, or nullptr.
template <class T>
const T* FieldAs(const FilterField& f) {
    return std::get_if<T>(&f);
}

enum class FilterEditorKind { None, List, Compare, PopUp, Date, Text, FromTo };

// The editor a filter kind gets; None for a kind no editor knows.
FilterEditorKind FilterEditorOf(int32_t kind);

// The displayed name of a filter kind: list 14351 for the list-report kinds, list 11510 otherwise (the
// custom-field kinds are named by their label, which the row knows).
QString FilterNameOf(int32_t kind);
// The help text of a filter kind (list 11520).
QString FilterHelpOf(int32_t kind);

// Copies the UTF-8 text into the buffer, cut at a character boundary so that it fits with its NUL.
void CopyTextToBuffer(const QString& text, char* buffer, int32_t size);

} // namespace reports
