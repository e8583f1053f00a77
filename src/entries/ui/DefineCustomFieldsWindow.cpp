/*
 * Shows the custom fields as table rows with a label and three kind check boxes, and lets the
 * model decide what each row may hold. A user's change goes from cellChanged() to the model, and
 * refresh() then redraws the whole table from it, so the table keeps no state of its own.
 * clickOk() checks for incomplete rows, saves and closes. DefineCustomFields() is the way in and
 * turns users away when the file is open to several.
 */
#include "entries/ui/DefineCustomFieldsWindow.h"

#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace entries {

namespace {

// Turns a model message into an alert sheet and its response into the model's answer. Only button
// 2 counts as Cancel; other results become 1. The text below the title is left out when empty.
CustomFieldAnswer present(QWidget* window, const CustomFieldMessage& m) {
    AlertRequest r;
    r.message = m.shortText;
    r.informativeText = m.longText;
    r.hasInformativeText = !m.longText.isEmpty();
    r.buttons = m.cancelButton ? QStringList{QObject::tr("OK"), QObject::tr("Cancel")}
                               : QStringList{QObject::tr("OK")};
    r.escapeButton = m.cancelButton ? 2 : 0;
    r.showsSuppressionCheckBox = m.suppressBox;
    r.sheetParent = window;
    const AlertResponse a = TFAlertPresenter().present(r);
    return {a.button == 2 ? 2 : 1, a.checkBoxOn};
}

// Without a names list the window starts from an empty map.
CustNameFieldMap loadedFields() {
    auto* names = dynamic_cast<NamesEdList*>(EdListTypeToList(kNamesListID));
    return names ? names->customFields() : CustNameFieldMap{};
}

// The order is that of the kind indexes 0, 1 and 2 used by the rows, the check boxes and the free
// counts.
const char* const kKindTitles[] = {"Cust", "Vend", "Empl"};

} // namespace

DefineCustomFieldsWindow::DefineCustomFieldsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DefineCustomFields"));
    setWindowTitle(tr("Set up Custom Fields for Names"));
    setWindowModality(Qt::WindowModal);
    // The callback keeps a pointer to this window, which is sound because the window owns the
    // model. The model has to exist before refresh() reads its rows.
    m_model = std::make_unique<DefineCustomFieldsModel>(
        loadedFields(), [this](const CustomFieldMessage& m) { return present(this, m); });
    m_table = new QTableWidget(kCustomFieldRows, 4, this);
    m_table->setHorizontalHeaderLabels(
        {tr("Label"), tr(kKindTitles[0]), tr(kKindTitles[1]), tr(kKindTitles[2])});
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Gives every cell an item, since refresh() and cellChanged() use item() without testing for
    // null.
    for (int row = 0; row < kCustomFieldRows; ++row) {
        m_table->setItem(row, 0, new QTableWidgetItem);
        for (int k = 1; k <= 3; ++k)
            m_table->setItem(row, k, new QTableWidgetItem);
    }
    // Connected after the items are in place, so filling the table does not send changes to the
    // model.
    connect(m_table, &QTableWidget::cellChanged, this, &DefineCustomFieldsWindow::cellChanged);
    auto* counts = new QHBoxLayout;
    for (int k = 0; k < 3; ++k) {
        m_free[size_t(k)] = new QLabel(this);
        m_free[size_t(k)]->setObjectName(QStringLiteral("free%1").arg(k));
        counts->addWidget(m_free[size_t(k)]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DefineCustomFieldsWindow::clickOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(counts);
    layout->addWidget(buttons);
    resize(460, 520);
    refresh();
    m_table->selectRow(m_model->selectedRow());
}

void DefineCustomFieldsWindow::refresh() {
    // Setting texts, flags and check marks sends cellChanged as a user's edit would. While this
    // flag is up those signals are ignored; otherwise each redraw would write to the model and
    // start another redraw.
    m_refreshing = true;
    const auto& rows = m_model->rows();
    for (int row = 0; row < kCustomFieldRows; ++row) {
        const CustomFieldRow& r = rows[size_t(row)];
        QTableWidgetItem* label = m_table->item(row, 0);
        label->setText(r.label);
        // A disabled label drops both the enabled and the editable flag, so it is greyed and
        // cannot be typed in.
        label->setFlags(r.labelEnabled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                       : Qt::ItemIsSelectable);
        for (int k = 0; k < 3; ++k) {
            // Column 0 is the label, so kind k stands in column k + 1.
            QTableWidgetItem* box = m_table->item(row, k + 1);
            box->setCheckState(r.kinds[size_t(k)] ? Qt::Checked : Qt::Unchecked);
            box->setFlags(r.kindEnabled[size_t(k)]
                              ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                              : Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        }
    }
    static const char* const kFreeTexts[] = {"Customer:Jobs fields left: %1", "Vendor fields left: %1",
                                             "Employee fields left: %1"};
    for (int k = 0; k < 3; ++k)
        m_free[size_t(k)]->setText(tr(kFreeTexts[k]).arg(m_model->freeCount(k)));
    m_refreshing = false;
}

// Column 0 changes the label; columns 1 to 3 change kinds 0 to 2, so a tick in column 2 sets kind
// 1, "Vend". The full redraw also covers other rows and the counts, and puts back the model's
// value where it differs from what was entered.
void DefineCustomFieldsWindow::cellChanged(int row, int column) {
    if (m_refreshing)
        return;
    m_model->select(row);
    if (column == 0)
        m_model->setLabel(row, m_table->item(row, 0)->text());
    else
        m_model->setKind(row, column - 1, m_table->item(row, column)->checkState() == Qt::Checked);
    refresh();
}

void DefineCustomFieldsWindow::clickOk() {
    // A label still being typed ends first.
    if (QWidget* editor = m_table->focusWidget(); editor && editor != m_table)
        m_table->setFocus();
    // An incomplete row is selected for the user and the window stays open; nothing has been saved
    // yet.
    if (const std::optional<int> row = m_model->firstIncompleteRow()) {
        m_table->selectRow(*row);
        return;
    }
    // With nothing changed the window closes without a save and without the notice below.
    if (!m_model->changed()) {
        accept();
        return;
    }
    QString error;
    // A failed save shows its error and keeps the window open, so the entries are not lost.
    if (!SaveCustomFields(m_model->fill(), &error)) {
        present(this, {error, QString(), false, false, QStringLiteral("SaveFailed")});
        return;
    }
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The notice follows a successful save of changes until the user ticks its box; the key is
    // written only then.
    if (!defaults.boolForKey(DefineCustomFieldsModel::kActivatedSuppressKey)) {
        const CustomFieldAnswer a =
            present(this, {tr("You have activated custom fields."),
                           tr("You can also use these fields in transactions by adding them to your custom "
                              "templates created in Formwright."),
                           true, false, QStringLiteral("Activated")});
        if (a.suppress)
            defaults.setObject(DefineCustomFieldsModel::kActivatedSuppressKey, true);
    }
    accept();
}

void DefineCustomFields(QWidget* parent) {
    // Checked before the window is made. With no current store the check is passed over and the
    // window opens.
    EdListDocumentStore* store = EdListCurrentStore();
    if (store && store->utilityConnection().isMultiUser()) {
        present(parent, {AppServices::localizedString(QStringLiteral("noAccessInMUTitle")),
                         AppServices::localizedString(QStringLiteral("noAccessInMUText")), false, false,
                         QStringLiteral("noAccessInMU")});
        return;
    }
    // open() returns at once, so the window is on the heap and deletes itself on closing. Its
    // result is not read here because clickOk() has done the saving.
    auto* window = new DefineCustomFieldsWindow(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

} // namespace entries
