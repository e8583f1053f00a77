/*
 * Answers which time and job features the open company file uses and keeps the answers on the
 * document. TEJCacheCompanyInfo runs the three data checks and stores their results, so it has to
 * run again for later changes in the data to show there. The job status texts come from the
 * preferences instead.
 */
#include "timejobs/TEJCompany.h"

#include "app/TFCompanyFileDoc.h"
#include "lists/EdListAccnt.h"
#include "lists/EdListDocument.h"
#include "lists/EdListTypes.h"
#include "prefs/PrefText.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"

#include <limits>

namespace {

constexpr int16_t kEstimatesAccntType = 14;
constexpr int kJobStatusBytes = 12;

store::TFCoreDataAccess* companyConnection() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? &doc->connection() : nullptr;
}

} // namespace

bool TEJDataHasEstimates() {
    EdListType* list = EdListTypeToList(kAccntsListID);
    if (!list) {
        return false;
    }
    for (int16_t recNum = 1; recNum <= list->count; ++recNum) {
        if (EdListIsDeleted(nullptr, list, recNum) || AccntGet(recNum) != kEstimatesAccntType) {
            continue;
        }
        // The first undeleted account of the estimates type settles the answer; later accounts are
        // not looked at.
        return AccntHasTargets(nullptr, recNum);
    }
    return false;
}

bool TEJDataHasJobTypes() {
    const EdListType* list = EdListTypeToList(kJobTypesListID);
    // The mask reads the highest record number as unsigned 16 bits, so any used record number
    // counts, even one whose entry is gone.
    return list && (list->HighestUsedRecNum() & 0xFFFF) != 0;
}

bool TEJDataHasTimeCards() {
    store::TFCoreDataAccess* connection = companyConnection();
    if (!connection) {
        return false;
    }
    const int32_t n = CountRecords(*connection, cActivitiesTableID, store::Predicate());
    // The largest 32-bit value is not accepted as a count and gives false, as zero does.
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
    // One byte more than the text needs, all zeroed, so a status of the full 12 bytes still ends
    // in a null.
    char field[kJobStatusBytes + 1] = {};
    PrefTextToField(field, prefs->jobStatusString(status));
    return PrefTextFromField(field);
}

std::unique_ptr<PickList> JobStatusGetPickList() {
    auto pick = NewPickList();
    if (!pick) {
        return nullptr;
    }
    // The item values are the status numbers 0 to 5 themselves, so a picked value can go straight
    // to JobStatusGetStatusString.
    for (int16_t status = 0; status < 6; ++status) {
        pick->AddItem(status, JobStatusGetStatusString(status));
    }
    return pick;
}
