/*
 * Moves a form field's value between its typed form and its edit text, choosing the rules by the
 * numeric field type. BuildTypedFieldString makes the text, FieldEditHandler and ScrollFieldValue
 * look at keys while it is edited, ValidateFieldString judges it and may warn, and
 * ConvertFieldString stores it. The last two share their readers for integers, floats, dates and
 * amounts, so a rule changed in a reader changes both. ConvertFieldString shows no warnings, so a
 * caller that wants the user told has to validate first. No state is kept between calls: all of it
 * arrives in the value, the FieldFormat and the edit text.
 */
#include "controls/FieldText.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "core/base/ErrorHandler.h"
#include "core/values/AmountText.h"
#include "core/values/DateText.h"
#include "forms/FieldInfo.h"
#include "forms/FormTypes.h"
#include "forms/PickList.h"
#include "lists/engine/EdListTypes.h"
#include "transactions/engine/DocNumbers.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Location code of a criteria field that has no criteria list.
constexpr int16_t kFieldNoCriteriaList = 315;
// Key codes of the date and document shortcuts beside the characters.
constexpr uint16_t kKeyStepUp = 4096;
constexpr uint16_t kKeyStepDown = 4097;
constexpr uint16_t kKeyClear = 769;

bool isAnyOf(int16_t type, std::initializer_list<int16_t> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The first n characters (a surrogate pair is one), or all when n <= 0.
QString cutChars(const QString& text, int n) {
    // size() counts UTF-16 units, which are at least as many as the characters, so a text this
    // short needs no counting.
    if (n <= 0 || text.size() <= n)
        return text;
    int chars = 0;
    // i counts UTF-16 units and chars counts characters. For "a", an emoji and "b" with n = 2, i
    // goes 1, 3 and the cut falls after the emoji instead of splitting its pair.
    qsizetype i = 0;
    while (i < text.size() && chars < n) {
        i += (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        ++chars;
    }
    return text.left(i);
}

// The fixed lines of a multi-line text: at most maxLines lines of at most maxChars characters each, joined
// by "\n" without trailing breaks.
QString fixedLines(const QString& text, int maxLines, int maxChars) {
    // Needs maxLines above zero, which the callers test first.
    QStringList lines = text.split(u'\n');
    if (lines.size() > maxLines)
        lines.resize(maxLines);
    if (maxChars > 0)
        for (QString& line : lines)
            line = FormCutText(line, maxChars);
    // Runs after the cutting, so lines cut to nothing count as empty too. Inner empty lines stay:
    // "a\n\nb\n\n" becomes "a\n\nb".
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines.join(u'\n');
}

// The same for text that is already parted into slots, but cut with cutChars instead of
// FormCutText. Slots past maxLines are not shown.
QString fixedLines(const QStringList& slots, int maxLines, int maxChars) {
    QStringList lines;
    for (qsizetype i = 0; i < slots.size() && i < maxLines; ++i)
        lines.push_back(cutChars(slots[i], maxChars));
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines.join(u'\n');
}

// Null when the value holds another alternative. The pointer looks into the value itself, so it
// must not be used after the value is assigned.
template <class T>
const T* valueAs(const FormFieldValue& value) {
    return std::get_if<T>(&value);
}

// A bool counts as 1 or 0. A number inside a QVariant is not unwrapped and gives nullopt.
std::optional<int32_t> intValue(const FormFieldValue& value) {
    if (const auto* i = valueAs<int32_t>(value))
        return *i;
    if (const auto* b = valueAs<bool>(value))
        return *b ? 1 : 0;
    return std::nullopt;
}

std::optional<BalType> amountValue(const FormFieldValue& value) {
    if (const auto* a = valueAs<BalType>(value))
        return *a;
    return std::nullopt;
}

// Keeps two cases apart: an invalid QDate is an empty date and gives NullDate(), while nullopt
// means that the value holds no date type at all.
std::optional<DateType> dateValue(const FormFieldValue& value) {
    if (const auto* d = valueAs<DateType>(value))
        return *d;
    if (const auto* q = valueAs<QDate>(value))
        return q->isValid() ? DateFromQDate(*q) : NullDate();
    return std::nullopt;
}

// A value of another kind reads as empty text, so callers cannot tell it from a stored empty
// string.
QString textValue(const FormFieldValue& value) {
    if (const auto* s = valueAs<QString>(value))
        return *s;
    if (const auto* v = valueAs<QVariant>(value))
        return v->toString();
    return QString();
}

// A missing or empty amount shows nothing. Zero is not treated as empty here and is still
// formatted.
std::optional<QString> amountText(const std::optional<BalType>& amount, uint32_t flags) {
    if (!amount || amount->IsEmpty())
        return std::nullopt;
    return Money2NSString(*amount, flags);
}

// Strict decimal integer within [low, high]; surrounding blanks allowed.
std::optional<int64_t> parseInteger(const QString& text, int64_t low, int64_t high) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
    // Refuses a lone sign and more than 12 digits. Twelve digits hold any 32-bit value and cannot
    // overflow the 64-bit conversion below; leading zeros count towards them.
    if (i == t.size() || t.size() - i > 12)
        return std::nullopt;
    // Refuses inner blanks, group separators and forms such as "1e3" before the conversion sees
    // them.
    for (qsizetype j = i; j < t.size(); ++j)
        if (t[j] < u'0' || t[j] > u'9')
            return std::nullopt;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n < low || n > high)
        return std::nullopt;
    return n;
}

std::optional<double> parseFloat(const QString& text) {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// The accepted limits of an integer type and the number that stands for no value. That number lies
// inside the limits, one below the maximum, so 32766 typed into a 16-bit field under kWholeUnits
// is afterwards shown blank.
struct IntegerRange {
    int64_t low, high, none;
};
// Also serves as the test for an integer type. ConvertFieldString dereferences the result
// unchecked for types 3, 14, 10 and 59, so the types here and its case labels have to change
// together.
std::optional<IntegerRange> integerRange(int16_t type) {
    if (type == 3 || type == 14)
        return IntegerRange{std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(),
                            kFieldNone16};
    if (type == 10 || type == 59)
        return IntegerRange{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                            kFieldNone32};
    return std::nullopt;
}

// The text completed into a date (in a buffer of the length InsertSlashes needs), and the date it reads.
struct DateRead {
    // The date is to be used only when this is true; the completed text is there in both cases,
    // for the warning.
    bool parsed = false;
    DateType date;
    // The message for text that is not a date.
    QString warning() const { return DateTextWarning(completed); }
    // Zero-filled, so the text stays NUL-terminated after readDate copies its at most 10 bytes,
    // with the rest left as room for the slashes.
    char completed[32] = {};
};
// Completes the text in place and then parses the completed form, so the warning speaks of that
// form. Whether the date is in the legal range is left to the callers.
DateRead readDate(const QString& text, const FieldFormat& format) {
    DateRead r;
    const QByteArray bytes =
        FormCutText(cutChars(text, format.maxChars > 0 ? format.maxChars : 10), 10).toUtf8();
    // The limit counts UTF-8 bytes, so characters of several bytes cannot write past the first 10.
    std::memcpy(r.completed, bytes.constData(), std::min<size_t>(bytes.size(), 10));
    InsertSlashes(r.completed, (format.flags & FieldFlag::kWholeUnits) ? uint32_t(kDateEmptyStaysEmpty) : 0u);
    r.parsed = StringToDate(r.date, r.completed, false);
    return r;
}

// Amount text under whole units: a trailing sign follows a decimal point, and a text without one gets one,
// so the automatic decimal point does not apply.
QString wholeUnitsText(QString text, uint32_t flags) {
    // Under the flag "12" becomes "12." and "12-" becomes "12.-", while "1.5" stays. A second pass
    // changes nothing, which matters because ValidateFieldString may hand back text that
    // ConvertFieldBalString completes again. Empty text would become ".", so both callers deal
    // with it first.
    if (!(flags & FieldFlag::kWholeUnits))
        return text;
    if (text.endsWith(u'-')) {
        text.chop(1);
        if (!text.contains(u'.'))
            text += u'.';
        text += u'-';
    } else if (!text.contains(u'.')) {
        text += u'.';
    }
    return text;
}

void warn(bool show, int32_t index, const FieldFormat& format) {
    if (show)
        TFWarnMsg(index, format.window);
}

bool isPrintable(uint16_t key) {
    return key >= 0x20 && key < 0x7F;
}

} // namespace

// The fixed type numbers are tested first, so a type named here keeps its kind even if its field
// info has a list.
FieldValueKind FieldTypeValueKind(int16_t type) {
    if (isAnyOf(type, {1, 2, 41, 42, 44, 47, 50, 53, 54, 55}))
        return FieldValueKind::Text;
    if (isAnyOf(type, {9, 57}))
        return FieldValueKind::FixedLines;
    if (isAnyOf(type, {3, 14}))
        return FieldValueKind::Int16;
    if (isAnyOf(type, {10, 59}))
        return FieldValueKind::Int32;
    if (type == 8)
        return FieldValueKind::Float;
    // The kind is wider than IsAmountFieldType: the six extra types hold amounts, but
    // ValidateFieldString does not check their text as an amount.
    if (IsAmountFieldType(type) || isAnyOf(type, {12, 19, 72, 83, 85, 90}))
        return FieldValueKind::Amount;
    if (type == 7 || type == 21)
        return FieldValueKind::Date;
    if (isAnyOf(type, {86, 87, 91, 92}))
        return FieldValueKind::DateObject;
    if (isAnyOf(type, {77, 78, 79, 80, 88, 89, 93}))
        return FieldValueKind::TextObject;
    if (type == 81)
        return FieldValueKind::TextPerLine;
    if (isAnyOf(type, {4, 45, 46}))
        return FieldValueKind::PickIndex;
    if (type == 33)
        return FieldValueKind::ClearState;
    if (type == 37)
        return FieldValueKind::CriteriaEntry;
    if (type == 73 || type == 74)
        return FieldValueKind::ListEntry;
    // The range test comes before the lookup, so GetFieldInfo is asked only about numbers inside
    // the type table.
    if (type > 0 && type < kFieldTypeCount)
        if (const FieldInfo* info = GetFieldInfo(type); info && info->edListID != 0)
            return FieldValueKind::ListEntry;
    return FieldValueKind::None;
}

// Decides which types ValidateFieldString checks with LegalAmount. ConvertFieldString has its own
// list of amount types, which also takes 72 and 90.
bool IsAmountFieldType(int16_t type) {
    return isAnyOf(type, {11, 18, 65, 66, 67, 68, 71, 82, 84});
}

bool IsDateFieldType(int16_t type) {
    return isAnyOf(type, {7, 21, 86, 87, 91, 92});
}

// Three results need telling apart: nullopt shows nothing, an empty string is an empty text, and
// kFieldNoDisplay marks a value that could not be shown. A value of the wrong kind falls back to a
// default, such as 0 for an integer.
std::optional<QString> BuildTypedFieldString(const FormFieldValue& value, const FieldFormat& format) {
    const int16_t type = format.fieldType;
    const uint32_t flags = format.flags;
    const FieldValueKind kind = FieldTypeValueKind(type);

    // The two list kinds are settled before the switch because a list type may be known only
    // through its field info and then has no case label.
    if (kind == FieldValueKind::CriteriaEntry) {
        if (!format.listItemText) {
            TF_ERROR(kFieldNoCriteriaList, type, 0);
            return QString();
        }
        return format.listItemText(intValue(value).value_or(0)).value_or(QString());
    }
    if (kind == FieldValueKind::ListEntry) {
        if (!format.listItemText)
            return QString::fromLatin1(kFieldNoDisplay);
        const int32_t recNum = intValue(value).value_or(0);
        // The root record stands for no choice and shows as empty text; a record that has no name
        // shows the marker instead.
        if (recNum == kEdListRootRecNum)
            return QString();
        return format.listItemText(recNum).value_or(QString::fromLatin1(kFieldNoDisplay));
    }

    switch (type) {
    case 1:
    case 2:
    case 44:
    case 47:
    case 50:
    case 53:
    case 54:
    case 55:
        return textValue(value);
    case 9:
    case 57:
        if (format.maxLines > 0)
            return fixedLines(textValue(value), format.maxLines, format.maxChars);
        return textValue(value);
    case 3:
    case 14:
    case 10:
    case 59: {
        const int32_t n = intValue(value).value_or(0);
        const int32_t none = (type == 3 || type == 14) ? kFieldNone16 : kFieldNone32;
        // With kWholeUnits a type 3 value of 32766 is blank; without the flag it is shown as
        // "32766".
        if ((flags & FieldFlag::kWholeUnits) && n == none)
            return std::nullopt;
        return QString::number(n);
    }
    case 8: {
        // Six significant digits are shown, so 1234567 appears as "1.23457e+06".
        const auto* v = valueAs<QVariant>(value);
        return QString::number(v ? v->toDouble() : 0.0, 'g', 6);
    }
    case 11:
    case 12:
    case 18:
    case 19:
    case 71:
    case 72:
    case 82:
    case 83:
    case 84:
    case 85:
    case 90:
        return amountText(amountValue(value), flags);
    // Types 65 and 67 split one amount over two columns by its sign. An amount of 25 appears in 65
    // and leaves 67 blank, -25 does the reverse, and zero is blank in both.
    case 65: {
        const auto a = amountValue(value);
        if (!a || a->IsEmpty() || a->IsNegative() || IsZero(*a))
            return std::nullopt;
        return Money2NSString(*a, flags);
    }
    // Types 66 and 68 split by sign like 65 and 67 but both show zero. The IsNonZero test lets a
    // zero through whatever sign it reports.
    case 66: {
        const auto a = amountValue(value);
        if (!a || a->IsEmpty() || (a->IsNegative() && IsNonZero(*a)))
            return std::nullopt;
        return Money2NSString(*a, flags);
    }
    case 67: {
        const auto a = amountValue(value);
        if (!a || a->IsEmpty() || !a->IsNegative() || IsZero(*a))
            return std::nullopt;
        return Money2NSString(*a, flags | FieldFlag::kNegate);
    }
    case 68: {
        const auto a = amountValue(value);
        if (!a || a->IsEmpty() || (a->IsPositive() && IsNonZero(*a)))
            return std::nullopt;
        return Money2NSString(*a, flags | FieldFlag::kNegate);
    }
    case 7:
    case 21:
    case 86:
    case 87:
    case 91:
    case 92: {
        // A month of 0 marks the empty date. It is blank under kWholeUnits and otherwise left to
        // DateToNSString.
        const DateType d = dateValue(value).value_or(NullDate());
        if ((flags & FieldFlag::kWholeUnits) && d.GetMonth() == 0)
            return std::nullopt;
        return DateToNSString(d);
    }
    case 77:
    case 88:
        return textValue(value);
    case 79:
    case 80:
    case 89:
    case 93:
        return format.maxChars > 0 ? cutChars(textValue(value), format.maxChars + 1) : textValue(value);
    case 78:
        if (format.maxLines > 0)
            return fixedLines(textValue(value), format.maxLines, format.maxChars);
        return cutChars(textValue(value), format.maxChars);
    case 81: {
        const auto* v = valueAs<QVariant>(value);
        const QStringList slots = v ? v->toStringList() : QStringList();
        if (format.maxLines > 0)
            return fixedLines(slots, format.maxLines, format.maxChars);
        // Without a line count only the first slot is shown, and ConvertFieldString stores nothing
        // for such a field.
        return slots.isEmpty() ? QString() : cutChars(slots.front(), format.maxChars);
    }
    case 4:
    case 45:
    case 46:
        return format.pickList ? format.pickList->GetText(intValue(value).value_or(0)) : QString();
    case 33: {
        // An index outside 0 to 3 shows as state 0.
        const int32_t i = intValue(value).value_or(0);
        return QString(QChar::fromLatin1(GetClearStates()[(i >= 0 && i < 4) ? i : 0]));
    }
    default:
        return QString::fromLatin1(kFieldNoDisplay);
    }
}

bool IsRuncalcKey(uint16_t key, int16_t fieldType, bool allowSign, bool allowClear,
                  bool signReplacesEntireSel, int selStart, int selEnd, int charCount) {
    switch (key) {
    case '*':
    case '+':
    case '/':
    case '=':
        return true;
    case 'C':
    case 'c':
    case kKeyClear:
        return allowClear;
    // Decides between a minus sign and subtraction. With allowSign on and signReplacesEntireSel
    // off, for the text "125": a caret at the start makes it a sign, a caret after the 5 an
    // operator, a selection of just the 1 a sign, and a selection of all three an operator, since
    // 3 - 0 >= 3.
    case '-':
        if (!allowSign)
            return true;
        if (fieldType == 9 || fieldType == 81)
            return false;
        if (selStart != 0)
            return true;
        if (signReplacesEntireSel || selEnd == 0)
            return false;
        return selEnd - selStart >= charCount;
    default:
        return false;
    }
}

// The key is changed in place, so the caller has to pass on the key as it stands after the call.
// Type 33 is settled first, then type-ahead, so a type-ahead field skips the rules of its own type
// below.
FieldKeyFilter FieldEditHandler(uint16_t& key, const FieldFormat& format, const FieldKeyContext& context) {
    const int16_t type = format.fieldType;
    if (type == 33) {
        // Control and navigation keys have to reach the editor untouched.
        if (!isPrintable(key))
            return FieldKeyFilter::Pass;
        // ValidateFieldString accepts the upper-case X alone, so a typed "x" is raised here.
        key = static_cast<uint16_t>(QChar(key).toUpper().unicode());
        return (key == ' ' || key == '*' || key == 'X') ? FieldKeyFilter::Pass : FieldKeyFilter::Consumed;
    }
    // A colon parts the levels of a list name, so it is swallowed where the list has no
    // sub-levels.
    if (context.typeAhead)
        return (key == ':' && !context.listHasSubLevels) ? FieldKeyFilter::Consumed : FieldKeyFilter::Pass;
    switch (type) {
    case 53:
        // The same two characters are refused by ValidateFieldString, which also covers text that
        // did not come in key by key.
        return (key == ':' || key == kAccountNumberSeparator) ? FieldKeyFilter::Consumed
                                                              : FieldKeyFilter::Pass;
    case 54:
    case 77:
        return key == ':' ? FieldKeyFilter::Consumed : FieldKeyFilter::Pass;
    case 55:
        if (key == FormKey::kReturn)
            key = FormKey::kDownArrow;
        return FieldKeyFilter::Pass;
    case 11:
    case 18:
    case 65:
    case 66:
    case 67:
    case 68:
    case 82:
    case 84:
        // The tape's own entry field is left out, so its operators do not ask for a tape again.
        // The clear keys are off here, so "C" passes as an ordinary key.
        if (!context.runcalcEntryField &&
            IsRuncalcKey(key, type, true, false, false, context.selStart, context.selEnd, context.charCount))
            return FieldKeyFilter::Runcalc;
        return FieldKeyFilter::Pass;
    default:
        return FieldKeyFilter::Pass;
    }
}

namespace {

// Selecting the whole new text lets a shortcut be repeated: documentShortcut takes "-" only while
// everything is selected. An empty or equal result leaves both text and selection alone.
void replaceShortcutText(FieldEditText& edit, const QString& text) {
    if (text.isEmpty() || text == edit.text)
        return;
    edit.text = text;
    edit.selStart = 0;
    edit.selEnd = static_cast<int>(text.size());
}

bool dateShortcut(uint16_t key, const FieldFormat& format, FieldEditText& edit) {
    DateType date;
    // Today's date needs nothing from the current text, so it works even when that text is not a
    // date.
    if (key == 'T') {
        date = GetSystemDate();
    } else {
        const DateRead read = readDate(edit.text, format);
        // With unreadable or illegal text the key is not taken, so the caller can treat it as
        // typing.
        if (!read.parsed || !LegalDate(read.date, format.flags & FieldFlag::kWholeUnits))
            return false;
        date = read.date;
        // An empty date steps from today.
        if (date.GetMonth() == 0)
            date = GetSystemDate();
        switch (key) {
        case '+':
        case '=':
        case kKeyStepUp:
            IncDate(date);
            break;
        case '-':
        case kKeyStepDown:
            DecDate(date);
            break;
        case 'W':
            date = PrevWeek(date);
            break;
        case 'K':
            date = NextWeek(date);
            break;
        case 'M':
            date = PrevMonth(date);
            break;
        case 'H':
            date = NextMonth(date);
            break;
        case 'Y':
            // The first press goes to 1 January of the same year, the next to 1 January of the
            // year before: 14 May 2020 gives 1 January 2020, then 1 January 2019. At kLowDateYear
            // the date stays but the key is still taken.
            if (date.GetDay() == 1 && date.GetMonth() == 1) {
                if (date.GetYear() > kLowDateYear)
                    date.SetFullYear(date.GetFullYear() - 1);
            } else {
                date = CreateDate(1, 1, date.GetYear());
            }
            break;
        case 'R':
            // The mirror of the step above: 31 December of the same year, then of the following
            // one, stopping at kHighDateYear.
            if (date.GetDay() == 31 && date.GetMonth() == 12) {
                if (date.GetYear() < kHighDateYear)
                    date.SetFullYear(date.GetFullYear() + 1);
            } else {
                date = CreateDate(31, 12, date.GetYear());
            }
            break;
        case '[':
            SameDayLastWeek(date);
            break;
        case ']':
            SameDayNextWeek(date);
            break;
        case ';':
            SameDayPrevMonth(date);
            break;
        case '\'':
            SameDayNextMonth(date);
            break;
        default:
            return false;
        }
    }
    replaceShortcutText(edit, DateToNSString(date));
    return true;
}

// Steps a document number or puts in the resource text that stands for printing later. That text
// is compared without regard to case, so a hand-typed one is recognized.
bool documentShortcut(uint16_t key, const FieldFormat& format, FieldEditText& edit) {
    const QString toPrint = GetIndNSString(5200, 49);
    const bool isToPrint = edit.text.compare(toPrint, Qt::CaseInsensitive) == 0;
    const int length = static_cast<int>(edit.text.size());
    const bool allSelected = edit.selStart == 0 && edit.selEnd >= length;
    const bool up = key == '+' || key == '=' || key == kKeyStepUp;
    const bool down = key == '-' || key == kKeyStepDown;
    // Stepping down needs a non-empty text that is wholly selected, because "-" may also be part
    // of the number: with "1001" selected it steps, with the caret after the last 1 it is typed.
    if (up || (down && allSelected && edit.selEnd != 0)) {
        // The to-print text is not a number to step; the key is taken and the text left as it is.
        if (!isToPrint)
            replaceShortcutText(edit, IncrementDoc(edit.text, up));
        return true;
    }
    // The letter and the asterisk count as a shortcut only where they would replace the whole
    // text; elsewhere they are typed.
    if ((key == '*' || key == 'T') && !(format.flags & FieldFlag::kWholeUnits) &&
        (edit.text.isEmpty() || allSelected) && !isToPrint) {
        replaceShortcutText(edit, toPrint);
        return true;
    }
    return false;
}

} // namespace

bool ScrollFieldValue(uint16_t key, const FieldFormat& format, FieldEditText& edit) {
    // Raises ASCII alone, so "k" works like "K" while key codes such as kKeyStepUp keep their
    // value.
    if (key < 128)
        key = static_cast<uint16_t>(QChar(key).toUpper().unicode());
    if (IsDateFieldType(format.fieldType))
        return dateShortcut(key, format, edit);
    if (format.fieldType == 44 || format.fieldType == 80)
        return documentShortcut(key, format, edit);
    return false;
}

// Types without a rule here are accepted as they are.
bool ValidateFieldString(QString& text, const FieldFormat& format, bool showMessages) {
    const int16_t type = format.fieldType;
    // Looks at the first character alone, as ConvertFieldString does.
    if (type == 33)
        return text.isEmpty() || QStringLiteral(" *X").contains(text[0]);
    if (type == 53 || type == 54 || type == 77) {
        if (text.contains(u':')) {
            warn(showMessages, kWarnFieldSubLevelSeparator, format);
            return false;
        }
        if (type == 53 && text.contains(QChar(kAccountNumberSeparator))) {
            warn(showMessages, kWarnFieldAccountSeparator, format);
            return false;
        }
        return true;
    }
    if (IsDateFieldType(type)) {
        // Asks only whether the text reads as a date. ConvertFieldString also applies LegalDate
        // unless kDateUnchecked is set, so a date accepted here may still not be stored.
        const DateRead read = readDate(text, format);
        if (read.parsed)
            return true;
        if (showMessages)
            TFWarnMsg(read.warning(), format.window);
        return false;
    }
    if (IsAmountFieldType(type)) {
        if (text.isEmpty())
            return true;
        // Changes the caller's text, and does so even when LegalAmount then refuses it.
        text = wholeUnitsText(text, format.flags);
        return LegalAmount(text, format.flags, showMessages, nullptr);
    }
    // Numbers are read strictly: text that is not a number in the field's range is refused, never cut.
    if (const auto range = integerRange(type)) {
        // Blank text is accepted, because ConvertFieldString has a value for it: the none value or
        // 0.
        if (text.trimmed().isEmpty() || parseInteger(text, range->low, range->high))
            return true;
        warn(showMessages, kWarnFieldBadInteger, format);
        return false;
    }
    if (type == 8) {
        if (text.trimmed().isEmpty() || parseFloat(text))
            return true;
        warn(showMessages, kWarnFieldBadInteger, format);
        return false;
    }
    return true;
}

bool ConvertFieldBalString(const QString& textIn, int16_t fieldType, uint32_t flags, bool showMessages,
                           bool* ok, BalType& amount, TFWindowRef) {
    // Kept for the sign tests of the blank cases and for the comparison that gives the result.
    const BalType old = amount;
    // These columns show the negative side without its sign, so 25 typed into one is stored as
    // -25.
    if (fieldType == 67 || fieldType == 68)
        flags |= FieldFlag::kNegate;
    if (ok)
        *ok = true;
    const QString trimmed = textIn.trimmed();
    if (!trimmed.isEmpty()) {
        QString text = wholeUnitsText(trimmed, flags);
        // A refused text leaves the amount and returns false, the same answer as an unchanged
        // amount, so only ok tells the two apart.
        if (!LegalAmount(text, flags, showMessages, nullptr)) {
            if (ok)
                *ok = false;
            return false;
        }
        BalType value;
        // kDuration is tested first and wins when both flags are set.
        if (flags & FieldFlag::kDuration)
            value = NSString2Qnty(text, true);
        else if (flags & FieldFlag::kQuantity)
            value = NSString2Qnty(text, false);
        else
            value = NSString2Bal(text);
        // Comes before the negation: with both flags -5 turns into 5 and then -5. In the other
        // order the sign would be lost.
        if (flags & FieldFlag::kAbsolute)
            value = BalAbs(value);
        if (flags & FieldFlag::kNegate)
            value = BalNegate(value);
        // Zero typed into one column of a positive/negative pair keeps the pair's amount.
        if (!(IsZero(value) && (fieldType == 65 || fieldType == 67)))
            amount = value;
    } else if (fieldType == 11 || fieldType == 82) {
        amount = DollarType();
    } else if (isAnyOf(fieldType, {18, 71, 72, 84, 90})) {
        // Quantity types are reset to a QuantityType, so a blank does not turn the amount into a
        // dollar one.
        amount = QuantityType();
    } else if ((fieldType == 65 || fieldType == 66) && !old.IsEmpty() && old.IsPositive()) {
        // A blank column resets the amount only if the amount belongs to its side. With -25
        // stored, the blank 65 or 66 leaves it alone, and only emptying 67 or 68 resets it.
        amount = DollarType();
    } else if ((fieldType == 67 || fieldType == 68) && !old.IsEmpty() && old.IsNegative()) {
        amount = DollarType();
    }
    return BalPickyCompare(amount, old, false) != 0;
}

// Each case compares with the old value before it assigns. The value may take on the type's own
// alternative even when false is returned, for example when empty text is stored into a value that
// held none.
bool ConvertFieldString(FormFieldValue& value, const QString& text, const FieldFormat& format) {
    const int16_t type = format.fieldType;
    switch (type) {
    case 2:
    case 44:
    case 47:
    case 53:
    case 54:
    case 55:
    case 9:
    case 57: {
        QString stored;
        if ((type == 9 || type == 57) && format.maxLines > 0) {
            stored = fixedLines(text, format.maxLines, format.maxChars);
        } else {
            const FieldInfo* info = GetFieldInfo(type);
            // The data size of the type, less one, goes before the field's own maxChars; with
            // neither, the text is stored uncut.
            const int limit = info && info->dataSize > 0 ? info->dataSize - 1 : format.maxChars;
            stored = limit > 0 ? FormCutText(text, limit) : text;
        }
        const bool changed = textValue(value) != stored;
        value = stored;
        return changed;
    }
    case 3:
    case 14:
    case 10:
    case 59: {
        const IntegerRange range = *integerRange(type);
        int32_t n = 0;
        if (text.trimmed().isEmpty()) {
            // For type 3, empty text stores 32766 under kWholeUnits and 0 without it.
            n = static_cast<int32_t>((format.flags & FieldFlag::kWholeUnits) ? range.none : 0);
        } else if (const auto parsed = parseInteger(text, range.low, range.high)) {
            n = static_cast<int32_t>(*parsed);
        } else {
            return false;
        }
        // A value that held no integer compares as different, so even storing 0 counts as a
        // change.
        const bool changed = intValue(value) != n;
        value = n;
        return changed;
    }
    case 8: {
        // Blank text is no number and leaves the old value.
        const auto d = parseFloat(text);
        if (!d)
            return false;
        const auto* old = valueAs<QVariant>(value);
        const bool changed = !old || old->toDouble() != *d;
        value = QVariant(*d);
        return changed;
    }
    case 7:
    case 21:
    case 86:
    case 87:
    case 91:
    case 92: {
        const DateRead read = readDate(text, format);
        if (!read.parsed || (!(format.flags & FieldFlag::kDateUnchecked) &&
                             !LegalDate(read.date, format.flags & FieldFlag::kWholeUnits)))
            return false;
        const DateType old = dateValue(value).value_or(NullDate());
        // Types 7 and 21 hold a DateType, the others a QDate. An empty date becomes an invalid
        // QDate, which dateValue reads back as the null date.
        if (type == 7 || type == 21)
            value = read.date;
        else
            value = read.date.GetMonth() ? DateToQDate(read.date) : QDate();
        return old != read.date;
    }
    case 11:
    case 18:
    case 65:
    case 66:
    case 67:
    case 68:
    case 71:
    case 72:
    case 82:
    case 84:
    case 90: {
        // A value without an amount starts from the default of its type, split into dollars and
        // quantities just as the blank cases of ConvertFieldBalString are.
        BalType amount = amountValue(value).value_or(type == 11 || type == 82 || type == 65 || type == 66 ||
                                                             type == 67 || type == 68
                                                         ? BalType(DollarType())
                                                         : BalType(QuantityType()));
        const bool changed =
            ConvertFieldBalString(text, type, format.flags, false, nullptr, amount, format.window);
        value = amount;
        return changed;
    }
    case 77:
    case 78:
    case 79:
    case 80:
    case 89:
    case 93: {
        const QString stored = cutChars(text, format.maxChars);
        const bool changed = textValue(value) != stored;
        value = stored;
        return changed;
    }
    case 81: {
        if (format.maxLines <= 0)
            return false;
        const auto* old = valueAs<QVariant>(value);
        QStringList slots = old ? old->toStringList() : QStringList();
        const QStringList lines = text.split(u'\n');
        bool changed = false;
        // Visits every slot up to maxLines, so lines missing from the text blank their slots,
        // while slots past maxLines are kept. With maxLines 3, the text "a\nb" turns x, y, z, w
        // into a, b, an empty slot, w.
        for (int i = 0; i < format.maxLines; ++i) {
            const QString line = i < lines.size() ? cutChars(lines[i], format.maxChars) : QString();
            // Padding alone is no change, since an added empty slot equals a missing line.
            while (slots.size() <= i)
                slots.push_back(QString());
            if (slots[i] != line) {
                slots[i] = line;
                changed = true;
            }
        }
        value = QVariant(slots);
        return changed;
    }
    case 33: {
        // Empty text and a character that matches none of the first three states both store state
        // 0.
        int32_t index = 0;
        if (!text.isEmpty()) {
            const char* states = GetClearStates();
            for (int i = 0; i < 3; ++i)
                if (text[0] == QChar::fromLatin1(states[i]))
                    index = i;
        }
        const bool changed = intValue(value) != index;
        value = index;
        return changed;
    }
    // Pick, list and criteria fields are shown by BuildTypedFieldString but not stored from text
    // here, nor are types such as 1, 50 and 88.
    default:
        return false;
    }
}

// Reads fixed-pitch lines from a raw buffer. Lines that begin past its end, or a null start, count
// as blank, and a count of zero or less gives an empty string.
QString LinesToNSString(const char* start, size_t size, int pitch, int count) {
    QString out;
    out.reserve(80 * std::max(count, 0));
    for (int i = 0; i < count; ++i) {
        const size_t offset = static_cast<size_t>(i) * static_cast<size_t>(std::max(pitch, 0));
        if (start && offset < size) {
            const char* line = start + offset;
            // The search for the NUL stops at the end of the buffer, not of the pitch, so each
            // line needs its NUL within its own pitch.
            const size_t room = size - offset;
            out += QString::fromUtf8(line, static_cast<qsizetype>(strnlen(line, room)));
        }
        out += u'\n';
    }
    // Blank lines between others survive: "ab", an empty line and "c" give "ab\n\nc".
    while (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}
