#pragma once

// The editors of the report filter rows: one list entry or a named choice of a list, an amount or count
// with a comparison sign, a named date period or a custom range, a text, and a from/to pair.

#include "entries/ui/TFComboBox.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "reports/engine/ListFilterComboSource.h"
#include "reports/engine/ListFilterEntries.h"
#include "reports/engine/ReportFilterLogic.h"
#include "reports/ui/ReportFilterEditor.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace palette {
class LengthLimitValidator;
}
class QComboBox;
class QLineEdit;
class QPushButton;

namespace reports {

// A list criterion: the list-entry combo box over the named choices and every entry of the list, with
// type-ahead over the entries' full paths; the named choice "several entries" opens the list's chooser.
class EdListFilterEditor : public ReportFilterEditor {
    Q_OBJECT
public:
    EdListFilterEditor(const ReportFilterRow& row, QWidget* parent);
    ~EdListFilterEditor() override;

    bool isCritValueDefault() const override;
    void setCritValueToDefault() override;
    void syncWithCritValue() override;
    bool applyCrit() override;

    // Runs the several-entries chooser and stores the set it answers in the criterion at once.
    void selectMultiple();
    bool multipleNamesSelected() const;
    // The entry the field stands for (an index of entries().all()), or -1.
    int selectedEntry() const;
    const ListFilterEntries& entries() const { return m_entries; }
    entries::TFComboBox* comboBox() const { return m_combo; }
    const ListFilterComboSource& source() const { return *m_source; }
    QPushButton* chooseButton() const { return m_choose; }
    // The window whose closing ends the editor's notices (the modal window or the filters window), once
    // found on the turn after the editor was made; null before or when there is none.
    QWidget* parentWindow() const { return m_parentWindow; }
    bool observesNotices() const { return m_listToken != 0; }

private:
    void fillCombo();
    void entryPicked();
    void showEntry(int entry);
    void findParentWindow();
    void stopObserving();
    const ListCritRef* crit() const;

    ListFilterEntries m_entries;
    std::unique_ptr<ListFilterComboSource> m_source;
    entries::TFComboBox* m_combo = nullptr;
    QPushButton* m_choose = nullptr;
    bool m_initialSelectionSet = false;
    uint64_t m_listToken = 0;
    QPointer<QWidget> m_parentWindow;
    QMetaObject::Connection m_parentClosing;
};

// A comparison sign with an amount or a 16-bit integer.
class CompareNumberEditor : public ReportFilterEditor {
    Q_OBJECT
public:
    CompareNumberEditor(const ReportFilterRow& row, QWidget* parent);

    bool isCritValueDefault() const override;
    void setCritValueToDefault() override;
    void syncWithCritValue() override;
    bool applyCrit() override;

    const CompareSetup& setup() const { return m_setup; }
    QComboBox* signMenu() const { return m_sign; }
    QLineEdit* numberField() const { return m_number; }

private:
    int signIndexOf(int32_t code) const;

    CompareSetup m_setup;
    QComboBox* m_sign = nullptr;
    QLineEdit* m_number = nullptr;
};

// The date filter's date field: its calendar button stands beside it in the row for good, instead of
// coming with the focus and going with it.
class DateFilterDateField : public TFDateField {
    Q_OBJECT
public:
    // The button is made beside the field, in the same parent; the caller lays it out.
    explicit DateFilterDateField(QWidget* parent);

    void showButton() override {}
    void hideButton() override {}
    QToolButton* dateButton() const override { return m_calendarButton; }
    QRect dateButtonFrame() const override;

private:
    QToolButton* m_calendarButton;
};

// A date criterion: a pop-up of named periods and the from and to dates of a custom range.
class DateFilterEditor : public ReportFilterEditor {
    Q_OBJECT
public:
    DateFilterEditor(const ReportFilterRow& row, QWidget* parent);

    bool isCritValueDefault() const override;
    void setCritValueToDefault() override;
    void syncWithCritValue() override;

    const std::vector<CalendarElement>& periods() const { return m_periods; }
    QComboBox* periodMenu() const { return m_menu; }
    DateFilterDateField* lowField() const { return m_low; }
    DateFilterDateField* highField() const { return m_high; }
    // Stores a typed date; false (with a message) for a date the books cannot hold.
    bool setLowDate(const QDateTime& date);
    bool setHighDate(const QDateTime& date);

private:
    void periodChosen(int index);
    void showDates();
    bool storeTypedDate(TFDateField* field, bool low);
    bool storeDate(TFDateField* field, bool low, const QDateTime& when);
    bool refuseDate(TFDateField* field, bool low);
    const DateCritRef* crit() const;

    std::vector<CalendarElement> m_periods;
    QComboBox* m_menu = nullptr;
    DateFilterDateField* m_low = nullptr;
    DateFilterDateField* m_high = nullptr;
    bool m_syncing = false;
};

// A text: a string object or a fixed-size buffer of the list reports' criteria, written as the user types.
class EditTextEditor : public ReportFilterEditor {
    Q_OBJECT
public:
    EditTextEditor(const ReportFilterRow& row, QWidget* parent);

    bool isCritValueDefault() const override;
    void setCritValueToDefault() override;
    void syncWithCritValue() override;

    bool isCharString() const;
    QLineEdit* textField() const { return m_field; }
    // The field's limit, for a text kept in a fixed-size buffer; null otherwise.
    palette::LengthLimitValidator* lengthLimit() const { return m_limit; }

private:
    QLineEdit* m_field = nullptr;
    palette::LengthLimitValidator* m_limit = nullptr;
};

// A from/to pair of texts, written as the user types.
class FromToEditor : public ReportFilterEditor {
    Q_OBJECT
public:
    FromToEditor(const ReportFilterRow& row, QWidget* parent);

    bool isCritValueDefault() const override;
    void setCritValueToDefault() override;
    void syncWithCritValue() override;

    QLineEdit* lowField() const { return m_low; }
    QLineEdit* highField() const { return m_high; }

private:
    QLineEdit* m_low = nullptr;
    QLineEdit* m_high = nullptr;
};

} // namespace reports
