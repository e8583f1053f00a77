/*
 * Runs the modal dialog that sets up a new company, and the steps before and after it.
 * StartupInterview closes the open company's windows, keeps a copy of the preferences, runs the
 * dialog over one controller and then, by the result, shows the new company or brings the old one
 * back. The dialog's fields write straight into the shared preferences and the controller as the
 * user edits, while Continue has the controller save pages 1 and 2. The page number in m_page
 * decides which buttons work and where they lead. Cancel, Finish and the close box all end in
 * finishClose, which alone decides whether the new company is kept.
 */
#include "setup/ui/NewCompanyInterview.h"

#include "app/document/AppDelegate.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "centers/reminders/RemindersModule.h"
#include "core/base/AlertService.h"
#include "core/base/DateType.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "core/values/DateText.h"
#include "core/values/StoredAmount.h"
#include "entries/EdListEditForm.h"
#include "kit/CompanyWindowArea.h"
#include "kit/TFWindowController.h"
#include "lists/engine/EdListEdit.h"
#include "lists/kinds/EdListItems.h"
#include "palette/FormatterValidators.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "prefs/StorePrefsConnection.h"
#include "store/StoreValues.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace setup {

namespace {

// The two check-box pictures of the accounts table.
QPixmap checkBoxPicture(bool selected) {
    QPixmap picture(14, 14);
    // A new pixmap has undefined contents, so it is cleared first; otherwise the corners outside
    // the rounded box could show stray pixels.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(selected ? QColor(52, 120, 246) : Qt::white);
    // The half-pixel offset puts the one-pixel pen on whole pixels: the box runs from 0.5 to 13.5,
    // so its outline reaches from 0 to 14, the full picture.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
    if (selected) {
        painter.setPen(QPen(Qt::white, 2));
        painter.drawPolyline(QPolygonF({QPointF(3.5, 7.5), QPointF(6, 10), QPointF(10.5, 4)}));
    }
    return picture;
}

// The position of a title is its combo box index, which TaxFormCodeForIndex turns into the stored
// code. Entry 0 is only a prompt, and canCreateCompany refuses it, so a change of order here has
// to be matched there.
const char* const kTaxFormTitles[kTaxFormCount] = {
    "Choose a tax form",
    "Corporation",
    "S corporation",
    "Partnership or LLC",
    "Nonprofit, tax-exempt",
    "Nonprofit, private foundation",
    "Nonprofit, political organization",
    "Sole proprietor",
    "Other or none",
};

} // namespace

// The rows of the starter accounts: whether each is to be made, its name and its type.
class StarterAccountsModel : public QAbstractTableModel {
public:
    explicit StarterAccountsModel(NewCompanySetupController& controller) : m_controller(controller) {}
    // The count is read from the controller at each call and no copy is held, so whoever changes
    // the controller's rows has to call reload() afterwards. A valid parent gives 0 because table
    // cells have no children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_controller.accountRows().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // One title for each of the 4 columns that columnCount gives; a further column needs its
        // title here too.
        static const char* const titles[] = {"", "Number", "Account", "Type"};
        return QString::fromLatin1(titles[section]);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const NewCompanyAccount& row = m_controller.accountRows()[size_t(index.row())];
        switch (index.column()) {
        // The tick is a drawn picture, with the plain bool under UserRole. No check state is
        // offered to the view, so a tick changes only through toggle().
        case 0:
            if (role == Qt::DecorationRole)
                return checkBoxPicture(row.selected);
            if (role == Qt::UserRole)
                return row.selected;
            return {};
        case 1:
            return role == Qt::DisplayRole ? row.theAccount->accountNumber : QVariant();
        case 2:
            // An account with a parent is indented by six spaces for display only; the stored
            // account name stays as it is.
            return role == Qt::DisplayRole
                       ? (row.hasParent ? QStringLiteral("      ") : QString()) + row.theAccount->accountName
                       : QVariant();
        default:
            return role == Qt::DisplayRole ? row.theAccount->type : QVariant();
        }
    }
    // Flips the tick in the controller's own row, so the choice needs no copying back later. A row
    // of -1, which the view gives when no cell is current, is ignored.
    void toggle(int row) {
        if (row < 0 || row >= rowCount())
            return;
        NewCompanyAccount& entry = m_controller.accountRows()[size_t(row)];
        entry.selected = !entry.selected;
        Q_EMIT dataChanged(index(row, 0), index(row, 0));
    }
    // The rows have already changed in the controller when this is called. The reset makes the
    // view ask again for the count and all cells.
    void reload() {
        beginResetModel();
        endResetModel();
    }

private:
    // Not owned: the controller has to outlive this model. StartupInterview sees to it by
    // declaring the controller before the dialog.
    NewCompanySetupController& m_controller;
};

// The open company's sales-tax items (items of type 10), fetched again when a list changes.
class SalesTaxItemsModel : public QAbstractTableModel {
public:
    // Watches both changed and deleted lists, so the table follows edits made through the item
    // list as well as those made by the interview itself.
    SalesTaxItemsModel() {
        for (QStringView name : {NOTIFY_EDLISTCHANGED, NOTIFY_EDLISTDELETE})
            m_tokens << NotificationCenter::defaultCenter().addObserver(
                name, [this](const TFNotice&) { refetch(); });
        refetch();
    }
    ~SalesTaxItemsModel() override {
        // The observers hold a bare pointer to this model; one left registered would call
        // refetch() on a destroyed object at the next list change.
        for (NotificationCenter::Token token : m_tokens)
            NotificationCenter::defaultCenter().removeObserver(token);
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_items.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char* const titles[] = {"Name", "Description", "Rate"};
        return QString::fromLatin1(titles[section]);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        if (role == Qt::TextAlignmentRole && index.column() == 2)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const store::ObjectPtr& item = m_items[size_t(index.row())];
        if (index.column() == 2) {
            // The rate of a sales-tax item is kept as text in salesPrice, so it is parsed into a
            // BalType before it is formatted for display.
            BalType rate;
            cdStringToBalType(item->value(u"salesPrice").toString(), &rate);
            return Money2NSString(rate, 0);
        }
        return item->value(index.column() == 0 ? u"name" : u"desc").toString();
    }
    // Reads the list anew from the company open at this moment. The old items are dropped first,
    // so with no company or no context the table is empty and shows nothing of an earlier company.
    void refetch() {
        beginResetModel();
        m_items.clear();
        if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc())
            if (store::Context* context = doc->managedObjectContext())
                m_items = context->fetch(store::FetchRequest(
                    QStringLiteral("items"), store::Predicate::format(QStringLiteral("type == %d"), {10})));
        endResetModel();
    }
    // Gives null for a row out of range, including the -1 of a table without a current row, so
    // callers need to test only the result.
    store::ObjectPtr itemAt(int row) const {
        return row >= 0 && row < rowCount() ? m_items[size_t(row)] : nullptr;
    }

private:
    std::vector<store::ObjectPtr> m_items;
    QList<NotificationCenter::Token> m_tokens;
};

NewCompanyInterview::NewCompanyInterview(NewCompanySetupController& controller, QWidget* parent)
    : QDialog(parent), m_controller(controller) {
    setObjectName(QStringLiteral("NewCompanySetup"));
    setWindowTitle(QStringLiteral("New Company"));
    setWindowModality(Qt::ApplicationModal);
    // Has to exist before makePage2 runs, which hands it to the accounts table.
    m_accountsModel = std::make_unique<StarterAccountsModel>(controller);
    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("pages"));
    // A braced list is evaluated from left to right, and the order of adding gives each page its
    // index in the stack. The page numbers tested all over this class rest on that order.
    for (QWidget* page : {makePage0(), makePage1(), makePage2(), makePage3(), makePage4()})
        m_pages->addWidget(page);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->hide();
    m_back = new QPushButton(QStringLiteral("Back"));
    m_back->setObjectName(QStringLiteral("back"));
    // Push buttons in a dialog are auto-default, so Enter could press the one with the focus.
    // Turning this off here and on the other buttons leaves Enter to Continue.
    m_back->setAutoDefault(false);
    m_expert = new QPushButton(QStringLiteral("Sales Tax Items\u2026"));
    m_expert->setObjectName(QStringLiteral("expert"));
    m_expert->setAutoDefault(false);
    m_next = new QPushButton(QStringLiteral("Continue"));
    m_next->setObjectName(QStringLiteral("next"));
    m_next->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    connect(m_back, &QPushButton::clicked, this, [this] { previousTab(); });
    connect(m_expert, &QPushButton::clicked, this, [this] { expertTab(); });
    connect(m_next, &QPushButton::clicked, this, [this] { nextTab(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_expert);
    buttons->addWidget(m_next);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_error);
    layout->addLayout(buttons);
    resize(720, 560);

    Prefs* prefs = PrefGetPref();
    prefs->setCompanyName(QStringLiteral(""));
    SetCompanyAddressText(*prefs, QStringLiteral("\n\n\n\n"));
    m_controller.loadDocuments();
    // Filling the empty combo box moves its index from -1 to 0 and so already runs the handler
    // from makePage2. The documents and the accounts model therefore have to be ready before this
    // line.
    m_industry->addItems(m_controller.industryNames());
    CloseCompanyToolbar();
    m_controller.pickIndustry(m_industry->currentText());
    m_accountsModel->reload();
    // The handler is connected by now, so if the widget has to move the date into its allowed
    // range, the controller receives the moved date.
    m_startDate->setDate(m_controller.newCompanyStartDate);
    // The interview opens on the company page. The welcome page, number 0, is reached only with
    // Back.
    showPage(1);
}

// Defined here because the two table models held by unique_ptr are complete types only in this
// source file. The models go before the views, which are children of the dialog; a Qt view copes
// with its model being destroyed first.
NewCompanyInterview::~NewCompanyInterview() = default;

QWidget* NewCompanyInterview::makePage0() {
    auto* page = new QWidget;
    auto* text =
        new QLabel(QStringLiteral("<h2>Set up a new company</h2><p>The next pages ask for your company's "
                                  "name and address, its income-tax "
                                  "form and its industry. From the industry you get a chart of accounts, "
                                  "payment terms, payment methods "
                                  "and items to start with; every choice can be changed later.</p>"));
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(text);
    layout->addStretch();
    return page;
}

QWidget* NewCompanyInterview::makePage1() {
    auto* page = new QWidget;
    Prefs* prefs = PrefGetPref();
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("companyName"));
    // 2048 characters on one line, refused with a beep beyond that.
    palette::LengthLimitFormatter nameLimit = palette::LengthLimitFormatter::initWithMaxLength(2048);
    nameLimit.setMaximumLines(1);
    m_name->setValidator(new palette::LengthLimitValidator(std::move(nameLimit), m_name));
    // textEdited fires for the user's typing and not for setText. The preference is updated with
    // each keystroke because canCreateCompany reads the name from there and not from the field.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        PrefGetPref()->setCompanyName(text);
        updateControls();
    });
    // The legal name is filled in only while it is empty, so one typed by the user is never
    // overwritten. Since setText does not fire textEdited, the preference has to be set here as
    // well.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (m_legalName->text().isEmpty()) {
            m_legalName->setText(m_name->text());
            PrefGetPref()->setLegalName(m_name->text());
        }
    });
    m_legalName = new QLineEdit;
    m_legalName->setObjectName(QStringLiteral("legalName"));
    m_legalName->setMaxLength(2048);
    connect(m_legalName, &QLineEdit::textEdited, this,
            [](const QString& text) { PrefGetPref()->setLegalName(text); });
    m_taxID = new QLineEdit;
    m_taxID->setObjectName(QStringLiteral("federalID"));
    m_taxID->setPlaceholderText(QStringLiteral("12-3456789"));
    // Lets eventFilter see the field lose its focus, as a second way to the check besides
    // editingFinished.
    m_taxID->installEventFilter(this);
    connect(m_taxID, &QLineEdit::editingFinished, this, [this] { checkFederalID(); });
    m_address = new QPlainTextEdit;
    m_address->setObjectName(QStringLiteral("address"));
    // Tab moves on to the next field here, as in the single-line fields, and puts no tab character
    // into the address.
    m_address->setTabChangesFocus(true);
    m_address->setFixedHeight(m_address->fontMetrics().lineSpacing() * 6);
    connect(m_address, &QPlainTextEdit::textChanged, this, [this] {
        SetCompanyAddressText(*PrefGetPref(), m_address->toPlainText());
        updateControls();
    });
    m_taxForm = new QComboBox;
    m_taxForm->setObjectName(QStringLiteral("taxForm"));
    for (const char* title : kTaxFormTitles)
        m_taxForm->addItem(QString::fromLatin1(title));
    // Set before the handler is connected, so showing the prompt writes no tax-form code into the
    // preferences.
    m_taxForm->setCurrentIndex(0);
    connect(m_taxForm, &QComboBox::currentIndexChanged, this, [this](int index) {
        const int16_t code = TaxFormCodeForIndex(index);
        if (PrefGetPref()->incomeTaxForm() != code)
            PrefGetPref()->setIncomeTaxForm(code);
        updateControls();
    });
    m_country = new QComboBox;
    m_country->setObjectName(QStringLiteral("country"));
    // Each item carries its country code as data, and the handler stores that code rather than the
    // index. The items are added before the connection, so the preference changes only when the
    // selection does.
    m_country->addItem(QStringLiteral("United States"), 0);
    m_country->addItem(QStringLiteral("Canada"), int(Prefs::kCountryCanada));
    connect(m_country, &QComboBox::currentIndexChanged, this,
            [this](int index) { PrefGetPref()->setCountry(int16_t(m_country->itemData(index).toInt())); });
    QStringList months;
    // The names are fixed to English to match the dialog's other texts, whatever the system's
    // language is.
    for (int month = 1; month <= 12; ++month)
        months << QLocale(QLocale::English).monthName(month);
    m_fiscalStart = new QComboBox;
    m_fiscalStart->setObjectName(QStringLiteral("fiscalYearStart"));
    m_fiscalStart->addItems(months);
    // Preferences count months from 1 and the combo box from 0: a stored 4 selects index 3, April,
    // and choosing April stores 4 again. A stored 0 would give -1 and is clamped to January. The
    // tax year below works the same way.
    m_fiscalStart->setCurrentIndex(qBound(0, prefs->fiscalBegin() - 1, 11));
    connect(m_fiscalStart, &QComboBox::currentIndexChanged, this,
            [](int index) { PrefGetPref()->setFiscalBegin(int16_t(index + 1)); });
    m_taxStart = new QComboBox;
    m_taxStart->setObjectName(QStringLiteral("taxYearStart"));
    m_taxStart->addItems(months);
    m_taxStart->setCurrentIndex(qBound(0, prefs->taxBegin() - 1, 11));
    connect(m_taxStart, &QComboBox::currentIndexChanged, this,
            [](int index) { PrefGetPref()->setTaxBegin(int16_t(index + 1)); });
    m_startDate = new QDateEdit;
    m_startDate->setObjectName(QStringLiteral("startDate"));
    m_startDate->setCalendarPopup(true);
    m_startDate->setDisplayFormat(DateEditDisplayFormat());
    // The range is set before the handler is connected, so an adjustment made here does not
    // overwrite the controller's start date.
    m_startDate->setDateRange(DateToQDate(LowDate()), DateToQDate(HighDate()));
    connect(m_startDate, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { m_controller.newCompanyStartDate = date; });
    auto* outer = new QVBoxLayout(page);
    outer->addWidget(new QLabel(QStringLiteral("<h3>Your company</h3>")));
    auto* form = new QFormLayout;
    outer->addLayout(form);
    outer->addStretch();
    form->addRow(QStringLiteral("Company name:"), m_name);
    form->addRow(QStringLiteral("Legal name:"), m_legalName);
    form->addRow(QStringLiteral("Federal tax ID:"), m_taxID);
    form->addRow(QStringLiteral("Address:"), m_address);
    form->addRow(QStringLiteral("Country:"), m_country);
    form->addRow(QStringLiteral("Income-tax form:"), m_taxForm);
    form->addRow(QStringLiteral("Fiscal year starts in:"), m_fiscalStart);
    form->addRow(QStringLiteral("Tax year starts in:"), m_taxStart);
    form->addRow(QStringLiteral("Books start on:"), m_startDate);
    return page;
}

QWidget* NewCompanyInterview::makePage2() {
    auto* page = new QWidget;
    m_industry = new QComboBox;
    m_industry->setObjectName(QStringLiteral("industry"));
    // The controller has to change its rows first; only then does the reload make the table read
    // them.
    connect(m_industry, &QComboBox::currentIndexChanged, this, [this] {
        m_controller.pickIndustry(m_industry->currentText());
        m_accountsModel->reload();
    });
    m_accounts = new QTableView;
    m_accounts->setObjectName(QStringLiteral("accounts"));
    m_accounts->setModel(m_accountsModel.get());
    m_accounts->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_accounts->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place. A tick changes by a click in column 0 or by Space, which
    // eventFilter catches.
    m_accounts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_accounts->verticalHeader()->hide();
    m_accounts->horizontalHeader()->setStretchLastSection(true);
    m_accounts->setColumnWidth(0, 28);
    m_accounts->setColumnWidth(1, 70);
    m_accounts->setColumnWidth(2, 300);
    m_accounts->installEventFilter(this);
    connect(m_accounts, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == 0)
            m_accountsModel->toggle(index.row());
    });
    auto* reset = new QPushButton(QStringLiteral("Restore Suggested Accounts"));
    reset->setObjectName(QStringLiteral("resetAccounts"));
    reset->setAutoDefault(false);
    connect(reset, &QPushButton::clicked, this, [this] {
        m_controller.resetDefaultAccounts();
        m_accountsModel->reload();
    });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("<h3>Your industry</h3>Ticked accounts are made in the new "
                                                "company; Space or a click on the box changes the tick.")));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Industry:")));
    row->addWidget(m_industry, 1);
    layout->addLayout(row);
    layout->addWidget(m_accounts, 1);
    layout->addWidget(reset, 0, Qt::AlignLeft);
    return page;
}

QWidget* NewCompanyInterview::makePage3() {
    auto* page = new QWidget;
    // The table gets no model yet. populateTab3 supplies it when the page is first needed, because
    // the items are fetched from the company open at that time.
    m_salesTax = new QTableView;
    m_salesTax->setObjectName(QStringLiteral("salesTaxItems"));
    m_salesTax->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_salesTax->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_salesTax->verticalHeader()->hide();
    m_salesTax->horizontalHeader()->setStretchLastSection(true);
    auto* add = new QPushButton(QStringLiteral("Add"));
    add->setObjectName(QStringLiteral("addSalesTaxItem"));
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { addSalesTaxItem(); });
    auto* edit = new QPushButton(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("editSalesTaxItem"));
    edit->setAutoDefault(false);
    connect(edit, &QPushButton::clicked, this, [this] { editSelectedTaxItem(); });
    // The double click has already made its row the current one, which is the row
    // editSelectedTaxItem works on.
    connect(m_salesTax, &QTableView::doubleClicked, this, [this] { editSelectedTaxItem(); });
    auto* remove = new QPushButton(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("deleteSalesTaxItem"));
    remove->setAutoDefault(false);
    connect(remove, &QPushButton::clicked, this, [this] { deleteSelectedTaxItem(); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        new QLabel(QStringLiteral("<h3>Sales tax</h3>The sales-tax items you charge on sales.")));
    layout->addWidget(m_salesTax, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(edit);
    row->addWidget(remove);
    row->addStretch();
    layout->addLayout(row);
    return page;
}

QWidget* NewCompanyInterview::makePage4() {
    auto* page = new QWidget;
    m_path = new QLabel;
    m_path->setObjectName(QStringLiteral("newFilePath"));
    // Links need this flag to be clickable. The label does not open them by itself, so the handler
    // below passes the link to the desktop.
    m_path->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(m_path, &QLabel::linkActivated, this,
            [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("<h3>Your company is ready</h3>Press Finish to start working "
                                                "in it. The company file is kept in this folder:")));
    layout->addWidget(m_path);
    layout->addStretch();
    return page;
}

// Two things are needed before page 1 can be left forwards: a company name and a tax form other
// than the prompt at index 0. Handlers that change either one call updateControls, so that the
// buttons follow.
bool NewCompanyInterview::canCreateCompany() const {
    return !PrefGetPref()->companyName().isEmpty() && m_taxForm->currentIndex() != 0;
}

// Derives the state of the buttons from m_page and canCreateCompany alone, so it can be called at
// any time and as often as wanted. On page 1 with a name but no tax form chosen, both Continue and
// the sales-tax button are grey; on page 2 neither depends on those fields.
void NewCompanyInterview::updateControls() {
    m_back->setEnabled(m_page > 0);
    m_expert->setVisible(m_page == 1 || m_page == 2);
    m_next->setText(m_page >= 4 ? QStringLiteral("Finish") : QStringLiteral("Continue"));
    m_next->setEnabled(m_page != 1 || canCreateCompany());
    m_expert->setEnabled(m_page != 1 || canCreateCompany());
}

void NewCompanyInterview::showPage(int page) {
    // Set before updateControls, which reads it.
    m_page = page;
    m_pages->setCurrentIndex(page);
    if (page == 4 && !m_controller.newFileURL.isEmpty()) {
        // The link leads to the folder, while its text shows the whole path of the company file.
        const QString folder = QFileInfo(m_controller.newFileURL).absolutePath();
        // Both values go into a single arg call: with two chained calls, a percent sign and digit
        // in the folder's URL would be taken for a placeholder. The path is escaped because the
        // label reads its text as HTML, where a name containing & or < would be garbled.
        m_path->setText(
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(QUrl::fromLocalFile(folder).toString(), m_controller.newFileURL.toHtmlEscaped()));
    }
    updateControls();
}

// An empty text hides the label, so clearing an error and showing one take the same path.
void NewCompanyInterview::showError(const QString& text) {
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// Stores the tax ID once it is valid, or tells the user and puts the focus back into the field. An
// invalid text never reaches the preferences, which keep the last valid one.
bool NewCompanyInterview::checkFederalID() {
    // Showing the alert moves the focus and can lead back here. The nested call answers true, so
    // no second alert opens over the first.
    if (m_checkingID)
        return true;
    const QString text = m_taxID->text();
    if (FederalIDIsValid(text)) {
        PrefGetPref()->setEmpID(text);
        return true;
    }
    m_checkingID = true;
    AlertRequest alert;
    alert.kind = 0;
    alert.style = AlertRequest::Style::Critical;
    alert.message = QString::fromLatin1(kFederalIDFormatMessage);
    alert.buttons = {QStringLiteral("OK")};
    alert.sheetParent = this;
    TFAlertPresenter().present(alert);
    // The focus returns while m_checkingID is still set, so focus events caused by this do not
    // start another check.
    m_taxID->setFocus();
    m_checkingID = false;
    return false;
}

// A name another company file already has is pointed out before the file is made: the user goes on
// with the numbered name or stays to give another one.
bool NewCompanyInterview::nameIsFreeOrAccepted() {
    const QString taken = m_controller.takenCompanyFile();
    if (taken.isEmpty())
        return true;
    const QFileInfo file(taken);
    const QString folder = TFCompanyFiles::tallyfoldDir();
    // completeBaseName cuts only the last extension, so a company name with a dot in it stays
    // whole: from a file "Acme Ltd. West.ext" it gives "Acme Ltd. West", where baseName would give
    // "Acme Ltd".
    const QString numbered = QFileInfo(FirstFreeCompanyPath(folder, file.completeBaseName())).fileName();
    AlertRequest alert;
    alert.kind = 2;
    alert.message = QStringLiteral("A company file named \u201c%1\u201d is already in the folder %2.")
                        .arg(file.fileName(), QDir::toNativeSeparators(folder));
    alert.informativeText = QStringLiteral("The new company will be saved as \u201c%1\u201d. To give it "
                                           "another name, choose Cancel and change the company name.")
                                .arg(numbered);
    alert.hasInformativeText = true;
    alert.buttons = {QStringLiteral("Continue"), QStringLiteral("Cancel")};
    // Buttons are numbered from 1 in the order above, so Escape counts as Cancel and only an
    // answer of 1 goes on.
    alert.escapeButton = 2;
    alert.sheetParent = this;
    if (TFAlertPresenter().present(alert).button == 1)
        return true;
    // The name is selected as a whole, so that typing replaces it at once.
    m_name->setFocus();
    m_name->selectAll();
    return false;
}

// Saves what the current page needs saved before it is left forwards; pages 0, 3 and 4 have
// nothing to save here and succeed. On page 1 the tax ID is checked before the question about a
// taken name, and either can keep the user on the page before anything is saved. Those two have
// shown their own alert, so the error label is left alone.
bool NewCompanyInterview::runSaveHandler() {
    QString error;
    bool saved = true;
    if (m_page == 1) {
        if (!checkFederalID() || !nameIsFreeOrAccepted())
            return false;
        saved = m_controller.saveTab1(&error);
    } else if (m_page == 2) {
        saved = m_controller.saveTab2(&error);
    }
    showError(saved ? QString() : error);
    return saved;
}

// Moves one step forwards, or finishes on the last page. Nothing moves on when the save fails; the
// user stays on the page with the error shown.
void NewCompanyInterview::nextTab() {
    if (!m_next->isEnabled())
        return;
    if (!runSaveHandler())
        return;
    if (m_page >= 4) {
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("TF_JUST_RAN_NCSA"), true);
        finishClose(false);
        return;
    }
    // Comes after runSaveHandler, which clears the error label, so a message from here is still
    // visible on page 4. A failure does not stop the step to that page.
    if (m_page == 3)
        takeSalesTaxItems();
    // Sales tax is an optional side page: Continue goes 0, 1, 2, 4. Page 3 follows page 2 only if
    // the sales-tax button was pressed on page 1.
    const int next = m_page == 2 ? (m_taxPageAsked ? 3 : 4) : m_page + 1;
    // The wish holds for one step only; left set, it would send a later Continue from page 2 to
    // the sales-tax page again.
    m_taxPageAsked = false;
    if (next == 3)
        populateTab3();
    showPage(next);
}

// Sales-tax items made on the sales-tax page turn sales tax on, the first of them the most common one.
void NewCompanyInterview::takeSalesTaxItems() {
    // Without a model the sales-tax page was never filled, and without rows no item exists. In
    // both cases the sales-tax preferences stay as they are.
    if (!m_salesTaxModel || m_salesTaxModel->rowCount() == 0)
        return;
    Prefs* prefs = PrefGetPref();
    // The changes are made on a copy, so a failed write leaves the preferences in memory
    // untouched.
    Prefs changed(*prefs);
    changed.setSalesTaxEnabled(true);
    // A default item already chosen is kept; 0 stands for none, and only then does the first row
    // take its place.
    if (changed.defaultTaxItem() == 0)
        if (const store::ObjectPtr first = m_salesTaxModel->itemAt(0))
            changed.setDefaultTaxItem(int16_t(first->value(u"recNum").toInt()));
    // The file takes them first; the preferences in memory follow once it has.
    const auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(*connection);
    StorePrefsConnection prefsConnection(*connection);
    const bool written = PrefsWriteCompanyTo(prefsConnection, changed);
    const store::Error error =
        store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection, written);
    // Both are tested: the write itself can fail, and so can the end of the transaction after a
    // good write.
    if (!written || error.isSet()) {
        showError(QStringLiteral("Sales tax could not be turned on; turn it on later in the preferences."));
        return;
    }
    prefs->setSalesTaxEnabled(true);
    prefs->setDefaultTaxItem(changed.defaultTaxItem());
}

// Goes back without saving, as the fields have already written their values. From page 4 it leads
// to page 3 even if Continue had skipped that page, so the table is filled here too.
void NewCompanyInterview::previousTab() {
    if (m_page <= 0)
        return;
    // Only leaving the sales-tax page backwards sets this; Continue does not.
    if (m_page == 3)
        m_controller.didExitAdvanced = true;
    showError({});
    const int previous = m_page - 1;
    if (previous == 3)
        populateTab3();
    showPage(previous);
}

// The way to the sales-tax page from pages 1 and 2. It leaves the page just as Continue does and
// so has to pass the same checks and save. From page 1 it goes only as far as page 2 and notes the
// wish, which nextTab then follows to page 3.
void NewCompanyInterview::expertTab() {
    if (!m_expert->isEnabled() || !runSaveHandler())
        return;
    // The industry page comes first: its build makes the company the sales-tax items belong to.
    if (m_page == 1) {
        m_taxPageAsked = true;
        showPage(2);
        return;
    }
    populateTab3();
    showPage(3);
}

// Makes the model at the first visit and fetches again at later ones, so it can be called whenever
// the items may have changed.
void NewCompanyInterview::populateTab3() {
    if (!m_salesTaxModel) {
        m_salesTaxModel = std::make_unique<SalesTaxItemsModel>();
        m_salesTax->setModel(m_salesTaxModel.get());
        m_salesTax->setColumnWidth(0, 220);
        m_salesTax->setColumnWidth(1, 320);
    } else {
        m_salesTaxModel->refetch();
    }
}

void NewCompanyInterview::addSalesTaxItem() {
    if (!TFCompanyFileDoc::currentCompanyDoc())
        return;
    quint32 recNum = 0;
    quint32 delCount = 0;
    // The number is taken before the transaction begins, so when none is free there is nothing to
    // undo.
    if (!store::TFCoreDataAccessHelper::getRecNum(&recNum, &delCount, QStringLiteral("items"))) {
        showError(QStringLiteral("No record number is free for a new item."));
        return;
    }
    const auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(*connection);
    const store::ObjectPtr item = connection->managedObjectContext()->insert(QStringLiteral("items"));
    item->setValue(u"recNum", qint64(recNum));
    item->setValue(u"delCount", qint64(delCount));
    // SalesTaxItemsModel fetches items of type 10 only; with another type the new item would not
    // appear in the table.
    item->setValue(u"type", 10);
    // The record number makes the first name distinct: record 12 becomes "Sales Tax 12".
    item->setValue(u"name", QStringLiteral("Sales Tax %1").arg(recNum));
    item->setValue(u"desc", QStringLiteral("Sales Tax"));
    // The zero rate goes through BalType so that it is stored in the text form that the table
    // parses again.
    const BalType zero = NSString2Bal(QStringLiteral("0.00"));
    item->setValue(u"salesPrice", balTypeToCDString(&zero));
    const store::Error error = store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection, true);
    if (error.isSet()) {
        showError(QStringLiteral("The sales-tax item could not be saved. %1").arg(error.description()));
        populateTab3();
        return;
    }
    showError({});
    // The new row is shown before the edit window opens, so it is there even if that window cannot
    // be opened.
    populateTab3();
    // The user names the new item and gives its rate in its own edit window.
    openItemEditWindow(int16_t(recNum));
}

// Without a loaded item list only a message appears; the item itself is already saved and stays.
// After the list's edit call the table is read again, because name or rate may have changed.
void NewCompanyInterview::openItemEditWindow(int16_t recNum) {
    EdListType* list = gpItemList();
    if (!list) {
        showError(QStringLiteral(
            "The item list is not loaded yet; the item can be changed later in the Item List."));
        return;
    }
    EdListDoEdit(list, 0, recNum, 0, nullptr, this, true);
    releaseSheets();
    populateTab3();
}

// Has to run before the dialog is destroyed, since a QWidget deletes its children. Passing the old
// flags along keeps each one a window of the same type; setParent with the parent alone would
// clear the window type.
void NewCompanyInterview::releaseSheets() {
    // A window shown as a sheet over the interview stays its controller's, which frees it later: it
    // must not go with the interview's own widgets.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isWindow() && TFWindowController::controllerOf(child))
            child->setParent(nullptr, child->windowFlags());
}

// Does nothing before the table has its model or while no row is current.
void NewCompanyInterview::editSelectedTaxItem() {
    if (!m_salesTaxModel)
        return;
    if (const store::ObjectPtr item = m_salesTaxModel->itemAt(m_salesTax->currentIndex().row()))
        openItemEditWindow(int16_t(item->value(u"recNum").toInt()));
}

void NewCompanyInterview::deleteSelectedTaxItem() {
    if (!m_salesTaxModel)
        return;
    // Only the record number is taken from this object; the deletion itself finds the item through
    // the list.
    const store::ObjectPtr item = m_salesTaxModel->itemAt(m_salesTax->currentIndex().row());
    if (!item)
        return;
    // Through the item list, which asks the user first and keeps its own rules for deleting.
    EdListType* list = gpItemList();
    if (!list) {
        showError(QStringLiteral(
            "The item list is not loaded yet; the item can be deleted later in the Item List."));
        return;
    }
    EdListDoDelete(list, 0, int16_t(item->value(u"recNum").toInt()), true, true, this, nullptr);
    releaseSheets();
    // Read again whatever came of it: the user may have refused, in which case the same rows
    // return.
    populateTab3();
}

// Space is used up here, so the table does not also act on it. A lost focus is passed on even
// after an invalid ID, because the field still has to handle it for itself. A valid ID is left to
// editingFinished, which stores it.
bool NewCompanyInterview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_accounts && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        m_accountsModel->toggle(m_accounts->currentIndex().row());
        return true;
    }
    if (watched == m_taxID && event->type() == QEvent::FocusOut && !FederalIDIsValid(m_taxID->text())) {
        checkFederalID();
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

// The common end for Finish, Cancel and the close box. The first call decides the result, and
// later ones return at once.
void NewCompanyInterview::finishClose(bool cancelled) {
    if (m_closed)
        return;
    m_closed = true;
    // Only page 4 left without Cancel keeps the company. Finish there gives Accepted; Cancel
    // there, or the close box on page 2, gives Rejected.
    const bool kept = m_page > 3 && !cancelled;
    m_controller.windowWillClose(kept);
    // Destroying the model removes its observers, so list changes after this point no longer make
    // it fetch.
    m_salesTaxModel.reset();
    releaseSheets();
    done(kept ? QDialog::Accepted : QDialog::Rejected);
    SetRunningNewCompanyInterview(nullptr);
    // Counterpart of CloseCompanyToolbar in the constructor.
    ShowCompanyToolbar();
}

// Cancel (and Escape) makes nothing, on every page.
void NewCompanyInterview::reject() {
    finishClose(true);
}

// The close box on the last page keeps the company made.
void NewCompanyInterview::closeEvent(QCloseEvent* event) {
    finishClose(false);
    event->accept();
}

// Runs one interview from start to end and returns when all is settled. The order matters: the
// desktop is captured while its windows are still open, the preferences are copied before anything
// changes them, and what was there before is restored only after the dialog is gone.
void StartupInterview(bool closeFirst) {
    // A cancelled interview returns to the company that was open, also when New Company closed it.
    TFAppDelegate* delegate = TFAppDelegate::getAppDelegate();
    QString previous = delegate ? delegate->takeInterviewReturnFile() : QString();
    // A company open now takes precedence over the file the delegate had remembered.
    if (TFCompanyFileDoc::currentCompanyDoc())
        previous = TFCompanyFileDoc::currentCompanyDoc()->fileURL();
    // The open company's windows close (a refused close runs no interview); the company itself stays
    // open until the interview has made the new one, so that a cancelled interview leaves it as it was,
    // its windows opened again.
    const QVariantMap desktop = TFCompanyFileDoc::currentCompanyDoc() ? CaptureDesktop() : QVariantMap();
    // The windows are asked to close whether or not closeFirst is set, as it stands last in the
    // condition. A refusal ends the run only when closeFirst is true.
    if (TFCompanyFileDoc::currentCompanyDoc() && !CloseAllWindows(true, true, false) && closeFirst)
        return;
    // The reminders of the company the interview makes wait until it is done.
    centers::DisableReminders();
    Prefs* prefs = PrefGetPref();
    // Remembered now, because the current company can be a different one by the time the dialog
    // ends.
    const bool companyWasOpen = TFCompanyFileDoc::currentCompanyDoc() != nullptr;
    // The open company's own preferences come back when the interview is cancelled.
    const Prefs snapshot(*prefs);
    // With a company open, its preferences stay as the starting values; without one, the interview
    // starts from the defaults.
    if (!companyWasOpen)
        PrefsDefaultAll();
    // Comes after the snapshot, so that a cancelled interview also brings back the old setting.
    prefs->setCashBasis(false);
    NewCompanySetupController controller;
    if (companyWasOpen) {
        // Gives the controller the file and preferences of the company that stays open. They are a
        // copy, as the shared preferences change while the user types.
        controller.keptCompanyFile = TFCompanyFileDoc::currentCompanyDoc()->fileURL();
        controller.keptCompanyPrefs = std::make_shared<const Prefs>(snapshot);
    }
    SetRunningNewCompanyInterview(&controller);
    // With no company open, one is created before the first page shows. If that fails,
    // createdNewFile is left untouched and the dialog opens all the same.
    if (!companyWasOpen) {
        QString error;
        if (controller.createNewCompany(&error))
            controller.createdNewFile = true;
    }
    int result = QDialog::Rejected;
    {
        // The inner block destroys the dialog before the steps below open any windows, and before
        // the controller it refers to.
        NewCompanyInterview window(controller);
        result = window.exec();
    }
    // finishClose has done this already; repeated here, it holds however exec() returned, so no
    // pointer to the local controller remains.
    SetRunningNewCompanyInterview(nullptr);
    // The values are copied back into the same shared object, so pointers to it stay valid. This
    // is done only if a company was open before and one still is.
    if (companyWasOpen && result != QDialog::Accepted && TFCompanyFileDoc::currentCompanyDoc())
        prefs->copyFrom(snapshot);
    if (TFCompanyFileDoc::currentCompanyDoc())
        prefs->setTejStartupDone(true);
    // No return lies between DisableReminders and this line, so accepted and cancelled runs both
    // switch the reminders on again.
    centers::EnableReminders(true);
    // The company made shows its home page now, once, as a company's first open does; the files the
    // interview opened on its way showed none.
    if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        doc && result == QDialog::Accepted && !doc->companyUUID().isEmpty()) {
        UserDefaults::standardUserDefaults().setObject(
            QStringLiteral("didAutoShowHomePage_%1").arg(doc->companyUUID()), true);
        DoMenuCommand(MenuCmd::HomePage, nullptr);
    }
    // The earlier file is opened only when the interview was not accepted, nothing is open now and
    // the file still exists.
    if (delegate && result != QDialog::Accepted && !TFCompanyFileDoc::currentCompanyDoc() &&
        !previous.isEmpty() && QFileInfo::exists(previous))
        delegate->applicationOpenFile(previous);
    // The company opened again from its file has none of them: they had closed before it did.
    const QList<QWidget*> shown = CompanyWindowArea::frontToBack();
    // Windows come back only for the same company file and only if none is visible, so none opens
    // twice. If company A was open and the user cancels on page 1, A is still current, its path
    // equals previous, and its captured desktop returns.
    if (const TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        result != QDialog::Accepted && doc && doc->fileURL() == previous &&
        std::none_of(shown.begin(), shown.end(), [](const QWidget* w) { return w->isVisible(); }))
        ReopenDesktop(desktop);
    // Left to the end, when it is settled whether a company is open.
    if (delegate)
        delegate->noCompanyOpenChecker();
}

// Connects the interview to the application through its hooks. Any kind other than 0 means
// closeFirst, where a refused closing of windows stops the interview. The functions capture
// nothing, so they stay valid after this returns.
void InstallNewCompanyInterview(TFAppDelegate& delegate) {
    ShellHooks& hooks = delegate.hooks();
    hooks.startupInterview = [](int kind) { StartupInterview(kind != 0); };
    hooks.newCompanyInterviewOpen = [] { return RunningNewCompanyInterview() != nullptr; };
}

} // namespace setup
