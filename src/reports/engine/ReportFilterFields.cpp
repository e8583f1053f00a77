/*
 * Reads and writes a single filter criterion through pointer handles, and maps a filter kind to
 * its editor, title and help text. get() and set() work straight on the criteria the handle points
 * into; a handle without a target reads as a default value and ignores writes. The kind numbers
 * have to agree with the per-kind tables that set up the editors and with the rows that carry
 * them.
 */
#include "reports/engine/ReportFilterFields.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/StringExt.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace reports {

namespace {

bool InKinds(int32_t kind, std::initializer_list<int32_t> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}
bool InRange(int32_t kind, int32_t low, int32_t high) {
    return kind >= low && kind <= high;
}

constexpr int16_t kFilterNames = 11510;
constexpr int16_t kFilterHelp = 11520;
constexpr int16_t kListReportFilterNames = 14351;

} // namespace

DateCritType DateCritRef::get() const {
    if (m_crit) {
        return *m_crit;
    }
    // The list reports' 32-bit period and year kind are narrowed to 16 bits, so their codes have
    // to fit that range.
    DateCritType c;
    if (m_macro) {
        c.code = int16_t(*m_macro);
        c.kind = int16_t(*m_calendar);
        c.from = *m_low;
        c.to = *m_high;
    }
    return c;
}

// Const because only the pointed-to fields change. OfListReport sets its four pointers together,
// so testing m_macro covers the other three.
void DateCritRef::set(const DateCritType& value) const {
    if (m_crit) {
        *m_crit = value;
    } else if (m_macro) {
        *m_macro = value.code;
        *m_calendar = value.kind;
        *m_low = value.from;
        *m_high = value.to;
    }
}

QString TextRef::get() const {
    if (buffer) {
        // strnlen stops at the buffer's end, so a buffer filled without a NUL is not read past its
        // size.
        return StringExt::stringWithCharString(buffer, ::strnlen(buffer, size_t(size)));
    }
    return string ? *string : QString();
}

void TextRef::set(const QString& text) const {
    if (buffer) {
        CopyTextToBuffer(text, buffer, size);
    } else if (string) {
        *string = text;
    }
}

void CopyTextToBuffer(const QString& text, char* buffer, int32_t size) {
    if (!buffer || size <= 0) {
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // One byte is kept for the NUL. With size 6 and "abcdé" (6 bytes, é being C3 A9), n starts at
    // 5; byte 5 is a continuation byte, so n drops to 4 and "abcd" is stored.
    qsizetype n = std::min<qsizetype>(utf8.size(), size - 1);
    // Step back over continuation bytes so that no character is cut in two.
    if (n < utf8.size()) {
        while (n > 0 && (uint8_t(utf8[n]) & 0xC0) == 0x80) {
            --n;
        }
    }
    // Clearing the whole buffer supplies the NUL and removes the rest of a longer earlier text.
    std::memset(buffer, 0, size_t(size));
    std::memcpy(buffer, utf8.constData(), size_t(n));
}

FilterEditorKind FilterEditorOf(int32_t kind) {
    using K = FilterEditorKind;
    if (InKinds(kind, {1, 30, 53, 9, 10, 11, 20042, 20104, 20160, 20161, 20162, 20165, 20166})) {
        return K::Date;
    }
    if (InKinds(kind, {2,  4,     8,     12,    13,    15,    16,    17,    18,    25,    26,    27,   28, 29,
                       52, 20002, 20022, 20023, 20036, 20070, 20029, 20030, 20078, 20089, 20092, 20156})) {
        return K::List;
    }
    // CompareSetupOf knows exactly these kinds; a new comparison kind has to be added in both
    // places.
    if (InKinds(kind, {5, 24, 32, 54, 55, 20006, 20007, 20019, 20020, 20024, 20027, 20028, 20076, 20159,
                       20043, 20044}) ||
        InRange(kind, 20097, 20102)) {
        return K::Compare;
    }
    if (InKinds(kind, {3,     20,    21,    22,    23,    33,    36,    37,    51,    20001, 20004, 20011,
                       20025, 20032, 20040, 20041, 20046, 20088, 20103, 20118, 20158, 20173, 20174, 20175})) {
        return K::PopUp;
    }
    if (InKinds(kind, {6, 56})) {
        return K::FromTo;
    }
    // -999 to -980 are the 20 custom-field kinds that addCustomRows numbers.
    if (InKinds(kind, {7, 19, 20021, 20037, 20045, 20062, 20068, 20071, 20072, 20077, 20084, 20085, 20087,
                       20091, 20117, 20132, 20142, 20143, 20164}) ||
        InRange(kind, 20008, 20010) || InRange(kind, 20047, 20056) || InRange(kind, 20124, 20131) ||
        InRange(kind, 20167, 20172) || InRange(kind, -999, -980)) {
        return K::Text;
    }
    return K::None;
}

QString FilterNameOf(int32_t kind) {
    if (kind >= 20001) {
        return GetIndNSString(kListReportFilterNames, uint16_t(kind));
    }
    return kind > 0 ? GetIndNSString(kFilterNames, uint16_t(kind)) : QString();
}

QString FilterHelpOf(int32_t kind) {
    return kind > 0 ? GetIndNSString(kFilterHelp, uint16_t(kind)) : QString();
}

} // namespace reports
