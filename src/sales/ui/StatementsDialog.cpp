/*
 * Builds the Create Statements dialog and moves its choices between the controls, a StmtEdit
 * record and the stored preferences. The record is loaded before the controls exist, awake()
 * copies it into them, and saveWindowChanges() reads them back before anything is printed or
 * mailed. Both output paths then give the record to the statement job, prepare first and print
 * after. The print manager, the preferences and the most recent template are shared with the rest
 * of the program. The menu and the designer reach the dialog through handlers set by
 * InstallStatementsDialog(), and template notices refresh the pop-up while it is open.
 */
#include "sales/ui/StatementsDialog.h"

#include "app/document/FormwrightServer.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "core/values/DateText.h"
#include "lists/engine/EdListSelect.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintMgr.h"
#include "printing/ui/MultipleFormsWindow.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "sales/other/FinChrgForm.h"
#include "sales/salesforms/InvoiceCommands.h"
#include "sales/salesforms/SalesTemplates.h"
#include "sales/ui/ListChoices.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

using namespace salesui;

// The form type of statements: it picks the templates for the pop-up, tells the designer what to
// create or edit, and filters the template notices.
constexpr int kStatementForms = 6;
constexpr int16_t kStatementView = 25;

// A QPointer turns null by itself once the dialog is deleted. Qt deletes a closed dialog a little
// later, so until then the pointer can still give a hidden one; callers that need a usable dialog
// also test isVisible().
QPointer<PrintStatementsWindowController>& openDialog() {
    static QPointer<PrintStatementsWindowController> d;
    return d;
}

// Asked for anew at each use because it hangs on the current company document; null when no
// company is open, and callers then leave out what needs the designer.
TFFormwrightServer* designerLink() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? doc->formwrightServer() : nullptr;
}

// Outlives the dialog. The constructor seeds it from the record and a real choice in the pop-up
// updates it, so there is a template to go back to after "New Template...".
int32_t& mostRecentTemplate() {
    static int32_t recNum = 0;
    return recNum;
}

// Stops at the first name that is present, not deleted and of type 0, the same type that fills the
// customer pop-up. Record numbers start at 1, and empty slots fail the cast and are skipped.
bool hasCustomers() {
    EdListType* list = EdListTypeToList(kNamesListID);
    if (!list)
        return false;
    for (int16_t r = 1; r <= list->HighestUsedRecNum(); ++r)
        if (const auto* n = dynamic_cast<const Name*>(list->GetElement(r));
            n && !n->GetDeleted() && n->type == 0)
            return true;
    return false;
}

// Each button's id is its position in titles, and those ids are what the record stores. Reordering
// the titles would therefore change the meaning of choices already saved.
QButtonGroup* radios(QWidget* owner, QBoxLayout* layout, const QStringList& titles) {
    auto* group = new QButtonGroup(owner);
    for (int i = 0; i < titles.size(); ++i) {
        auto* b = new QRadioButton(titles[i], owner);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    return group;
}

QDateEdit* dateField(QWidget* owner, const char* name) {
    auto* d = new QDateEdit(owner);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(DateEditDisplayFormat());
    return d;
}

} // namespace

PrintStatementsWindowController* PrintStatementsWindowController::openWindow() {
    return openDialog().data();
}

// Keeps to one visible dialog. For a new one the connection, the A/R account and the customers are
// checked in that order, so at most one warning appears and nothing is built when a check fails.
PrintStatementsWindowController* PrintStatementsWindowController::printStatementsWindow() {
    if (PrintStatementsWindowController* d = openWindow(); d && d->isVisible()) {
        d->raise();
        d->activateWindow();
        return d;
    }
    std::shared_ptr<TFConnection> connection = store::TFCoreDataAccessHelper::newEditConnection();
    if (!connection || !connection->managedObjectContext())
        return nullptr;
    const int16_t account = StatementARAccount(*connection);
    if (account <= 0) {
        TFWarnMsg(922);
        return nullptr;
    }
    if (!hasCustomers()) {
        TFWarnMsg(107);
        return nullptr;
    }
    // The dialog takes over the connection and holds it as long as it lives.
    auto* d =
        new PrintStatementsWindowController(std::move(connection), account, QApplication::activeWindow());
    // Nobody else owns the dialog, so closing it must also delete it; the pointer in openDialog()
    // then clears itself.
    d->setAttribute(Qt::WA_DeleteOnClose);
    openDialog() = d;
    d->show();
    return d;
}

// The controls are made and connected first, then awake() fills them, and the notice observers
// come last, so a template notice finds a filled pop-up. The record is loaded in the initializer
// list because the body already reads its template.
PrintStatementsWindowController::PrintStatementsWindowController(std::shared_ptr<TFConnection> connection,
                                                                 int16_t account, QWidget* parent)
    : QDialog(parent), connection_(std::move(connection)), edit_(LoadStatementChoices(account)) {
    setObjectName(QStringLiteral("statementsDialog"));
    setWindowTitle(QStringLiteral("Create Statements"));
    setWindowFlag(Qt::Window);
    mostRecentTemplate() = edit_.templateRecNum;
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    accounts_ = new QComboBox(this);
    accounts_->setObjectName(QStringLiteral("arAccount"));
    templates_ = new QComboBox(this);
    templates_->setObjectName(QStringLiteral("template"));
    auto* customize = new QPushButton(QStringLiteral("Customize\u2026"), this);
    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(templates_, 1);
    templateRow->addWidget(customize);
    date_ = dateField(this, "statementDate");
    top->addRow(QStringLiteral("A/R account:"), accounts_);
    top->addRow(QStringLiteral("Template:"), templateRow);
    top->addRow(QStringLiteral("Statement date:"), date_);
    layout->addLayout(top);

    auto* period = new QGroupBox(QStringLiteral("Statements for"), this);
    auto* periodLayout = new QVBoxLayout(period);
    kind_ = radios(this, periodLayout,
                   {QStringLiteral("Statement period"),
                    QStringLiteral("All open transactions as of the statement date")});
    from_ = dateField(this, "fromDate");
    to_ = dateField(this, "toDate");
    auto* dates = new QHBoxLayout;
    dates->addWidget(from_);
    dates->addWidget(to_);
    // The two radio buttons sit at positions 0 and 1, so inserting at 1 puts the dates right under
    // "Statement period" and pushes the second button below them.
    periodLayout->insertLayout(1, dates);
    pastDue_ = new QCheckBox(QStringLiteral("Include only transactions over this many days past due:"), this);
    days_ = new QSpinBox(this);
    days_->setRange(0, 999);
    auto* pastDueRow = new QHBoxLayout;
    pastDueRow->addWidget(pastDue_);
    pastDueRow->addWidget(days_);
    periodLayout->addLayout(pastDueRow);
    layout->addWidget(period);

    auto* who = new QGroupBox(QStringLiteral("Customers"), this);
    auto* whoLayout = new QVBoxLayout(who);
    // The ids 0 to 3 go into whoseStatements as they are: 0 all, 1 selected, 2 one customer, 3 by
    // type.
    whose_ = radios(this, whoLayout,
                    {QStringLiteral("All customers"), QStringLiteral("Selected customers"),
                     QStringLiteral("One customer"), QStringLiteral("Customers of type")});
    select_ = new QPushButton(QStringLiteral("Select\u2026"), this);
    customer_ = new QComboBox(this);
    customer_->setObjectName(QStringLiteral("oneCustomer"));
    customerType_ = new QComboBox(this);
    customerType_->setObjectName(QStringLiteral("customerType"));
    auto* whoChoices = new QHBoxLayout;
    whoChoices->addWidget(select_);
    whoChoices->addWidget(customer_, 1);
    whoChoices->addWidget(customerType_, 1);
    whoLayout->addLayout(whoChoices);
    auto* perRow = new QHBoxLayout;
    onePer_ = radios(this, perRow,
                     {QStringLiteral("One statement per customer"), QStringLiteral("One statement per job")});
    whoLayout->addLayout(perRow);
    layout->addWidget(who);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* grid = new QGridLayout(options);
    detail_ = new QCheckBox(QStringLiteral("Show invoice item details"), this);
    zip_ = new QCheckBox(QStringLiteral("Print statements in ZIP code order"), this);
    dueDates_ = new QCheckBox(QStringLiteral("Print due dates"), this);
    zero_ = new QCheckBox(QStringLiteral("Skip zero balances"), this);
    lessThan_ = new QCheckBox(QStringLiteral("Skip balances less than"), this);
    minimum_ = new QLineEdit(this);
    minimum_->setObjectName(QStringLiteral("minimumAmount"));
    noActivity_ = new QCheckBox(QStringLiteral("Skip customers with no activity"), this);
    inactive_ = new QCheckBox(QStringLiteral("Skip inactive customers"), this);
    grid->addWidget(detail_, 0, 0);
    grid->addWidget(zip_, 1, 0);
    grid->addWidget(dueDates_, 2, 0);
    grid->addWidget(zero_, 0, 1);
    auto* less = new QHBoxLayout;
    less->addWidget(lessThan_);
    less->addWidget(minimum_);
    grid->addLayout(less, 1, 1);
    grid->addWidget(noActivity_, 2, 1);
    grid->addWidget(inactive_, 3, 1);
    layout->addWidget(options);

    auto* buttons = new QHBoxLayout;
    auto* finance = new QPushButton(QStringLiteral("Finance Charges\u2026"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    email_ = new QPushButton(QStringLiteral("E-mail"), this);
    print_ = new QPushButton(QStringLiteral("Print"), this);
    print_->setDefault(true);
    buttons->addWidget(finance);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(email_);
    buttons->addWidget(print_);
    layout->addLayout(buttons);

    // idClicked comes only from a click, not from setChecked(), which is why awake() calls
    // selectStatements() and selectCustomers() itself.
    connect(kind_, &QButtonGroup::idClicked, this, [this](int) { selectStatements(); });
    connect(pastDue_, &QCheckBox::toggled, this, [this](bool on) { days_->setEnabled(on); });
    connect(lessThan_, &QCheckBox::toggled, this, [this](bool on) { minimum_->setEnabled(on); });
    connect(whose_, &QButtonGroup::idClicked, this, [this](int) { selectCustomers(); });
    connect(select_, &QPushButton::clicked, this, &PrintStatementsWindowController::selectCustomersButton);
    connect(accounts_, &QComboBox::activated, this,
            [this](int) { edit_.arAccount = ChosenEntry(accounts_); });
    connect(templates_, &QComboBox::activated, this, [this](int) {
        // "New Template..." keeps the last template until the designer's new one is listed.
        if (templates_->currentData().toInt() == kNewTemplateValue) {
            // The entry's value is a marker and not a template, so it must reach neither the
            // record nor the preferences; the return below skips both.
            edit_.templateRecNum = mostRecentTemplate();
            // setCurrentIndex() does not emit activated, so this handler does not run again. If
            // the template is not listed, findData() gives -1 and the first entry is shown.
            templates_->setCurrentIndex(std::max(0, templates_->findData(edit_.templateRecNum)));
            if (TFFormwrightServer* link = designerLink())
                link->newDocumentWithFormType(QString::number(kStatementForms));
            return;
        }
        edit_.templateRecNum = templates_->currentData().toInt();
        UserDefaults::standardUserDefaults().setObject(kMostRecentStatementTemplate, edit_.templateRecNum);
        mostRecentTemplate() = edit_.templateRecNum;
    });
    // The designer edits the chosen template when its link is there.
    connect(customize, &QPushButton::clicked, this, [this] {
        // The hook may be unset. A record number below 0 stands for no template and is passed on
        // as 0.
        if (salesFormHooks().editTemplate)
            salesFormHooks().editTemplate(edit_.templateRecNum < 0 ? 0 : edit_.templateRecNum,
                                          kStatementForms);
    });
    // Uses the account now showing in the pop-up, whether or not it has been saved.
    connect(finance, &QPushButton::clicked, this, [this] { AssessFinanceCharges(ChosenEntry(accounts_)); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(print_, &QPushButton::clicked, this, &PrintStatementsWindowController::printStatements);
    connect(email_, &QPushButton::clicked, this, &PrintStatementsWindowController::emailStatements);
    awake();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The callbacks capture this, so every token is kept for the destructor to remove.
    for (QStringView name : {NOTIFY_LAYOUTADDED, NOTIFY_LAYOUTCHANGED, NOTIFY_LAYOUTDELETED})
        observers_.push_back(
            center.addObserver(name, [this](const TFNotice& notice) { handleTemplatesChanged(notice); }));
    customize->setEnabled(bool(salesFormHooks().editTemplate));
}

// Rebuilds the pop-up and selects the chosen template, or the first entry if it is not listed.
// With an empty list the index stays -1, which callers test before reading the data. clear() drops
// the old selection, so the choice has to be passed in.
void PrintStatementsWindowController::fillTemplates(int32_t chosen) {
    templates_->clear();
    for (const TemplatePickItem& item : RebuildTemplatePickList(nullptr, chosen, kStatementForms)) {
        // The text "(-" marks a separator line. "New Template..." is listed only when there is a
        // designer link to carry it out.
        if (item.text == QLatin1String("(-"))
            templates_->insertSeparator(templates_->count());
        else if (item.value != kNewTemplateValue || designerLink())
            templates_->addItem(item.text, item.value);
    }
    templates_->setCurrentIndex(std::max(0, templates_->findData(chosen)));
}

// Copies the record into the controls. The order matters: the two select functions read the
// checked buttons, so each runs after its own group is set.
void PrintStatementsWindowController::awake() {
    FillChoice<Accnt>(accounts_, kAccntsListID, [](const Accnt& a) { return a.type == 1; });
    ShowChoice(accounts_, edit_.arAccount);
    FillChoice<Name>(customer_, kNamesListID, [](const Name& n) { return n.type == 0; });
    ShowChoice(customer_, edit_.oneCustomer);
    FillChoice<NType>(customerType_, kCustomerTypesListID, [](const NType&) { return true; });
    fillTemplates(edit_.templateRecNum);
    date_->setDate(DateToQDate(edit_.statementDate));
    from_->setDate(DateToQDate(edit_.from));
    to_->setDate(DateToQDate(edit_.to));
    // Any stored kind other than 1 shows as the statement period, so a button is always checked.
    kind_->button(edit_.kind == 1 ? 1 : 0)->setChecked(true);
    pastDue_->setChecked(edit_.pastDueOnly);
    days_->setValue(edit_.daysPastDue);
    // Also corrects the days field, which the toggled handler may just have enabled: with kind 0
    // and pastDueOnly set, the box is checked but the field ends up disabled.
    selectStatements();
    // Limits the stored value to the last button; a 7 would select id 3 instead of asking for a
    // button that does not exist.
    whose_->button(std::min<int>(edit_.whoseStatements, 3))->setChecked(true);
    selectCustomers();
    onePer_->button(edit_.onePer == 1 ? 1 : 0)->setChecked(true);
    detail_->setChecked(edit_.showDetail);
    zip_->setChecked(edit_.byZip);
    dueDates_->setChecked(edit_.dueDates);
    zero_->setChecked(edit_.suppressZero);
    lessThan_->setChecked(edit_.suppressLessThan);
    minimum_->setText(Money2NSString(edit_.minimum, 0));
    // Needed although toggled is connected: the box starts unchecked, so setChecked(false) changes
    // nothing, sends no signal and would leave the field enabled.
    minimum_->setEnabled(edit_.suppressLessThan);
    noActivity_->setChecked(edit_.suppressNoActivity);
    // For selected customers or one customer, selectCustomers() has just cleared this box, and the
    // stored value must not check it again.
    if (whose_->checkedId() != 1 && whose_->checkedId() != 2)
        inactive_->setChecked(edit_.suppressInactive);
    // Both steps of the job must be set. The print and e-mail handlers call them without a test,
    // so the buttons are disabled when either is absent.
    const bool job = statementJob().prepare && statementJob().print;
    print_->setEnabled(job);
    email_->setEnabled(job);
    if (!job) {
        print_->setToolTip(QStringLiteral("Statements cannot be printed yet."));
        email_->setToolTip(print_->toolTip());
    }
}

// The dates belong to the period and the past-due filter to open transactions, so one pair is
// enabled at a time. The days field also needs its box checked: kind 1 with the box off leaves it
// disabled.
void PrintStatementsWindowController::selectStatements() {
    const bool period = kind_->checkedId() == 0;
    from_->setEnabled(period);
    to_->setEnabled(period);
    pastDue_->setEnabled(!period);
    days_->setEnabled(!period && pastDue_->isChecked());
}

// Enables only the control that belongs to the chosen button. Ids 1 and 2 name customers directly,
// so skipping inactive ones is cleared and disabled; going back to 0 or 3 enables the box but
// leaves it unchecked.
void PrintStatementsWindowController::selectCustomers() {
    const int tag = whose_->checkedId();
    select_->setEnabled(tag == 1);
    customer_->setEnabled(tag == 2);
    customerType_->setEnabled(tag == 3);
    if (tag == 1 || tag == 2)
        inactive_->setChecked(false);
    inactive_->setEnabled(tag == 0 || tag == 3);
}

void PrintStatementsWindowController::selectCustomersButton() {
    EdListResCritType crit;
    if (!crit.loadDefaultCritResource(kNamesListID, 1))
        return;
    // The selection is kept in the record alone, with no control showing it, so
    // saveWindowChanges() leaves it as it is. The current one is passed in as the starting point.
    int16_t outcome = 0;
    edit_.selection = EdListSelectMulti(crit, this, edit_.selection, GetIndNSString(1000, 178),
                                        GetIndNSString(1000, 179), &outcome, false);
}

// Repeats the checks made on opening, because the dialog is not modal and the lists can change
// while it is open. It also writes the shown account into the record.
bool PrintStatementsWindowController::validateWindow() {
    edit_.arAccount = ChosenEntry(accounts_);
    if (edit_.arAccount <= 0) {
        TFWarnMsg(110, this);
        return false;
    }
    if (!hasCustomers()) {
        TFWarnMsg(107, this);
        return false;
    }
    return true;
}

// A negative templateRecNum means the template in the pop-up, which is then remembered as the most
// recent; any other number is used for this run without being remembered. With (12, true) the
// record gets template 12, whoseStatements 2 and the first customer in the pop-up, while the radio
// buttons on screen stay as they were.
bool PrintStatementsWindowController::saveWindowChanges(int32_t templateRecNum, bool firstCustomer) {
    // Parsed before anything else is touched, so a bad amount leaves both the record and the
    // preferences unchanged.
    BalType minimum;
    if (!ParseStatementMinimum(minimum_->text(), &minimum)) {
        TFWarnMsg(
            QStringLiteral("Enter the smallest balance that gets a statement as a positive whole amount."),
            this);
        return false;
    }
    if (templateRecNum < 0) {
        edit_.templateRecNum = templates_->currentIndex() >= 0 ? templates_->currentData().toInt() : -1;
        UserDefaults::standardUserDefaults().setObject(kMostRecentStatementTemplate, edit_.templateRecNum);
    } else {
        edit_.templateRecNum = templateRecNum;
    }
    // Without customers in the pop-up the first customer becomes 0.
    edit_.oneCustomer = firstCustomer ? (customer_->count() > 0 ? int16_t(customer_->itemData(0).toInt()) : 0)
                                      : ChosenEntry(customer_);
    edit_.arAccount = ChosenEntry(accounts_);
    UserDefaults::standardUserDefaults().setObject(kLastSelectedARAccount, int(edit_.arAccount));
    edit_.customerType = ChosenEntry(customerType_);
    edit_.statementDate = DateFromQDate(date_->date());
    edit_.from = DateFromQDate(from_->date());
    edit_.to = DateFromQDate(to_->date());
    edit_.whoseStatements = uint8_t(firstCustomer ? 2 : whose_->checkedId());
    edit_.onePer = uint8_t(onePer_->checkedId());
    edit_.kind = int16_t(kind_->checkedId());
    edit_.pastDueOnly = pastDue_->isChecked();
    edit_.daysPastDue = int16_t(days_->value());
    edit_.showDetail = detail_->isChecked();
    edit_.byZip = zip_->isChecked();
    edit_.dueDates = dueDates_->isChecked();
    edit_.suppressZero = zero_->isChecked();
    edit_.suppressLessThan = lessThan_->isChecked();
    edit_.minimum = minimum;
    // Shows the amount as it was understood, in the standard format.
    minimum_->setText(Money2NSString(minimum, 0));
    edit_.suppressNoActivity = noActivity_->isChecked();
    edit_.suppressInactive = inactive_->isChecked();
    // A period entered backwards is used the right way round.
    if (edit_.to < edit_.from)
        std::swap(edit_.from, edit_.to);
    // Only the record is put in order; the date fields keep what was entered. 31 March to 1 March
    // stays that way on screen but is stored as 1 March to 31 March. A failed store makes the
    // whole call false, and callers then do not print.
    return StoreStatementChoices(edit_);
}

// The record has to be complete before prepare() sees it, and print() runs only if prepare()
// succeeds. Each failure returns with the dialog still open, so the choices can be changed.
void PrintStatementsWindowController::printStatements() {
    mSingleStatementPrint = false;
    if (!validateWindow() || !saveWindowChanges(-1, false))
        return;
    if (!statementJob().prepare(edit_)) {
        TFWarnMsg(108);
        return;
    }
    // Must come before the next line, which uses gPrintMgr.
    InitTFPrintMgr();
    gPrintMgr->printMode = 4;
    // The second argument is 0 for paper and 1 for e-mail.
    postPrintFormConfirmation(statementJob().print(edit_, 0, this));
}

void PrintStatementsWindowController::emailStatements() {
    mSingleStatementPrint = false;
    // The print manager is needed at once here, since the test for another job reads its
    // printView. That test comes first so that a refused e-mail run saves no choices.
    InitTFPrintMgr();
    if (gPrintMgr->printView) {
        AlertRequest request;
        request.kind = 2;
        request.message = QStringLiteral("You have another outstanding print job.");
        request.informativeText =
            QStringLiteral("Make sure to complete the other print job before initiating this email job.");
        request.hasInformativeText = true;
        request.buttons = {QStringLiteral("OK")};
        request.sheetParent = this;
        TFAlertPresenter().present(request);
        return;
    }
    if (!validateWindow() || !saveWindowChanges(-1, false))
        return;
    // By this point the choices are already stored, so stopping here still keeps them.
    if (!EmailForFormView(kStatementView, this))
        return;
    if (!statementJob().prepare(edit_)) {
        TFWarnMsg(108);
        return;
    }
    // Closes directly and not through postPrintFormConfirmation(), so mailing leaves the last
    // statement date in the preferences unchanged.
    if (statementJob().print(edit_, 1, this))
        close();
}

// The designer calls this without going through the Print button, so prepare is tested before it
// is called. Saving comes before validating here, so the one-customer choice is stored even if
// validation then stops the print.
void PrintStatementsWindowController::printFirstCustomerStatementWith(int32_t templateRecNum) {
    if (!saveWindowChanges(templateRecNum, true) || !validateWindow() || !statementJob().prepare ||
        !statementJob().prepare(edit_))
        return;
    // Set before printing because postPrintFormConfirmation() reads it to decide whether the
    // dialog stays open.
    mSingleStatementPrint = true;
    InitTFPrintMgr();
    gPrintMgr->printMode = 4;
    postPrintFormConfirmation(statementJob().print(edit_, 0, this));
}

// A failed print changes nothing and leaves the dialog up.
void PrintStatementsWindowController::postPrintFormConfirmation(bool success) {
    if (!success)
        return;
    // The date kept is the end of the period after any swap, not the statement date.
    PrefGetPref()->setLastStmtDate(edit_.to);
    PrefsWriteAll(0);
    // A single statement printed for the designer leaves the dialog open for further work.
    if (!mSingleStatementPrint)
        close();
}

// Without this a later template notice would call into a deleted dialog.
PrintStatementsWindowController::~PrintStatementsWindowController() {
    for (uint64_t token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
}

// Runs for added, changed and deleted templates of every form type, and refills the pop-up each
// time.
void PrintStatementsWindowController::handleTemplatesChanged(const TFNotice& notice) {
    intptr_t recNum = 0, formType = 0;
    GetNotifyParms(notice, &recNum, &formType);
    // Templates of other forms leave the choice alone.
    if (formType == kStatementForms && notice.name != NOTIFY_LAYOUTDELETED)
        edit_.templateRecNum = int32_t(recNum);
    fillTemplates(edit_.templateRecNum);
    // Reads the choice back because fillTemplates() may have fallen to the first entry: if
    // template 7 is no longer listed and the list starts with 3, the record becomes 3. An empty
    // list gives -1.
    edit_.templateRecNum = templates_->currentIndex() >= 0 ? templates_->currentData().toInt() : -1;
}

void PrintStatementsWindowController::templatesDidChange() {
    // Taken before the refill, which clears the pop-up. The record is not updated here;
    // saveWindowChanges() reads the pop-up again when it is called with a negative template
    // number.
    const int32_t chosen = templates_->currentIndex() >= 0 ? templates_->currentData().toInt() : -1;
    fillTemplates(chosen);
}

// Has to run once before the menu command or the designer can reach the dialog.
void InstallStatementsDialog() {
    MenuCommandHandlers::shared().setHandler(QStringLiteral("PrintStatementsWindow"), [](int32_t) {
        PrintStatementsWindowController::printStatementsWindow();
    });
    // The designer prints a statement template through the dialog: the open one, else a new one.
    FormwrightServices& designer = FormwrightHooks();
    designer.printFirstCustomerStatementWith = [](int32_t templateRecNum) {
        // Null means the dialog could not be opened, for instance without an A/R account or
        // customers, and nothing is printed.
        if (PrintStatementsWindowController* d = PrintStatementsWindowController::printStatementsWindow())
            d->printFirstCustomerStatementWith(templateRecNum);
    };
    // A print from the designer may have saved a template: the pop-up lists it.
    designer.statementPrintDidComplete = [] {
        // Refreshes a visible dialog only and never opens one; a closed dialog still waiting to be
        // deleted is passed over.
        if (PrintStatementsWindowController* d = PrintStatementsWindowController::openWindow();
            d && d->isVisible())
            d->templatesDidChange();
    };
}
