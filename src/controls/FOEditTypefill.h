#pragma once

// The type-ahead edit field: the edit field of every field whose value is an entry of a list (an account,
// name, item, class, term and so on) or of a criteria list. It shows itself as a combo box completing typed
// text from the list, checks typed text against the list (with the parent path of sub-entries), offers to
// add a name that is not there, stores the entry's record number and follows renames, deletions and merges
// of the bound entry.

#include "controls/FOEdit.h"

#include <cstdint>
#include <memory>

class EdListType;
class EdListResCritType;

// The field's list and view.
struct TypefillEdList {
    EdListType* edList = nullptr;                    // not owned
    const EdListResCritType* critRes = nullptr;      // not owned, unless critResOwner holds it
    std::shared_ptr<EdListResCritType> critResOwner; // a list the form built for this field
    int16_t listView = 0;
};

// Warnings (group 2000) of type-ahead fields.
inline constexpr int32_t kWarnTypefillRequired = 711;
inline constexpr int32_t kWarnTypefillNotInCriteria = 712;
inline constexpr int32_t kWarnTypefillOtherKindA = 112;
inline constexpr int32_t kWarnTypefillOtherKindB = 113;
inline constexpr int32_t kWarnTypefillOtherKindC = 444;
inline constexpr int32_t kWarnTypefillOtherKind = 445;
inline constexpr int32_t kWarnTypefillNoParentA = 163;
inline constexpr int32_t kWarnTypefillNoParentB = 164;
inline constexpr int32_t kWarnTypefillNoSubsA = 169;
inline constexpr int32_t kWarnTypefillNoSubsB = 170;
// The menu title of pasting a copied entry ("Paste %1").
inline constexpr int16_t kMenuPasteEntry = 202;
// Location code of converting a criteria field without its criteria list.
inline constexpr int16_t kTypefillNoCriteriaList = 315;
// Commands.
inline constexpr int16_t kCmdShowList = 297;
inline constexpr int16_t kCmdPaste = 14;

class FOEditTypefill : public FOEdit {
public:
    // For field type 37 the params' format info carries the criteria list (a const EdListResCritType*).
    static std::shared_ptr<FOEditTypefill> make(const FormObjInit& init, const FOEditParams& params);
    FOEditTypefill(const FormObjInit& init, const FOEditParams& params);

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;
    FieldFormat fieldFormat() const override;
    bool validateUserInterfaceItem(const FormMenuItem& item) override;

    const TypefillEdList& typefillEdList() const { return list_; }
    bool isTypefillEdList() const { return isList_; }
    bool isTypefillEdListCrit() const { return isCrit_; }
    bool btnInFrame() const { return btnInFrame_; }
    int16_t defaultView() const { return defaultView_; }
    void setDefaultView(int16_t view) override;
    // The entry the field's last check added on the fly (0: none).
    int16_t addedRecNum() const { return addedRecNum_; }
    void changeView(int16_t view) override;
    // Re-binds the combo box's completion to the list and view.
    void viewChanged();
    // Applies a text chosen in the combo box.
    void itemSelected(const QString& text);
    // The list pop-up (command 297).
    void popListForField();
    // Offers the name to the list (under the parent); the new record number, or -1. For the employees list
    // the name goes to the names list and the answer is the new name's record, which the field holds.
    int16_t maybeAddStringToList(const QString& name, int16_t parent);
    // Puts a copied list entry into the field; with test only answers whether it fits.
    bool setFieldFromIHAScrap(bool test) override;
    // A list notice for the bound entry: with changed the new number is stored.
    void updateFieldIfMatch(int16_t recNum, bool changed, int16_t newRecNum);
    // Stores the value; a criteria field whose criterion now holds several entries then lets the user
    // tick them (its criteria list's chooser), and a changed choice counts as a change.
    bool moveDataFromControl(bool force) override;

protected:
    bool validateFieldString(QString& text, bool showMessages, bool addIsValid) override;
    bool convertFieldString(FormFieldValue& value, const QString& text) override;
    FieldKeyContext keyContext() const override;
    FormWord fieldDoCommand(int16_t command) override;
    void handleFieldNotification(int16_t notice, const FormNotify* data) override;

private:
    void initTypefill(const FOEditParams& params);
    int16_t boundRecNum() const;
    bool listHasSubLevels() const;
    // The record number of the text in the field's list and view; -1 when none.
    int16_t lookUp(const QString& text) const;
    static QString viewName(EdListType* list, int16_t view);
    void warnOtherKind(EdListType* list, int16_t recNum);

    TypefillEdList list_;
    int16_t defaultView_ = 0;
    bool btnInFrame_ = false;
    bool isCrit_ = false;
    bool isList_ = false;
    // The entry added on the fly by the last check and its full name: the conversion takes this number.
    int16_t addedRecNum_ = 0;
    QString addedText_;
};

// Registers the edit-field creators of the form-object factory (plain and type-ahead fields).
void InstallEditFieldCreators();
