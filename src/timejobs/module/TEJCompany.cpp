/*
 * Answers whether the open company has estimates, job types or time records, and supplies the job
 * status texts. TEJCacheCompanyInfo runs the three data checks and stores their results in the
 * current document, so those flags are only as fresh as its last call. Without a document, list or
 * preferences to read, the checks answer false and the status text is empty.
 */
#include "timejobs/module/TEJCompany.h"

#include "app/document/TFCompanyFileDoc.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListAccnt.h"
#include "prefs/PrefText.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"

#include <limits>

namespace {

constexpr uint8_t kEstimatesSpecialKind = 14;
constexpr int kJobStatusBytes = 12;

store::TFCoreDataAccess* companyConnection() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? &doc->connection() : nullptr;
}

} // namespace

bool TEJDataHasEstimates() {
    store::TFCoreDataAccess* connection = companyConnection();
    EdListDocumentStore* lists = EdListCurrentStore();
    if (!connection || !lists) {
        return false;
    }
    // Estimates post to the account of their special kind; it is looked for, never made.
    const int32_t estimates = SpecialAccntExists(*connection, kEstimatesSpecialKind);
    // The number must fit 16 bits before the cast: 40000 would become -25536 and name a different
    // account.
    return estimates > 0 && estimates <= std::numeric_limits<int16_t>::max() &&
           AccntHasTargets(&lists->utilityConnection(), int16_t(estimates));
}

bool TEJDataHasJobTypes() {
    const EdListType* list = EdListTypeToList(kJobTypesListID);
    // Only the low 16 bits of the highest used number are tested: 0x10003 gives 3, so true.
    return list && (list->HighestUsedRecNum() & 0xFFFF) != 0;
}

bool TEJDataHasTimeCards() {
    store::TFCoreDataAccess* connection = companyConnection();
    if (!connection) {
        return false;
    }
    const int32_t n = CountRecords(*connection, cActivitiesTableID, store::Predicate());
    // The largest int32 is not taken as a count; it answers false, as 0 does.
    return n > 0 && n != std::numeric_limits<int32_t>::max();
}

void TEJCacheCompanyInfo() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc) {
        return;
    }
    doc->setHasJobTypes(TEJDataHasJobTypes());
    doc->setHasEstimates(TEJDataHasEstimates());
    doc->setHasTimeCards(TEJDataHasTimeCards());
}

bool TEJTimeEnabled() {
    const Prefs* prefs = PrefGetPref();
    return prefs && prefs->isTimeTrackingActive();
}

QString JobStatusGetStatusString(int16_t status) {
    const Prefs* prefs = PrefGetPref();
    if (!prefs) {
        return QString();
    }
    // Zeroed, with one byte beyond the field's 12, so a full field still ends in a null.
    char field[kJobStatusBytes + 1] = {};
    PrefTextToField(field, prefs->jobStatusString(status));
    return PrefTextFromField(field);
}

std::unique_ptr<PickList> JobStatusGetPickList() {
    auto pick = NewPickList();
    if (!pick) {
        return nullptr;
    }
    // Statuses 0 to 5 go in by rising number, even where the text is empty.
    for (int16_t status = 0; status < 6; ++status) {
        pick->AddItem(status, JobStatusGetStatusString(status));
    }
    return pick;
}
