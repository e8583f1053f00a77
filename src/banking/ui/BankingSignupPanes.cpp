// The set-up assistant's window: its twelve panes, and what each one shows when it comes up.

#include "banking/ui/BankingSignupController.h"

#include "banking/BankingLinks.h"
#include "banking/FidirModel.h"
#include "core/base/AppServices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace banking {

namespace {

// The English text itself is the lookup key, so changing one letter or space in a call asks for a
// different entry. Placeholders such as %1 are part of the key; callers fill them with arg() after
// the lookup, never before it.
QString loc(const char* key) {
    return AppServices::localizedString(QString::fromUtf8(key));
}

// Makes a wrapping label owned by parent. It has no place on screen until the caller adds it to a
// layout, and it starts empty because the texts mostly depend on the chosen bank.
QLabel* textLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

// A link the user may follow: web addresses only, through the banking opener.
QLabel* linkLabel(QWidget* parent, const char* name) {
    QLabel* label = textLabel(parent, name);
    // Plain text keeps Qt from reading an address taken from the directory as rich text, so
    // characters such as < and & show as they are.
    label->setTextFormat(Qt::PlainText);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("color: palette(link); text-decoration: underline;"));
    return label;
}

// Stores the address twice: as the visible text, and as the "address" property that LinkFilter
// reads on a click. Setting the text alone would leave the label opening the previous address.
void setLink(QLabel* label, const QString& address) {
    label->setText(address);
    label->setProperty("address", address);
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& title) {
    auto* button = new QRadioButton(title, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// Installs a vertical layout on the widget with no margins of its own, so nested levels add no
// extra indent. buildAccountsPane() uses it twice, for the page and for the view inside it.
QVBoxLayout* pageLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Turns a plain QLabel, which has no clicked signal, into something that reacts to the mouse. It
// keeps no address itself: it reads the property of the watched label at the moment of the click,
// so one filter stays valid however often setLink() changes the target.
class LinkFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease)
            OpenBankingPage(QUrl(watched->property("address").toString()));
        // Returning false lets the label go on to handle the event itself; the filter only
        // listens.
        return false;
    }
};

// Call this once per label, when the label is built. The label owns its filter and deletes it with
// itself; a second call would add a second filter and open the page twice for one click.
void makeClickable(QLabel* label) {
    label->installEventFilter(new LinkFilter(label));
}

} // namespace

// Builds the whole window up front. The populate functions write straight to the member widgets
// without null checks, so this has to finish before a pane is filled. The order inside matters
// too: the title and the stack come first, then the progress widgets, then the buttons.
void BankingSignupController::build() {
    QWidget* window = widget();
    window->setObjectName(QStringLiteral("BankingSignup"));
    window->setWindowTitle(loc("Online Banking Setup"));
    window->resize(640, 480);
    auto* layout = new QVBoxLayout(window);
    m_title = textLabel(window, "tabLabel");
    QFont bold = m_title->font();
    bold.setBold(true);
    // The title grows in proportion to the default font: 10 points become 12.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_title->setFont(bold);
    layout->addWidget(m_title);
    m_panes = new QStackedWidget(window);
    m_panes->setObjectName(QStringLiteral("panes"));
    // The order of this list fixes the index of a page in the stack: the institution pane gets 0,
    // the accounts pane 4 and the PIN pane 11. A braced list runs the builders from left to right.
    // The pages are made without a parent, and addWidget() hands them over to the stack.
    for (QWidget* page :
         {buildInstitutionPane(), buildLocationPane(), buildConnectionPane(), buildSignInPane(),
          buildAccountsPane(), buildManualPane(), buildContactedPane(), buildContactPane(), buildDonePane(),
          buildWebConnectPane(), buildErrorPane(), buildPINPane()})
        m_panes->addWidget(page);
    layout->addWidget(m_panes, 1);

    auto* bottom = new QHBoxLayout();
    m_progress = new QProgressBar(window);
    m_progress->setObjectName(QStringLiteral("progressIndicator"));
    // A range of 0 to 0 makes Qt draw a busy indicator with no percentage, which suits a wait of
    // unknown length.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(120);
    m_progressLabel = textLabel(window, "progressLabel");
    m_progressLabel->setText(loc("Connecting to your financial institution"));
    // Needs both the bar and its label to exist already, since it sets the visibility of the two.
    setProgressShown(false);
    bottom->addWidget(m_progress);
    bottom->addWidget(m_progressLabel, 1);
    auto button = [&](const char* title, const char* name) {
        auto* b = new QPushButton(loc(title), window);
        b->setObjectName(QLatin1String(name));
        // Without this, a push button in a dialog can become the default by itself and react to
        // the Return key. The institution pane picks the default explicitly through setDefault().
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    m_cancel = button("Cancel", "cancelButton");
    m_back = button("Back", "backButton");
    m_next = button("Next", "nextButton");
    layout->addLayout(bottom);
    // The panes change the captions of these buttons but not their connections: a Next button that
    // reads "Sign In", "Website" or "Done" still runs nextTab(), and a Cancel button that reads
    // "Done" still runs cancel(). What a click does therefore has to be decided in those methods.
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(m_back, &QPushButton::clicked, this, [this] { previousTab(); });
    connect(m_next, &QPushButton::clicked, this, [this] { nextTab(); });
}

QWidget* BankingSignupController::buildInstitutionPane() {
    auto* page = new QWidget();
    QVBoxLayout* layout = pageLayout(page);
    auto* top = new QHBoxLayout();
    m_search = new QLineEdit(page);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(loc("Search"));
    top->addWidget(m_search, 1);
    auto* refresh = new QPushButton(loc("Refresh List"), page);
    refresh->setObjectName(QStringLiteral("refreshListButton"));
    refresh->setAutoDefault(false);
    top->addWidget(refresh);
    layout->addLayout(top);
    // The model belongs to the page, not to the table view, because setModel() does not take
    // ownership.
    m_institutionModel = new SignupInstitutionModel(page);
    m_institutions = new QTableView(page);
    m_institutions->setObjectName(QStringLiteral("institutionTable"));
    m_institutions->setModel(m_institutionModel);
    m_institutions->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_institutions->setSelectionMode(QAbstractItemView::SingleSelection);
    m_institutions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_institutions->verticalHeader()->hide();
    m_institutions->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_institutions, 1);
    // Runs on every change of the text, including the change to empty when the field is cleared,
    // so doSearch() also receives empty strings.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { doSearch(text); });
    connect(refresh, &QPushButton::clicked, this, [this] { doForceListRefresh(); });
    // The selection model is created by setModel(), so this connection has to come after it.
    // Giving the table another model later would replace the selection model and leave this
    // handler attached to the old one.
    connect(m_institutions->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // The Next button is shared by all panes. A selection change that arrives while, say, the
        // sign-in pane is up must not switch it on or off.
        if (m_flow.currentTab != kSignupInstitution)
            return;
        m_next->setEnabled(m_institutions->selectionModel()->hasSelection());
        // Next becomes the default button as soon as a row is selected, so Return moves on, and it
        // gives that up again when the selection is emptied.
        m_next->setDefault(m_next->isEnabled());
    });
    // A double click takes the same path as the Next button, so checks on leaving this pane belong
    // in nextTab().
    connect(m_institutions, &QTableView::doubleClicked, this, [this] { nextTab(); });
    return page;
}

QWidget* BankingSignupController::buildLocationPane() {
    auto* page = new QWidget();
    QVBoxLayout* layout = pageLayout(page);
    layout->addWidget(new QLabel(loc("Choose the location where you have your account:"), page));
    m_locations = new QComboBox(page);
    m_locations->setObjectName(QStringLiteral("locationPopup"));
    layout->addWidget(m_locations);
    layout->addStretch();
    return page;
}

QWidget* BankingSignupController::buildConnectionPane() {
    auto* page = new QWidget();
    QVBoxLayout* layout = pageLayout(page);
    m_directConnect =
        radio(page, "directConnectButton", loc("Direct Connect: download statements from Tallyfold"));
    m_webConnect =
        radio(page, "webConnectButton", loc("Web Connect: download statement files from the web site"));
    // The group makes the two choices exclusive and belongs to the page. The initial check only
    // gives the pane a defined state; populateConnection() chooses again from what the bank
    // offers.
    auto* group = new QButtonGroup(page);
    group->addButton(m_directConnect);
    group->addButton(m_webConnect);
    m_directConnect->setChecked(true);
    m_connectionFee = textLabel(page, "directConnectFee");
    layout->addWidget(m_directConnect);
    layout->addWidget(m_connectionFee);
    layout->addWidget(m_webConnect);
    layout->addStretch();
    return page;
}

QWidget* BankingSignupController::buildSignInPane() {
    auto* page = new QWidget();
    QVBoxLayout* layout = pageLayout(page);
    m_signInLine = textLabel(page, "signInLine");
    m_loginNote = textLabel(page, "loginNote");
    layout->addWidget(m_signInLine);
    layout->addWidget(m_loginNote);
    auto* form = new QFormLayout();
    // The three entry fields share one handler, so a change in any of them lets
    // controlTextDidChange() look at the pane as a whole. Only the two password fields hide what
    // is typed.
    auto field = [&](const char* name, bool secret) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QLatin1String(name));
        if (secret)
            edit->setEchoMode(QLineEdit::Password);
        connect(edit, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
        return edit;
    };
    m_userID = field("userIDField", false);
    m_password = field("passwordField", true);
    m_confirm = field("confirmField", true);
    m_idLabel = textLabel(page, "idLabel");
    m_passwordLabel = textLabel(page, "passwordLabel");
    form->addRow(loc("Sign-on ID:"), m_userID);
    // An empty row label places this hint directly below the ID field. populateSignIn() fills it
    // with the bank's own term for the ID, or leaves it blank; the hint below the password works
    // the same way.
    form->addRow(QString(), m_idLabel);
    form->addRow(loc("Password:"), m_password);
    form->addRow(QString(), m_passwordLabel);
    form->addRow(loc("Confirm password:"), m_confirm);
    layout->addLayout(form);
    m_keep = new QCheckBox(loc("Keep the password in the keychain"), page);
    m_keep->setObjectName(QStringLiteral("keepInKeychain"));
    layout->addWidget(m_keep);
    m_phone = textLabel(page, "phoneText");
    m_enrollment = textLabel(page, "enrollmentText");
    m_pinWait = textLabel(page, "pinWaitText");
    m_fee = textLabel(page, "feeText");
    m_fee->setText(loc("Financial institution fees may apply."));
    m_loginLink = linkLabel(page, "loginLink");
    makeClickable(m_loginLink);
    for (QLabel* line : {m_phone, m_enrollment, m_pinWait, m_fee, m_loginLink})
        layout->addWidget(line);
    layout->addStretch();
    return page;
}

QWidget* BankingSignupController::buildAccountsPane() {
    auto* page = new QWidget();
    QVBoxLayout* layout = pageLayout(page);
    m_accountView = new QWidget(page);
    m_accountView->setObjectName(QStringLiteral("accountView"));
    QVBoxLayout* view = pageLayout(m_accountView);
    // Starts with no rows; populate() calls prepareAccountTable() to fill it when the pane comes
    // up. The six headers match the column count given here, and the last one is blank because its
    // column is just 28 pixels wide.
    m_accountModel = new QStandardItemModel(0, 6, page);
    m_accountModel->setHorizontalHeaderLabels(
        {loc("Account"), loc("Number"), loc("Type"), loc("Routing"), loc("Tallyfold Account"), QString()});
    m_accounts = new QTableView(m_accountView);
    m_accounts->setObjectName(QStringLiteral("accountTable"));
    m_accounts->setModel(m_accountModel);
    m_accounts->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_accounts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_accounts->verticalHeader()->hide();
    // Column numbers count from 0, so 4 is "Tallyfold Account", which takes the spare width.
    // Setting the mode of a single section needs that section to exist, so the model has to be
    // attached first.
    m_accounts->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_accounts->setColumnWidth(5, 28);
    view->addWidget(m_accounts);
    layout->addWidget(m_accountView, 1);
    return page;
}

QWidget* BankingSignupController::buildManualPane() {
    auto* page = new QWidget();
    QVBoxLayout* layout = pageLayout(page);
    m_manualBox = textLabel(page, "accountBoxTitle");
    layout->addWidget(m_manualBox);
    auto* form = new QFormLayout();
    m_typePopup = new QComboBox(page);
    m_typePopup->setObjectName(QStringLiteral("accountTypePopup"));
    const char* types[] = {"Checking", "Savings", "Credit Card", "Credit Line", "Money Market"};
    // The tag stored with an entry equals its position in the array: "Checking" is 0, "Credit
    // Card" is 2, "Money Market" is 4. Reordering or inserting a name changes the tags of those
    // after it, which matters to code that reads the item data.
    for (int tag = 0; tag < 5; ++tag)
        m_typePopup->addItem(loc(types[tag]), tag);
    m_companyPopup = new QComboBox(page);
    m_companyPopup->setObjectName(QStringLiteral("companyAccountPopup"));
    m_routing = new QLineEdit(page);
    m_routing->setObjectName(QStringLiteral("routingField"));
    m_accountNumber = new QLineEdit(page);
    m_accountNumber->setObjectName(QStringLiteral("accountNumberField"));
    form->addRow(loc("Account type:"), m_typePopup);
    form->addRow(loc("Tallyfold account:"), m_companyPopup);
    m_routingLabel = new QLabel(loc("Routing number:"), page);
    form->addRow(m_routingLabel, m_routing);
    form->addRow(loc("Account number:"), m_accountNumber);
    layout->addLayout(form);
    m_checkPicture = new QLabel(page);
    m_checkPicture->setObjectName(QStringLiteral("checkPicture"));
    m_checkPicture->setPixmap(QPixmap(QStringLiteral(":/bundle/OLB_CheckImage.png")));
    // Hidden while the window is built; populate() shows it when the manual pane comes up.
    m_checkPicture->hide();
    layout->addWidget(m_checkPicture);
    layout->addStretch();
    // The activated signal comes from a choice by the user, not from a change made in code. That
    // is why populate() calls accountTypeChanged() itself when it opens this pane.
    connect(m_typePopup, &QComboBox::activated, this, [this] { accountTypeChanged(); });
    connect(m_companyPopup, &QComboBox::activated, this, [this] { tfAccountPicked(); });
    for (QLineEdit* field : {m_routing, m_accountNumber})
        connect(field, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
    return page;
}

QWidget* BankingSignupController::buildContactedPane() {
    auto* page = new QWidget();
    QVBoxLayout* layout = pageLayout(page);
    m_contactedQuestion = textLabel(page, "contactedQuestion");
    m_contactedYes = radio(page, "contactedYesButton", loc("Yes"));
    m_contactedNo = radio(page, "contactedNoButton", loc("No"));
    auto* group = new QButtonGroup(page);
    group->addButton(m_contactedYes);
    group->addButton(m_contactedNo);
    m_contactedYes->setChecked(true);
    m_contactedNote = textLabel(page, "contactedNote");
    // The list type is written out because the elements mix QLabel and QRadioButton pointers, from
    // which the compiler cannot deduce a common type.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_contactedQuestion, m_contactedYes, m_contactedNo, m_contactedNote})
        layout->addWidget(w);
    layout->addStretch();
    return page;
}

QWidget* BankingSignupController::buildContactPane() {
    auto* page = new QWidget();
    QVBoxLayout* layout = pageLayout(page);
    m_contactPhone = textLabel(page, "contactPhone");
    m_signUpLink = linkLabel(page, "signUpLink");
    makeClickable(m_signUpLink);
    m_contactWait = textLabel(page, "contactWait");
    m_contactAfter = textLabel(page, "contactAfter");
    m_contactFee = textLabel(page, "contactFee");
    for (QLabel* line : {m_contactPhone, m_signUpLink, m_contactWait, m_contactAfter, m_contactFee})
        layout->addWidget(line);
    layout->addStretch();
    return page;
}

// Holds the texts for both stages of the last step. populate() starts with the finishing line and
// the indicator visible and the success line hidden, so the code that ends the download has to
// swap them.
QWidget* BankingSignupController::buildDonePane() {
    auto* page = new QWidget();
    QVBoxLayout* layout = pageLayout(page);
    m_downloadIndicator = new QProgressBar(page);
    m_downloadIndicator->setObjectName(QStringLiteral("downloadIndicator"));
    m_downloadIndicator->setRange(0, 0);
    m_success = textLabel(page, "successLine");
    m_success->setText(loc("Your first statements have been downloaded. Click Done to see them in the "
                           "Downloaded Transactions window."));
    m_finishing = textLabel(page, "finishingLine");
    m_finishing->setText(loc("Downloading transactions to bring your Tallyfold data  up to date."));
    layout->addWidget(m_finishing);
    layout->addWidget(m_downloadIndicator);
    layout->addWidget(m_success);
    layout->addStretch();
    return page;
}

QWidget* BankingSignupController::buildWebConnectPane() {
    auto* page = new QWidget();
    QVBoxLayout* layout = pageLayout(page);
    m_webBox = textLabel(page, "webConnectBox");
    m_webInstructions = textLabel(page, "webConnectInstructions");
    m_webLink = linkLabel(page, "webConnectLink");
    makeClickable(m_webLink);
    for (QLabel* line : {m_webBox, m_webInstructions, m_webLink})
        layout->addWidget(line);
    layout->addStretch();
    return page;
}

QWidget* BankingSignupController::buildErrorPane() {
    auto* page = new QWidget();
    QVBoxLayout* layout = pageLayout(page);
    m_errorText = textLabel(page, "errorText");
    layout->addWidget(m_errorText);
    layout->addStretch();
    return page;
}

QWidget* BankingSignupController::buildPINPane() {
    auto* page = new QWidget();
    QVBoxLayout* layout = pageLayout(page);
    m_pinWarning = textLabel(page, "pinWarning");
    m_pinQuestion = textLabel(page, "pinQuestion");
    // Both choices start without a caption, because their wording contains the bank's name for its
    // PIN. populatePIN() supplies it.
    m_havePIN = radio(page, "havePINButton", QString());
    m_needPIN = radio(page, "needPINButton", QString());
    auto* group = new QButtonGroup(page);
    group->addButton(m_havePIN);
    group->addButton(m_needPIN);
    m_havePIN->setChecked(true);
    m_pinNote = textLabel(page, "pinNote");
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_pinWarning, m_pinQuestion, m_havePIN, m_needPIN, m_pinNote})
        layout->addWidget(w);
    layout->addStretch();
    return page;
}

void BankingSignupController::setProgressShown(bool shown) {
    m_progress->setVisible(shown);
    m_progressLabel->setVisible(shown);
}

// ---- Filling the panes

void BankingSignupController::populate(int pane) {
    // Comes before the switch, so that whatever a pane asks of the flow below is asked with the
    // shared directory already set.
    m_flow.setDirectory(FidirModel::sharedInstance());
    m_back->setEnabled(pane != kSignupInstitution);
    // Undoes the hide() of the done pane, so a pane opened after it has its Back button again.
    m_back->show();
    switch (pane) {
    case kSignupInstitution:
        populateInstitution();
        break;
    case kSignupLocations:
        populateLocations();
        break;
    case kSignupConnection:
        populateConnection();
        break;
    case kSignupSignIn:
        populateSignIn();
        break;
    case kSignupAccounts:
        m_accountView->show();
        m_title->setText(loc("Select the %1 accounts you want to connect to Tallyfold").arg(bankName()));
        // Next goes off before the table is prepared, so a change that prepareAccountTable() makes
        // to the button comes later and stands.
        m_next->setEnabled(false);
        prepareAccountTable();
        break;
    case kSignupManual:
        m_checkPicture->show();
        m_title->setText(loc("Enter required account information"));
        m_manualBox->setText(loc("%1 account information").arg(bankName()));
        // Brings the pane in line with the account type currently in the popup, which fires no
        // signal when the pane merely opens.
        accountTypeChanged();
        break;
    case kSignupContacted:
        m_contactedQuestion->setText(
            loc("Have you contacted %1 to activate your account for Tallyfold services?").arg(bankName()));
        m_contactedNote->setText(
            loc("Note: If you need to contact %1, you can view their contact information by clicking Next.")
                .arg(bankName()));
        m_title->setText(loc("Account activation required by %1").arg(bankName()));
        m_next->setEnabled(true);
        break;
    case kSignupContact:
        populateContact();
        break;
    case kSignupDone:
        m_back->hide();
        m_title->setText(loc("Your accounts have been set up successfully for online access"));
        m_downloadIndicator->show();
        m_success->hide();
        m_finishing->show();
        m_next->setText(loc("Done"));
        break;
    case kSignupWebConnect:
        populateWebConnect();
        break;
    case kSignupError:
        m_back->show();
        m_cancel->show();
        // The button may still read "Sign In" from the pane before, so the caption is put back.
        // The error message is not touched here; it has to be put into m_errorText separately.
        m_next->setText(loc("Next"));
        m_next->setEnabled(true);
        break;
    case kSignupPIN:
        populatePIN();
        break;
    // A pane number without a branch gets just the shared steps above the switch.
    default:
        break;
    }
}

void BankingSignupController::populateInstitution() {
    m_title->setText(loc("Select the financial institution for this account"));
    m_back->setEnabled(false);
    // The table keeps its selection while other panes are up, and the selection handler does
    // nothing then. Coming back therefore needs this direct look at the selection to set the
    // button.
    m_next->setEnabled(m_institutions->selectionModel()->hasSelection());
}

void BankingSignupController::populateLocations() {
    const FidirModel& directory = FidirModel::sharedInstance();
    const QModelIndexList rows = m_institutions->selectionModel()->selectedRows();
    // A selected row decides which bank's locations are listed; without one, the bank already held
    // by the flow is used. The row number goes straight into the directory, so the table rows and
    // the directory's bid() have to count in the same order.
    const QString selected = rows.isEmpty() ? m_flow.currentBID : directory.bid(rows.front().row());
    m_title->setText(loc("%1 has several locations").arg(directory.nameForBankNum(selected)));
    m_locations->clear();
    // -1 means that no location matches the current bank so far.
    int chosen = -1;
    for (const FiDirRecord* location : directory.children(selected)) {
        const int id = location->bid.toInt();
        m_locations->addItem(location->name, id);
        // The current ID may be the one a location uses for Web Connect or for Direct Connect, so
        // both are tried. They are compared as numbers, which makes "0123" equal to "123". The
        // match was just appended, so its index is the count less one: with three entries, 2. If
        // several match, the last wins.
        if (directory.BIDforWC(location->bid).toInt() == m_flow.currentBID.toInt() ||
            directory.BIDforDC(location->bid).toInt() == m_flow.currentBID.toInt())
            chosen = m_locations->count() - 1;
    }
    // Without a match the popup stays on its first entry, which Qt selects when an item is added
    // to an empty popup.
    if (chosen >= 0)
        m_locations->setCurrentIndex(chosen);
    m_next->setEnabled(m_locations->count() > 0);
}

void BankingSignupController::populateConnection() {
    const FidirModel& directory = FidirModel::sharedInstance();
    const QString& bid = m_flow.currentBID;
    m_title->setText(loc("How do you want to connect to %1?").arg(bankName()));
    const bool dc = directory.hasDC(bid);
    m_directConnect->setEnabled(dc);
    m_webConnect->setEnabled(directory.hasWC(bid));
    (dc ? m_directConnect : m_webConnect)->setChecked(true);
    // The fee concerns Direct Connect, so the blueprint is looked up under the bank's Direct
    // Connect ID, which need not be the current ID.
    const FIBluePrint* bluePrint = directory.bluePrintForBid(directory.BIDforDC(bid));
    // A missing blueprint, an empty value and "N" all count as no fee. Another value, "Y" for
    // instance, brings up the notice that fees may apply.
    m_connectionFee->setText(!bluePrint || bluePrint->downloadFeeRequired.isEmpty() ||
                                     bluePrint->downloadFeeRequired == QLatin1String("N")
                                 ? loc("No fee to download.")
                                 : loc("Financial institution fees may apply."));
    m_next->setEnabled(true);
}

void BankingSignupController::populateSignIn() {
    const FidirModel& directory = FidirModel::sharedInstance();
    const FiDirRecord* row = directory.FIWithBID(m_flow.currentBID);
    // The row supplies the name, phone number and addresses used below, so without it nothing in
    // the pane is changed. The blueprint is optional and is tested at each use.
    if (!row)
        return;
    const FIBluePrint* bluePrint = directory.bluePrintForBid(m_flow.currentBID);
    setLink(m_loginLink, row->infoURL);
    m_title->setText(loc("Log in to %1").arg(row->name));
    m_signInLine->setText(
        loc("To sign in to %1 with a secure Internet connection, click Sign In.").arg(row->name));
    const QString wait = bluePrint ? bluePrint->PINDeliveryWait : QString();
    // An empty wait means the directory says nothing about delivery, so the line is hidden, and
    // the text set next is not seen. Otherwise "0" reads as immediately, and "5" as available in 5
    // days.
    m_pinWait->setVisible(!wait.isEmpty());
    m_pinWait->setText(wait == QLatin1String("0") ? loc("Your PIN will be available immediately")
                                                  : loc("Your PIN will be available in %1 days").arg(wait));
    if (!bluePrint || bluePrint->downloadFeeRequired.isEmpty() ||
        bluePrint->downloadFeeRequired == QLatin1String("N"))
        m_fee->setText(loc("No fees for statement download"));
    const QString idLabel = bluePrint ? bluePrint->bankCustomerLabel : QString();
    // With the label "Member Number" the hint reads "Use your Member Number"; without a label it
    // is cleared, so that the previous bank's hint does not remain.
    m_idLabel->setText(idLabel.isEmpty() ? QString() : loc("Use your %1").arg(idLabel));
    const QString pinLabel = bluePrint ? bluePrint->bankPINLabel : QString();
    m_passwordLabel->setText(pinLabel.isEmpty() ? QString() : loc("Use your %1").arg(pinLabel));
    m_loginNote->setText(
        m_flow.needsSpecialLogin(m_flow.currentBID)
            ? loc("Contact your financial institution for your special PIN")
            : loc("Your Tallyfold login is the same as the login to your %1 website.").arg(row->name));
    m_phone->setText(loc("Phone: %1").arg(row->contactTel));
    m_enrollment->setText(loc("URL: %1").arg(row->enrollmentURL));
    m_userID->setFocus();
    m_next->setText(loc("Sign In"));
    // Fields that still hold text from an earlier visit send no textChanged signal when the pane
    // opens, so the handler is called directly.
    controlTextDidChange();
}

void BankingSignupController::populateContact() {
    const FidirModel& directory = FidirModel::sharedInstance();
    const FiDirRecord* row = directory.FIWithBID(m_flow.currentBID);
    const FIBluePrint* bluePrint = directory.bluePrintForBid(m_flow.currentBID);
    // Unlike the sign-in pane, this one can be filled without a directory row: the phone number
    // and the link are then emptied, and the texts fall back to general wording.
    m_contactPhone->setText(row ? row->contactTel : QString());
    setLink(m_signUpLink, row ? row->enrollmentURL : QString());
    QString pinLabel = bluePrint ? bluePrint->bankPINLabel : QString();
    if (pinLabel.isEmpty())
        pinLabel = loc("Tallyfold PIN");
    const QString wait = bluePrint ? bluePrint->PINDeliveryWait : QString();
    m_contactWait->setVisible(!wait.isEmpty());
    // The comparison is numeric here, so "0" gives the immediate wording and "7" gives "in 7
    // days". An empty wait also converts to 0, but its line is already hidden.
    m_contactWait->setText(wait.toInt() == 0
                               ? loc("Your %1 will be available immediately.").arg(pinLabel)
                               : loc("Your %1 will be available in %2 days").arg(pinLabel, wait));
    m_contactAfter->setText(
        loc("After you receive your %1, you will use it to set up DIrect Connect with Tallyfold.")
            .arg(pinLabel));
    m_contactFee->setText(!bluePrint || bluePrint->downloadFeeRequired.isEmpty() ||
                                  bluePrint->downloadFeeRequired == QLatin1String("N")
                              ? loc("No fees to download")
                              : loc("Financial institution fees may apply."));
    m_title->setText(loc("Account activation required by %1").arg(bankName()));
    m_next->setText(loc("Done"));
    m_next->setEnabled(true);
}

void BankingSignupController::populateWebConnect() {
    const FidirModel& directory = FidirModel::sharedInstance();
    m_title->setText(loc("Go to your financial institution's website to complete Web Connect setup"));
    m_webBox->setText(loc("%1 Setup").arg(bankName()));
    m_webInstructions->setText(loc("You must download a statement from the %1 website and import it into "
                                   "Tallyfold to finish the setup process.")
                                   .arg(bankName()));
    // The link shows the bank's login address, whereas the sign-in pane uses the info address and
    // the contact pane the enrollment address.
    setLink(m_webLink, directory.loginURLForBankNum(m_flow.currentBID).toString());
    m_next->setText(loc("Website"));
    m_next->setEnabled(true);
    m_cancel->setText(loc("Done"));
}

void BankingSignupController::populatePIN() {
    const FIBluePrint* bluePrint = FidirModel::sharedInstance().bluePrintForBid(m_flow.currentBID);
    QString pinLabel = bluePrint ? bluePrint->bankPINLabel : QString();
    // The fallback has to be settled before the texts below are made, as nearly all of them
    // contain this label.
    if (pinLabel.isEmpty())
        pinLabel = loc("Tallyfold online services PIN");
    const QString name = bankName();
    // Passing both values in one arg() call fills the two placeholders in a single pass. With
    // chained calls, a "%2" inside the first value would be taken for a placeholder.
    m_title->setText(loc("%1 required by %2").arg(pinLabel, name));
    m_pinWarning->setText(loc("Important: Your %1 website password will not work.").arg(name));
    m_pinQuestion->setText(
        loc("Do you have a %1, which is different from your %2 website password?").arg(pinLabel, name));
    m_havePIN->setText(loc("I have my %1.").arg(pinLabel));
    // The bank's name is %1 here and the PIN label %2, the reverse of the title and the question,
    // so the arguments are swapped too.
    m_needPIN->setText(loc("I need to contact %1 to request my %2.").arg(name, pinLabel));
    m_pinNote->setText(
        loc("If you need to contact %1, you can view their contact information by clicking Next.").arg(name));
    m_next->setText(loc("Next"));
    m_next->setEnabled(true);
}

} // namespace banking
