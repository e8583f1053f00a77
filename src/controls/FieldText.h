#pragma once

// Typed field text: how the value bound to an edit field is shown, which keys the field filters or takes as
// shortcuts, how typed text is checked and how it becomes a value again, for every field type. The values
// are the binders' typed values (integers as int32_t, amounts as BalType, dates as DateType or QDate, text
// as QString, a float as a double in a QVariant, text per line as a QStringList in a QVariant).

#include "core/base/Messages.h"
#include "core/values/BalType.h"
#include "forms/FODataBinder.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

class PickList;

// The format bits the typed text reads.
namespace FieldFlag {
inline constexpr uint32_t kWholeUnits =
    0x1; // amounts: whole units; dates: empty allowed; integers: none blank
inline constexpr uint32_t kNegate = 0x4;
inline constexpr uint32_t kAbsolute = 0x8;
inline constexpr uint32_t kDateUnchecked = 0x10; // dates: a parsed date is stored without the range check
inline constexpr uint32_t kQuantity = 0x800;
inline constexpr uint32_t kDuration = 0x40000;
} // namespace FieldFlag

// The none values of the integer types: shown blank and stored for an empty text under kWholeUnits.
inline constexpr int32_t kFieldNone16 = 32766;
inline constexpr int32_t kFieldNone32 = 2147483646;
// The text shown for a value this type cannot show.
inline constexpr const char* kFieldNoDisplay = "!@#$";
// The character that parts an account's number from its name.
inline constexpr char16_t kAccountNumberSeparator = u'\u2014';

// Warnings (group 2000) of typed field text.
inline constexpr int32_t kWarnFieldBadDate = 12;
inline constexpr int32_t kWarnFieldAccountSeparator = 265;
inline constexpr int32_t kWarnFieldSubLevelSeparator = 266;
inline constexpr int32_t kWarnFieldBadInteger = 690;

// What an edit field tells its typed text.
struct FieldFormat {
    int16_t fieldType = 0;
    int32_t maxChars = 0;
    int32_t maxLines = 0;
    uint32_t flags = 0;
    const PickList* pickList = nullptr;
    // List fields: the display name of a record number (the list's full path), none when the list is not
    // loaded. Unset: the list is not loaded.
    std::function<std::optional<QString>(int32_t recNum)> listItemText;
    TFWindowRef window = nullptr; // where warnings are shown
};

// The text being edited and its selection, as the key handlers see and change it.
struct FieldEditText {
    QString text;
    int selStart = 0;
    int selEnd = 0;
};

// The value kinds of the field types.
enum class FieldValueKind : uint8_t {
    None,
    Text,
    FixedLines,
    Int16,
    Int32,
    Float,
    Amount,
    Date,
    DateObject,
    TextObject,
    TextPerLine,
    PickIndex,
    ClearState,
    ListEntry,
    CriteriaEntry,
};
FieldValueKind FieldTypeValueKind(int16_t type);
// The field types whose text is an amount.
bool IsAmountFieldType(int16_t type);
bool IsDateFieldType(int16_t type);

// The display text; nullopt when nothing is to be shown.
std::optional<QString> BuildTypedFieldString(const FormFieldValue& value, const FieldFormat& format);

// The calculator tape's key test: whether the key is an operator of the tape rather than text.
bool IsRuncalcKey(uint16_t key, int16_t fieldType, bool allowSign, bool allowClear,
                  bool signReplacesEntireSel, int selStart, int selEnd, int charCount);

// What the key filter made of a key.
enum class FieldKeyFilter : uint8_t {
    Pass,     // the field editor gets the key (maybe changed)
    Consumed, // swallowed
    Runcalc,  // swallowed: the field opens the calculator tape with it
};
struct FieldKeyContext {
    bool typeAhead = false;         // a type-ahead list field
    bool listHasSubLevels = false;  // its list view has sub-levels
    bool runcalcEntryField = false; // the field is the tape's own entry field
    int selStart = 0;
    int selEnd = 0;
    int charCount = 0;
};
FieldKeyFilter FieldEditHandler(uint16_t& key, const FieldFormat& format, const FieldKeyContext& context);

// Date and document-number shortcuts. True when the key was taken as a shortcut; the text is then replaced
// (when the new text is not empty and differs) and wholly selected.
bool ScrollFieldValue(uint16_t key, const FieldFormat& format, FieldEditText& edit);

// Whether the text is acceptable; may rewrite amount text into its normal form. Warnings only with
// showMessages; the answer is false whenever one would be shown.
bool ValidateFieldString(QString& text, const FieldFormat& format, bool showMessages);

// Stores the text into the value; true when the value changed. Text that does not read leaves the value.
bool ConvertFieldString(FormFieldValue& value, const QString& text, const FieldFormat& format);

// Reads amount text into the amount of a field of the type; true when the amount changed. ok (may be null)
// tells whether the text read.
bool ConvertFieldBalString(const QString& text, int16_t fieldType, uint32_t flags, bool showMessages,
                           bool* ok, BalType& amount, TFWindowRef window = nullptr);

// count NUL-terminated lines at start + i * pitch within size bytes, joined by "\n" without trailing breaks.
QString LinesToNSString(const char* start, size_t size, int pitch, int count);
