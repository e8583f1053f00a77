/*
 * Turns a filter kind into the set-up its editor needs and does the editors' text and choice work
 * on plain values. The set-up functions are lookups without state, and an unknown kind gets an
 * empty or default result instead of an error. ListTypeAhead takes the text before and after an
 * edit and returns what the field is to show, so the caller has to pass in the previous text each
 * time. The two pop-up functions convert between a 32-bit set and a list of values, and undo each
 * other.
 */
#include "reports/engine/ReportFilterLogic.h"

#include "core/base/CarbonResourceMgr.h"

#include <algorithm>
#include <initializer_list>

namespace reports {

namespace {

bool InKinds(int32_t kind, std::initializer_list<int32_t> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

constexpr int16_t kCompareSignTexts = 11530;

// Codes of "Any", "=", "<", ">" in the sign field.
std::vector<CompareSign> Signs(std::array<int32_t, 4> codes) {
    std::vector<CompareSign> out;
    // The string list counts its texts from 1 and the array its codes from 0, so both have to keep
    // the same order of signs.
    for (uint16_t i = 0; i < 4; ++i) {
        out.push_back({codes[i], GetIndNSString(kCompareSignTexts, uint16_t(i + 1)), i == 0});
    }
    return out;
}

} // namespace

CompareSetup CompareSetupOf(int32_t kind) {
    if (InKinds(kind, {24, 20043, 20044}) || (kind >= 20097 && kind <= 20102)) {
        return {CompareNumberType::Integer, Signs({3, 0, 1, 2})};
    }
    if (InKinds(kind, {5, 20006, 20007, 20019, 20020, 20024, 20027, 20028, 20076, 20159})) {
        return {CompareNumberType::Amount, Signs({3, 0, 1, 2})};
    }
    // The codes differ from those above: 0 is "Any" here but "=" there, and 3 is ">" here but
    // "Any" there. A stored sign code can only be read together with its kind.
    if (InKinds(kind, {32, 54, 55})) {
        return {CompareNumberType::Amount, Signs({0, 2, 1, 3})};
    }
    return {};
}

std::optional<int32_t> TextLimitOf(int32_t kind) {
    struct Limit {
        int32_t low, high, bytes;
    };
    static constexpr Limit kLimits[] = {
        {20008, 20008, 30}, {20009, 20009, 8},   {20010, 20010, 26},  {20021, 20021, 66}, {20037, 20037, 65},
        {20045, 20045, 65}, {20047, 20047, 42},  {20048, 20048, 16},  {20049, 20049, 26}, {20050, 20050, 6},
        {20051, 20051, 26}, {20052, 20054, 22},  {20055, 20056, 42},  {20062, 20062, 42}, {20084, 20084, 42},
        {20068, 20068, 42}, {20071, 20071, 16},  {20072, 20072, 100}, {20077, 20077, 73}, {20085, 20085, 42},
        {20087, 20087, 16}, {20091, 20091, 16},  {20117, 20117, 65},  {20124, 20131, 42}, {20132, 20132, 42},
        {20142, 20143, 42}, {20164, 20164, 100}, {20167, 20172, 42},
    };
    // Ranges include both ends: 20053 falls in 20052 to 20054 with 22 bytes, so 21 is returned. A
    // kind without an entry, such as 7, gives no limit.
    for (const Limit& l : kLimits) {
        if (kind >= l.low && kind <= l.high) {
            return l.bytes - 1;
        }
    }
    return std::nullopt;
}

int16_t CalendarStringListFor(int16_t calendarType) {
    switch (calendarType) {
    case 1:
        return 12300;
    case 2:
        return 12303;
    case 3:
        return 12302;
    default:
        return 12301;
    }
}

std::vector<CalendarElement> CalendarPeriodsFor(int16_t calendarType) {
    const int16_t group = CalendarStringListFor(calendarType);
    std::vector<CalendarElement> out;
    const uint16_t count = StringResourceItem::GetItemCount(group);
    for (uint16_t i = 1; i <= count; ++i) {
        const StringResourceItem item = StringResourceItem::GetByIndex(group, i);
        // Entries without text are left out. The key is the item's own number, not its position i,
        // so skipped entries do not shift the others.
        if (item.text) {
            out.push_back({item.number, QString::fromUtf8(item.text)});
        }
    }
    return out;
}

// Kinds that share a list differ by view and name type: 2 offers list 2 with names of all types,
// while 20089 uses view 3 and name type 2 of the same list.
ListFilterSetup ListFilterSetupOf(int32_t kind) {
    ListFilterSetup s;
    auto set = [&s](int16_t listId, int16_t view, int16_t nameType, bool named) {
        s.listId = listId;
        s.view = view;
        s.nameType = nameType;
        s.namedChoices = named;
    };
    if (kind == 2) {
        set(2, 0, -1, true);
    } else if (InKinds(kind, {4, 8, 20002, 20022, 20023})) {
        set(1, 0, -1, true);
    } else if (kind == 12) {
        set(4, 0, -1, true);
    } else if (kind == 13) {
        set(18, 0, -1, true);
    } else if (InKinds(kind, {15, 20036, 20070})) {
        set(3, 0, -1, true);
        s.skipItem32001 = true;
    } else if (kind == 16) {
        set(7, 0, -1, true);
    } else if (kind == 17) {
        set(6, 0, -1, true);
    } else if (kind == 18) {
        set(11, 0, -1, true);
    } else if (kind == 25) {
        set(12, 0, 2, false);
        s.initials = true;
    } else if (kind == 26) {
        set(8, 0, -1, false);
    } else if (kind == 27) {
        set(9, 0, -1, false);
    } else if (kind == 28) {
        set(20, 0, -1, false);
    } else if (InKinds(kind, {29, 20156})) {
        set(2, 1, 0, true);
    } else if (kind == 52) {
        set(21, 0, -1, true);
    } else if (InKinds(kind, {20029, 20030, 20078})) {
        set(2, 2, 1, true);
    } else if (kind == 20089) {
        set(2, 3, 2, true);
    } else if (kind == 20092) {
        set(2, 4, 3, true);
    }
    return s;
}

namespace {

// Collects up to two entries whose path (plain or display) begins with the text.
std::vector<int> Matches(const std::vector<TypeAheadEntry>& entries, const QString& text, bool simple) {
    std::vector<int> found;
    // Two matches are enough, because the caller only tells none, one and several apart.
    for (int i = 0; i < int(entries.size()) && found.size() < 2; ++i) {
        const QString& path = simple ? entries[size_t(i)].simplePathString : entries[size_t(i)].pathString;
        if (path.startsWith(text, Qt::CaseInsensitive)) {
            found.push_back(i);
        }
    }
    return found;
}

} // namespace

// Example: with the entries "Office" and "Office:Paper", typing "off" matches both and gives
// "Office" with "ice" selected (start 3, length 3). Typing "Office:p" matches only the second, so
// its full path is shown with the caret at the end and nothing selected.
TypeAheadResult ListTypeAhead(const std::vector<TypeAheadEntry>& entries, const QString& before,
                              const QString& proposed, bool deleted, bool secondWalk) {
    TypeAheadResult r;
    if (deleted || proposed.isEmpty()) {
        r.text = proposed;
        r.selectionStart = int(proposed.size());
        return r;
    }
    QString text = proposed;
    QString refused = before;
    // Example: "off" was completed to "Office" with "ice" selected. Typing ":" overwrites the
    // selection and proposes "off:", which becomes "Office:" here.
    if (text.endsWith(QLatin1Char(':'))) {
        // ":" takes the completion shown and goes on with a sub-entry.
        text = before + QLatin1Char(':');
        refused = text;
    }
    std::vector<int> found = Matches(entries, text, false);
    bool simple = false;
    // The plain names only fill up to two matches, skipping entries already found. The plain path
    // is shown only when several entries match and the display names gave none; the typed text is
    // then the start of that path, which the selection relies on.
    if (secondWalk && found.size() < 2) {
        std::vector<int> plain = Matches(entries, text, true);
        if (found.empty() && !plain.empty()) {
            simple = true;
        }
        for (int p : plain) {
            if (found.size() < 2 && std::find(found.begin(), found.end(), p) == found.end()) {
                found.push_back(p);
            }
        }
    }
    if (found.empty()) {
        r.beep = true;
        r.text = refused;
        r.selectionStart = int(refused.size());
        return r;
    }
    r.matched = found.front();
    const TypeAheadEntry& first = entries[size_t(found.front())];
    if (found.size() == 1) {
        r.text = first.pathString;
        r.selectionStart = int(r.text.size());
        return r;
    }
    r.text = simple ? first.simplePathString : first.pathString;
    const qsizetype at = r.text.indexOf(text, 0, Qt::CaseInsensitive);
    r.selectionStart = int(at < 0 ? text.size() : at + text.size());
    r.selectionLength = int(r.text.size()) - r.selectionStart;
    return r;
}

std::vector<int32_t> PopUpSetToValues(uint32_t set) {
    std::vector<int32_t> out;
    // Example: set 5 (binary 101) gives {1, 3}. Value 32 uses bit 31, hence the unsigned 1 in the
    // shift.
    for (int32_t v = 1; v <= 32; ++v) {
        if (set & (uint32_t(1) << (v - 1))) {
            out.push_back(v);
        }
    }
    if (out.empty()) {
        out.push_back(0);
    }
    return out;
}

uint32_t PopUpValuesToSet(const std::vector<int32_t>& values) {
    uint32_t set = 0;
    for (int32_t v : values) {
        // A 0 wins wherever it stands: {3, 0, 5} gives 0, while {1, 3, 40} gives 5 because 40 is
        // skipped.
        if (v == 0) {
            return 0;
        }
        if (v >= 1 && v <= 32) {
            set |= uint32_t(1) << (v - 1);
        }
    }
    return set;
}

} // namespace reports
