// tfsamplegen <company file> <interchange source> <company name> [inventory] [salestax]: makes a sample
// company. The program starts offscreen on the sample date, makes a new company in the file, reads the
// source into it through the interchange reader, fills in its sales and applies its payments as a user's
// windows would, and marks it as sample data. Any error of the reader stops the run and leaves no file
// behind, so a faulty source fails the build.

#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/UserDefaults.h"
#include "exchange/CImportLXF.h"
#include "lists/engine/EdListStore.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/ItemHistHooks.h"
#include "payroll/editors/PayItemSpecial.h"
#include "payroll/items/PayItem.h"
#include "payroll/paychecks/PayTaxSetup.h"
#include "platform/CalendarStore.h"
#include "platform/HelpOption.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "program/ui/ProgramStartUp.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "sales/salesforms/SalesLists.h"
#include "store/Context.h"
#include "store/FetchedRow.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/BulkApply.h"
#include "transactions/engine/LinkTrans.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRipple.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Every error of the reader stops the import: a sample is read whole or not made.
class StopOnError : public exchange::ErrorReporter {
public:
    bool report(const exchange::LxfError& error) override {
        std::fprintf(stderr, "tfsamplegen: %s\n", qPrintable(error.message()));
        failed = true;
        return false;
    }
    bool failed = false;
};

// Alerts during the run are answered with their default button and printed.
class PrintingAlerts : public ScriptedAlertPresenter {
public:
    AlertResponse present(const AlertRequest& request) override {
        std::fprintf(stderr, "tfsamplegen: alert: %s %s\n", qPrintable(request.message),
                     qPrintable(request.informativeText));
        return ScriptedAlertPresenter::present(request);
    }
};

QDateTime sampleNow() {
    return QDateTime(DateToQDate(kSampleCompanyToday), QTime(12, 0), QTimeZone::utc());
}

bool importSource(const QString& source) {
    std::unique_ptr<EdListConnection> connection = EdListCurrentStore()->newEditConnection();
    StopOnError reporter;
    exchange::SetErrorReporter(&reporter);
    exchange::CImportLXF reader;
    reader.SetShowProgress(false);
    int result = -1;
    const bool read = reader.ImportFromFile(connection.get(), source, &result);
    exchange::SetErrorReporter(nullptr);
    if (!read || result != exchange::kImportRead || reporter.failed)
        return false;
    // The tins sold take their cost from the inventory history, as the program's own rebuild gives it.
    ItemsEdList* items = gpItemList();
    for (int32_t rec = 1; rec < items->GetElementsSize(); ++rec) {
        const auto* item = static_cast<const Item*>(items->GetElement(int16_t(rec), connection.get()));
        if (item && item->type == kItemInventoryPart && !ItemHistRegen(connection.get(), int16_t(rec)))
            return false;
    }
    return true;
}

const Name* customer(int16_t recNum) {
    return dynamic_cast<const Name*>(gpNameList()->GetElement(recNum));
}

// A sale carries what its window fills in from the customer and the items chosen: the bill-to and
// ship-to addresses, the contacts, whether the customer is taxed, and each line's taxable flag. The
// interchange source has no fields for most of them, so each sale is recorded again with them, as a
// user's window would have recorded it; a recorded sale reopens then as it was recorded.
bool fillSalesAsWindowsDo() {
    const store::TFCoreDataAccessHelper::Ptr connection = store::TFCoreDataAccessHelper::newEditConnection();
    store::Context* context = connection ? connection->managedObjectContext() : nullptr;
    if (!context)
        return false;
    std::vector<uint32_t> masters;
    store::FetchRequest request(QStringLiteral("masters"));
    request.propertiesToFetch = {QStringLiteral("recNum")};
    if (!store::fetchRows(*context, request,
                          [&](const store::FetchedRow& row) { masters.push_back(uint32_t(row.integer(0))); }))
        return false;
    for (const uint32_t master : masters) {
        std::unique_ptr<TEditType> edit = NewTEditType();
        if (!edit || !FillTEditBuffer(*connection, master, *edit, 1, false))
            return false;
        TransType& t = *edit->newT;
        if (t.lastTarg < 0 || !TEditViewIsSale(t.targs[0].view))
            continue;
        const Name* own = customer(t.targs[0].name);
        const Name* top = own ? customer(SalesRootName(t.targs[0].name)) : nullptr;
        if (!own || !top)
            continue;
        t.addr = own->addr;
        t.shipTo = own->shipTo;
        t.custPhone = top->tel1;
        t.custAltPhone = top->tel2;
        t.custFax = top->faxNum;
        t.custContact = top->contact1;
        t.custAltContact = top->contact2;
        t.custEmail = top->email;
        t.custCcEmail = top->ccEmail;
        t.nameIsTaxable = top->taxable;
        t.nameTaxable = top->taxable;
        for (int16_t i = 1; i <= t.lastTarg; ++i) {
            Target& line = t.targs[size_t(i)];
            const auto* item = line.item > 0 && !line.isTransTax
                                   ? static_cast<const Item*>(gpItemList()->GetElement(line.item))
                                   : nullptr;
            if (item)
                line.isTaxable = item->taxable;
        }
        if (RecordTrans(*connection, *edit, false) < 0) {
            std::fprintf(stderr, "tfsamplegen: sale %u could not be recorded again\n", master);
            return false;
        }
    }
    return true;
}

constexpr uint8_t kSalesTaxPayable = 4;
// The invoice style whose template has the inventory columns (quantity, item, rate).
constexpr uint8_t kProductInvoice = 2;
constexpr uint8_t kUndepositedFunds = 5;

// The lines of the account, in the register's order.
std::unique_ptr<TxList> linesOfAccount(TFConnection& connection, int16_t account) {
    std::unique_ptr<TCritType> crit = GetTCrit();
    if (!crit)
        return nullptr;
    crit->accntCrit.crit = account;
    crit->accntCrit.exclusive = 1;
    crit->sortBy = 1;
    return CreateTxList(connection, *crit, {}, {}, {}, nullptr, 32, 0, nullptr, {});
}

// The tax lines were recorded before their account was the sales tax account, so their agencies' balances
// left them out: each line now counts toward its agency, as it would have on the program's own account.
bool countTaxLinesToAgencies(TFConnection& connection, int16_t account) {
    std::unique_ptr<TxList> list = linesOfAccount(connection, account);
    if (!list)
        return false;
    store::BeginTransaction(connection);
    bool counted = true;
    for (uint32_t i = 0; i < list->count && counted; ++i) {
        Target line;
        counted = TxListTargRead(list.get(), i, line) && TargAffectNameBal(connection, line, line.date, true);
    }
    return !store::EndTransaction(connection, counted).isSet() && counted;
}

// The source's own account of a kind the program keeps special (payments waiting for deposit, sales tax
// owed) is marked as that kind, as the program's own account is in a user's books. True when the source
// has no such account.
bool markSpecial(TFConnection& connection, const QString& name, uint8_t kind) {
    SpecialListAccess& lists = GetSpecialListAccess();
    for (Accnt account : lists.accountsInListOrder(connection)) {
        if (account.name != name)
            continue;
        if (account.type != SpecialAccntType(kind))
            return false;
        account.special = kind;
        if (!lists.writeAccount(connection, account))
            return false;
        return kind != kSalesTaxPayable || countTaxLinesToAgencies(connection, int16_t(account.recNum));
    }
    return true;
}

// Each deposit line taken from undeposited funds takes the oldest waiting payment or sales receipt of its
// amount, as Payments to Deposit would have ticked it.
bool linkDeposits(TFConnection& connection) {
    const auto funds = int16_t(SpecialAccntExists(connection, kUndepositedFunds));
    std::unique_ptr<TxList> list = funds != 0 ? linesOfAccount(connection, funds) : nullptr;
    if (!list)
        return false;
    struct Line {
        uint32_t recNum = 0;
        Target target;
        bool taken = false;
    };
    std::vector<Line> waiting;
    std::vector<Line> deposited;
    for (uint32_t i = 0; i < list->count; ++i) {
        Line line;
        line.recNum = list->item(i).recNum();
        if (!TxListTargRead(list.get(), i, line.target))
            return false;
        (line.target.view == 2 ? deposited : waiting).push_back(line);
    }
    list.reset();
    for (const Line& line : deposited) {
        const auto payment = std::find_if(waiting.begin(), waiting.end(), [&](const Line& w) {
            return !w.taken && !(line.target.date < w.target.date) &&
                   BalAbsCompare(w.target.amount, line.target.amount) == 0;
        });
        TransType from, deposit;
        if (payment == waiting.end()) {
            std::fprintf(stderr, "tfsamplegen: a deposit line of %.2f takes no waiting payment\n",
                         Bal2Double(line.target.amount));
            return false;
        }
        if (ReadTrans(connection, uint32_t(payment->target.master), from, false) != 1 ||
            ReadTrans(connection, uint32_t(line.target.master), deposit, false) != 1 ||
            !LinkTrans2Trans(connection, payment->recNum, line.recNum, from, deposit,
                             BalAbs(line.target.amount), kLinkDeposit))
            return false;
        payment->taken = true;
    }
    return true;
}

// Payments close their invoices, bill payments their bills and deposits take the waiting payments.
bool applyPayments() {
    const store::TFCoreDataAccessHelper::Ptr connection = store::TFCoreDataAccessHelper::newEditConnection();
    const char* failed =
        !connection ? "the store"
        : !markSpecial(*connection, QStringLiteral("Undeposited Funds"), kUndepositedFunds) ||
                !markSpecial(*connection, QStringLiteral("Sales Tax Payable"), kSalesTaxPayable)
            ? "the special accounts"
        : !CreateAllARLinks(*connection) ? "the payments received"
        : !CreateAllAPLinks(*connection) ? "the bill payments"
        : !linkDeposits(*connection)     ? "the deposits"
                                         : nullptr;
    if (failed)
        std::fprintf(stderr, "tfsamplegen: %s could not all be applied\n", failed);
    return !failed;
}

// The program's own payroll items, the federal taxes paid to the agency the source lists as a vendor.
bool payrollItems() {
    if (!SetStartupPayItem()) {
        std::fprintf(stderr, "tfsamplegen: the payroll items could not be made\n");
        return false;
    }
    const QString agency = QStringLiteral("Internal Revenue Service");
    int16_t vendor = 0;
    for (int16_t rec = 1; rec < gpNameList()->GetElementsSize() && vendor == 0; ++rec)
        if (const auto* n = dynamic_cast<const Name*>(gpNameList()->GetElement(rec));
            n && n->type == kNameVendor && n->name == agency)
            vendor = rec;
    PayTaxNeeds needs;
    std::vector<int16_t> federal;
    for (int16_t special = 1; special <= 6; ++special)
        federal.push_back(FindSpecialPayItem(special));
    needs.agencies = PayTaxMissingAgencies(federal);
    if (vendor == 0 || needs.agencies.size() != 1 || !PayTaxGive(needs, {{vendor}, {}})) {
        std::fprintf(stderr, "tfsamplegen: the payroll taxes have no agency (a vendor named %s)\n",
                     qPrintable(agency));
        return false;
    }
    return true;
}

bool markAsSample(bool inventory, bool salesTax) {
    Prefs& prefs = *PrefGetPref();
    prefs.setIsSampleData(true);
    if (inventory) {
        prefs.setInventory(true);
        prefs.setInvType(kProductInvoice);
    }
    if (salesTax) {
        prefs.setSalesTaxEnabled(true);
        // The company's tax item goes on the sales of a new customer, as the interview's sales-tax step
        // sets it.
        ItemsEdList* items = gpItemList();
        for (int32_t rec = 1; rec < items->GetElementsSize() && prefs.defaultTaxItem() == 0; ++rec) {
            const auto* item = static_cast<const Item*>(items->GetElement(int16_t(rec)));
            if (item && item->type == kItemSalesTax)
                prefs.setDefaultTaxItem(int16_t(rec));
        }
    }
    return PrefsWriteAll(0);
}

int make(const QString& target, const QString& source, const QString& name, bool inventory, bool salesTax) {
    program::Program program;
    if (!program.start())
        return 1;
    PrintingAlerts alerts;
    ScopedAlertPresenter scoped(&alerts);
    companyShellHooks().chooseNewCompanyFile = [&](const QString&, const QString&, const QString&,
                                                   const QString&) { return target; };
    if (!TFCompanyFileDoc::NewSystem(QString(), name, name) || !TFCompanyFileDoc::currentCompanyDoc()) {
        std::fprintf(stderr, "tfsamplegen: the company could not be made\n");
        return 1;
    }
    const bool made = importSource(source) && fillSalesAsWindowsDo() && applyPayments() && payrollItems() &&
                      markAsSample(inventory, salesTax);
    const bool closed = QueryCloseSystem(false, true, false);
    program.terminate();
    if (!made || !closed) {
        std::fprintf(stderr, "tfsamplegen: %s was not read whole\n", qPrintable(source));
        return 1;
    }
    return 0;
}

// The build's output keeps the tool's own errors and Qt's critical ones.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "tfsamplegen: %s\n", qPrintable(message));
}

constexpr char kUsage[] =
    "usage: tfsamplegen <company file> <source> <company name> [inventory] [salestax]\n";

} // namespace

int main(int argc, char** argv) {
    if (AnswerHelp(argc, argv, kUsage))
        return 0;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString target = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString source = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    bool inventory = false;
    bool salesTax = false;
    for (int i = 4; i < argc; ++i) {
        inventory = inventory || qstrcmp(argv[i], "inventory") == 0;
        salesTax = salesTax || qstrcmp(argv[i], "salestax") == 0;
    }
    // The run keeps its settings, calendars and the company's work files out of the user's folders.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, scratch.path());
    UserDefaults::standardUserDefaults().setSettingsFolder(scratch.path());
    UserDefaults::standardUserDefaults().setStorageFile(scratch.filePath(QStringLiteral("defaults.ini")));
    platform::CalendarStore::setSharedFolder(scratch.filePath(QStringLiteral("Calendars")));
    AppServices::setClock(sampleNow);
    // The company is made under a work name and moved into place whole.
    const QString work = scratch.filePath(QFileInfo(target).fileName());
    int result = make(work, source, name, inventory, salesTax);
    UserDefaults::standardUserDefaults().setStorageFile(QString());
    if (result == 0) {
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(work, target))
            result = 1;
    }
    return result;
}
