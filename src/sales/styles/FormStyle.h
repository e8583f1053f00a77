#pragma once

// Form styles: the customizable layout of a sales or purchase form. A style holds, for each of its 57
// fields (header fields, line columns, footer fields), whether it prints and shows on screen, its title and,
// for columns, its order and width in percent. Styles are kept by name in the custom style list (list 17);
// each kind of form (invoice, credit memo, sales receipt, purchase order) is a subclass that fixes its form
// ids and defaults. The styled screen form and the customize dialog's column rules are here too; printing
// is in StylePrint.h.

#include "core/values/BalType.h"
#include "forms/FormTypes.h"
#include "printing/engine/PrintCodes.h"
#include "sales/styles/StylePrint.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class CustomStyle;
class FormObj;
class FormWinType;
class FormsDelegate;
class PeloraTable;
class TEditType;

// One style field.
struct StyleFieldRecord {
    int16_t print = 0;
    int16_t screen = 0;
    int16_t order = 0; // column order, 1 = leftmost, 0 = none
    BalType width;     // column width in percent, a quantity; zero = none
    QString title;
    int16_t printNeedsScreen = 0;
    int16_t screenWidth = 0;
    int16_t printPos = 0;

    StyleFieldRecord() { width.SetZeroQty(); }
};

struct StyleEdit {
    std::vector<StyleFieldRecord> fields;
};

inline constexpr int kStyleFieldCount = 57;

// One field's definition: 20 words (see the accessors for what each holds).
struct StyleResourceEntry {
    std::array<int16_t, 20> w{};

    int16_t fieldNumber() const { return w[0]; }
    bool onByDefault() const { return w[2] != 0; }
    int16_t defaultWidth() const { return w[3]; }
    int16_t screenKind() const { return w[10]; }
    int16_t placement() const { return w[12]; }
    int16_t dataType() const { return w[14]; }
    int16_t screenObject() const { return w[16]; }
    int16_t objectCount() const { return w[17]; }
    int16_t titleIndex() const { return w[18]; }
    // The customize dialog's controls of the field.
    int16_t printBox() const { return w[4]; }
    int16_t screenBox() const { return w[5]; }
    int16_t orderField() const { return w[6]; }
    int16_t widthField() const { return w[7]; }
    int16_t percentText() const { return w[8]; }
    int16_t titleField() const { return w[9]; }
};
using StyleResourceMap = std::array<StyleResourceEntry, kStyleFieldCount>;
const StyleResourceMap& aStyleResourceMap();

// The customize dialog's controls per field: word 0 field number, 2 title, 3 screen box, 4 print box,
// 5 order, 6 width, 7 percentage text, 8 a further control.
using StyleSetupResourceMap = std::array<std::array<int16_t, 10>, kStyleFieldCount>;
const StyleSetupResourceMap& aStyleSetupResourceMap();

// Style fields by number.
namespace StyleField {
inline constexpr int kDate = 0, kNumber = 1, kBillTo = 2, kShipTo = 3, kPONumber = 4, kTerms = 5,
                     kDueDate = 6, kRep = 7, kShipDate = 8, kVia = 9, kFOB = 10, kProject = 11,
                     kFirstHeaderCustom = 12, kOther = 19, kServiceDate = 20, kItem = 21, kDescription = 22,
                     kFirstItemCustom = 23, kClass = 28, kOther1 = 29, kQuantity = 30, kOther2 = 31,
                     kRate = 32, kAmount = 35, kEstRate = 37, kPriorRate = 40, kTitle = 45, kMessage = 46,
                     kTotal = 49, kContact = 50;
}

// What the customize dialog's controls do for the column rules.
class StyleEditDialog {
public:
    virtual ~StyleEditDialog() = default;
    virtual void enable(int16_t object, bool on) = 0;
    virtual void highlight(int16_t object, bool on) = 0;
    // The control shows the copy's value again.
    virtual void refresh(int16_t object) = 0;
    virtual void setText(int16_t object, const QString& text) = 0;
};

// The custom fields the lists show in the style's slots, and their labels. The program's answer reads the
// names and items lists and the custom-fields dictionary; tests install their own.
class StyleCustomFields {
public:
    virtual ~StyleCustomFields() = default;
    // Header slot 0-6 of the name kind (1 customers, 2 vendors): the custom field 0-14, -1 none.
    virtual int16_t nameSlot(int16_t kind, int slot) const = 0;
    // Item column slot 0-4: the item custom field 0-4, -1 none.
    virtual int16_t itemSlot(int slot) const = 0;
    virtual QString nameLabel(int16_t kind, int field) const = 0;
    virtual QString itemLabel(int field) const = 0;
};
// Null puts the lists' own answer back.
void SetStyleCustomFields(const StyleCustomFields* source);
const StyleCustomFields& StyleCustomFieldsSource();

class FormStyle {
public:
    FormStyle();
    virtual ~FormStyle();
    FormStyle(const FormStyle&) = delete;
    FormStyle& operator=(const FormStyle&) = delete;

    // ---- The screen form (StyledForm.cpp)
    // Opens the transaction's form; null when none was made.
    virtual FormWinType* m_Show(TEditType& edit, uint32_t recNum, FormsDelegate* delegate);
    virtual FormWord m_StyleInvoiceProc(FormWinType* form, int16_t message, FormObj* object, int16_t id,
                                        FormWord d1, FormWord d2);
    virtual FormWord m_Create(FormWinType* form);
    virtual void m_Restart(FormWinType* form, FormWord p2);
    // dx, dy: the change of the form's size.
    virtual void m_Resize(FormWinType* form, int16_t dx, int16_t dy, bool force);
    virtual void m_Reposition(FormWinType* form);
    void m_RepositionObjs(FormWinType* form);
    // The form engine's resizing, as the form sees it: the size before, then the change once done.
    void noteSizeBeforeResize(FormWinType* form);
    void resized(FormWinType* form);
    void m_ReorderColumns(PeloraTable* grid);

    // ---- Names and titles
    QString m_GetTitle() const { return field(StyleField::kTitle).title; }
    // The default title of a field (string list 9950); turns the project off on screen every time.
    virtual QString m_GetDefaultString(int field);
    QString m_GetBaseDefaultString(int field) const;
    virtual int16_t m_GetNameTypeUsed() const { return 0; }
    QString m_GetStyleName() const;
    virtual int16_t m_GetTitleID() const = 0;
    virtual int16_t m_GetDocType() const = 0;
    virtual bool PrintFormsList() { return false; }

    // ---- Stored styles
    // Fills the style from the stored style of that name; false only when there is none and no fallback.
    virtual bool m_Read(const QString& name, bool fallback);
    // Keeps the style under the name in the custom style list; false when the list would not take it.
    virtual bool m_Write(const QString& name);
    virtual void m_GetDefaults();
    virtual void m_CustomStyleToStyle(const CustomStyle& record);
    virtual void m_StyleToCustomStyle(CustomStyle& record, const QString& name) const;
    void m_SetOrderAndWidthDefaults();
    // Takes the class column off the stored style of this kind; false when it could not be written.
    bool m_TurnOffClasses();
    // Whether the style (by name; empty: its own) shows or prints the custom field of the list (names or
    // items: fields from 15), renaming its title to a new label when one is given.
    bool m_CustomFieldInUse(int16_t listId, int entry, int nameType, const QString& styleName,
                            const QString& newLabel, bool reuse);

    // ---- The customize dialog's column rules
    int m_FindDuplicateOrders(const StyleEdit& edit) const;
    void m_CollapseOrders(StyleEdit& edit) const;
    // After a check box of the field changed, on the dialog's working copy.
    virtual void m_SynchronizeCheckBoxes(StyleEditDialog* dialog, StyleEdit& edit, int field) const;
    void m_OrderAndWidthAdjust(StyleEditDialog* dialog, StyleEdit& edit, int field, bool quiet) const;
    void m_UpdateColumnWidthPercentages(StyleEditDialog* dialog, const StyleEdit& edit) const;

    // ---- Printing: the own layout and the values (StylePrint.cpp)
    void ResizeForm(std::vector<PrctLine>& lines, const PR_PAGEMETRIC& metrics);
    void NormalizePageMetric();
    void CalcSpecialFieldPositions(std::vector<PrctLine>& lines);
    void CalcFieldWidths(std::vector<PrctLine>& lines);
    void CalcFieldPositions(std::vector<PrctLine>& lines);
    void CalcFormHeight(std::vector<PrctLine>& lines);
    virtual QString GetLabelString(const PrctLine& label, int styleField) const;
    // The print layout the style places its fields on (by default layout 13200).
    virtual std::vector<PrctLine> ReadPrintResource() const { return StyleLayoutResource(); }
    // The line placed as the page takes it; footer labels stack upward.
    StylePrintField AddPrinterField(const PrctLine& line, bool label, const QString& text);
    void SortPrintColumns();
    void CalcColumnWidths(StylePrintTable* table);
    // Adds the value of one print identifier (the line's, or the header's under identifier + 1); true when
    // it added one.
    virtual bool BuildFormDataToPrint(TEditType& edit, const Target* line, int16_t id, StyleDataBuffer& out,
                                      int16_t lineNum);
    void AddDataToPrint(StyleDataBuffer& out, int16_t id, int16_t type, StylePrintValue value) const;
    void AddAmount(StyleDataBuffer& out, int16_t id, int field, const BalType& amount, bool noBlank) const;
    void AddDate(StyleDataBuffer& out, int16_t id, const DateType& date) const;

    // ---- Printing: the job (StylePrintJob.cpp)
    // Prints the transaction (the window's when no edit buffer is given) in this style, through the print
    // view's page when one runs the job; false only when the style cannot be read.
    bool PrintForm(FormWinType* window, TEditType* edit);
    // Prints the transactions in one job, the form registered once; false only when the style cannot be
    // read. `printed`, when given, says whether the job printed every form.
    bool PrintForms(const std::vector<TEditType*>& edits, bool* printed = nullptr);
    // Registers the style's form (a template above 15, else its own layout) with the current printer; false
    // when the style cannot be read or the engine would not take the form.
    bool RegisterFormForPrinter(int32_t templateRecNum);

    StyleFieldRecord& field(int i) { return mEdit.fields[size_t(i)]; }
    const StyleFieldRecord& field(int i) const { return mEdit.fields[size_t(i)]; }
    const StyleResourceEntry& entry(int i) const { return mResMap[size_t(i)]; }
    bool isColumn(int i) const { return i >= mFirstColumn && i <= mLastColumn; }
    // The custom field a header or item-column slot shows, -1 none.
    int16_t headerSlotField(int slot) const;
    int16_t itemSlotField(int slot) const;

    // ---- Members
    int32_t mHideGridExtras = 1;
    int32_t mCustomizable = 1;
    int16_t mStyleType = 0;
    int16_t mFormKind = 0;
    int16_t mStyleNameIndex = 1;
    int16_t mFormResID = 0;
    int16_t mFormResID2 = 0;
    bool mLoaded = false;
    bool mResFlag = false;
    StyleResourceMap mResMap;
    const StyleSetupResourceMap* mSetupResMap;
    int16_t mFieldCount = kStyleFieldCount;
    StyleEdit mEdit;
    int16_t mPrintIDLimit = 142;
    int16_t mTableObjID = 641;
    int16_t mFirstColumn = 20, mLastColumn = 44, mColumnCount = 25;
    int16_t mFirstHeaderCustom = 12, mLastHeaderCustom = 18, mHeaderCustomCount = 7;
    int16_t mFirstItemCustom = 23, mLastItemCustom = 27, mItemCustomCount = 5;
    PR_PAGEMETRIC mPageMetric{};
    int16_t mTableHeight = 383;
    int16_t mTableBottom = 0, mFooterY = 0, mFooterExtra = 0;
    bool mHasColumnSettings = true;
    int16_t mTableTop = 293;
    int16_t mTitleBlockTop = 248;
    int16_t mLabelHeight = 23;
    int16_t mHeaderShift = 36;
    int16_t mHeaderAnchorField = 4;
    bool mStyleRead = false;
    double mWidthBefore = -1, mHeightBefore = -1;
};

// The style registry: a factory per kind (0 invoice, 1 credit memo, 2 sales receipt, 3 purchase order,
// 4 statement, 5 estimate).
using StyleFactory = FormStyle* (*)();
void StyleProcRegister(StyleFactory factory, int16_t kind);
// Registers the invoice, sales receipt, credit memo and purchase order styles.
void StyleInitMod();
// A new style of the kind, owned by the caller; null when the kind is not registered.
FormStyle* StyleNew(int16_t kind);
// Deletes the style when the kind is registered.
void StyleDelete(FormStyle* style, int16_t kind);
// Whether any stored style uses the custom field (see m_CustomFieldInUse); a new label is taken by each.
bool StyleFieldOnAnyForm(int16_t listId, int entry, int nameType, const QString& newLabel);
// Class tracking turned off: the class column off every stored style's kind; false when one failed.
bool StyleTurnOffClassesEverywhere();
