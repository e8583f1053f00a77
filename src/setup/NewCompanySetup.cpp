/*
 * Carries a new-company interview from the chosen industry to a finished company file.
 * loadDocuments and pickIndustry fill the in-memory choices, saveTab1 cleans the name and has
 * createNewCompany open an empty file, and saveTab2 fills that file from the choices inside one
 * transaction. The current preferences returned by PrefGetPref are shared state throughout: the
 * interview's answers live there, opening or closing a company can change them, and the build
 * reads the tax form from them and writes them to the store. Build steps report failure by
 * throwing XKMException, which saveTab2 turns into a rollback and a message. windowWillClose ends
 * the interview and either keeps the file or removes it.
 */
#include "setup/NewCompanySetup.h"

#include "app/base/FileTools.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/base/Exceptions.h"
#include "core/base/Messages.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListEdit.h"
#include "payroll/editors/CompanyPayroll.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "prefs/StorePrefsConnection.h"
#include "records/ListTextLimits.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "setup/IncomeTaxForm.h"
#include "store/StoreValues.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/txlist/IncomeTax.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace setup {

namespace {

using store::ObjectPtr;
using store::Predicate;
using store::TFCoreDataAccess;
using store::TFCoreDataAccessHelper;

const QString kExtension = QStringLiteral(".tf2012");
// Counted in UTF-8 bytes, not characters, and applied before FirstFreeCompanyPath appends its
// counter and the extension.
constexpr int kMaxBaseNameBytes = 200;

// The pointer is only lent: nothing here deletes the controller, so whoever registers one must
// reset it to null before the controller goes away.
NewCompanySetupController*& running() {
    static NewCompanySetupController* controller = nullptr;
    return controller;
}

// A record number and delete count for a new entry of the entity, from the open company's lists.
void newRecNum(const QString& entity, quint32* recNum, quint32* delCount) {
    // The exception leaves through the surrounding step and ends in saveTab2, which rolls the
    // whole build back, so callers need no check of their own.
    if (!TFCoreDataAccessHelper::getRecNum(recNum, delCount, entity))
        throw XKMException(QStringLiteral("No record number is free for %1.").arg(entity));
}

// A new list entry of the entity with a record number and delete count.
ObjectPtr insertEntry(TFCoreDataAccess& connection, const QString& entity) {
    quint32 recNum = 0;
    quint32 delCount = 0;
    // The number is drawn before the insert, so a failure here throws without leaving an
    // unnumbered entry in the context.
    newRecNum(entity, &recNum, &delCount);
    ObjectPtr object = connection.managedObjectContext()->insert(entity);
    object->setValue(u"recNum", qint64(recNum));
    object->setValue(u"delCount", qint64(delCount));
    return object;
}

// While the build runs, the special accounts it makes take their numbers from the lists too, so that
// they never share one with an account the build made before them.
class BuildSpecialAccess : public SpecialListAccess {
public:
    // m_previous is bound before the constructor body installs this object, so it refers to the
    // access that was active until then. The destructor puts that one back, which means instances
    // must end in the reverse order of their creation.
    BuildSpecialAccess() : m_previous(GetSpecialListAccess()) { SetSpecialListAccess(this); }
    ~BuildSpecialAccess() override { SetSpecialListAccess(&m_previous); }
    BuildSpecialAccess(const BuildSpecialAccess&) = delete;
    BuildSpecialAccess& operator=(const BuildSpecialAccess&) = delete;

    std::vector<Accnt> accountsInListOrder(TFCoreDataAccess& c) override {
        return m_previous.accountsInListOrder(c);
    }
    std::vector<Item> itemsInListOrder(TFCoreDataAccess& c) override {
        return m_previous.itemsInListOrder(c);
    }
    int32_t saveNewAccount(TFCoreDataAccess& c, Accnt& account) override {
        return saveNew(c, cAccountsTableID, account);
    }
    int32_t saveNewItem(TFCoreDataAccess& c, Item& item) override { return saveNew(c, cItemsTableID, item); }
    bool writeAccount(TFCoreDataAccess& c, const Accnt& account) override {
        return m_previous.writeAccount(c, account);
    }

private:
    // Failure is reported as 0 rather than thrown, both when no number is free and when the write
    // does not report exactly one record. The record receives its number before the write, so
    // after a failed write it still carries a number that is not in the store.
    template <class R>
    int32_t saveNew(TFCoreDataAccess& c, const QString& entity, R& record) {
        quint32 recNum = 0;
        quint32 delCount = 0;
        if (!TFCoreDataAccessHelper::getRecNum(&recNum, &delCount, entity))
            return 0;
        record.recNum = int32_t(recNum);
        record.delCount = int16_t(delCount);
        return DBWriteRecord(c, entity, recNum, record, QStringLiteral("recNum")) == 1 ? int32_t(recNum) : 0;
    }
    SpecialListAccess& m_previous;
};

// A starter document's text as the list keeps it: within the field's limit, so that the company the
// interview makes passes Verify Data.
QString fitted(const QString& text, int limit) {
    return text.size() > limit ? EdListCutText(text, limit) : text;
}

// Names have to pass through here both when they are stored and when they are looked up. A long
// document name is stored cut, so a search with the uncut text would miss it and the account would
// be made a second time.
QString accountName(const QString& documentName) {
    return fitted(documentName, listlimits::kAccountName);
}

// Name and type together decide whether an account is a duplicate: the same name under another
// type counts as a different account and is still created.
bool accountExists(TFCoreDataAccess& connection, const QString& name, int16_t type) {
    store::FetchRequest request(
        QStringLiteral("accounts"),
        Predicate::format(QStringLiteral("name == %@ && type == %d"), {accountName(name), type}));
    return connection.managedObjectContext()->count(request) > 0;
}

// Values as the documents give them; createAccount cuts the texts to the list limits. A taxLine of
// 0 is what findTaxLineForID returns when it finds no line.
struct AccountFields {
    QString name;
    int16_t type = 0;
    QString number;
    QString desc;
    int32_t taxLine = 0;
};

// A new account over a default account record.
ObjectPtr createAccount(TFCoreDataAccess& connection, const AccountFields& fields) {
    ObjectPtr object = connection.managedObjectContext()->insert(QStringLiteral("accounts"));
    // The defaults of an empty Accnt are written to every converted attribute first, so this must
    // stay ahead of the setValue calls below. Run later, it would overwrite the name, type and
    // numbers with defaults.
    Object2Entity(Accnt(), *object);
    quint32 recNum = 0;
    quint32 delCount = 0;
    newRecNum(QStringLiteral("accounts"), &recNum, &delCount);
    object->setValue(u"type", fields.type);
    object->setValue(u"name", accountName(fields.name));
    object->setValue(u"number", fitted(fields.number, listlimits::kAccountNumber));
    object->setValue(u"recNum", qint64(recNum));
    object->setValue(u"delCount", qint64(delCount));
    // The colour follows from the account type alone; the starter documents have no field for it.
    const RGBColor colour = AccntTypeGetColor(fields.type);
    object->setValue(u"color_red", colour.red);
    object->setValue(u"color_green", colour.green);
    object->setValue(u"color_blue", colour.blue);
    DateType high;
    high.SetHigh();
    object->setValue(u"firstOpenDate", high.ToNormalizedNSDate());
    object->setValue(u"serviceChargeDate", DistantPast());
    object->setValue(u"interestDate", DistantPast());
    object->setValue(u"desc", fitted(fields.desc, listlimits::kAccountDesc));
    object->setValue(u"taxLineID", fields.taxLine);
    object->setValue(u"endingBal", QVariant::fromValue(store::Decimal::fromString(u"0")));
    return object;
}

// Zero is a real account type here. That is why AccountTypeByName answers an optional: a plain 0
// could not tell a bank account from an unknown name.
constexpr int16_t kBankType = 0;

// The account type of a document's type name; a name outside the table is refused.
int16_t typeOf(const QString& typeName, const QString& accountName) {
    const std::optional<int16_t> type = AccountTypeByName(typeName);
    // One unknown type name stops the entire build, since the exception passes through the step to
    // saveTab2. No account is skipped or given a substitute type.
    if (!type)
        throw XKMException(
            QStringLiteral("The starter account %1 has the unknown type %2.").arg(accountName, typeName));
    return *type;
}

// One transaction level of a creating step, ended with commit when the step returns.
class StepLevel {
public:
    explicit StepLevel(TFCoreDataAccess& connection) : m_connection(connection) {
        TFCoreDataAccessHelper::beginTransactionWithConnection(connection);
    }
    // The level is closed on every way out of the step, so begin and end stay balanced even when
    // the body throws. Unless fail() was called first, the end asks for a commit.
    ~StepLevel() { TFCoreDataAccessHelper::endTransactionWithConnection(m_connection, !m_failed); }
    void fail() { m_failed = true; }
    StepLevel(const StepLevel&) = delete;
    StepLevel& operator=(const StepLevel&) = delete;

private:
    TFCoreDataAccess& m_connection;
    bool m_failed = false;
};

// Runs the body in its own transaction level, nested in the one saveTab2 opened. The exception is
// caught only to mark the level as failed and is then passed on. Without that mark the destructor,
// which runs during unwinding, would end the level with a commit.
template <class F>
void inStep(TFCoreDataAccess& connection, F&& body) {
    StepLevel level(connection);
    try {
        body();
    } catch (...) {
        level.fail();
        throw;
    }
}

} // namespace

// The index is the position in the form choice and the code is what the preferences keep. Index 2
// gives 1255 and index 7 gives 3, so the codes are not in ascending order. Index 0 and anything
// outside the table give 0, meaning no form.
int16_t TaxFormCodeForIndex(int index) {
    static constexpr int16_t codes[kTaxFormCount] = {0, 1000, 1255, 1613, 2000, 2500, 2800, 3, 9990};
    return index > 0 && index < kTaxFormCount ? codes[index] : 0;
}

// The inverse of TaxFormCodeForIndex, for example 1255 gives 2. The search starts at 1, and an
// unknown code gives 0 just as code 0 does, so the two cannot be told apart from the result.
int TaxFormIndexForCode(int16_t code) {
    for (int index = 1; index < kTaxFormCount; ++index)
        if (TaxFormCodeForIndex(index) == code)
            return index;
    return 0;
}

// An empty text is valid because the number is optional. Otherwise the whole text must have one of
// three shapes: 123-45-6789, 12-3456789 or 123456789. Surrounding spaces or a trailing line break
// make it invalid, as the pattern is anchored with \A and \z.
bool FederalIDIsValid(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("\\A(?:\\d{3}-\\d{2}-\\d{4}|\\d{2}-\\d{7}|\\d{9})\\z"),
        QRegularExpression::UseUnicodePropertiesOption);
    if (text.isEmpty())
        return true;
    // With Unicode properties on, \d also matches digits of other scripts. This loop turns them
    // away first, so only ASCII digits reach the pattern.
    for (const QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return form.match(text).hasMatch();
}

// Joins the address lines with carriage returns. The first line decides whether there is an
// address at all: if it is empty the result is empty. Later empty lines are dropped, so the lines
// "A", "", "B" become "A\rB" and come back from SetCompanyAddressText as "A", "B".
QString CompanyAddressText(const Prefs& prefs) {
    if (prefs.addrLine(0).isEmpty())
        return QString();
    QString text = prefs.addrLine(0);
    for (int line = 1; line < Prefs::kAddrLineCount; ++line)
        if (!prefs.addrLine(line).isEmpty())
            text += QLatin1Char('\r') + prefs.addrLine(line);
    return text;
}

// Accepts line feeds, carriage returns or both. "A\r\nB" is split at the line feed and the
// leftover carriage return is then removed from "A"; "A\rB" holds no line feed and is split at the
// carriage return. Every address line is written, so short text clears the remaining ones, and
// lines beyond kAddrLineCount are dropped.
void SetCompanyAddressText(Prefs& prefs, const QString& text) {
    const QChar separator = text.contains(QLatin1Char('\n')) ? QLatin1Char('\n') : QLatin1Char('\r');
    QStringList lines = text.split(separator);
    for (QString& line : lines)
        line.remove(QLatin1Char('\r'));
    for (int line = 0; line < Prefs::kAddrLineCount; ++line)
        prefs.setAddrLine(line, line < lines.size() ? lines.at(line) : QString());
}

// The limit is measured again after each cut because one character can take several bytes. A name
// of 80 three-byte characters has 240 bytes and is cut to 66 characters, which is 198 bytes.
// Trimming comes last, since a cut can leave a space at the end, and a name with nothing left
// becomes "Temp".
QString CompanyFileBaseName(const QString& companyName) {
    QString base = FileTools::cleanFileName(companyName);
    while (base.toUtf8().size() > kMaxBaseNameBytes) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isLowSurrogate())
            base.chop(1);
    }
    base = base.trimmed();
    return base.isEmpty() ? QStringLiteral("Temp") : base;
}

// Tries the plain name first and then counts up from 1. With Acme.tf2012 and Acme1.tf2012 present,
// the answer is Acme2.tf2012. The path is only found free, not reserved: nothing is created here.
QString FirstFreeCompanyPath(const QString& folder, const QString& base) {
    const QDir dir(folder);
    QString path = dir.filePath(base + kExtension);
    for (int counter = 1; QFileInfo::exists(path); ++counter)
        path = dir.filePath(base + QString::number(counter) + kExtension);
    return path;
}

void CloseCompanyToolbar() {
    if (const auto& close = glueHooks().closeToolbar)
        close();
}

void ShowCompanyToolbar() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (doc)
        ShowCompanyToolbarOf(*doc);
}

// The earlier setting is remembered instead of assuming dialogs were on, so these objects can
// nest. createNewCompany holds one while closeAndDeleteCurrentFile makes another; when the inner
// one ends, it restores "suppressed" and the outer one stays in effect.
DialogsSuppressed::DialogsSuppressed() : m_was(TFScripting::suppressAllDialogs()) {
    TFScripting::setSuppressAllDialogs(true);
}

DialogsSuppressed::~DialogsSuppressed() {
    TFScripting::setSuppressAllDialogs(m_was);
}

NewCompanySetupController* RunningNewCompanyInterview() {
    return running();
}

void SetRunningNewCompanyInterview(NewCompanySetupController* controller) {
    running() = controller;
}

// A hook that makes saveTab2 treat a successful build as refused when it returns true. It is
// static and therefore shared by all controllers, so a test that sets it must clear it again.
std::function<bool()>& NewCompanySetupController::failCommitForTesting() {
    static std::function<bool()> fail;
    return fail;
}

// The start date defaults to 1 January of the current year. The conversion to local time comes
// before the year is taken, because around New Year the UTC year can differ: at 02:00 UTC on 1
// January a zone five hours behind is still in the old year.
NewCompanySetupController::NewCompanySetupController()
    : newCompanyStartDate(QDate(AppServices::now().toLocalTime().date().year(), 1, 1)) {}

NewCompanySetupController::~NewCompanySetupController() = default;

// Either root may end up null when its document cannot be read, and the methods that use the roots
// check for that. The business-type document is not loaded here; addAccountsByTaxForm reads it
// during the build.
void NewCompanySetupController::loadDocuments() {
    const NewCompanyXMLImportController& reader = NewCompanyXMLImportController::defaultController();
    interviewRoot = reader.processInterviewXML();
    starterRoot = reader.processStarterXML();
}

QStringList NewCompanySetupController::industryNames() const {
    QStringList names;
    if (interviewRoot)
        for (const auto& industry : interviewRoot->industries())
            names << industry->industryName;
    return names;
}

// Follows the title through two documents: the industry's first chart name in the interview
// document is the identifier of a starter file in the other. The loops do not stop at a match, so
// with repeated titles the last one counts. The rows are rebuilt on each call, which discards
// earlier ticks and preselects the accounts of the "core" group.
void NewCompanySetupController::pickIndustry(const QString& title) {
    QString chart;
    curIndustryPrefs = nullptr;
    if (interviewRoot) {
        for (const auto& industry : interviewRoot->industries())
            if (industry->industryName == title)
                chart = industry->chartOfAccounts.empty() ? QString()
                                                          : industry->chartOfAccounts.front()->chartName;
        if (interviewRoot->defaultPreferenceSettingsList)
            for (const auto& settings :
                 interviewRoot->defaultPreferenceSettingsList->defaultPreferenceSettings)
                if (settings->industry == title)
                    curIndustryPrefs = settings;
    }
    currentIndustry = starterRoot ? starterRoot->fileWithIdentifier(chart) : nullptr;
    // An industry without a starter file offers no accounts (rather than the previous choice's).
    m_rows.clear();
    if (currentIndustry)
        for (const auto& account : currentIndustry->accounts)
            m_rows.push_back({account, account->group == QLatin1String("core"), false});
}

// Restores the same preselection that pickIndustry makes without building new rows, so the rows
// keep their order and accounts.
void NewCompanySetupController::resetDefaultAccounts() {
    for (NewCompanyAccount& row : m_rows)
        row.selected = row.theAccount->group == QLatin1String("core");
}

// Looks up the tax line of an account for the form in the current preferences. The identifier
// picks the mapping and the form picks the column: under form 1255 the number is read from T1020S,
// while 2000, 2500 and 2800 share T990. The result is 0 for an empty identifier, an unlisted one,
// a form without a case here, or column text that is not a number. The form must be set before the
// accounts are created.
int32_t NewCompanySetupController::findTaxLineForID(const QString& identifier) const {
    if (!starterRoot || identifier.isEmpty())
        return 0;
    const int16_t form = PrefGetPref()->incomeTaxForm();
    for (const auto& mapping : starterRoot->taxLineMappings) {
        if (mapping->identifier != identifier)
            continue;
        const QString* column = nullptr;
        switch (form) {
        case 3:
            column = &mapping->T1040;
            break;
        case 1000:
            column = &mapping->T1020;
            break;
        case 1255:
            column = &mapping->T1020S;
            break;
        case 1613:
            column = &mapping->T1065;
            break;
        case 2000:
        case 2500:
        case 2800:
            column = &mapping->T990;
            break;
        default:
            break;
        }
        if (column)
            return column->toInt();
    }
    return 0;
}

void NewCompanySetupController::forgetRecentFile(const QString& path) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QString key = QString::fromLatin1(kRecentCompanyFilesKey);
    QStringList recent = defaults.objectForKey(key).toStringList();
    // absoluteFilePath does not need the file to exist, which matters because callers come here
    // after deleting it. Comparing absolute forms also catches entries written as relative paths.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recent.removeIf([&](const QString& entry) { return QFileInfo(entry).absoluteFilePath() == absolute; });
    defaults.setObject(key, recent);
}

void NewCompanySetupController::closeAndDeleteCurrentFile() {
    // Nothing has been made yet, so there is nothing to close. Without this return, cancelling an
    // early interview would close the company that was already open.
    if (newFileURL.isEmpty())
        return;
    if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc()) {
        const DialogsSuppressed quiet;
        doc->CloseSystem(true, true, false);
    }
    // The company is closed before its file is removed, as some platforms refuse to delete an open
    // file. A failed removal is only logged, and the path leaves the recent list either way.
    if (QFileInfo::exists(newFileURL)) {
        QFile file(newFileURL);
        if (!file.remove())
            DebugPrint(QStringLiteral("The new company file %1 could not be removed: %2")
                           .arg(newFileURL, file.errorString()));
    }
    forgetRecentFile(newFileURL);
}

// Copies only what the interview asks for, field by field. All other preferences keep the values
// the newly opened file brought with it, which a full copyFrom would overwrite. A new interview
// answer that has to survive the opening of the file must be added here.
void NewCompanySetupController::restorePrefs(const Prefs& saved) {
    Prefs* prefs = PrefGetPref();
    prefs->setCashBasis(saved.cashBasis());
    prefs->setSalesTaxEnabled(saved.salesTaxEnabled());
    prefs->setIsEstimatingActive(saved.isEstimatingActive());
    prefs->setIsProgressInvoiceActive(saved.isProgressInvoiceActive());
    prefs->setIsTimeTrackingActive(saved.isTimeTrackingActive());
    prefs->setCompanyName(saved.companyName());
    SetCompanyAddressText(*prefs, CompanyAddressText(saved));
    prefs->setEmpID(saved.empID());
    prefs->setFiscalBegin(saved.fiscalBegin());
    prefs->setTaxBegin(saved.taxBegin());
    prefs->setCountry(saved.country());
    prefs->setLegalName(saved.legalName());
    prefs->setStartDate(saved.startDate());
    prefs->setIncomeTaxForm(saved.incomeTaxForm());
}

bool NewCompanySetupController::createNewCompany(QString* error) {
    // A failure comes back to the page that asked; the document layer's alerts would repeat it.
    const DialogsSuppressed quiet;
    Prefs* prefs = PrefGetPref();
    // A copy, not a reference: the closing and opening below work on the same current preferences,
    // and these are the interview's answers that restorePrefs puts back afterwards. The file name
    // is likewise taken from the copy before anything closes.
    const Prefs saved(*prefs);
    const QString folder = TFCompanyFiles::tallyfoldDir();
    const QString base = CompanyFileBaseName(saved.companyName());
    // Going back and creating again replaces the file of the earlier pass. It is removed before
    // FirstFreeCompanyPath runs, so its name is free again and the new file does not gain a
    // counter.
    if (createdNewFile) {
        closeAndDeleteCurrentFile();
        prefs->setLastDataURL(QUrl());
    } else if (TFCompanyFileDoc* kept = TFCompanyFileDoc::currentCompanyDoc();
               kept && keptCompanyPrefs && kept->fileURL() == keptCompanyFile) {
        // The company open when the interview started closes now, with its own preferences; its windows
        // were closed when the interview started.
        prefs->copyFrom(*keptCompanyPrefs);
        kept->CloseSystem(true, true, false);
    }
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("The company folder cannot be made.");
        return false;
    }
    const QString path = FirstFreeCompanyPath(folder, base);
    TFError openError;
    if (TFCompanyFileDoc::openDocumentWithContentsOfURL(path, true, false, QStringLiteral("New Company"),
                                                        false, nullptr, &openError) != 1) {
        if (error)
            *error =
                openError.localizedDescription().isEmpty()
                    ? QStringLiteral("The company file %1 could not be made.").arg(QFileInfo(path).fileName())
                    : openError.localizedDescription();
        // The path was free when it was chosen, so a file found there now is the remainder of this
        // failed attempt. Leaving it would push the next attempt on to a numbered name.
        if (QFileInfo::exists(path) && !m_madeFiles.contains(path))
            QFile::remove(path);
        return false;
    }
    // Remembered so that takenCompanyFile does not report the interview's own files as someone
    // else's.
    m_madeFiles << path;
    // A company without a name gets a file that windowWillClose deletes even when the interview is
    // kept.
    if (saved.companyName().isEmpty())
        tempFileURL = path;
    // The file names no company until the interview is finished: the main window is titled then.
    if (TFCompanyFileDoc* made = TFCompanyFileDoc::currentCompanyDoc()) {
        made->setIsInterviewStandIn(true);
        if (const auto& setName = companyShellHooks().companyToolbarSetName)
            setName(QString());
    }
    prefs->setFirstTime(false);
    CloseCompanyToolbar();
    restorePrefs(saved);
    if (PrefsCompanyConnection* settings = PrefsCurrentConnection()) {
        // The preference checker is to ask the months and the basis again. The file was opened under a
        // stand-in name: it ships under the company's own.
        settings->beginTransaction();
        settings->ensurePreferences();
        for (const char* flag :
             {"firstFiscalMonthWasSet", "firstTaxMonthWasSet", "reportsBasisWasSet", "salesTaxWasSet"})
            settings->setPreferencesValue(QString::fromLatin1(flag), 0);
        // The outcome of the shipping write is handed to endTransaction, so the cleared flags and
        // the shipping address share one result. The name and address are right at this point only
        // because restorePrefs has already run.
        const bool stored = StoreNewCompanyShipping(prefs->companyName(), CompanyAddressText(*prefs));
        settings->endTransaction(stored);
    }
    CloseCompanyToolbar();
    // Has to follow restorePrefs, which sets the start date from the saved copy and would
    // overwrite this one.
    prefs->setStartDate(DateFromQDate(newCompanyStartDate));
    // Set only once the file is open; closeAndDeleteCurrentFile uses it to know what to remove.
    newFileURL = path;
    // Each new file starts out with the full build; while this flag is set, buildSteps leaves most
    // of its steps out.
    didExitAdvanced = false;
    return true;
}

// Checks the name createNewCompany would try first. If Acme.tf2012 exists and the interview did
// not make it, its path is returned, and creating anyway would lead to Acme1.tf2012. An empty
// result means the name is free, the file is the interview's own, or there is no company folder.
QString NewCompanySetupController::takenCompanyFile() const {
    const QString folder = TFCompanyFiles::tallyfoldDir();
    if (folder.isEmpty())
        return {};
    const QString path =
        QDir(folder).filePath(CompanyFileBaseName(PrefGetPref()->companyName()) + kExtension);
    return QFileInfo::exists(path) && !m_madeFiles.contains(path) ? path : QString();
}

bool NewCompanySetupController::saveTab1(QString* error) {
    Prefs* prefs = PrefGetPref();
    if (createdNewFile)
        prefs->setLastDataURL(QUrl());
    // Only line breaks at the two ends are removed; spaces and inner breaks stay. This comes
    // before createNewCompany because the file name and the saved copy are both taken from the
    // preferences.
    QString name = prefs->companyName();
    while (!name.isEmpty() && (name.front() == QLatin1Char('\n') || name.front() == QLatin1Char('\r')))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == QLatin1Char('\n') || name.back() == QLatin1Char('\r')))
        name.chop(1);
    prefs->setCompanyName(name);
    return createNewCompany(error);
}

bool NewCompanySetupController::saveTab2(QString* error) {
    if (!TFCompanyFileDoc::currentCompanyDoc()) {
        if (error)
            *error = QStringLiteral("No company is open to build.");
        return false;
    }
    const auto connection = TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    // Must live until buildSteps has returned: special accounts and items made during the build
    // get their record numbers through it.
    const BuildSpecialAccess specialAccounts;
    TFCoreDataAccessHelper::beginTransactionWithConnection(*connection);
    QString reason;
    bool built = false;
    try {
        built = buildSteps(*connection);
    } catch (const XKMException& e) {
        reason = e.reason();
    }
    if (built && failCommitForTesting() && failCommitForTesting()()) {
        built = false;
        reason = QStringLiteral("The store refused the commit.");
    }
    // Ends the outer level with a commit or a rollback according to built. The commit can still
    // fail after every step succeeded, so its error is checked and turns the result into a
    // failure. On a rollback the reason from the exception is kept.
    const store::Error commit = TFCoreDataAccessHelper::endTransactionWithConnection(*connection, built);
    if (built && commit.isSet()) {
        built = false;
        reason = commit.description();
    }
    if (!built && error)
        *error = QStringLiteral("The new company could not be set up. %1").arg(reason);
    // The payroll items go through the payroll item list on a connection of their own, once the company
    // is built; without them the company stands, and payroll makes its special items at its first use.
    if (built && !SetUpCompanyPayroll())
        WarnMsg(QStringLiteral("The company was set up, but its payroll items could not be made. Open the "
                               "Payroll Item List to make the payroll's own items."));
    return built;
}

// The order matters. Accounts are made before the preferences are written, because
// saveSelectedToFile may set the checking account there, and the industry's switches are applied
// before that write for the same reason. Items come after the accounts they post to. With
// didExitAdvanced set, only the ticked accounts and the preferences are written.
bool NewCompanySetupController::buildSteps(TFCoreDataAccess& connection) {
    if (!didExitAdvanced) {
        // The lines of the chosen form; a tax-line file that cannot be read was warned about and leaves the
        // accounts without lines.
        inStep(connection, [&] {
            if (!ClearAccountTaxLines(connection))
                throw XKMException(QStringLiteral("The accounts' tax lines could not be cleared."));
            GetTaxIDPtr()->SetUp(PrefGetPref()->incomeTaxForm());
        });
    }
    // Runs ahead of addAccountsByTaxForm, which skips accounts that already exist. When both
    // documents offer the same name and type, the industry's account wins, along with its number,
    // description and tax line.
    saveSelectedToFile(connection);
    if (!didExitAdvanced)
        addAccountsByTaxForm(connection);
    applyIndustrySettings();
    StorePrefsConnection prefsConnection(connection);
    if (!PrefsWriteCompanyTo(prefsConnection, *PrefGetPref()))
        throw XKMException(QStringLiteral("The preferences could not be written."));
    if (!didExitAdvanced) {
        setupBaseSettings(connection);
        setupItems(connection);
        // Run for its effect as well as its check: each kind must exist by the end of the build,
        // and a result of 0 abandons the company.
        for (uint8_t kind : {uint8_t(1), uint8_t(11), uint8_t(12)})
            if (FindSpecialAccnt(connection, kind, false) == 0)
                throw XKMException(
                    QStringLiteral("The special account of kind %1 could not be made.").arg(kind));
    }
    return true;
}

void NewCompanySetupController::saveSelectedToFile(TFCoreDataAccess& connection) {
    inStep(connection, [&] {
        for (const NewCompanyAccount& row : m_rows) {
            if (!row.selected)
                continue;
            const NCAccounts& account = *row.theAccount;
            const int16_t type = typeOf(account.type, account.accountName);
            // An account already in the store is left as it is, and its subaccounts are passed
            // over with it.
            if (accountExists(connection, account.accountName, type))
                continue;
            const ObjectPtr parent =
                createAccount(connection, {account.accountName, type, account.accountNumber, account.desc,
                                           findTaxLineForID(account.taxLineNumber)});
            // The industry's first bank account is the company's checking account: Write Checks, Pay
            // Sales Tax and Select Checks to Print start on it, not on whichever bank account sorts first.
            if (type == kBankType && PrefGetPref()->checkingAccnt() == 0)
                PrefGetPref()->setCheckingAccnt(int16_t(parent->value(u"recNum").toInt()));
            for (const auto& sub : account.subAccounts) {
                // Subaccounts have no tick of their own. Under a ticked parent, those of the
                // "core" group are made and the others are left out.
                if (sub->group != QLatin1String("core"))
                    continue;
                const ObjectPtr made = createAccount(
                    connection, {sub->accountName, typeOf(sub->type, sub->accountName), sub->accountNumber,
                                 sub->desc, findTaxLineForID(sub->taxLineNumber)});
                // The level and the parent link describe the same position and have to be set
                // together; a subaccount sits one level below its parent.
                made->setValue(u"subLevel", 1);
                made->setToOne(u"parentMO", parent);
            }
        }
    });
}

void NewCompanySetupController::addAccountsByTaxForm(TFCoreDataAccess& connection) {
    const auto business = NewCompanyXMLImportController::defaultController().processBusTypesXML();
    // Without the document the company is built with the industry's accounts alone; this does not
    // count as a failure.
    if (!business)
        return;
    // The document names its forms by the decimal code, so code 1000 is matched against the text
    // "1000".
    const QString form = QString::number(PrefGetPref()->incomeTaxForm());
    inStep(connection, [&] {
        for (const auto& starter : business->starterBusinesses) {
            if (starter->identifier != form)
                continue;
            for (const auto& entry : starter->accounts) {
                const int16_t type = typeOf(entry->type, entry->accountName);
                // This entry creates no account by name. It gives its number and description to
                // the special account of kind 8, whatever that account is called, so the company
                // does not end up with a second one.
                if (entry->accountName == QLatin1String("Retained Earnings")) {
                    const int32_t recNum = FindSpecialAccnt(connection, 8, false);
                    const ObjectPtr account = TFCoreDataAccessHelper::moForTableID(
                        QStringLiteral("accounts"), recNum, *connection.managedObjectContext());
                    if (!account)
                        throw XKMException(
                            QStringLiteral("The retained-earnings account could not be made."));
                    account->setValue(u"number", fitted(entry->accountNumber, listlimits::kAccountNumber));
                    account->setValue(u"desc", fitted(entry->desc, listlimits::kAccountDesc));
                    continue;
                }
                if (accountExists(connection, entry->accountName, type))
                    continue;
                const ObjectPtr made = createAccount(
                    connection, {entry->accountName, type, entry->accountNumber, entry->desc, 0});
                made->setValue(u"lastHandDoc", QString(QLatin1String("")));
                made->setValue(u"lastPrintDoc", QString(QLatin1String("")));
                // The owner's equity is the retained-earnings account only while the company has none.
                if (entry->accountName == QLatin1String("Owners Equity") &&
                    SpecialAccntExists(connection, 8) == 0)
                    made->setValue(u"special", 8);
            }
        }
    });
}

// Turns the industry's answers into the four feature switches. Only the exact text "Yes" switches
// one on; any other text, or an industry without settings, switches it off. The values reach the
// store through the preference write that follows in buildSteps.
void NewCompanySetupController::applyIndustrySettings() {
    if (didExitAdvanced)
        return;
    auto yes = [this](QString NCDefaultPreferenceSettings::*field) {
        return curIndustryPrefs && (*curIndustryPrefs).*field == QLatin1String("Yes");
    };
    Prefs* prefs = PrefGetPref();
    prefs->setSalesTaxEnabled(yes(&NCDefaultPreferenceSettings::salesTax));
    prefs->setIsEstimatingActive(yes(&NCDefaultPreferenceSettings::estimates));
    prefs->setIsProgressInvoiceActive(yes(&NCDefaultPreferenceSettings::progressInvoices));
    prefs->setIsTimeTrackingActive(yes(&NCDefaultPreferenceSettings::timeTracking));
}

// Fills the base lists from the starter file that the industry's usebase names, then adds the
// industry's own payment methods. An industry without a usebase gets only the latter.
void NewCompanySetupController::setupBaseSettings(TFCoreDataAccess& connection) {
    if (!currentIndustry || !starterRoot)
        return;
    auto addPaymentMethods = [&](const NCStarterFile& file) {
        for (const auto& method : file.paymentMethods) {
            const ObjectPtr made = insertEntry(connection, QStringLiteral("payMethods"));
            made->setValue(u"name", method->methodName);
            made->setValue(u"hidden", method->hidden.toInt() != 0);
        }
    };
    inStep(connection, [&] {
        for (const auto& base : starterRoot->starterFiles) {
            if (currentIndustry->usebase.isNull() || base->identifier != currentIndustry->usebase)
                continue;
            for (const auto& term : base->terms) {
                const ObjectPtr made = insertEntry(connection, QStringLiteral("paymentTerms"));
                made->setValue(u"name", term->termName);
                made->setValue(u"dueDays", term->standardDueDays.toInt());
                // The store takes whole percentages: "2" stays 2 and "1.5" is rounded to 2. Text
                // that is not a number gives 0, here and in the day counts.
                made->setValue(u"discPerc", qRound(term->discountPercentage.toDouble()));
                made->setValue(u"discDays", term->standardDiscountDays.toInt());
                made->setValue(u"minDays", term->minimumDays.toInt());
            }
            addPaymentMethods(*base);
            for (const auto& method : base->shippingMethods)
                insertEntry(connection, QStringLiteral("shipTypes"))->setValue(u"name", method->methodName);
            for (const auto& type : base->customerTypes)
                insertEntry(connection, QStringLiteral("customerTypes"))
                    ->setValue(u"name", fitted(type->typeName, listlimits::kTreeName));
            // Tax codes do not go through insertEntry: their record number is the identifier the
            // document gives them, not the next free one, and no delete count is set.
            for (const auto& code : base->salesTaxCodes) {
                const ObjectPtr made =
                    connection.managedObjectContext()->insert(QStringLiteral("salesTaxCodes"));
                made->setValue(u"recNum", code->identifier.toInt());
                made->setValue(u"isTaxable", code->taxable == QLatin1String("true"));
                made->setValue(u"tfdescription", code->desc);
            }
        }
        addPaymentMethods(*currentIndustry);
    });
}

// Creates the items of the industry together with their posting accounts. An item whose income
// account is not in the store, for example because its row was not ticked, is left out with all
// its subitems. A "Group" item is made even without an account.
void NewCompanySetupController::setupItems(TFCoreDataAccess& connection) {
    if (!currentIndustry)
        return;
    // The store account made from the starter account the reference names.
    auto postingAccount = [&](const std::shared_ptr<NCRefHolder>& ref) -> ObjectPtr {
        if (!ref)
            return nullptr;
        // The reference holds a document identifier that the store does not know. It is therefore
        // turned into the starter account's name, cut as createAccount cut it, and looked up by
        // that name. Only top-level accounts of the industry are searched, so a reference to a
        // subaccount finds nothing.
        for (const auto& account : currentIndustry->accounts) {
            if (account->identifier != ref->refId)
                continue;
            store::FetchRequest request(
                QStringLiteral("accounts"),
                Predicate::format(QStringLiteral("name == %@"), {accountName(account->accountName)}));
            request.limit = 1;
            const auto found = connection.managedObjectContext()->fetch(request);
            if (!found.empty())
                return found.front();
        }
        return nullptr;
    };
    auto fill = [](const ObjectPtr& made, const QString& name, const QString& type, const QString& desc,
                   const ObjectPtr& account) {
        made->setValue(u"name", fitted(name, listlimits::kItemName));
        made->setValue(u"type", ItemTypeByName(type));
        made->setValue(u"desc",
                       desc.isNull() ? QString(QLatin1String("")) : fitted(desc, listlimits::kItemDesc));
        made->setToOne(u"postAccntMO", account);
    };
    inStep(connection, [&] {
        for (const auto& item : currentIndustry->items) {
            const ObjectPtr account = postingAccount(item->incomeAccountRef);
            if (!account && item->type != QLatin1String("Group"))
                continue;
            const ObjectPtr made = insertEntry(connection, QStringLiteral("items"));
            fill(made, item->itemName, item->type, item->desc, account);
            for (const auto& sub : item->subItems) {
                const ObjectPtr subAccount = postingAccount(sub->incomeAccountRef);
                // Subitems have no "Group" exception: without a posting account they are skipped,
                // while the parent item stays.
                if (!subAccount)
                    continue;
                const ObjectPtr child = insertEntry(connection, QStringLiteral("items"));
                fill(child, sub->itemName, sub->type, sub->desc, subAccount);
                child->setToOne(u"parentMO", made);
                child->setValue(u"subLevel", 1);
            }
        }
    });
}

void NewCompanySetupController::windowWillClose(bool kept) {
    if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc(); kept && doc)
        doc->setIsInterviewStandIn(false);
    if (!kept) {
        closeAndDeleteCurrentFile();
        // A cancelled interview leaves the company that was open as it was, its name and title too.
        if (const TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
            doc && keptCompanyPrefs && doc->fileURL() == keptCompanyFile)
            PrefGetPref()->copyFrom(*keptCompanyPrefs);
    }
    // After a cancelled interview the file is usually gone already, so its existence is checked
    // again. The open document is closed only if it is this very file, compared by absolute path,
    // so another open company stays untouched.
    if (!tempFileURL.isEmpty() && QFileInfo::exists(tempFileURL)) {
        if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
            doc &&
            QFileInfo(doc->fileURL()).absoluteFilePath() == QFileInfo(tempFileURL).absoluteFilePath()) {
            const DialogsSuppressed quiet;
            doc->CloseSystem(true, true, false);
        }
        if (!QFile::remove(tempFileURL))
            DebugPrint(
                QStringLiteral("The temporary company file %1 could not be removed.").arg(tempFileURL));
        forgetRecentFile(tempFileURL);
    }
}

} // namespace setup
