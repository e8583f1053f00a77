/*
 * Picks the page that fits a name's kind and gives those pages shared helpers to build fields,
 * show record values in them and read them back. The building helpers create a control, name it
 * and add it to a form, while the reading helpers turn text into amounts and dates.
 * CheckOpeningBalance joins the reading helpers before a save: it alerts on the window and returns
 * false when the save must not go on.
 */
#include "entries/ui/NameKindPages.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/Messages.h"
#include "core/values/AmountText.h"
#include "entries/NameKinds.h"
#include "entries/TFEdListComboBoxDataSource.h"
#include "entries/ui/NameEditWindow.h"
#include "entries/ui/TFComboBox.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "records/AccountRecords.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>

namespace entries {

namespace {

// These functions belong to no QObject class, so the translation context is named by hand and
// their alerts are looked up among the name window's texts.
QString tr(const char* text) {
    return QCoreApplication::translate("NameEditWindow", text);
}

} // namespace

void NameKindPage::prepareTypedName(const QString& text) {
    if (Name* n = m_window.entry() ? m_window.entry()->name_() : nullptr)
        n->name = text;
}

std::unique_ptr<NameKindPage> MakeNameKindPage(NameEditWindow& window, int16_t view) {
    switch (view) {
    case 1:
        return MakeCustomerPage(window);
    case 2:
        return MakeVendorPage(window);
    case 3:
        return MakeEmployeePage(window);
    // View 4 lands here, as does any number other than 1 to 3.
    default:
        return MakePayeePage(window);
    }
}

QLineEdit* AddLineField(QWidget* parent, QFormLayout* form, const QString& label, const char* objectName) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(objectName));
    form->addRow(label, field);
    return field;
}

TFDateField* AddDateField(QWidget* parent, QFormLayout* form, const QString& label, const char* objectName) {
    auto* field = new TFDateField(parent);
    field->setObjectName(QLatin1String(objectName));
    field->setMaximumWidth(140);
    form->addRow(label, field);
    return field;
}

TFComboBox* AddListCombo(QWidget* parent, QFormLayout* form, const QString& label, const char* objectName,
                         int16_t listId, int16_t view,
                         std::vector<std::unique_ptr<TFEdListComboBoxDataSource>>& sources) {
    auto* box = new TFComboBox(parent);
    box->setObjectName(QLatin1String(objectName));
    form->addRow(label, box);
    // Without a list the box is still returned, on the form but with no data source.
    EdListType* list = EdListTypeToList(listId);
    if (!list)
        return box;
    auto source = std::make_unique<TFEdListComboBoxDataSource>();
    source->setEdList(list, int8_t(view));
    box->setDataSource(source.get());
    source->registerForNotifications();
    // The box was given a bare pointer, so the source has to live as long as the box uses it.
    // Moving the unique_ptr leaves the object at the same address, even when the vector grows.
    sources.push_back(std::move(source));
    return box;
}

// A negative `at` appends the tab; otherwise it is the tab's place counted from 0, so 1 makes it
// the second.
QFormLayout* AddTabPage(QTabWidget* tabs, const QString& identifier, int at) {
    auto* page = new QWidget(tabs);
    page->setObjectName(identifier);
    auto* form = new QFormLayout(page);
    if (at < 0)
        tabs->addTab(page, identifier);
    else
        tabs->insertTab(at, page, identifier);
    return form;
}

bool MerchantServiceActive() {
    const TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc && doc->MASActive();
}

QColor SyncFieldShadingColor() {
    return QColor::fromRgbF(1.0f, 0.9568f, 0.8784f);
}

QString MoneyText(BalType amount) {
    return amount.IsEmpty() ? QString() : Money2NSString(amount, 0);
}

std::optional<BalType> ReadMoneyField(QLineEdit* field, QWidget* window) {
    const std::optional<BalType> amount = ParseMoney(field->text());
    if (!amount) {
        WarnMsg(tr("\"%1\" is not an amount. Type an amount such as 100.00.").arg(field->text()), window);
        field->setFocus();
        field->selectAll();
    }
    return amount;
}

DateType DateOfField(const TFDateField* field) {
    const QDateTime date = field->date();
    return date.isValid() ? DateType(date) : DateType();
}

void ShowDate(TFDateField* field, DateType date) {
    if (date.IsZero())
        SetFieldText(field, QString());
    else if (DateOfField(field) != date)
        field->setDateType(date);
}

// QLineEdit::setText moves the cursor to the end and drops the undo history, so equal text is left
// alone.
void SetFieldText(QLineEdit* field, const QString& text) {
    if (field->text() != text)
        field->setText(text);
}

bool CheckOpeningBalance(QLineEdit* amount, TFDateField* asOf, QWidget* window, BalType* out,
                         DateType* date) {
    // With no amount field there is nothing to check, and `out` and `date` are left untouched.
    if (!amount)
        return true;
    const std::optional<BalType> typed = ReadMoneyField(amount, window);
    if (!typed)
        return false;
    *out = *typed;
    *date = DateOfField(asOf);
    // A zero balance needs no as-of date, so a blank or out-of-range one passes.
    if (IsZero(*typed))
        return true;
    if (!IsOpeningBalanceDate(*date)) {
        WarnMsg(tr("The as-of date of an opening balance must be between %1 and %2.")
                    .arg(LowDateText(), HighDateText()),
                window);
        asOf->setFocus();
        return false;
    }
    return true;
}

} // namespace entries
