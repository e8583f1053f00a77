/*
 * Keeps one company file open as the current document: its store, the context that reads and saves
 * through it, the pools of free record numbers, and a background read of the transaction lines.
 * Opening goes through configurePersistentStoreCoordinatorForURL, which closes any earlier store,
 * opens the new one, builds the context on it and loads the pool marks; closeStore takes these
 * down in the reverse direction. setCurrentDoc makes a document the one that the free functions
 * and the store environment reach, so they answer 0 or null while no company document is current.
 * The number pools must be built after the open, because building them uses the marks. Converters,
 * file-kind tests and the open and closing flags are process-wide and do not depend on a document.
 */
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/ErrorPresentation.h"
#include "app/document/WinGlue.h"

#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "core/base/RunLoop.h"
#include "lists/engine/EdList.h"
#include "objects/TransactionTargetManager.h"
#include "prefs/Prefs.h"
#include "records/RecNumLookup.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/FetchedRow.h"
#include "store/Store.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRecordConvert.h"
#include "users/TFVeravorAvida.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <map>

// ---- Module state

CloseSystemParms gCloseSystemParms;
std::unique_ptr<DelayedOpen> delayedOpen;

namespace {

// These two flags and the path below change only through their setters. Opening or closing a store
// here does not touch them, so the code that runs the open or the close has to keep them in step.
bool bSystemIsOpen = false;
bool TFIsClosingDown = false;
QString curDataURL;

// Oldest first, latest last. setCurrentDoc removes a path before appending it, so a path appears
// once: making A, then B, then A current leaves B, A.
QStringList& recentDocs() {
    static QStringList docs;
    return docs;
}

// The store's document connection is the current company document's.
class CompanyStoreEnvironment : public store::StoreEnvironment {
public:
    // Answers null also when a document is current but has no context, which is its state before
    // an open and after closeStore. The pointer belongs to the document, so it is looked up at
    // each call instead of being kept.
    store::TFCoreDataAccess* documentConnection() override {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        return doc && doc->managedObjectContext() ? &doc->connection() : nullptr;
    }
    void presentError(const store::Error& error) override {
        // A save the damage refused while the company opens is not said: the open's refusal says the damage.
        const TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        if (error.code == store::codes::FileDamaged && doc && !doc->finishedOpenSystem()) {
            ConsoleLog(QStringLiteral("Not saved while the company opens: ") + error.description());
            return;
        }
        PresentError(ErrorFromStoreError(error.domain, error.code, error.userInfo), KeyGlueWindow());
    }
    store::EdListNumbers* edListNumbers() override { return &m_numbers; }

private:
    // New entries made straight in the store take their numbers from the open company's lists, so that
    // an entry the lists make later never gets the same number.
    class ListNumbers : public store::EdListNumbers {
    public:
        quint32 EdListGetFreeRecNum(const QString& entity) override {
            // The list's number is signed and this interface's is not. Clamping at 0 keeps a
            // negative answer from turning into a huge number: -1 would otherwise become
            // 4294967295.
            return quint32(std::max(0, ::EdListGetFreeRecNum(entity)));
        }
        quint32 EdListGetDelCountForRecNum(const QString& entity, quint32 recNum) override {
            return ::EdListGetDelCountForRecNum(int32_t(recNum), entity);
        }
        void EdListRemoveFreeRecNum(const QString& entity, quint32 recNum) override {
            ::EdListRemoveFreeRecNum(entity, int32_t(recNum));
        }
        // The list takes the count as eight bits, so only 0 to 255 pass through unchanged.
        void EdListSetDeleteCountForRecNum(const QString& entity, quint32 recNum, quint32 delCount) override {
            ::EdListSetDeleteCountForRecNum(entity, int32_t(recNum), uint8_t(delCount));
        }
    };
    // Holds no data of its own; every call goes on to the lists' free functions. Its address is
    // handed out by edListNumbers, so it has to live as long as the environment.
    ListNumbers m_numbers;
};

// setCurrentDoc gives the store this object's address and does not take it back when the document
// goes, so it is a static that outlives each document.
CompanyStoreEnvironment& companyStoreEnvironment() {
    static CompanyStoreEnvironment env;
    return env;
}

// The store metadata key that keeps, per pool, the highest number ever reserved.
const QString kPoolMarksKey = QStringLiteral("TFRecNumPoolMarks");

// The pools in the order they are filled from the store, and from a server.
const QStringList kSingleUserPoolOrder = {kGetNextRecNumClientsKey, kGeneralRecNumPoolKey,
                                          kGetRecordIDClientsKey,   kAuditDictRecNumPoolKey,
                                          kBillableRecordsKey,      kFormsTemplatesKey};
// Order matters here: buildRecNumSetsUsingConnection stops at the first key for which the server
// gives no batch, so the later keys are then not asked for at all.
const QStringList kMultiUserPoolOrder = {kGetNextRecNumClientsKey, kGetRecordIDClientsKey,
                                         kAuditDictRecNumPoolKey,  kGeneralRecNumPoolKey,
                                         kBillableRecordsKey,      kFormsTemplatesKey};

// The ceiling for a reserved mark. Record IDs have a ceiling of their own, as GetNewRecordID hands
// them out in 16 bits.
int32_t poolMax(const QString& key) {
    return key == kGetRecordIDClientsKey ? TFVeravorAvida::kMaxRecordID : TFVeravorAvida::kMaxPoolRecNum;
}

// The pools' questions answered from a store context.
class ContextRecNumSource : public RecNumSource {
public:
    // Keeps a reference only, so the context must outlive the source. Both users in this file make
    // the source as a local or a temporary for the length of one call.
    explicit ContextRecNumSource(store::Context& context) : m_context(context) {}

    // Finds the maximum by sorting downwards and reading a single row. An empty table gives 0,
    // while an entity the model lacks or a failed fetch gives nullopt, so a caller can tell "no
    // records yet" from "not known".
    std::optional<int64_t> maxIntegerAttribute(const QString& entity,
                                               const QString& attribute) const override {
        if (!m_context.model().entity(entity)) {
            return std::nullopt;
        }
        store::FetchRequest request(entity);
        request.sort = {store::SortDescriptor{attribute, false, QString()}};
        request.limit = 1;
        request.propertiesToFetch = {attribute};
        store::Error error;
        const QList<QVariantMap> rows = m_context.fetchDictionaries(request, &error);
        if (error.isSet()) {
            ConsoleLog(error.description());
            return std::nullopt;
        }
        return rows.isEmpty() ? 0 : rows.front().value(attribute).toLongLong();
    }

    // Either the complete list or nothing: when the fetch fails partway, the numbers gathered so
    // far are dropped, since a partial list would make used numbers look free.
    std::optional<QList<int32_t>> recNums(const QString& entity) const override {
        if (!m_context.model().entity(entity)) {
            return std::nullopt;
        }
        store::FetchRequest request(entity);
        request.propertiesToFetch = {QStringLiteral("recNum")};
        store::Error error;
        QList<int32_t> numbers;
        if (!store::fetchRows(
                m_context, request,
                [&](const store::FetchedRow& row) { numbers.push_back(int32_t(row.integer(0))); }, &error)) {
            ConsoleLog(error.description());
            return std::nullopt;
        }
        return numbers;
    }

private:
    store::Context& m_context;
};

// ---- Record converters

struct ConverterPair {
    // Either function may be empty if a kind was registered for one direction only; Object2Entity
    // and Entity2Object test the one they need before calling it.
    RecordToObjectFn toObject;
    ObjectToRecordFn toRecord;
};

// Filled with the three built-in kinds at first use and extended by registerRecordConverters. The
// record travels as an untyped pointer, so the caller must pass the struct that belongs to the
// entity's kind: for "Master" the cast to Master is made without a check.
std::map<QString, ConverterPair>& converters() {
    static std::map<QString, ConverterPair> table = [] {
        std::map<QString, ConverterPair> t;
        t[QStringLiteral("Master")] = {
            [](const void* r, store::Object* o) { Master_Object2Entity(*static_cast<const Master*>(r), o); },
            [](store::Object* o, void* r) {
                if (o) {
                    Master_Entity2Object(*o, *static_cast<Master*>(r));
                }
            }};
        t[QStringLiteral("Target")] = {
            [](const void* r, store::Object* o) { Target_Object2Entity(*static_cast<const Target*>(r), o); },
            [](store::Object* o, void* r) {
                if (o) {
                    Target_Entity2Object(*o, *static_cast<Target*>(r));
                }
            }};
        t[QStringLiteral("Link")] = {
            [](const void* r, store::Object* o) { Link_Object2Entity(*static_cast<const Link*>(r), o); },
            [](store::Object* o, void* r) {
                if (o) {
                    Link_Entity2Object(*o, *static_cast<Link*>(r));
                }
            }};
        return t;
    }();
    return table;
}

// Several entities can share a record kind: "masters" and "memTxnMasters" both give "Master", so
// one converter pair serves both. Being listed here does not mean a conversion exists; that also
// takes an entry in converters().
const QHash<QString, QString>& entityKinds() {
    static const QHash<QString, QString> kinds = {
        {QStringLiteral("accounts"), QStringLiteral("Accnt")},
        {QStringLiteral("auditMasters"), QStringLiteral("AuditMaster")},
        {QStringLiteral("auditTargets"), QStringLiteral("AuditTarget")},
        {QStringLiteral("budgets"), QStringLiteral("BudAmountsType40")},
        {QStringLiteral("companySettings"), QStringLiteral("CompanySetting")},
        {QStringLiteral("customFieldsDicts"), QStringLiteral("CustomFieldsDict")},
        {QStringLiteral("fiAccountSettings"), QStringLiteral("FIAccountSettings")},
        {QStringLiteral("activities"), QStringLiteral("FTimeActivityFType")},
        {QStringLiteral("financialInstitutions"), QStringLiteral("FinancialInstitution")},
        {QStringLiteral("formCustomizations"), QStringLiteral("FormCustomization")},
        {QStringLiteral("iCalSettings"), QStringLiteral("ICalSetting")},
        {QStringLiteral("items"), QStringLiteral("Item")},
        {QStringLiteral("itemHistories"), QStringLiteral("ItemHist")},
        {QStringLiteral("itemToPayItems"), QStringLiteral("ItemToPayItemDiskType40")},
        {QStringLiteral("jobTypes"), QStringLiteral("JobTypeDisk")},
        {QStringLiteral("links"), QStringLiteral("Link")},
        {QStringLiteral("memTrans"), QStringLiteral("MTrans")},
        {QStringLiteral("masters"), QStringLiteral("Master")},
        {QStringLiteral("memTxnMasters"), QStringLiteral("Master")},
        {QStringLiteral("memRpts"), QStringLiteral("MemRptDisk")},
        {QStringLiteral("memRptHdrs"), QStringLiteral("MemRptDiskHeaderType")},
        {QStringLiteral("memos"), QStringLiteral("Memo")},
        {QStringLiteral("customerTypes"), QStringLiteral("NType")},
        {QStringLiteral("vendorTypes"), QStringLiteral("NType")},
        {QStringLiteral("names"), QStringLiteral("Name")},
        {QStringLiteral("olbStatements"), QStringLiteral("OLBStatement")},
        {QStringLiteral("olbTransactions"), QStringLiteral("OLBTransaction")},
        {QStringLiteral("reconRptAttributes"), QStringLiteral("PListItemAttr")},
        {QStringLiteral("payItems"), QStringLiteral("PayItemType")},
        {QStringLiteral("payItemYTDBLOBs"), QStringLiteral("PayItemYTDBLOB")},
        {QStringLiteral("payMethods"), QStringLiteral("PayMeth")},
        {QStringLiteral("vehicles"), QStringLiteral("Vehicle")},
        {QStringLiteral("mileageRates"), QStringLiteral("MileageRate")},
        {QStringLiteral("vehicleTrips"), QStringLiteral("VehicleTrip")},
        {QStringLiteral("userPrefs"), QStringLiteral("Pref1UserDiskType")},
        {QStringLiteral("classes"), QStringLiteral("Proj")},
        {QStringLiteral("employees"), QStringLiteral("TFPEmpDiskType40")},
        {QStringLiteral("reconBLOBs"), QStringLiteral("RawBLOB")},
        {QStringLiteral("customEdListFields"), QStringLiteral("RawBLOB")},
        {QStringLiteral("printInfoblobs"), QStringLiteral("RawBLOB")},
        {QStringLiteral("blobs"), QStringLiteral("RawBLOB")},
        {QStringLiteral("reconReports"), QStringLiteral("ReconRptData")},
        {QStringLiteral("salesTaxCodes"), QStringLiteral("SalesTaxCodeType")},
        {QStringLiteral("shipTypes"), QStringLiteral("Ship")},
        {QStringLiteral("targs"), QStringLiteral("Target")},
        {QStringLiteral("memTxnTargs"), QStringLiteral("Target")},
        {QStringLiteral("paymentTerms"), QStringLiteral("Term")},
        {QStringLiteral("toDos"), QStringLiteral("ToDo")},
        {QStringLiteral("w2AdjustBLOBs"), QStringLiteral("W2AdjustBLOB")},
        {QStringLiteral("memorizedWindows"), QStringLiteral("WinInfoSave")},
    };
    return kinds;
}

std::function<uint32_t(const QString&)>& fileTypeReader() {
    static std::function<uint32_t(const QString&)> reader;
    return reader;
}

// Packs four characters with the first in the highest byte: "TFBF" is 54 46 42 46 in hex and gives
// 0x54464246. The array parameter admits only literals of four characters plus the terminator, and
// the step through uint8_t keeps a character above 0x7F from spreading its sign bit over the
// others.
constexpr uint32_t typeCode(const char (&c)[5]) {
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

// Until setFileTypeReader has installed a reader the answer is 0, which equals none of the codes
// compared below, so files are then told apart by extension alone.
uint32_t fileTypeOf(const QString& path) {
    return fileTypeReader() ? fileTypeReader()(path) : 0;
}

} // namespace

// ---- The document as a store connection

class TFCompanyFileDoc::DocumentConnection : public store::TFCoreDataAccess {
public:
    explicit DocumentConnection(TFCompanyFileDoc& doc) : m_doc(doc) {}

    // Looked up in the document at each call. The connection is made once, in the document's
    // constructor, and so stays usable while contexts come and go; with no file open it answers
    // null.
    store::Context* managedObjectContext() const override { return m_doc.m_context.get(); }
    store::Error commitError() const override { return m_commitError; }
    void setCommitError(const store::Error& e) override { m_commitError = e; }
    int transactionNestingLevel() const override { return m_level; }
    void setTransactionNestingLevel(int level) override { m_level = level; }
    // Verify, rebuild and condense work on the document as on an edit connection.
    bool isEditConnection() const override { return m_doc.m_isUtilityConnection; }
    bool isUtilityConnection() const override { return m_doc.m_isUtilityConnection; }
    bool shouldPublishConnectionSave() const override { return true; }
    bool dontSave() const override { return m_dontSave; }
    void setDontSave(bool on) override { m_dontSave = on; }
    bool isCopiedTransaction() const override { return m_copied; }
    void setIsCopiedTransaction(bool on) override { m_copied = on; }
    void rollback() override {
        if (m_doc.m_context) {
            m_doc.m_context->rollback();
        }
    }
    QVariantMap* clientContext() override { return &m_doc.clientContext(); }

private:
    TFCompanyFileDoc& m_doc;
    store::Error m_commitError;
    // This state sits in the connection, not in the context, so it carries over when a new file
    // replaces the context.
    int m_level = 0;
    bool m_dontSave = false;
    bool m_copied = false;
};

// The background loader's request and timer; the timer belongs to the document, so that dropping or
// cancelling it stops every scheduled segment.
struct TFCompanyFileDoc::CacheLoader {
    QTimer timer;
    // Only lines that are not source lines are read. The same request serves every segment;
    // loadACacheSegment moves its afterKey forward.
    store::FetchRequest request{QStringLiteral("targs"),
                                store::Predicate::format(QStringLiteral("isSource == NO"))};
    // True while afterKey and lines belong to a load under way. Setting it to false is enough to
    // make the next segment begin again from the first key.
    bool started = false;
    std::vector<CachedLine> lines;
};

// ---- Small types

void CompanyFileDocData::setBudgetCache(std::vector<std::shared_ptr<store::Object>> budgets) {
    // The budgets and the predicate for searching them are set and cleared together. The names
    // with a dollar sign are variables, to be given values for each search.
    m_budgetCache = std::move(budgets);
    m_searchPredicate = QStringLiteral(
        "year == $YEAR && account == $ACCOUNT && nameRID == $NAMERID && classRID == $CLASSRID");
}

void CompanyFileDocData::clearBudgetCache() {
    m_budgetCache.clear();
    m_searchPredicate.clear();
}

InitSystemParms& gInitSystemParms() {
    static InitSystemParms parms;
    return parms;
}

// Does nothing until a handler has been stored through closeHandler(), whose returned reference is
// the way to install one.
void CloseSystemMsg::processMsg() {
    if (closeHandler()) {
        closeHandler()();
    }
}

std::function<void()>& CloseSystemMsg::closeHandler() {
    static std::function<void()> handler;
    return handler;
}

bool SystemIsOpen() {
    return bSystemIsOpen;
}

void SetSystemIsOpen(bool open) {
    bSystemIsOpen = open;
}

bool SystemIsClosing() {
    return TFIsClosingDown;
}

void SetSystemIsClosing(bool closing) {
    TFIsClosingDown = closing;
}

QString CurDataURL() {
    return curDataURL;
}

void SetCurDataURL(const QString& path) {
    curDataURL = path;
}

// ---- The document

TFCompanyFileDoc::TFCompanyFileDoc()
    : m_connection(std::make_unique<DocumentConnection>(*this)),
      m_cacheLoader(std::make_unique<CacheLoader>()) {
    m_recNumSets.reserve(10);
    m_heldLocks = QVariantMap();
    // Single shot, because each segment decides at its end whether another is due; a repeating
    // timer would go on firing after the last one.
    m_cacheLoader->timer.setSingleShot(true);
    // The lambda holds a bare this. That holds up because the timer is owned by the document
    // through m_cacheLoader and is destroyed with it, so no timeout can come later.
    QObject::connect(&m_cacheLoader->timer, &QTimer::timeout, [this] { loadACacheSegment(false); });
}

// The document steps down as current first, so the free functions and the store environment no
// longer reach it while it is being taken apart. The store is closed last, while the members
// closeStore works on still exist.
TFCompanyFileDoc::~TFCompanyFileDoc() {
    if (AppServices::currentDocument() == this) {
        setCurrentDoc(nullptr);
    }
    // The controllers are not owned and may live on, so only their back pointers are cleared.
    // Calling removeWindowController here would erase from the vector during the loop over it.
    for (WindowControllerInfo* controller : m_windowControllers)
        controller->document_ = nullptr;
    closeStore();
}

CompanyDocInfo* TFCompanyFileDoc::currentDoc() {
    return AppServices::currentDocument();
}

// Null both when nothing is current and when the current document is of another class, so callers
// need a single test.
TFCompanyFileDoc* TFCompanyFileDoc::currentCompanyDoc() {
    return dynamic_cast<TFCompanyFileDoc*>(AppServices::currentDocument());
}

// Passing null, or a document that is not a company file, also clears the transaction code's
// current document, because the cast then gives null.
void TFCompanyFileDoc::setCurrentDoc(CompanyDocInfo* doc) {
    AppServices::setCurrentDocument(doc);
    auto* company = dynamic_cast<TFCompanyFileDoc*>(doc);
    SetCurrentTransDocument(company);
    if (company) {
        // An environment that is already in place is kept, so one installed earlier by other code
        // is not replaced.
        if (!store::storeEnvironment()) {
            store::setStoreEnvironment(&companyStoreEnvironment());
        }
        if (!company->m_fileURL.isEmpty()) {
            recentDocs().removeAll(company->m_fileURL);
            recentDocs().push_back(company->m_fileURL);
        }
    }
}

std::optional<QDate> TFCompanyFileDoc::sampleCompanyToday() {
    return AppServices::sampleCompanyToday();
}

const QStringList& TFCompanyFileDoc::recentDocuments() {
    return recentDocs();
}

QString TFCompanyFileDoc::fileName() const {
    return QFileInfo(m_fileURL).fileName();
}

bool TFCompanyFileDoc::isSampleData() const {
    // False until the preferences have been read, whatever the file holds; the flag is tested
    // first so that the preferences are not consulted too early.
    return m_preferencesRead && PrefGetPref()->isSampleData();
}

Prefs* TFCompanyFileDoc::prefs() {
    return PrefGetPref();
}

bool TFCompanyFileDoc::hasEstimatePrefsOrHasEstimates() const {
    return (m_preferencesRead && PrefGetPref()->isEstimatingActive()) || m_hasEstimates;
}

// The map is made once and then handed out for writing, so what callers put in it lasts. For
// sample data the date is written anew at each call, which keeps it in line with GetSystemDate; a
// reference kept from an earlier call sees the new date only after the next call.
QVariantMap& TFCompanyFileDoc::clientContext() {
    if (!m_clientContextMade) {
        m_clientContext = QVariantMap();
        m_clientContextMade = true;
    }
    if (isSampleData()) {
        m_clientContext.insert(QStringLiteral("kChangeContextSampleDataDateKey"),
                               GetSystemDate().ToNormalizedNSDate());
    }
    return m_clientContext;
}

bool TFCompanyFileDoc::dontSave() const {
    return m_connection->dontSave();
}

void TFCompanyFileDoc::setDontSave(bool on) {
    m_connection->setDontSave(on);
}

bool TFCompanyFileDoc::isCopiedTransaction() const {
    return m_connection->isCopiedTransaction();
}

void TFCompanyFileDoc::setIsCopiedTransaction(bool on) {
    m_connection->setIsCopiedTransaction(on);
}

int TFCompanyFileDoc::transactionNestingLevel() const {
    return m_connection->transactionNestingLevel();
}

// ---- The store

store::StoreOptions TFCompanyFileDoc::storeOptionsForPath(const QString& path) {
    store::StoreOptions options;
    options.cacheSize = 40000;
    options.analyze = true; // at close, where it costs the user nothing
    options.configuration = QString::fromLatin1(kPersistentEntitiesConfiguration);
    // Company files are always written synchronously; only disposable cache copies may skip it.
    options.synchronousOff = QFileInfo(path).suffix() == QLatin1String("tfcache");
    return options;
}

// Fetched once per document and then shared by each later open.
std::shared_ptr<const store::Model> TFCompanyFileDoc::managedObjectModel() {
    if (!m_model) {
        m_model = store::CoreDataSimpleDocument::currentModel();
    }
    return m_model;
}

namespace {

// The file reopenDamagedCompany() is opening.
QString& reopeningDamaged() {
    static QString path;
    return path;
}

// Said at the next turn of the event loop (the store hears of damage once): it is often met deep inside a
// read.
void reportDamage(const std::weak_ptr<store::Store>& damaged, const store::Error& found) {
    // The log line is written at once; only the alert waits. Whatever it needs is captured as a
    // copy of the text and a weak pointer, so a waiting alert does not keep a closed store alive.
    ConsoleLog(found.description() + QLatin1Char(' ') +
               found.userInfo.value(QStringLiteral("NSDebugDescription")).toString());
    const QString message = found.description();
    RunLoop::performInDefaultMode([damaged, message] {
        const TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        const std::shared_ptr<store::Store> st = damaged.lock();
        // Things may have changed by the time this runs. The alert is dropped if the store is
        // gone, if another document or store is current, or if the open itself refuses the damage
        // and so speaks for itself.
        if (!st || !doc || doc->store() != st || doc->refusesDamageItsOpenMet())
            return;
        // Damage the check found came before any save: what the open wrote before it is all the file got.
        const QString written = st->checkFoundDamage() ? st->writtenAtOpen() : QString();
        TFStandardAlert alert(
            TFStandardAlert::kStop, message,
            (written.isEmpty() ? QString() : written + QLatin1Char(' ')) +
                QStringLiteral("Nothing more will be saved to it until you choose what to do: "
                               "Verify Company Data and Rebuild Company Data in the File menu "
                               "mend what they can, or restore the company from a backup "
                               "(File \u25B8 Restore from Backup)."));
        alert.DoDialog();
    });
}

} // namespace

int32_t TFCompanyFileDoc::reopenDamagedCompany(const QString& path, TFError* error) {
    // Marks the path for the length of the call. The destructor clears it on every way out, so a
    // later ordinary open of the same file is not taken for a reopening.
    struct Reopening {
        explicit Reopening(const QString& path) { reopeningDamaged() = path; }
        ~Reopening() { reopeningDamaged().clear(); }
    } reopening(path);
    return openDocumentWithContentsOfURL(path, false, true, QString(), false, nullptr, error);
}

// The old store is closed before the new one is tried, so a failed open leaves the document with
// neither store nor context. m_fileURL changes only on success.
bool TFCompanyFileDoc::configurePersistentStoreCoordinatorForURL(const QString& path, store::Error* error) {
    closeStore(); // a failure is logged; the new file is another matter
    store::StoreOptions options = storeOptionsForPath(path);
    // Compares the text of the paths, not the files. The path has to arrive here spelled exactly
    // as reopenDamagedCompany received it for the flag to be set.
    options.knownDamaged = path == reopeningDamaged();
    // The whole file is checked while the open reads; nothing is written to it before the check has passed.
    options.checkBeforeWrites = true;
    std::shared_ptr<store::Store> opened = store::Store::open(path, managedObjectModel(), options, error);
    if (!opened) {
        return false;
    }
    m_store = std::move(opened);
    m_fileURL = path;
    m_context = std::make_unique<store::Context>(m_store);
    // The registered objects are the document's caches of headers and lines.
    m_context->setRetainsRegisteredObjects(true);
    m_context->setConnection(m_connection.get());
    m_isTargetCacheLoaded = false;
    // The store keeps the handler, so a shared pointer captured in it would make the store own
    // itself and never be freed.
    std::weak_ptr<store::Store> watched = m_store;
    m_store->setDamageHandler([watched](const store::Error& found) { reportDamage(watched, found); });
    // Damage found before there was anyone to hear it (the open's own index making waited for the check).
    if (m_store->checkFoundDamage())
        reportDamage(watched, m_store->lastDamage());
    // Has to come before the pools are built for this file, since the marks decide which numbers
    // they must leave out.
    loadPoolMarks();
    return true;
}

bool TFCompanyFileDoc::closeStore(store::Error* error) {
    // The order follows who uses whom: the loader reads through the context and the store, the
    // preference connection has a context on the store, the target manager refers to the objects
    // manager and the context. Each goes before what it depends on.
    cancelTargetCacheLoading();
    m_prefConnection.reset();
    m_targetMgr.reset();
    m_objectsMgr.reset();
    m_context.reset();
    // Having no store counts as success, so the method can be called again at any time, as the
    // open and the destructor do without checking first.
    if (!m_store) {
        return true;
    }
    // Closed here even when something still holds the store: the file is done with when the document is.
    store::Error closing;
    const bool ok = m_store->close(&closing);
    // Dropped whether or not the close succeeded. The failure is reported once, through the log
    // and the error argument, and a second call returns true.
    m_store.reset();
    if (!ok) {
        ConsoleLog(closing.description());
        store::setError(error, closing);
    }
    return ok;
}

store::Context* TFCompanyFileDoc::managedObjectContext() const {
    return m_context.get();
}

// Reads the first Preferences row at each call and keeps nothing. No open file and no row both
// count as not active.
bool TFCompanyFileDoc::MASActive() const {
    store::Context* context = managedObjectContext();
    if (!context)
        return false;
    store::FetchRequest request(QStringLiteral("Preferences"));
    request.limit = 1;
    const auto found = context->fetch(request);
    return !found.empty() && found.front()->value(u"MASActive").toLongLong() != 0;
}

std::shared_ptr<store::Store> TFCompanyFileDoc::store() const {
    return m_store;
}

store::TFCoreDataAccess& TFCompanyFileDoc::connection() {
    return *m_connection;
}

// Made at first request, with its own context on the same store, so preference changes are
// gathered apart from the document's unsaved ones. Null while no file is open. closeStore drops
// it, so it should be asked for again after another open and not kept.
std::shared_ptr<store::TFCoreDataAccessHelper> TFCompanyFileDoc::prefConnection() {
    if (!m_prefConnection && m_store) {
        auto context = std::make_unique<store::Context>(m_store);
        context->setMergePolicy(store::MergePolicy::Overwrite);
        m_prefConnection = std::make_shared<store::TFCoreDataAccessHelper>(std::move(context), true, false);
    }
    return m_prefConnection;
}

void TFCompanyFileDoc::prepareNewDatabaseUsingConnection(store::TFCoreDataAccess& connection) {
    ensureEntitiesUsingConnection(connection);
    prepareInitialDesktopUsingConnection(connection);
}

// Can be run repeatedly: the built-in group item is looked up by its record number and inserted
// only if absent. The insertion is left in the context; saving is up to the caller.
void TFCompanyFileDoc::ensureEntitiesUsingConnection(store::TFCoreDataAccess& connection) {
    store::Context* context = connection.managedObjectContext();
    if (!context) {
        return;
    }
    store::FetchRequest request(
        QStringLiteral("items"),
        store::Predicate::format(QStringLiteral("recNum == %d"), {kBuiltInGroupItemRecNum}));
    request.limit = 1;
    if (context->count(request) > 0) {
        return;
    }
    if (store::ObjectPtr item = context->insert(QStringLiteral("items"))) {
        item->setValue(u"recNum", kBuiltInGroupItemRecNum);
        item->setValue(u"type", kBuiltInGroupItemType);
    }
}

// ---- Record-number pools

void TFCompanyFileDoc::loadPoolMarks() {
    // Cleared before anything else, so that marks of a file opened earlier cannot be applied to
    // this one. A pool with no stored mark is read as 0 everywhere.
    m_poolMarks.clear();
    if (!m_store) {
        return;
    }
    const QVariantMap marks = m_store->metadata().value(kPoolMarksKey).toMap();
    for (auto it = marks.begin(); it != marks.end(); ++it) {
        m_poolMarks.insert(it.key(), it.value().toInt());
    }
}

// Fills the pools from the server when a client is given, otherwise from the records in the store.
// False means that there was no context or that at least one pool could not be built.
bool TFCompanyFileDoc::buildRecNumSetsUsingConnection(store::TFCoreDataAccess& connection,
                                                      RecNumPoolClient* client) {
    if (client) {
        for (const QString& key : kMultiUserPoolOrder) {
            std::optional<RecNumIndexSet> batch =
                client->clientRecNumIndexSetForKey(key, kRecNumServerBatchSize);
            if (!batch) {
                // Not treated as a failure: peekNextFreeRecNumInPoolWithKey asks the document's
                // own client again when a pool is missing or empty.
                break;
            }
            m_recNumSets.insert(key, *batch);
        }
        return true;
    }
    store::Context* context = connection.managedObjectContext();
    if (!context) {
        return false;
    }
    const ContextRecNumSource source(*context);
    bool complete = true;
    for (const QString& key : kSingleUserPoolOrder) {
        std::optional<RecNumIndexSet> pool = TFVeravorAvida::buildFreeRecNumSetForPoolKey(key, source);
        if (!pool) {
            // The old pool is removed, since it might offer numbers that are now used. Requests
            // for this key then get 0, while the other pools are still built.
            m_recNumSets.remove(key);
            complete = false;
            continue;
        }
        // Numbers handed out in earlier sessions stay used even when their records are gone.
        pool->removeBelow(m_poolMarks.value(key, 0) + 1);
        m_recNumSets.insert(key, *pool);
    }
    return complete;
}

// Makes sure a number is covered by a stored mark before it is handed out. With a batch of, say,
// 100, reserving 501 sets the mark to 600; 502 to 600 then return at the first test, and after
// reopening the pool starts at 601 or later, so unused numbers of the batch are skipped. The sum
// is made in 64 bits to avoid overflow and is capped at the pool's ceiling. In multi-user mode no
// mark is kept here.
bool TFCompanyFileDoc::reservePoolNumber(const QString& key, int32_t n) {
    if (isMultiUser() || n <= m_poolMarks.value(key, 0)) {
        return true;
    }
    if (!m_store) {
        return false;
    }
    // Reserve a batch at a time. The mark reaches the file in the same SQLite transaction as the first
    // record saved after it (or when the file closes): no record stored with a number of the batch can
    // be in the file without it, even after a crash, and no save of its own is spent on it.
    const int32_t mark = int32_t(std::min<int64_t>(int64_t(n) + kRecNumServerBatchSize - 1, poolMax(key)));
    // A read-only file cannot keep a mark, so the reservation is refused and the caller hands out
    // no number.
    if (m_store->isReadOnly()) {
        return false;
    }
    // The whole metadata map is read, changed and put back, so the other keys and the marks of the
    // other pools are preserved.
    QVariantMap metadata = m_store->metadata();
    QVariantMap marks = metadata.value(kPoolMarksKey).toMap();
    marks.insert(key, mark);
    metadata.insert(kPoolMarksKey, marks);
    m_store->setMetadataWithNextSave(metadata);
    m_poolMarks.insert(key, mark);
    return true;
}

// Takes the lowest free number out of the pool; 0 means that none could be had. The peek comes
// first because it may fetch a new batch, and it guarantees that the pool exists and is not empty
// when first() is called.
int32_t TFCompanyFileDoc::nextFreeRecNumInPoolWithKey(const QString& key) {
    if (peekNextFreeRecNumInPoolWithKey(key) == 0) {
        return 0;
    }
    RecNumIndexSet& pool = m_recNumSets[key];
    const int32_t n = pool.first();
    // Reserved before it is removed, so a refusal leaves the pool as it was and the number is
    // still there for a later try.
    if (!reservePoolNumber(key, n)) {
        return 0;
    }
    pool.remove(n);
    return n;
}

// Does not use up a number: two peeks in a row give the same one. It may still change the pool,
// because in multi-user mode a missing or empty pool is refilled from the server. In single-user
// mode an exhausted pool simply gives 0.
int32_t TFCompanyFileDoc::peekNextFreeRecNumInPoolWithKey(const QString& key) {
    auto it = m_recNumSets.find(key);
    if (it == m_recNumSets.end() || it->isEmpty()) {
        std::optional<RecNumIndexSet> batch;
        if (m_recNumClient && isMultiUser()) {
            batch = m_recNumClient->clientRecNumIndexSetForKey(key, kRecNumServerBatchSize);
        }
        if (!batch || batch->isEmpty()) {
            return 0;
        }
        it = m_recNumSets.insert(key, *batch);
    }
    return it->first();
}

// Can only move the next number up. With 5, 6 and 9 free, a value of 7 makes 9 the next, and a
// value of 3 changes nothing. A pool that is not there is not created.
void TFCompanyFileDoc::updateNextFreeRecNumTo(int32_t value, const QString& key) {
    auto it = m_recNumSets.find(key);
    if (it != m_recNumSets.end()) {
        it->removeBelow(value);
    }
}

std::optional<int64_t> TFCompanyFileDoc::maxMasterTransNum() {
    if (!m_context) {
        return std::nullopt;
    }
    return TFVeravorAvida::maxMasterTransNum(ContextRecNumSource(*m_context));
}

uint32_t TFCompanyFileDoc::nextRecNum() {
    return uint32_t(nextFreeRecNumInPoolWithKey(kGetNextRecNumClientsKey));
}

// Builds the proxies at once and replaces the current target manager. The manager gets a bare
// pointer to the objects manager and a reference to the context, which is why closeStore drops it
// before either of them.
void TFCompanyFileDoc::makeLineProxies(const std::vector<store::ObjectPtr>& sources) {
    if (store::Context* main = managedObjectContext()) {
        auto manager = std::make_shared<objects::TransactionTargetManager>(m_objectsMgr.get(), *main);
        manager->initProxiesList(sources);
        setTargetMgr(std::move(manager));
    }
}

void TFCompanyFileDoc::makeDeferredLineProxies() {
    store::Context* main = managedObjectContext();
    if (!main)
        return;
    // Installed now but filled later: the lambda does the reading when the manager runs its
    // initial load. It receives the manager as an argument, as capturing the shared pointer would
    // make the manager own itself.
    auto manager = std::make_shared<objects::TransactionTargetManager>(m_objectsMgr.get(), *main);
    // The manager lives no longer than the connection it reads through.
    manager->deferInitialLoad([connection = &this->connection()](objects::TransactionTargetManager& m) {
        // The headers are held while the proxies are made: each proxy reads its header.
        std::vector<store::ObjectPtr> headers;
        m.initProxiesList(LoadStoredHeadersAndSourceLines(*connection, &headers));
    });
    setTargetMgr(std::move(manager));
}

// Returns 0 both when no company document is current and when the pool has no number to give, so 0
// must not be used as a record number.
uint32_t GetNextRecNum() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? uint32_t(doc->nextFreeRecNumInPoolWithKey(kGetNextRecNumClientsKey)) : 0;
}

uint32_t PeekNextRecNum() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? uint32_t(doc->peekNextFreeRecNumInPoolWithKey(kGetNextRecNumClientsKey)) : 0;
}

void SetNextRecNum(uint32_t value) {
    if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc()) {
        // Capped before the cast, since a value above INT32_MAX would otherwise turn negative and
        // leave the pool as it is: 4000000000 is treated as 2147483647.
        doc->updateNextFreeRecNumTo(int32_t(std::min<uint32_t>(value, INT32_MAX)), kGetNextRecNumClientsKey);
    }
}

int16_t GetNewRecordID() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    // The narrowing relies on TFVeravorAvida::kMaxRecordID fitting in 16 bits.
    return doc ? int16_t(doc->nextFreeRecNumInPoolWithKey(kGetRecordIDClientsKey)) : 0;
}

int16_t PeekNewRecordID() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? int16_t(doc->peekNextFreeRecNumInPoolWithKey(kGetRecordIDClientsKey)) : 0;
}

// ---- Background line cache

void TFCompanyFileDoc::startTargetCacheLoading(int delayMs) {
    // Nothing is read yet. Clearing started makes the first timeout begin from the first key and
    // discard the lines of an earlier load.
    m_isTargetCacheLoaded = false;
    m_cacheLoader->started = false;
    m_cacheLoader->timer.start(delayMs);
}

// Tells whether a segment is scheduled. While a segment runs the timer is stopped, so the answer
// is false until that segment has scheduled the next.
bool TFCompanyFileDoc::isTargetCacheLoading() const {
    return m_cacheLoader->timer.isActive();
}

// Reads one segment and schedules the next, until a segment comes back empty. With a segment size
// of 100, 250 lines take four calls returning 100, 100, 50 and 0: a short segment does not end the
// load. Stopping the timer first means that a direct call replaces the scheduled segment and does
// not run beside it.
int TFCompanyFileDoc::loadACacheSegment(bool restart) {
    CacheLoader& loader = *m_cacheLoader;
    loader.timer.stop();
    if (restart || !loader.started) {
        // Paged by key, so that each segment costs the same however far the load has come, and a line
        // saved or deleted meanwhile neither repeats nor hides another.
        loader.request.limit = kCacheSegmentSize;
        loader.request.afterKey = 0;
        // The row callback reads these by position, objectID as 0 and recNum as 1, so the order
        // here and the indexes there must change together.
        loader.request.propertiesToFetch = {QStringLiteral("objectID"), QStringLiteral("recNum")};
        loader.lines.clear();
        loader.started = true;
    }
    // With no file open there is nothing to wait for, so the load is declared finished.
    if (!m_context) {
        m_isTargetCacheLoaded = true;
        return 0;
    }
    // The lines are held as key and record number, and their numbers enter the record-number map:
    // a later lookup is a map access and a fault, without the memory of every line as an object.
    store::RecNumMappings& map = m_store->recNumMappings();
    const QString entity = loader.request.entity;
    int got = 0;
    // Collected in a local while the fetch is using the request, and written back afterwards.
    // Taking the maximum makes the result independent of the order in which the rows arrive.
    qint64 afterKey = loader.request.afterKey;
    store::Error error;
    if (!store::fetchRows(
            *m_context, loader.request,
            [&](const store::FetchedRow& row) {
                const store::ObjectId id = row.objectId(0);
                const int64_t recNum = row.integer(1);
                loader.lines.push_back({id.pk, int32_t(recNum)});
                afterKey = std::max(afterKey, id.pk);
                // Lines without a positive record number stay in the list but are left out of the
                // map, where the conversion to unsigned would file a negative number under a wrong
                // one.
                if (recNum > 0) {
                    map.set(entity, quint32(recNum), id);
                }
                ++got;
            },
            &error)) {
        ConsoleLog(QStringLiteral("%1:%2 %3")
                       .arg(QString::fromUtf8(__FILE__))
                       .arg(__LINE__)
                       .arg(error.description()));
    }
    loader.request.afterKey = afterKey;
    if (!error.isSet() && got > 0) {
        loader.timer.start(kCacheSegmentDelayMs);
    } else {
        // Also set after a failed fetch, so it says that loading is over, not that every line was
        // read.
        m_isTargetCacheLoaded = true;
    }
    return got;
}

// Grows with each segment and is emptied when a load begins again, so iterators and pointers into
// it must not be kept across a turn of the event loop.
const std::vector<TFCompanyFileDoc::CachedLine>& TFCompanyFileDoc::cachedLines() const {
    return m_cacheLoader->lines;
}

// Stops the schedule but keeps the lines read so far and leaves m_isTargetCacheLoaded alone. The
// next load starts from the beginning, not from where this one stopped.
void TFCompanyFileDoc::cancelTargetCacheLoading() {
    if (m_cacheLoader) {
        m_cacheLoader->timer.stop();
        m_cacheLoader->started = false;
    }
}

// ---- Record-to-entity dispatch and file kinds

QString TFCompanyFileDoc::recordKindForEntity(const QString& entityName) {
    return entityKinds().value(entityName);
}

void TFCompanyFileDoc::registerRecordConverters(const QString& recordKind, RecordToObjectFn toObject,
                                                ObjectToRecordFn toRecord) {
    // Replaces the whole pair, so registering a built-in kind again overrides both of its
    // directions. The table is shared by all documents.
    converters()[recordKind] = {std::move(toObject), std::move(toRecord)};
}

// False means that nothing was copied: the entity has no kind, the kind has no converter in this
// direction, or there is no record.
bool TFCompanyFileDoc::Object2Entity(const QString& entityName, store::Object* object, const void* record) {
    const auto it = converters().find(recordKindForEntity(entityName));
    if (it == converters().end() || !it->second.toObject || !record) {
        return false;
    }
    it->second.toObject(record, object);
    return true;
}

// The opposite direction, from stored object to record. When it returns false the record has not
// been touched, so the caller must not read it as filled.
bool TFCompanyFileDoc::Entity2Object(const QString& entityName, store::Object* object, void* record) {
    const auto it = converters().find(recordKindForEntity(entityName));
    if (it == converters().end() || !it->second.toRecord || !record || !object) {
        return false;
    }
    it->second.toRecord(object, record);
    return true;
}

void TFCompanyFileDoc::setFileTypeReader(std::function<uint32_t(const QString& path)> reader) {
    fileTypeReader() = std::move(reader);
}

bool TFCompanyFileDoc::isTallyfoldMacFile(const QString& path) {
    static const QStringList extensions = {QStringLiteral("tf2012"), QStringLiteral("tf2011"),
                                           QStringLiteral("tf2010"), QStringLiteral("tf2009"),
                                           QStringLiteral("tf2007"), QStringLiteral("tf2006"),
                                           QStringLiteral("tfmd")};
    // The extension settles it without a look at the file type. Only what follows the last dot
    // counts, in either case: "Books.2011.TF2012" matches by "tf2012".
    if (extensions.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive)) {
        return true;
    }
    const uint32_t type = fileTypeOf(path);
    return type == typeCode("TX09") || type == typeCode("TX10") || type == typeCode("TX12") ||
           type == typeCode("TX90");
}

// Judged by extension alone; the file type is not consulted. isBackupFile does not accept this
// extension, so a caller interested in both kinds has to ask both.
bool TFCompanyFileDoc::isEncryptedBackupFile(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("tfme"), Qt::CaseInsensitive) == 0;
}

bool TFCompanyFileDoc::isBackupFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    // Either extension is enough; a file with another name is still recognised by its type code,
    // provided a reader is installed.
    if (suffix.compare(QLatin1String("tfmb"), Qt::CaseInsensitive) == 0 ||
        suffix.compare(QLatin1String("tfb"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    return fileTypeOf(path) == typeCode("TFBF");
}

// ---- Window controllers

void TFCompanyFileDoc::addWindowController(WindowControllerInfo* controller) {
    // Adding a controller twice does nothing the second time, which keeps the list free of
    // duplicates.
    if (!controller || controller->document_ == this)
        return;
    // Taken from its former document first, so that a controller is never in two lists; otherwise
    // the former document's destructor would clear a back pointer that is no longer its own.
    if (controller->document_)
        controller->document_->removeWindowController(controller);
    controller->document_ = this;
    m_windowControllers.push_back(controller);
}

void TFCompanyFileDoc::removeWindowController(WindowControllerInfo* controller) {
    // A controller that belongs to another document is left alone, so a late call cannot detach it
    // from its new one.
    if (!controller || controller->document_ != this)
        return;
    controller->document_ = nullptr;
    std::erase(m_windowControllers, controller);
}
