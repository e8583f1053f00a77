/*
 * Links the print panel to the register print being started. A scope object publishes the range in
 * one static pointer, and the model edits the dates and details through that range in place.
 * Setters also mark the job for new page breaks and report the changed key.
 */
#include "printing/engine/RegisterAccessory.h"

#include "printing/engine/AlignAccessory.h"
#include "printing/engine/PrintMgr.h"

namespace {

RegisterPrintRange*& pending() {
    static RegisterPrintRange* range = nullptr;
    return range;
}

} // namespace

RegisterPrintRange* PendingRegisterPrint() {
    return pending();
}

// Remembers the earlier range so that nested scopes restore it in reverse order. The pointer is
// borrowed, so the range must outlive the scope.
PendingRegisterPrintScope::PendingRegisterPrintScope(RegisterPrintRange* range) : previous_(pending()) {
    pending() = range;
}

PendingRegisterPrintScope::~PendingRegisterPrintScope() {
    pending() = previous_;
}

RegisterAccessoryModel::RegisterAccessoryModel(RegisterPrintRange& range) : range_(range) {
    // Must come first: the setters below use gPrintMgr. No listener is attached yet, so they
    // notify nobody.
    InitTFPrintMgr();
    setFromDate(*range_.from);
    setToDate(*range_.to);
    *range_.details = printTransDetails();
}

void RegisterAccessoryModel::tell(const char* key) {
    if (changed)
        changed(QString::fromLatin1(key));
}

void RegisterAccessoryModel::setFromDate(DateType date) {
    *range_.from = date;
    gPrintMgr->repaginate = true;
    tell("fromDate");
}

void RegisterAccessoryModel::setToDate(DateType date) {
    *range_.to = date;
    gPrintMgr->repaginate = true;
    tell("toDate");
}

bool RegisterAccessoryModel::printTransDetails() const {
    return PrintPreference(kRegisterDetailsPreference);
}

void RegisterAccessoryModel::setPrintTransDetails(bool on) {
    // Preference and range are written together, so the summary and the print agree.
    SetPrintPreference(kRegisterDetailsPreference, on);
    *range_.details = on;
    gPrintMgr->repaginate = true;
    tell("printTransDetails");
}

std::vector<std::pair<QString, QString>> RegisterAccessoryModel::localizedSummaryItems() const {
    return {{QStringLiteral("From date"), DateToNSString(fromDate())},
            {QStringLiteral("To date"), DateToNSString(toDate())},
            {QStringLiteral("Print transaction details"), OnOffText(printTransDetails())}};
}

QStringList RegisterAccessoryModel::keyPathsForValuesAffectingPreview() {
    return {QStringLiteral("fromDate"), QStringLiteral("toDate"), QStringLiteral("printTransDetails")};
}
