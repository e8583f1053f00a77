#pragma once

// The part of the name window that is each kind's own: its layout and title, its fields on the tabs and
// in the address area, the checks of what is typed there before a save, and the set-up of a new name
// from typed text. The name window makes the page of its entry's kind and calls it as it loads the
// fields and saves.

#include "core/base/DateType.h"
#include "core/values/BalType.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QFormLayout;
class QLineEdit;
class QTabWidget;
class QWidget;
class TFDateField;

namespace entries {

class NameEditWindow;

class NameKindPage {
public:
    explicit NameKindPage(NameEditWindow& window) : m_window(window) {}
    virtual ~NameKindPage() = default;

    // "CustomerEdit", "CustomerJobEdit", "JobEdit", "VendorEdit", "EmployeeEdit", "PayeeEdit".
    virtual QString layoutName() const = 0;
    // The window's title for a new entry.
    virtual QString newTitle() const = 0;
    // Adds the kind's fields: the address area's form and the tabs after "Address Info".
    virtual void build(QTabWidget* tabs, QFormLayout* addressForm) = 0;
    // Shows the edit copy in the kind's fields.
    virtual void load() = 0;
    // What is typed in the kind's fields is acceptable; false after saying why.
    virtual bool finishEditing() { return true; }
    // A new entry set up from text typed in a form.
    virtual void prepareTypedName(const QString& text);
    // The fields the address book fills, shaded while synchronised (a job's window shades none).
    virtual QStringList syncedFieldNames(bool synced) const = 0;
    // The merchant service turned on or off: its tab is shown only while it is on.
    virtual void setMerchantServiceActive(bool) {}
    // The window goes: what the page shows over the edit copy goes first.
    virtual void windowClosing() {}
    // The kind's fields changed what is stored beside the name's record.
    virtual bool hasOwnChanges() const { return false; }

protected:
    NameEditWindow& m_window;
};

// The page of the names list's view (1 customers and jobs, 2 vendors, 3 employees, 4 other names).
std::unique_ptr<NameKindPage> MakeNameKindPage(NameEditWindow& window, int16_t view);
std::unique_ptr<NameKindPage> MakeCustomerPage(NameEditWindow& window);
std::unique_ptr<NameKindPage> MakeVendorPage(NameEditWindow& window);
std::unique_ptr<NameKindPage> MakeEmployeePage(NameEditWindow& window);
std::unique_ptr<NameKindPage> MakePayeePage(NameEditWindow& window);

// ---- Fields the pages share
class TFComboBox;
class TFEdListComboBoxDataSource;

QLineEdit* AddLineField(QWidget* parent, QFormLayout* form, const QString& label, const char* objectName);
TFDateField* AddDateField(QWidget* parent, QFormLayout* form, const QString& label, const char* objectName);
// A picker over one view of a list; the page keeps the data source.
TFComboBox* AddListCombo(QWidget* parent, QFormLayout* form, const QString& label, const char* objectName,
                         int16_t listId, int16_t view,
                         std::vector<std::unique_ptr<TFEdListComboBoxDataSource>>& sources);
// A page of fields under a tab with the identifier as its title.
QFormLayout* AddTabPage(QTabWidget* tabs, const QString& identifier, int at = -1);
QString MoneyText(BalType amount);
// The background of a field the address book keeps in step.
QColor SyncFieldShadingColor();
// The company's merchant service is on.
bool MerchantServiceActive();
// The typed amount; none (after an alert on the window) when it is no amount.
std::optional<BalType> ReadMoneyField(QLineEdit* field, QWidget* window);
DateType DateOfField(const TFDateField* field);
void ShowDate(TFDateField* field, DateType date);
void SetFieldText(QLineEdit* field, const QString& text);
// The opening balance and its as-of date, checked before a save.
bool CheckOpeningBalance(QLineEdit* amount, TFDateField* asOf, QWidget* window, BalType* out, DateType* date);

} // namespace entries
