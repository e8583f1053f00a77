// The checks and repairs run at every open, and the installation of the predefined form templates.

#include "app/document/CompanyOpenClose.h"
#include "app/document/FormwrightServer.h"
#include "app/document/OpenRepairs.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"
#include "lists/kinds/ItemHistHooks.h"
#include "prefs/Prefs.h"
#include "records/AccountFigures.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>

namespace {

const QString kFormTemplate = QStringLiteral("formTemplate");

// An entity that the file's model lacks gives an empty list, so the repairs can run whatever the
// model contains. A failed fetch is only logged: to the callers, a failure and "nothing found"
// look alike.
std::vector<store::ObjectPtr> fetchAll(store::Context& context, const QString& entity,
                                       const store::Predicate& predicate = store::Predicate(),
                                       int limit = 0) {
    if (!context.model().entity(entity))
        return {};
    store::FetchRequest request(entity, predicate);
    request.limit = limit;
    store::Error error;
    auto found = context.fetch(request, &error);
    if (error.isSet())
        ConsoleLog(error.description());
    return found;
}

// True only when the key is found and its value is not zero. A missing key or a failed read counts
// as false, so a "did" mark that was never written lets its repair run, while a "needs fixing"
// mark that was never written leaves its repair out.
bool readBool(store::TFCoreDataAccess& c, const char* key) {
    uint8_t value = 0;
    return DBReadBOOL(c, cCompanySettingsTableID, QString::fromLatin1(key), &value) == kReadFound &&
           value != 0;
}

// Looks only at whether the key can be read, whatever its value: a stored 0 counts as found here,
// where readBool would answer false.
bool settingFound(store::TFCoreDataAccess& c, const char* key) {
    int32_t value = 0;
    return DBReadLong(c, cCompanySettingsTableID, QString::fromLatin1(key), &value) == kReadFound;
}

void deleteSetting(store::TFCoreDataAccess& c, const char* key) {
    DBDeleteRecords(c, cCompanySettingsTableID,
                    store::Predicate::format(QStringLiteral("key == %@"), {QString::fromLatin1(key)}));
}

// Of several Preferences records the last one fetched is used. Without a record the result is
// null, which callers have to check.
store::ObjectPtr preferencesObject(store::Context& context) {
    const auto all = fetchAll(context, QStringLiteral("Preferences"));
    return all.empty() ? store::ObjectPtr() : all.back();
}

// Links memorized lines to their headers, walking each header's chain; a damaged chain that comes back
// to a line already visited ends there.
void checkAndFixMemTranTargets(store::Context& context) {
    // Only lines without a header are loaded, so a file whose lines are all linked costs one fetch
    // and no more.
    const auto orphans = fetchAll(context, QStringLiteral("memTxnTargs"),
                                  store::Predicate::format(QStringLiteral("masterMO == nil")));
    if (orphans.empty())
        return;
    // nextTarg holds a record number, not a relationship, so the chains are followed through this
    // map. It knows only the orphans: a number that belongs to no orphan, such as that of a line
    // already linked, gives a null pointer and ends the walk.
    QHash<int32_t, store::ObjectPtr> byRecNum;
    for (const store::ObjectPtr& line : orphans)
        byRecNum.insert(line->value(u"recNum").toInt(), line);
    QVariantList lines;
    for (const store::ObjectPtr& line : orphans)
        lines.push_back(QVariant::fromValue(line->objectId()));
    // A chain can only be walked from its first line, so the headers wanted are those whose first
    // line is itself an orphan.
    const auto headers = fetchAll(context, QStringLiteral("memTxnMasters"),
                                  store::Predicate::format(QStringLiteral("firstTargMO IN %@"), {lines}));
    for (const store::ObjectPtr& header : headers) {
        store::ObjectPtr line = header->toOne(u"firstTargMO");
        QSet<int32_t> visited;
        while (line) {
            const int32_t recNum = line->value(u"recNum").toInt();
            if (visited.contains(recNum))
                break;
            visited.insert(recNum);
            line->setToOne(u"masterMO", header);
            line = byRecNum.value(line->value(u"nextTarg").toInt());
        }
    }
}

// Fills only blank fields from the live preferences, so a shipping address or name already entered
// stays as it is.
void fixCopyShippingData(store::Context& context) {
    store::ObjectPtr prefs = preferencesObject(context);
    if (!prefs || !prefs->hasProperty(u"shippingAddr"))
        return;
    const Prefs& live = *PrefGetPref();
    // The live address counts only when its first line has text. Blank lines after it are dropped:
    // "12 Mill Road", "", "Springfield" become two lines joined by one carriage return.
    if (prefs->value(u"shippingAddr").toString().isEmpty() && !live.addrLine(0).isEmpty()) {
        QStringList lines;
        for (int i = 0; i < 5; ++i)
            if (!live.addrLine(i).isEmpty())
                lines << live.addrLine(i);
        const QString joined = lines.join(u'\r');
        if (!joined.isEmpty())
            prefs->setValue(u"shippingAddr", joined);
    }
    if (prefs->value(u"shippingName").toString().isEmpty())
        prefs->setValue(u"shippingName", live.companyName());
}

// Does two things for each trip: cuts both dates to midnight UTC, and clears the billing fields
// when the trip's customer is not a name of type 0 or 4.
void fixMileageTripBillingInfo(store::Context& context) {
    for (const store::ObjectPtr& trip : fetchAll(context, QStringLiteral("vehicleTrips"))) {
        const QDateTime start = trip->value(u"startDate").toDateTime();
        const QDateTime end = trip->value(u"endDate").toDateTime();
        // The day is taken in UTC, not in local time: 23:30 on 4 March, five hours behind UTC, is
        // 04:30 on 5 March and becomes 5 March 00:00 UTC. An invalid date passes through
        // unchanged.
        const QDateTime startDay =
            start.isValid() ? QDateTime(start.toUTC().date(), QTime(0, 0), QTimeZone::utc()) : start;
        const QDateTime endDay =
            end.isValid() ? QDateTime(end.toUTC().date(), QTime(0, 0), QTimeZone::utc()) : end;
        // Trips already at midnight are not written, so the repair does not mark them as changed.
        if (startDay != start || endDay != end) {
            trip->setValue(u"startDate", startDay);
            trip->setValue(u"endDate", endDay);
        }
        const int customer = trip->value(u"customer").toInt();
        if (customer == 0)
            continue;
        const auto names = fetchAll(context, QStringLiteral("names"),
                                    store::Predicate::format(QStringLiteral("recNum == %d"), {customer}), 1);
        // A customer number without a names record gives -1 and so takes the same path as a name
        // of the wrong type.
        const int type = names.empty() ? -1 : names.front()->value(u"type").toInt();
        if (type != 0 && type != 4) {
            trip->setValue(u"customer", 0);
            trip->setValue(u"item", 0);
            trip->setValue(u"billingStatus", 1);
        }
    }
}

// Switches the default deposit account off when it is an account of type 1 or the special account
// looked up with 5. Nothing happens unless the default is in use.
void fixMakeDepositDefaultAccount(store::TFCoreDataAccess& c) {
    store::ObjectPtr prefs = preferencesObject(*c.managedObjectContext());
    if (!prefs || !prefs->hasProperty(u"useDefaultDepositAccnt") ||
        !prefs->value(u"useDefaultDepositAccnt").toInt())
        return;
    const int accnt = prefs->value(u"defaultDepositAccnt").toInt();
    const auto accounts = fetchAll(*c.managedObjectContext(), QStringLiteral("accounts"),
                                   store::Predicate::format(QStringLiteral("recNum == %d"), {accnt}), 1);
    const bool receivables = !accounts.empty() && accounts.front()->value(u"type").toInt() == 1;
    // The lookup runs only for an account that is not of type 1 and whose number is not 0. The
    // zero test keeps an unset account from matching a lookup that returns 0.
    if (receivables || (accnt != 0 && accnt == FindSpecialAccnt(c, 5, false))) {
        prefs->setValue(u"useDefaultDepositAccnt", 0);
        prefs->setValue(u"defaultDepositAccnt", 0);
    }
}

// Replaces the number in each activity's actNote with the text that the dictItems record of that
// number holds, and empties dictItems on the way.
void fixupNotes(store::Context& context) {
    const auto items = fetchAll(context, QStringLiteral("dictItems"));
    // An empty dictItems table means that the notes are already text. Without this return the next
    // open would read them as numbers again: "Call back" converts to 0 and would be blanked.
    if (items.empty())
        return;
    QHash<int, QString> notes;
    for (const store::ObjectPtr& item : items) {
        if (item->hasProperty(u"dictString"))
            notes.insert(item->value(u"recNum").toInt(), item->value(u"dictString").toString());
        context.deleteObject(item);
    }
    for (const store::ObjectPtr& activity : fetchAll(context, QStringLiteral("activities"))) {
        // Whether the property exists depends on the model, not on the single record, so the first
        // activity without it ends the loop.
        if (!activity->hasProperty(u"actNote"))
            break;
        const QString note = activity->value(u"actNote").toString();
        if (note.isEmpty())
            continue;
        const int number = note.toInt();
        // With item 12 holding "Send quote", the note "12" becomes "Send quote". A number that has
        // no item gives an empty note.
        activity->setValue(u"actNote", number != 0 ? notes.value(number) : QString(""));
    }
}

} // namespace

// Does the repairs inside one transaction on c. A step that reports failure clears ok but does not
// stop the steps after it, so the result can be false although the other repairs were kept.
bool TFCompanyFileDoc::postConversionCheckUsingConnection(store::TFCoreDataAccess& c) {
    store::Context* context = c.managedObjectContext();
    if (!context)
        return false;
    store::BeginTransaction(c);
    // The marks are read before any step runs, because several of them steer more than one step
    // and their keys are deleted further down.
    const bool converted = settingFound(c, "cConvertedFromCIndex");
    const bool didAddTemplateRecNums = readBool(c, "cDidAddTemplateRecNumToMastersTable");
    const bool newTemplates = readBool(c, "cAppPackageContainsNewTemplates");
    const bool roundTripped = readBool(c, "cWasRoundTripped");
    const bool estimatesNeedFixing = readBool(c, "cEstimateTemplatesNeedFixing");
    const bool salesReceiptsNeedFixing = readBool(c, "cSalesReceiptTemplatesNeedFixing");
    const bool didUpdateSchema = readBool(c, "cDidUpdatePreviousVersionSchemaKey");
    const bool needResaving = readBool(c, "cFormTemplatesNeedResaving");
    const bool didCopyShipping = readBool(c, "cDidCopyShippingData");
    const bool didFixMileage = readBool(c, "cDidFixMileageTripBillingInfo");
    const bool didFixDeposit = readBool(c, "cDidFixMakeDepositDefaultAccount");
    RegisterBuiltInTemplateDefaults(didAddTemplateRecNums);

    const int32_t templates = CountRecords(c, kFormTemplate, store::Predicate());
    const bool noTemplates = templates == 0;
    bool ok = true;
    try {
        // A round-tripped file keeps the templates it came with, even if one of the other
        // conditions holds.
        if (!roundTripped && (didAddTemplateRecNums || converted || newTemplates || noTemplates))
            ok = installFormTemplatesIncludeLegacyTemplates(didAddTemplateRecNums) && ok;
        // These two must come after the full install: it deletes every template below 100, number
        // 99 included, and the 2012 step then finds 99 gone and creates it again. The call stands
        // before "&& ok" so that it runs even after an earlier failure.
        ok = installFormTemplatesForTF2011() && ok;
        ok = installFormTemplatesForTF2012() && ok;
    } catch (const std::exception& e) {
        ConsoleLog(QStringLiteral("Installing the form templates failed: ") + QString::fromUtf8(e.what()));
        ok = false;
    }
    // Has to follow the installation, since the headers are linked to template records that must
    // exist by then.
    if (noTemplates || didAddTemplateRecNums || converted)
        setMasterTemplateRecNums(c);
    if (converted) {
        ConsoleLog(QStringLiteral("starting item history generation"));
        // The hook may be unset; then the history is not rebuilt and ok keeps its value.
        if (const auto& rebuild = ItemHistHooks().rebuildAll)
            ok = rebuild(c) && ok;
        ConsoleLog(QStringLiteral("item history generation complete"));
    }
    // Without a designer the template fixes are passed over and the open goes on.
    if (TFFormwrightServer* designer = formwrightServer()) {
        if (estimatesNeedFixing)
            designer->fixAllEstimateTemplates();
        if (salesReceiptsNeedFixing)
            designer->fixAllSalesReceiptTemplates();
        if (needResaving) {
            // No designer is connected to re-save the templates: the open does not wait for one.
            designer->fixAllSalesReceiptTemplates();
            designer->fixAllFormTemplatesByResaving();
        }
    }
    if (converted || didUpdateSchema)
        prepareInitialDesktopUsingConnection(c);
    checkAndFixMemTranTargets(*context);
    // Only the pairs marked since the last check are read; their marks go with the repair's commit.
    if (store())
        EnsureHeaderSyncMarks(*store());
    const bool synced = SyncHeadersOnItsOwn(store(), &c);
    ok = synced && ok;
    if (!didCopyShipping)
        fixCopyShippingData(*context);
    // The mark is written in the same transaction as the trips, so the repair and its mark are
    // committed together and later opens skip the walk over all trips.
    if (!didFixMileage) {
        fixMileageTripBillingInfo(*context);
        DBWriteBOOL(c, cCompanySettingsTableID, QStringLiteral("cDidFixMileageTripBillingInfo"), true);
    }
    if (!didFixDeposit) {
        fixMakeDepositDefaultAccount(c);
        DBWriteBOOL(c, cCompanySettingsTableID, QStringLiteral("cDidFixMakeDepositDefaultAccount"), true);
    }
    {
        // This has no mark of its own: it is tried at every open and removes at most one blob with
        // this number each time.
        const auto blob53 = fetchAll(*context, QStringLiteral("blobs"),
                                     store::Predicate::format(QStringLiteral("recNum = %d"), {53}));
        if (!blob53.empty())
            context->deleteObject(blob53.back());
    }
    fixupNotes(*context);
    if (!didCopyShipping)
        DBWriteBOOL(c, cCompanySettingsTableID, QStringLiteral("cDidCopyShippingData"), true);
    // These marks are cleared only after the steps they steer. The values read at the top still
    // hold, so deleting a key here does not affect a condition further down.
    if (newTemplates)
        deleteSetting(c, "cAppPackageContainsNewTemplates");
    if (didAddTemplateRecNums)
        deleteSetting(c, "cDidAddTemplateRecNumToMastersTable");
    if (converted)
        deleteSetting(c, "cConvertedFromCIndex");
    if (roundTripped)
        deleteSetting(c, "cWasRoundTripped");
    if (didUpdateSchema)
        deleteSetting(c, "cDidUpdatePreviousVersionSchemaKey");
    if (salesReceiptsNeedFixing)
        deleteSetting(c, "cSalesReceiptTemplatesNeedFixing");
    ensureEntitiesUsingConnection(c);
    // The mark is read here, not with the others above. The repair gets a connection of its own as
    // an argument and works on that connection's context, not on the one used in the rest of this
    // method.
    if (!readBool(c, "cDidFixCCTransInfo"))
        ok = RunRepairOnItsOwn(store(), &c, QStringLiteral("the stored card data"), cDidFixCCTransInfo,
                               [](store::TFCoreDataAccessHelper& own, store::Error* error) {
                                   return MASManager::fixUpTFCCTransInfoData(*own.managedObjectContext(),
                                                                             error);
                               }) &&
             ok;
    // The statements read the accounts' monthly figures: made when missing or out of step.
    if (store())
        EnsureAccountFigures(*store());
    // The commit is asked for whatever ok says, so one failed step does not throw away the others'
    // repairs. EndTransaction stands first because "ok &&" in front of it would skip it after a
    // failure.
    return !store::EndTransaction(c, true).isSet() && ok;
}

// Gives headers without a template the one last used for their kind of form, one pass for each
// row. When called from the check above, its Begin and End pair lies inside that method's own.
void TFCompanyFileDoc::setMasterTemplateRecNums(store::TFCoreDataAccess& c) {
    struct Row {
        int view;
        const char* key;
        int formType;
    };
    // A row ties the view number of the source lines to a defaults key and a form type. The form
    // types match the kinds in the template tables below: 3 is a sales receipt here and "3" is one
    // there. Statements, kind 6, have no row.
    static constexpr Row rows[] = {{4, "TFMostRecentlyUsedInvoiceTemplate", 1},
                                   {6, "TFMostRecentlyUsedCreditMemoTemplate", 4},
                                   {5, "TFMostRecentlyUsedCashSaleTemplate", 3},
                                   {17, "TFMostRecentlyUsedPurchaseOrderTemplate", 5},
                                   {24, "TFMostRecentlyUsedEstimateTemplate", 2}};
    store::BeginTransaction(c);
    for (const Row& row : rows)
        updateMastersForViewType(c, row.view, QString::fromLatin1(row.key), row.formType);
    store::EndTransaction(c, true);
}

void TFCompanyFileDoc::updateMastersForViewType(store::TFCoreDataAccess& c, int view,
                                                const QString& defaultsKey, int formType) {
    store::Context& context = *c.managedObjectContext();
    const int32_t readOnly = TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(formType, false);
    bool haveDefault = false;
    // A missing or non-numeric default leaves haveDefault false, and the built-in read-only
    // template for the form type is used.
    int32_t recNum = UserDefaults::standardUserDefaults().objectForKey(defaultsKey).toInt(&haveDefault);
    if (!haveDefault)
        recNum = readOnly;
    auto found = fetchAll(context, kFormTemplate,
                          store::Predicate::format(QStringLiteral("recNum == %d"), {recNum}), 1);
    // The last used template may not exist in this company file, as the default is kept outside
    // it. The read-only one is tried next; if that is absent too, templ stays null and the headers
    // stay without a template.
    if (found.empty())
        found = fetchAll(context, kFormTemplate,
                         store::Predicate::format(QStringLiteral("recNum == %d"), {readOnly}), 1);
    const store::ObjectPtr templ = found.empty() ? store::ObjectPtr() : found.back();
    for (const store::ObjectPtr& line :
         fetchAll(context, QStringLiteral("targs"),
                  store::Predicate::format(QStringLiteral("isSource == YES && view == %d"), {view}))) {
        store::ObjectPtr header = line->toOne(u"masterMO");
        // Several source lines can share a header, and a header may already have its template;
        // only an empty link is filled.
        if (header && !header->toOne(u"templateMO"))
            header->setToOne(u"templateMO", templ);
    }
}

// ---- Form templates

namespace {

// One predefined template. The number ranges must stay apart, because the installers delete and
// count by range: 1 to 15 legacy, 20 to 54 standard, 99 the progress invoice, 100 and up the
// design collection.
struct TemplateRow {
    uint32_t recNum;
    const char* kind;
    const char* name;
};

constexpr TemplateRow kLegacyTemplates[] = {
    {1, "1", "Traditional Product Invoice"},
    {2, "1", "Traditional Professional Invoice"},
    {3, "1", "Traditional Service Invoice"},
    {4, "1", "Traditional Custom Invoice"},
    {5, "2", "Traditional Estimate"},
    {6, "3", "Traditional Product Sales Receipt"},
    {7, "3", "Traditional Professional Sales Receipt"},
    {8, "3", "Traditional Service Sales Receipt"},
    {9, "3", "Traditional Custom Sales Receipt"},
    {10, "4", "Traditional Product Credit Memo"},
    {11, "4", "Traditional Professional Credit Memo"},
    {12, "4", "Traditional Service Credit Memo"},
    {13, "4", "Traditional Custom Credit Memo"},
    {14, "6", "Traditional Statement"},
    {15, "5", "Traditional Purchase Order"},
};

constexpr TemplateRow kStandardTemplates[] = {
    {20, "1", "Standard Product Invoice"},
    {21, "1", "Standard Service Invoice"},
    {22, "1", "Standard Professional Invoice"},
    {23, "1", "Simple Invoice"},
    {24, "1", "Modern Invoice"},
    {25, "1", "Color Invoice"},
    {26, "1", "Preprinted Product Invoice"},
    {27, "1", "Preprinted Service Invoice"},
    {28, "1", "Preprinted Professional Invoice"},
    {29, "1", "Standard Packing Slip"},
    {30, "4", "Standard Product Credit Memo"},
    {31, "4", "Standard Service Credit Memo"},
    {32, "4", "Standard Professional Credit Memo"},
    {33, "4", "Simple Credit Memo"},
    {34, "4", "Modern Credit Memo"},
    {35, "4", "Color Credit Memo"},
    {36, "3", "Standard Product Sales Receipt"},
    {37, "3", "Standard Service Sales Receipt"},
    {38, "3", "Standard Professional Sales Receipt"},
    {39, "3", "Simple Sales Receipt"},
    {40, "3", "Modern Sales Receipt"},
    {41, "3", "Color Sales Receipt"},
    {42, "6", "Standard Statement"},
    {43, "6", "Simple Statement"},
    {44, "6", "Modern Statement"},
    {45, "6", "Color Statement"},
    {46, "6", "Preprinted Statement"},
    {47, "5", "Standard Purchase Order"},
    {48, "5", "Simple Purchase Order"},
    {49, "5", "Modern Purchase Order"},
    {50, "5", "Color Purchase Order"},
    {51, "2", "Standard Estimate"},
    {52, "2", "Simple Estimate"},
    {53, "2", "Modern Estimate"},
    {54, "2", "Color Estimate"},
};

// The order is part of the numbering: a design's record number follows from its place here.
// Inserting or moving an entry changes the numbers that a fresh install gives to the designs after
// it.
constexpr const char* kDesignCollection[] = {
    "Blends - white",        "Breeze - red",
    "Candy - orange",        "Circles - blue",
    "Circles - green",       "Circles - rosy",
    "Clover - blue",         "Clover - green",
    "Clover - ivory",        "Construction & Contracting",
    "Design & Architecture", "Medical & Dental",
    "Moire - blue",          "Moire - brown",
    "Moire - green",         "Paris - blue",
    "Paris - grey",          "Paris - red",
    "Peas - ivory",          "Professional Consulting",
};

// One batch on the designer's connection: not announced to other users, committed whole or rolled
// back, and the connection's publish setting put back in every case.
class TemplateBatch {
public:
    // Publishing is switched off before the transaction begins and restored after it ends, so the
    // save itself falls in the quiet period. The connection is held by reference and must outlive
    // the batch.
    explicit TemplateBatch(store::TFCoreDataAccessHelper& c)
        : m_c(c), m_publish(c.shouldPublishConnectionSave()) {
        m_c.setShouldPublishConnectionSave(false);
        store::BeginTransaction(m_c);
    }
    // A batch left without commit, through an early return or an exception, is rolled back here.
    ~TemplateBatch() {
        if (!m_ended)
            store::EndTransaction(m_c, false);
        m_c.setShouldPublishConnectionSave(m_publish);
    }
    // Passing false rolls the batch back. m_ended is set first so that the destructor does not end
    // the transaction a second time. The result is true only when the work succeeded and the
    // commit did too.
    bool commit(bool ok) {
        m_ended = true;
        const bool committed = !store::EndTransaction(m_c, ok).isSet();
        return ok && committed;
    }
    TemplateBatch(const TemplateBatch&) = delete;
    TemplateBatch& operator=(const TemplateBatch&) = delete;

private:
    store::TFCoreDataAccessHelper& m_c;
    bool m_publish;
    bool m_ended = false;
};

} // namespace

// Deletes the form with this number and creates it anew on the designer's side. The callers run it
// inside a TemplateBatch, so a form that was deleted but could not be created comes back with the
// rollback.
bool TFCompanyFileDoc::installATemplate(uint32_t recNum, const QString& kind, const QString& name,
                                        bool replace) {
    TFFormwrightServer* designer = formwrightServer();
    if (!designer)
        return false;
    if (!designer->deleteForm(recNum, 0, 0))
        return false;
    QString used = name;
    if (replace) {
        // The legacy names carry the earlier product's name in place of "Traditional". When that
        // name is empty, "Traditional Estimate" becomes "Legacy Estimate".
        store::TFCoreDataAccessHelper* c = designer->cdConnection();
        QString label = c ? GetPreviousVersionAsProductName(*c) : QString();
        if (label.isEmpty())
            label = QStringLiteral("Legacy");
        used.replace(QStringLiteral("Traditional"), label);
    }
    return designer->createForm(recNum, kind, used);
}

// Replaces all templates numbered below 100 in one batch. Here "ok &&" comes first, unlike in the
// check above: after the first failure nothing more is installed, and the commit with false brings
// the deleted templates back.
bool TFCompanyFileDoc::installFormTemplatesIncludeLegacyTemplates(bool includeLegacy) {
    TFFormwrightServer* designer = formwrightServer();
    store::TFCoreDataAccessHelper* c = designer ? designer->cdConnection() : nullptr;
    if (!c)
        return false;
    TemplateBatch batch(*c);
    bool ok =
        !DBDeleteRecords(*c, kFormTemplate, store::Predicate::format(QStringLiteral("recNum < %d"), {100}))
             .isSet();
    if (includeLegacy)
        for (const TemplateRow& row : kLegacyTemplates)
            ok = ok && installATemplate(row.recNum, QString::fromLatin1(row.kind),
                                        QString::fromUtf8(row.name), true);
    for (const TemplateRow& row : kStandardTemplates)
        ok = ok &&
             installATemplate(row.recNum, QString::fromLatin1(row.kind), QString::fromUtf8(row.name), false);
    return batch.commit(ok);
}

bool TFCompanyFileDoc::installFormTemplatesForTF2012() {
    TFFormwrightServer* designer = formwrightServer();
    store::TFCoreDataAccessHelper* c = designer ? designer->cdConnection() : nullptr;
    if (!c)
        return false;
    const store::Predicate is99 = store::Predicate::format(QStringLiteral("recNum == %d"), {99});
    const int32_t count = CountRecords(*c, kFormTemplate, is99);
    if (count != 0)
        return true; // present, or no count to be had: nothing to install
    TemplateBatch batch(*c);
    bool ok = !DBDeleteRecords(*c, kFormTemplate, is99).isSet();
    ok = ok && installATemplate(99, QStringLiteral("1"), QStringLiteral("Progress Invoice"), false);
    return batch.commit(ok);
}

// Installs the design collection once for each of the six form kinds, unless the file already has
// a template numbered 100 to 999.
bool TFCompanyFileDoc::installFormTemplatesForTF2011() {
    TFFormwrightServer* designer = formwrightServer();
    store::TFCoreDataAccessHelper* c = designer ? designer->cdConnection() : nullptr;
    if (!c)
        return false;
    const store::Predicate range =
        store::Predicate::format(QStringLiteral("recNum >= %d AND recNum < %d"), {100, 1000});
    // One template in the range is enough to count the set as installed, since the batch below is
    // kept whole or not at all.
    if (CountRecords(*c, kFormTemplate, range) != 0)
        return true;
    TemplateBatch batch(*c);
    bool ok = !DBDeleteRecords(*c, kFormTemplate, range).isSet();
    uint32_t recNum = 100;
    // The number runs on across the kinds. With 20 designs, kind 1 takes 100 to 119, kind 2 starts
    // at 120, and the second design of kind 3 gets 141; the last number is 219.
    for (int kind = 1; kind <= 6 && ok; ++kind)
        for (const char* design : kDesignCollection)
            ok = ok && installATemplate(recNum++, QString::number(kind), QString::fromUtf8(design), false);
    return batch.commit(ok);
}
