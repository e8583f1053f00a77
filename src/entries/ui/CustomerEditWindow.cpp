// The customer's and job's own part of the name window: the layout by kind (a customer that is its own
// job, a customer with jobs, a job), the ship-to address, the opening balance of a new customer, the
// additional information, the job information and the merchant service's payment tab.

#include "core/base/AlertService.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "entries/NameKinds.h"
#include "entries/TFEdListComboBoxDataSource.h"
#include "entries/ui/NameEditWindow.h"
#include "entries/ui/NameKindPages.h"
#include "entries/ui/TFComboBox.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace entries {

namespace {

// Looks texts up under one fixed translation context, which must stay the same for existing
// translations to be found.
QString tr(const char* text) {
    return QCoreApplication::translate("CustomerEditWindow", text);
}

// Statuses 1 to 5 take their names from the preferences; 0 is "None".
constexpr int kJobStatusCount = 5;
// The rep picker lists the employees (view 3 of the names) and takes an employee (name type 2).
constexpr int16_t kEmployeesView = 3;
// employeeNamed checks this type on the record it finds, so a name of another type is not accepted
// as a rep.
constexpr int16_t kEmployeeType = 2;

// Builds and fills the customer fields inside a NameEditWindow. The build methods create the
// widgets and connect them so that an edit goes straight into the window's entry and then calls
// edited(); load() goes the other way, from entry to widgets. Widgets that a layout lacks stay
// null, and load() and finishEditing() use that to tell which layout they have. build() has to run
// before load() or setMerchantServiceActive().
class CustomerPage : public NameKindPage {
public:
    // The layout is settled here once and does not follow later changes of the entry. A job sets
    // both flags, a customer that is its own job sets only m_jobInfo, and a customer with separate
    // jobs sets neither, which gives JobEdit, CustomerJobEdit and CustomerEdit in layoutName().
    explicit CustomerPage(NameEditWindow& window) : NameKindPage(window) {
        const Customer* c = customer();
        m_job = c && !c->getIsCustomer();
        m_jobInfo = m_job || (c && c->getIsCustomerAndJob());
    }

    QString layoutName() const override {
        return m_job       ? QStringLiteral("JobEdit")
               : m_jobInfo ? QStringLiteral("CustomerJobEdit")
                           : QStringLiteral("CustomerEdit");
    }
    QString newTitle() const override { return m_job ? tr("New Job") : tr("New Customer"); }

    // The payment tab comes last because its position counts the tabs added before it.
    void build(QTabWidget* tabs, QFormLayout* addressForm) override {
        m_tabs = tabs;
        buildAddress(addressForm);
        buildAdditional(AddTabPage(tabs, QStringLiteral("Additional Info")));
        if (m_jobInfo)
            buildJobInfo(AddTabPage(tabs, QStringLiteral("Job Info")));
        setMerchantServiceActive(MerchantServiceActive());
    }

    // The stored pointer is only compared until it proves to be the current preferences object. If
    // the preferences have been replaced since buildJobInfo(), the old object may no longer exist
    // and must not be called.
    ~CustomerPage() override {
        if (m_prefs && PrefGetPref() == m_prefs)
            m_prefs->removeObserver(m_prefsToken);
    }

    void load() override;
    bool finishEditing() override;
    // A synced job gives no fields at all; in the other cases the list is the same whether synced
    // or not.
    QStringList syncedFieldNames(bool synced) const override {
        if (synced && m_job)
            return {};
        return {"name",      "prefix", "firstName",   "middleInitial",     "lastName",
                "mainPhone", "email",  "companyName", "shipToAddressBlob", "addressBlob"};
    }

    // The payment tab comes from the merchant service's card view; with none it is empty.
    void setMerchantServiceActive(bool active) override {
        // Gives -1 both before the tab's widget is first made and while the tab is taken out, so
        // repeated calls with the same state change nothing.
        const int at = m_tabs->indexOf(m_paymentTab);
        if (!active) {
            if (at >= 0)
                m_tabs->removeTab(at);
            // QTabWidget::removeTab does not delete the page, so m_paymentTab stays valid and the
            // same widget is inserted again on the next activation.
            return;
        }
        if (at >= 0)
            return;
        if (!m_paymentTab) {
            m_paymentTab = new QWidget(m_tabs);
            m_paymentTab->setObjectName(QStringLiteral("Payment Info"));
        }
        // The position is one further along when build() has added the Job Info tab, so that the
        // payment tab follows it.
        m_tabs->insertTab(m_jobInfo ? 3 : 2, m_paymentTab, QStringLiteral("Payment Info"));
    }

private:
    // Asked of the window at each use and not cached, so the signal handlers work on the entry the
    // window holds at that moment. Null when there is no entry or it is not a customer.
    Customer* customer() const { return dynamic_cast<Customer*>(m_window.entry()); }
    // The Name record inside the same entry. Some fields are written here directly, others through
    // the Customer setters; both end in edited().
    Name* record() const { return m_window.entry() ? m_window.entry()->name_() : nullptr; }
    // Handlers call this after the entry has been changed, so the window finds the new value in
    // place.
    void edited() { m_window.kindEdited(); }

    void buildAddress(QFormLayout* form);
    void buildAdditional(QFormLayout* form);
    void buildJobInfo(QFormLayout* form);
    void rebuildJobStatus();
    void shipToEdited();
    void copyBillTo();

    bool m_job = false;
    bool m_jobInfo = false;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_paymentTab = nullptr;
    // Filled by the AddListCombo calls; the page owns these sources, so they live as long as it
    // does.
    std::vector<std::unique_ptr<TFEdListComboBoxDataSource>> m_sources;
    // Null unless the entry is a job.
    TFComboBox* m_parent = nullptr;
    QPlainTextEdit* m_shipTo = nullptr;
    // Null unless the entry is a new customer. finishEditing() takes null to mean there is no
    // opening balance to check.
    QLineEdit* m_opening = nullptr;
    TFDateField* m_asOf = nullptr;
    TFComboBox* m_type = nullptr;
    TFComboBox* m_terms = nullptr;
    TFComboBox* m_rep = nullptr;
    static const Name* employeeNamed(const QString& text);
    QString repName() const;
    TFComboBox* m_taxItem = nullptr;
    QCheckBox* m_taxable = nullptr;
    QLineEdit* m_limit = nullptr;
    QLineEdit* m_resale = nullptr;
    // Null without the Job Info tab, as are the date, description and job type fields below.
    QComboBox* m_status = nullptr;
    // The preferences object the observer was added to, kept with its token so the destructor can
    // remove it from that same object.
    Prefs* m_prefs = nullptr;
    int m_prefsToken = 0;
    std::unique_ptr<NotificationForwarder> m_prefsNotice;
    TFDateField* m_start = nullptr;
    TFDateField* m_projected = nullptr;
    TFDateField* m_end = nullptr;
    QLineEdit* m_description = nullptr;
    TFComboBox* m_jobType = nullptr;
};

// Adds to the address form the parent picker for a job, the ship-to block with its two buttons,
// and the opening balance with its date for a new customer.
void CustomerPage::buildAddress(QFormLayout* form) {
    QWidget* page = form->parentWidget();
    if (m_job) {
        m_parent = AddListCombo(page, form, tr("Job of"), "parentName", kNamesListID, 1, m_sources);
        QObject::connect(m_parent, &TFComboBox::editingAccepted, page, [this] {
            customer()->setParentName(m_parent->text());
            edited();
        });
    }
    m_shipTo = new QPlainTextEdit(page);
    m_shipTo->setObjectName(QStringLiteral("shipToAddressBlob"));
    // Makes the Tab key move to the next field; by default a plain text editor would insert a tab
    // character into the address.
    m_shipTo->setTabChangesFocus(true);
    // Shows five lines of text, the number of lines the record's ship-to block holds, plus 12
    // pixels.
    m_shipTo->setFixedHeight(m_shipTo->fontMetrics().lineSpacing() * 5 + 12);
    auto* copy = new QPushButton(tr("Copy Bill To"), page);
    copy->setObjectName(QStringLiteral("copyBillToToShipTo"));
    auto* details = new QPushButton(tr("Ship To Details…"), page);
    details->setObjectName(QStringLiteral("shipToDetails"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(details);
    buttons->addStretch();
    auto* box = new QVBoxLayout;
    box->addWidget(m_shipTo);
    box->addLayout(buttons);
    form->addRow(tr("Ship To"), box);
    // The page widget is the context object of this and the other connections, so they end when it
    // is destroyed. The handlers also use this object, which therefore has to exist as long as the
    // widgets can send signals.
    QObject::connect(m_shipTo, &QPlainTextEdit::textChanged, page, [this] { shipToEdited(); });
    QObject::connect(copy, &QPushButton::clicked, page, [this] { copyBillTo(); });
    QObject::connect(details, &QPushButton::clicked, page, [this] { m_window.showAddressDetailsOf(1); });
    if (customer()->getIsNew() && !m_job) {
        m_opening = AddLineField(page, form, tr("Opening Balance"), "openingBalance");
        m_asOf = AddDateField(page, form, tr("as of"), "asOfDate");
        ShowDate(m_asOf, customer()->asOfDate);
    }
}

// Looks the text up in the employees view and returns the record only if it is an employee. Empty
// text, no match, a missing list or another name type all give null.
const Name* CustomerPage::employeeNamed(const QString& text) {
    const int16_t rec = text.isEmpty() ? int16_t(0) : FindEntryByName(kNamesListID, kEmployeesView, text);
    EdListType* names = rec > 0 ? EdListTypeToList(kNamesListID) : nullptr;
    const auto* n = names ? dynamic_cast<const Name*>(names->GetElement(rec)) : nullptr;
    return n && n->type == kEmployeeType ? n : nullptr;
}

// The name of the rep's employee, as the picker lists it.
QString CustomerPage::repName() const {
    // A rep is shown only when the record has a positive rep number and the entry gives initials
    // for it; otherwise the field is blank.
    const Name* n = record();
    const bool hasRep = n && n->rep > 0 && !customer()->getRepInitials().isEmpty();
    EdListType* names = hasRep ? EdListTypeToList(kNamesListID) : nullptr;
    const auto* rep = names ? dynamic_cast<const Name*>(names->GetElement(n->rep)) : nullptr;
    return rep ? rep->name : QString();
}

// Adds the fields that each layout has. The list pickers write on editingAccepted, once a choice
// is accepted, while the resale number writes at each keystroke.
void CustomerPage::buildAdditional(QFormLayout* form) {
    QWidget* page = form->parentWidget();
    m_type = AddListCombo(page, form, tr("Type"), "customerType", kCustomerTypesListID, 0, m_sources);
    m_terms = AddListCombo(page, form, tr("Terms"), "terms", kTermsListID, 0, m_sources);
    m_rep = AddListCombo(page, form, tr("Rep"), "repInitials", kNamesListID, kEmployeesView, m_sources);
    m_taxItem = AddListCombo(page, form, tr("Tax Item"), "taxItem", kItemsListID, 18, m_sources);
    m_taxable = new QCheckBox(tr("Taxable"), page);
    m_taxable->setObjectName(QStringLiteral("isTaxable"));
    form->addRow(QString(), m_taxable);
    m_limit = AddLineField(page, form, tr("Credit Limit"), "creditLimit");
    m_resale = AddLineField(page, form, tr("Resale Number"), "resaleNumber");
    QObject::connect(m_type, &TFComboBox::editingAccepted, page, [this] {
        customer()->setCustomerTypeName(m_type->text());
        edited();
    });
    QObject::connect(m_terms, &TFComboBox::editingAccepted, page, [this] {
        customer()->setTermsName(m_terms->text());
        edited();
    });
    QObject::connect(m_taxItem, &TFComboBox::editingAccepted, page, [this] {
        customer()->setTaxItemName(m_taxItem->text());
        edited();
    });
    // The rep is picked from the employees by name; the entry keeps the employee through its initials.
    QObject::connect(m_rep, &TFComboBox::editingAccepted, page, [this] {
        // A picked employee is stored by initials: choosing an employee with the initials AL
        // passes "AL" on. Text that names no employee is passed as typed. The field is then
        // rewritten from the entry, so it shows the employee's name and not the initials.
        const Name* picked = employeeNamed(m_rep->text());
        customer()->setRepInitials(picked ? picked->initials : m_rep->text());
        SetFieldText(m_rep, repName());
        edited();
    });
    QObject::connect(m_taxable, &QCheckBox::toggled, page, [this](bool on) {
        record()->taxable = on;
        edited();
    });
    // textEdited comes only from typing, so load() can set this field without marking the entry as
    // edited.
    QObject::connect(m_resale, &QLineEdit::textEdited, page, [this](const QString& text) {
        record()->SetResaleNumber(text);
        edited();
    });
    QObject::connect(m_limit, &QLineEdit::editingFinished, page, [this] {
        // Text that does not parse as money leaves the stored limit alone. Blank text that parses
        // is stored as the empty amount and not as zero, which keeps "no limit given" apart from a
        // limit of 0.
        if (const std::optional<BalType> limit = ParseMoney(m_limit->text())) {
            record()->creditLimit = m_limit->text().trimmed().isEmpty() ? RecordAmounts::emptyDollar()
                                                                        : RecordAmounts::make(*limit);
            edited();
        }
    });
}

// Adds the job fields and starts following the preferences. Called at most once per build(), and
// only for a job or a customer that is its own job.
void CustomerPage::buildJobInfo(QFormLayout* form) {
    QWidget* page = form->parentWidget();
    m_status = new QComboBox(page);
    m_status->setObjectName(QStringLiteral("jobStatus"));
    form->addRow(tr("Job Status"), m_status);
    // Run before load(), which selects the entry's status and needs the items to be there.
    rebuildJobStatus();
    // The status names are company preferences: the pop-up follows their changes.
    m_prefs = PrefGetPref();
    if (m_prefs)
        m_prefsToken = m_prefs->addObserver([this](const Prefs&, QStringView key) {
            if (key == u"jobStatusString")
                rebuildJobStatus();
        });
    // A second way to hear of changes: the observer above reacts to one key, while this rebuilds
    // on the general notice that the preferences have changed.
    m_prefsNotice = NotificationForwarder::newWithParms(
        [this](const TFNotice&, void*) { rebuildJobStatus(); }, NOTIFY_PREFSCHANGED);
    m_start = AddDateField(page, form, tr("Start Date"), "jobStart");
    m_projected = AddDateField(page, form, tr("Projected End"), "jobProjectedEnd");
    m_end = AddDateField(page, form, tr("End Date"), "jobEnd");
    m_description = AddLineField(page, form, tr("Job Description"), "jobDescription");
    m_jobType = AddListCombo(page, form, tr("Job Type"), "jobType", kJobTypesListID, 0, m_sources);
    QObject::connect(m_jobType, &TFComboBox::editingAccepted, page, [this] {
        customer()->setJobTypeName(m_jobType->text());
        // Shows the name the entry now gives, which need not be the text typed.
        SetFieldText(m_jobType, customer()->getJobTypeName());
        edited();
    });
    // QComboBox sends activated only for a choice by the user. With currentIndexChanged,
    // rebuilding the items or loading the entry would write back to the record.
    QObject::connect(m_status, &QComboBox::activated, page, [this](int index) {
        record()->jobStatus = int16_t(index);
        edited();
    });
    // Connects one date field to its setter, so the three dates share the same steps. The inner
    // handler copies the field and the setter, as this helper is gone once buildJobInfo() returns.
    auto date = [this, page](TFDateField* field, void (Customer::*set)(DateType)) {
        QObject::connect(field, &QLineEdit::editingFinished, page, [this, field, set] {
            (customer()->*set)(DateOfField(field));
            edited();
            // Reads all fields back from the entry, so that the three dates show what the setters
            // have stored.
            load();
        });
    };
    date(m_start, &Customer::setJobStart);
    date(m_projected, &Customer::setJobProjectedEnd);
    date(m_end, &Customer::setJobEnd);
    QObject::connect(m_description, &QLineEdit::textEdited, page, [this](const QString& text) {
        record()->SetJobDescription(text);
        edited();
    });
}

// "None", then each named status; the pop-up's index is the entry's status.
void CustomerPage::rebuildJobStatus() {
    // Read before clear(), which drops the selection, and put back at the end. On the first call
    // it is -1, so nothing is selected until load() runs.
    const int selected = m_status->currentIndex();
    m_status->clear();
    m_status->addItem(tr("None"));
    const Prefs* prefs = PrefGetPref();
    for (int status = 1; status <= kJobStatusCount; ++status) {
        const QString text = prefs ? prefs->jobStatusString(status) : QString();
        if (!text.isEmpty())
            m_status->addItem(text);
    }
    m_status->setCurrentIndex(selected);
}

// Copies the first five lines of the text into the record; missing lines become empty. "A", "B"
// typed on two lines gives A, B and three empty strings.
void CustomerPage::shipToEdited() {
    Name* n = record();
    if (!n)
        return;
    std::array<QString, 5> block{};
    const QStringList lines = m_shipTo->toPlainText().split(u'\n');
    for (qsizetype i = 0; i < lines.size() && i < 5; ++i)
        block[size_t(i)] = lines[i];
    // Also the guard for load(): setting the text there sends textChanged and arrives here, but
    // the block equals the record, so merely showing an entry does not mark it as edited.
    if (block == n->shipTo)
        return;
    n->shipTo = block;
    edited();
}

// The entry does the copying and is given the question to ask before it replaces an address.
// Button 1, OK, answers yes; Cancel or Escape answers no. The fields are reloaded only if
// something was copied.
void CustomerPage::copyBillTo() {
    const bool copied = customer()->copyBillToToShipTo([this] {
        AlertRequest r;
        r.message = tr("Copy Bill To Address");
        r.informativeText = tr("The Ship To Address already contains information.  Do you want to replace it "
                               "with the current Bill To Address?");
        r.hasInformativeText = true;
        r.buttons = {tr("OK"), tr("Cancel")};
        r.sheetParent = &m_window;
        r.escapeButton = 2;
        return TFAlertPresenter().present(r).button == 1;
    });
    if (copied)
        m_window.reloadFields();
}

// Shows the entry in the widgets. It may run again while the window is open, as after a date edit,
// so it also has to cope with fields that already hold text.
void CustomerPage::load() {
    const Customer* c = customer();
    const Name* n = record();
    if (!c || !n)
        return;
    if (m_parent)
        SetFieldText(m_parent, c->getParentName());
    QStringList ship(n->shipTo.begin(), n->shipTo.end());
    // Drops empty lines at the end only, so an empty line between two filled ones keeps its place:
    // A, empty, C, empty, empty is shown as three lines.
    while (!ship.isEmpty() && ship.back().isEmpty())
        ship.removeLast();
    // Setting the text again would move the cursor to the start and clear the undo history, so
    // equal text is left alone.
    if (m_shipTo->toPlainText() != ship.join(u'\n'))
        m_shipTo->setPlainText(ship.join(u'\n'));
    SetFieldText(m_type, c->getCustomerTypeName());
    SetFieldText(m_terms, c->getTermsName());
    SetFieldText(m_rep, repName());
    SetFieldText(m_taxItem, c->getTaxItemName());
    m_taxable->setChecked(n->taxable);
    SetFieldText(m_limit, n->creditLimit ? MoneyText(n->creditLimit->bal()) : QString());
    SetFieldText(m_resale, n->resaleNum);
    if (m_status && m_status->currentIndex() != n->jobStatus)
        m_status->setCurrentIndex(n->jobStatus);
    // buildJobInfo() creates these five fields together, so testing the first covers them all.
    if (m_start) {
        ShowDate(m_start, n->jobStart);
        ShowDate(m_projected, n->jobProjectedEnd);
        ShowDate(m_end, n->jobEnd);
        SetFieldText(m_description, n->jobDescription);
        SetFieldText(m_jobType, c->getJobTypeName());
    }
}

// Passes the balance and date fields on with the places in the entry that are to receive their
// values. Without an opening balance field there is nothing to check and the result is true.
bool CustomerPage::finishEditing() {
    Customer* c = customer();
    if (!c || !m_opening)
        return true;
    return CheckOpeningBalance(m_opening, m_asOf, &m_window, &c->openingBalance, &c->asOfDate);
}

} // namespace

std::unique_ptr<NameKindPage> MakeCustomerPage(NameEditWindow& window) {
    return std::make_unique<CustomerPage>(window);
}

} // namespace entries
