#pragma once

// The edit field: the form object of every typed entry field. It shows the bound value as the field
// type's text, offers every key to the form engine first (filters, shortcuts, exit keys and the length
// limit), checks and stores the typed text through the binder, and reports focus, changes and exits to
// its owner. Its text lives in the viewer; the bound value changes only when the text is stored.

#include "controls/FOControlCommon.h"
#include "controls/FieldText.h"

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// Style bits of an edit field.
namespace EditStyle {
inline constexpr uint32_t kDisplayOnly = 0x200;
inline constexpr uint32_t kMultiLine = 0x400;
inline constexpr uint32_t kTypeAhead = 0x800;
} // namespace EditStyle

// Key codes beside the characters that fields know.
namespace EditKey {
inline constexpr uint16_t kBackspace = 8;
inline constexpr uint16_t kForwardDelete = 0xF728;
inline constexpr uint16_t kHome = 0xF729;
inline constexpr uint16_t kEnd = 0xF72B;
inline constexpr uint16_t kPageUp = 0xF72C;
inline constexpr uint16_t kPageDown = 0xF72D;
inline constexpr uint16_t kClear = 0xF739;
} // namespace EditKey

// Object-procedure messages an edit field sends to its owner.
namespace EditNotify {
inline constexpr int16_t kFocusRequest = 0;
inline constexpr int16_t kKeyPreview = 2;
inline constexpr int16_t kCommand = 5;
inline constexpr int16_t kChanged = 9;
inline constexpr int16_t kDoubleClick = 11;
inline constexpr int16_t kLeaveWithKey = 15;
inline constexpr int16_t kGotFocus = 25;
inline constexpr int16_t kClaimKey = 30;
inline constexpr int16_t kValidateValue = 31;
} // namespace EditNotify

// Location codes of edit fields.
inline constexpr int16_t kEditNoMaxChars = 92;

class FOEdit : public FOControlCommon {
public:
    // Makes the field and its control. The field type is the low 16 bits of the style.
    static std::shared_ptr<FOEdit> make(const FormObjInit& init, const FOEditParams& params);
    FOEdit(const FormObjInit& init, const FOEditParams& params);

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;

    int16_t fieldType() const { return fieldType_; }
    int32_t maxChars() const { return maxChars_; }
    int32_t maxLines() const { return maxLines_; }
    int32_t dataSize() const { return dataSize_; }
    int32_t editBufferSize() const { return editBufferSize_; }
    uint32_t formattingInfo() const { return formattingInfo_; }
    uint32_t objDataFormat() const override { return formattingInfo_; }
    void setObjDataFormat(uint32_t flags) override { formattingInfo_ = flags; }
    bool isDisplayOnly() const { return style() & EditStyle::kDisplayOnly; }
    bool isMultiLineType() const;
    void setForceResignResponder(bool on) { forceResign_ = on; }
    QRectF borders() const override { return {2.0, 2.0, 0.0, 0.0}; }
    // What the typed text of the field reads (a list field adds its list's names).
    virtual FieldFormat fieldFormat() const;

    // ---- Text and selection (of the viewer)
    FormTextState textState() const;
    void setTextState(const FormTextState& state);
    QString stringValue() const { return textState().text; }
    void setStringValue(const QString& text);
    int charCount() const { return static_cast<int>(stringValue().size()); }
    // An end of -1 or beyond the text means the end of the text.
    void setSelect(int start, int end);
    bool hasSelection() const;
    bool isAllTextSelected() const { return selectedLineSize() == -1; }

    // ---- Lines ("\n" separated)
    int lineCount() const;
    // The line holding the selection start; -1 when the whole non-empty text is selected.
    int selectedLine() const;
    // The characters of that line plus one; -1 when the whole text is selected.
    int selectedLineSize() const;
    void selectLine(int line);

    // ---- The value
    std::optional<QString> uneditedFieldText() const;
    void fieldRefresh(bool select);
    bool isCurrentEditField() const;
    bool fieldSetFocus(int16_t focusType);
    bool fieldValidate(bool showMessages, bool addIsValid, bool shallow);
    // Stores the text's value in the bound field; true when that changed the record.
    virtual bool moveDataFromControl(bool force);
    bool fieldExit(bool validate, bool showMessages, int16_t exitCode, bool addIsValid, bool doExit);

    // ---- Keys
    // Whether an editing key goes straight to the field editor rather than through the form engine.
    bool overrideTranslation(uint16_t key);
    // A typed key (message 21): true when consumed. The field's filter may change the key (a clear mark
    // upper-cased, Return turned into the down arrow): the editor inserts the key as it is left.
    bool handleTypedKey(uint16_t& key, uint32_t when);
    // A key through the form engine; true when consumed.
    bool fieldKey(uint16_t& key, uint32_t when);
    // The length limit; true when the key is consumed (kept out).
    bool sendKeyToFieldEditor(uint16_t key, bool* exceededMaxChars);
    // Text pasted or committed by an input method: every character through the field's key filter, the
    // result cut at the limit on a character boundary (with a beep). Answers the text to insert in place
    // of the selection.
    QString filterInsertedText(const QString& text);
    // Inserts the filtered text in place of the selection.
    void insertText(const QString& text);

    // The calculator tape was asked for with the key; the tape window is opened by the tape itself.
    virtual void doFieldRuncalc(uint16_t key);
    int runcalcRequests() const { return runcalcRequests_; }

    // Puts the copied list entry (the program's own clipboard) into the field: an amount field takes an
    // account's or a name's balance, a text field any entry's name. With test only answers whether it fits.
    virtual bool setFieldFromIHAScrap(bool test);
    // The size the field asks for (message 17).
    QSizeF preferredFieldSize() const;
    // Shows a text as the field's (already formatted text is not formatted again).
    void setFieldText(const QString& text, bool alreadyFormatted);
    // The text as the field stores it (trailing blanks gone).
    QString readText() const;

protected:
    void init(const FOEditParams& params, const QRectF& rect);
    // The length limit and the edit buffer (a criteria list gives its own).
    void setMaxChars(int32_t chars) {
        maxChars_ = chars;
        editBufferSize_ = chars;
    }
    // Checks the typed text (may rewrite it); warnings only with showMessages. addIsValid tells whether an
    // entry added on the fly in this call may leave the field at once.
    virtual bool validateFieldString(QString& text, bool showMessages, bool addIsValid);
    // Stores the text into the value; true when the value changed.
    virtual bool convertFieldString(FormFieldValue& value, const QString& text);
    // The key filter's view of the field.
    virtual FieldKeyContext keyContext() const;
    // The commands of message 6 (297 the list, 14 paste); answers the message's answer.
    virtual FormWord fieldDoCommand(int16_t command);
    // Message 24: a notice for the field.
    virtual void handleFieldNotification(int16_t notice, const FormNotify* data);
    void beep();

private:
    enum class KeyVerdict : uint8_t { Accept, Refuse, Other };
    KeyVerdict shouldProcessKey(uint16_t key);

    int16_t fieldType_ = 0;
    int32_t maxChars_ = 0;
    int32_t maxLines_ = 0;
    int32_t dataSize_ = 0;
    int32_t editBufferSize_ = 0;
    uint32_t formattingInfo_ = 0;
    int16_t just_ = 0;
    bool verticallyExpanding_ = false;
    bool forceResign_ = false;
    bool hasFocus_ = false;
    int runcalcRequests_ = 0;
    FormTextState ownText_; // the text without a viewer
};
