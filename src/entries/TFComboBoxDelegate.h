#pragma once

// The type-ahead picker of a list entry without its control: the full names of a list (levels joined by
// ":"), matching and completing the typed text level by level, narrowing the pop-up rows, the pop-up
// column widths, checking the text when editing ends and reloading when the list changes. It works on
// strings only; a data source subclass binds it to a list. The control it serves answers ComboControl.

#include "core/base/NotificationBus.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FOEdit;

namespace entries {

// A text selection: start and length (length 0: none).
struct ComboRange {
    int location = -1; // -1: not found
    int length = 0;
    bool operator==(const ComboRange&) const = default;
};

// The control as the picker sees it: one text being edited, its selection, the pop-up's rows.
class ComboControl {
public:
    virtual ~ComboControl() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
    virtual ComboRange selection() const = 0;
    virtual void setSelection(ComboRange range) = 0;
    // The selected pop-up row, -1 for none.
    virtual int selectedRow() const = 0;
    virtual void selectRow(int row) = 0;
    // The rows changed: ask for them again.
    virtual void reloadData() = 0;
    // The window of the control, for questions and warnings; nullptr when it has none.
    virtual QObject* window() const = 0;
    // The width the pop-up may take at least (the field's width).
    virtual double availableWidth() const = 0;
    // The pop-up's columns changed width.
    virtual void popUpColumnsChanged() {}
};

// The component separator, the account-number separator and the indent of one level in the pop-up.
inline const QString kComboComponentSeparator = QStringLiteral(":");
inline const QString kComboAccountNumberSeparator = QStringLiteral(" \u2014 ");
inline const QString kComboIndentUnit = QStringLiteral("   ");
inline const QString kComboCustomerJob = QStringLiteral("Customer:Job");
inline const QString kComboCustomer = QStringLiteral("Customer");

class TFComboBoxDelegate {
public:
    // The width of a text in the control's font.
    using WidthFn = std::function<double(const QString& text)>;

    TFComboBoxDelegate();
    virtual ~TFComboBoxDelegate();
    TFComboBoxDelegate(const TFComboBoxDelegate&) = delete;
    TFComboBoxDelegate& operator=(const TFComboBoxDelegate&) = delete;

    // ---- Set-up
    void setComboBox(ComboControl* control) { m_control = control; }
    ComboControl* comboBox() const { return m_control; }
    void setWidthFunction(WidthFn fn) { m_width = std::move(fn); }
    // The form's list field the control edits (nullptr: none); its end of editing then runs the field's
    // own check.
    void setFormField(std::function<FOEdit*()> field) { m_formField = std::move(field); }
    // Observes the list notices and the preference changes.
    void registerForNotifications();
    // The control's window closes: nothing is observed any more and no reload is pending.
    void parentWindowWillClose();

    // ---- Loading
    void loadComboList();
    void unconditionalReloadComboList();
    // Drops the strings: the next load builds them afresh.
    void dropLists();
    bool isLoaded() const { return m_loaded; }
    const QStringList& originalList() const { return m_originalList; }
    const QStringList& comboList() const { return m_comboList; }
    // Full name -> second-column text; empty when the list has no second column.
    const QHash<QString, QString>& column2() const { return m_column2; }
    bool hasColumn2() const { return !m_column2.isEmpty(); }
    // How many times the strings were built (each load and reload).
    int loadCount() const { return m_loadCount; }

    // ---- Settings
    void setMaxLength(uint32_t n) { m_maxLength = n; }
    uint32_t maxLength() const { return m_maxLength; }
    void setOneClickTableEdit(bool on) { m_oneClickTableEdit = on; }
    bool oneClickTableEdit() const { return m_oneClickTableEdit; }
    void setMSelectOnlyItemInList(bool on) { m_selectOnlyItemInList = on; }
    void setMDefaultEdlistItemString(const QString& s) { m_defaultItemString = s; }
    const QString& mDefaultEdlistItemString() const { return m_defaultItemString; }
    void synchSelectionWithDefaultEdlistItemString(bool clearWhenNone);
    int16_t edListType() const { return m_edListType; }
    bool usesAccountNumbers() const { return m_usesAccountNumbers; }
    QString getComponentSeparator() const { return kComboComponentSeparator; }

    // ---- Rows and widths
    int numberOfItems() const { return int(m_comboList.size()); }
    // The row's full name (column 0) or its second-column text (column 1); null past the end.
    QString objectValueForItemAtIndex(int index, int column = 0) const;
    void calculatePopUpColumnSizes();
    float col1Width() const { return m_col1Width; }
    float col2Width() const { return m_col2Width; }

    // ---- Matching and completion
    QStringList stringsMatchingString(const QString& partial) const;
    void rebuildListToMatchPartialString(const QString& partial);
    // The completion of the typed text, empty for none; remembers the selection the next text change
    // applies and, when nothing matches, cuts the field back to the levels the user typed.
    QString completedString(const QString& typed);
    ComboRange newSelectionRange() const { return m_newSelection; }

    // ---- Typing
    // Whether the replacement of the range by the text may happen (colons and the length limit).
    bool shouldChangeTextInRange(ComboRange range, const QString& replacement);
    void controlTextDidChange();
    int userTypedColonCount() const { return m_userTypedColonCount; }

    // ---- The pop-up
    void comboBoxWillPopUp();
    void comboBoxWillDismiss();
    void textviewSelectionDidChange();
    void selectionIndexDidChange(int index);
    bool popUpIsDisplayed() const { return m_popUpIsDisplayed; }
    int lastSelectedItemIndex() const { return m_lastSelectedItemIndex; }

    // ---- The end of editing: true when editing may end (the field then names an entry or is empty).
    virtual bool textShouldEndEditing();
    // The control's own question: as textShouldEndEditing, or for a form's list field the field's check
    // with adding allowed; nothing is picked afterwards.
    bool controlTextShouldEndEditing();
    // The row of an entry for the text (full name or any level of it), -1 for none.
    int privateIndexOfItemWithStringValue(const QString& text) const;
    // The full name of the entry a name stands for (its full name, a beginning of it with a colon, or any
    // one level of it); the name itself when no entry answers to it. Loads the list first.
    QString fullyQualifiedNameForName(const QString& name);

    // ---- What a data source gives
    // A data source that completes by rules of its own sets the control's text and selection after the
    // edit itself and answers true (`typed`: a character was typed rather than deleted or pasted); false
    // lets the picker's own completion run.
    virtual bool completeEditedText(const QString& text, bool typed) {
        (void)text, (void)typed;
        return false;
    }
    // Whether the pop-up narrows to the rows that match the typed text; otherwise it keeps every row.
    virtual bool narrowsPopUp() const { return true; }
    // The least width the pop-up's rows need (0: the columns' widths decide).
    virtual double popUpMinimumWidth() const { return 0; }
    // Adds an entry for a typed name: its record number, or 0 or less when nothing was added.
    virtual int32_t tryAddingNewItem(const QString& name) { return 0; }
    // The full name of an entry added at the end of editing; empty when it cannot be found.
    virtual QString pathNameOfAddedItem(int32_t recNum) const { return QString(); }

protected:
    // The width of a text in the control's font (0 before a control is set).
    double textWidth(const QString& text) const { return m_width ? m_width(text) : 0.0; }
    // Fills the strings (the data source's part); the base then finds account numbers and widths.
    virtual void initOriginalList();
    void setOriginalList(QStringList names, QHash<QString, QString> column2);
    void setEdListType(int16_t listId) { m_edListType = listId; }
    virtual void handleEdlistChanged(const TFNotice& notice);
    virtual void handlePrefsChanged(const TFNotice& notice);

private:
    // Where each level of a name starts; the names are split once per load, not per keystroke.
    struct Levels {
        std::vector<int> starts;
        int count() const { return int(starts.size()); }
    };
    void buildLevels();
    // The row in the full list of the entry the text names, -1 for none.
    int originalRowOf(const QString& text) const;
    QStringView level(int name, int i) const;
    void reloadControl();
    void scheduleReload();
    void unregister();
    bool formFieldShouldEndEditing(FOEdit& field);

    ComboControl* m_control = nullptr;
    std::function<FOEdit*()> m_formField;
    WidthFn m_width;
    QStringList m_originalList;
    std::vector<Levels> m_levels;
    QStringList m_comboList;
    QHash<QString, QString> m_column2;
    bool m_loaded = false;
    float m_col1Width = 0;
    float m_col2Width = 0;
    bool m_popUpIsDisplayed = false;
    int16_t m_edListType = 0;
    QString m_cachedPartialString;
    bool m_hasCachedPartial = false;
    QString m_textPriorToColon;
    bool m_selectingNewPopUpIndex = false;
    ComboRange m_newSelection;
    int m_lastSelectedItemIndex = -1;
    bool m_selectOnlyItemInList = false;
    QString m_defaultItemString;
    bool m_usesAccountNumbers = false;
    int m_userTypedColonCount = 0;
    uint32_t m_maxLength = uint32_t(-1);
    bool m_oneClickTableEdit = false;
    int m_loadCount = 0;

    std::vector<NotificationCenter::Token> m_tokens;
    // The one pending reload: a reload scheduled earlier runs only while its number is still the latest.
    std::shared_ptr<quint64> m_reloadTicket;
};

} // namespace entries
