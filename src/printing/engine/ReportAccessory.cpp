/*
 * Backs the report options of the print panel: four margins and shrink to fit. Margins live in a
 * copy of the stored report setup and each accepted change is saved immediately, so a cancel has
 * to write the original copy back. Shrink to fit is a separate preference. Saving goes through a
 * temporary report printer held by the global print manager.
 */
#include "printing/engine/ReportAccessory.h"

#include "core/base/AlertService.h"
#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

#include <cmath>

namespace {

constexpr uint16_t kReportSetup = 4;
const QString kShrinkPreference = QStringLiteral("prReportShrinkToFit");

struct SideInfo {
    uint32_t limit;
    const char* message;
    const char* detail;
    const char* key;
    const char* title;
};

const SideInfo& info(MarginSide side) {
    // Indexed by the enum value, so the rows must stay in the order of MarginSide. Limits are in
    // 36000ths of an inch: 72000 is 2 inches and 108000 is 3.
    static const std::array<SideInfo, 4> sides = {{
        {72000, "Left margin value is out of range.", "Please enter a value between 0.0 and 2.0 inches.",
         "leftMargin", "Left Margin"},
        {108000, "Top margin value is out of range.", "Please enter a value between 0.0 and 3.0 inches.",
         "topMargin", "Top Margin"},
        {72000, "Right margin value is out of range.", "Please enter a value between 0.0 and 2.0 inches.",
         "rightMargin", "Right Margin"},
        {108000, "Bottom margin value is out of range.", "Please enter a value between 0.0 and 3.0 inches.",
         "bottomMargin", "Bottom Margin"},
    }};
    return sides[size_t(side)];
}

} // namespace

ReportAccessoryModel::ReportAccessoryModel(bool enableShrink, bool restoreShrinkOnCancel)
    : enableShrink_(enableShrink), restoreShrinkOnCancel_(restoreShrinkOnCancel) {
    InitTFPrintMgr();
    mPrInfo = PR_DISK_INFO_TYPE{};
    gPrintMgr->fetchPrinterFromCFG(kReportSetup, &mPrInfo);
    // Kept unchanged from here on, as the state that restorePrintOptions returns to.
    mOrigPrInfo = mPrInfo;
}

int32_t& ReportAccessoryModel::field(PR_DISK_INFO_TYPE& record, MarginSide side) const {
    switch (side) {
    case MarginSide::Left:
        return record.lm;
    case MarginSide::Top:
        return record.tm;
    case MarginSide::Right:
        return record.rm;
    case MarginSide::Bottom:
    default:
        return record.bm;
    }
}

int32_t ReportAccessoryModel::margin(MarginSide side) const {
    // The cast only lets the const getter share field(); the value is read and the record is not
    // changed.
    return field(const_cast<PR_DISK_INFO_TYPE&>(mPrInfo), side);
}

// A refused value shows an alert and leaves the margin as it was. An unchanged value succeeds
// without saving or notifying.
bool ReportAccessoryModel::setMargin(MarginSide side, int32_t dim) {
    const SideInfo& s = info(side);
    // Compared unsigned: a negative margin is out of range too.
    if (uint32_t(dim) > s.limit) {
        AlertRequest request;
        request.kind = 2;
        request.message = QString::fromLatin1(s.message);
        request.informativeText = QString::fromLatin1(s.detail);
        request.hasInformativeText = true;
        request.buttons = {QStringLiteral("OK")};
        TFAlertPresenter().present(request);
        return false;
    }
    int32_t& current = field(mPrInfo, side);
    if (current == dim)
        return true;
    current = dim;
    gPrintMgr->repaginate = true;
    savePrintOptions();
    if (changed)
        changed(QString::fromLatin1(s.key));
    return true;
}

bool ReportAccessoryModel::setMarginText(MarginSide side, const QString& inches) {
    bool ok = false;
    const double value = inches.trimmed().toDouble(&ok);
    // Unreadable text is passed on as -1, which setMargin rejects with its usual alert. The bound
    // of 1000 inches keeps the product at 36,000,000 or less, well inside 32 bits.
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1000)
        return setMargin(side, -1);
    // The text is decimal: a hair added keeps 0.999 from reading as 35,963.99...
    const double dim = value * 36000.0;
    return setMargin(side, int32_t(std::trunc(dim + (dim < 0 ? -1e-6 : 1e-6))));
}

// Shows two decimals, so the text can be coarser than the stored value: 12345 units read as 0.34.
QString ReportAccessoryModel::marginText(MarginSide side) const {
    return QString::asprintf("%1.2f", double(margin(side)) / 36000.0);
}

bool ReportAccessoryModel::shrinkToFit() const {
    return PrintPreference(kShrinkPreference);
}

void ReportAccessoryModel::setShrinkToFit(bool on) {
    SetPrintPreference(kShrinkPreference, on);
    if (changed)
        changed(QStringLiteral("shrinkToFit"));
}

// The user's route, which also asks for new page breaks; setShrinkToFit alone only saves and
// notifies.
void ReportAccessoryModel::changeShrinkToFit(bool on) {
    gPrintMgr->repaginate = true;
    setShrinkToFit(on);
}

// Replaces the manager's current printer, which is gone afterwards, so no caller may hold on to
// it. If making or initialising the report printer fails, nothing is saved. The record is passed
// by value because InitPrinter gets a pointer to it.
void ReportAccessoryModel::store(PR_DISK_INFO_TYPE record) {
    gPrintMgr->clearPrinter();
    if (gPrintMgr->makeThePrinter(kKindReport) && gPrintMgr->thePrinter &&
        gPrintMgr->thePrinter->InitPrinter(kReportSetup, &record))
        gPrintMgr->thePrinter->SaveToCFG(kReportSetup);
    gPrintMgr->clearPrinter();
}

void ReportAccessoryModel::savePrintOptions() {
    PR_DISK_INFO_TYPE copy = mPrInfo;
    // Set on the copy, so mPrInfo keeps the document code it was fetched with.
    copy.printerInfo.doc = 1;
    store(copy);
}

void ReportAccessoryModel::restorePrintOptions() {
    // With the constructor's flag set, a cancel turns shrinking on; otherwise the preference stays
    // as the user left it.
    if (restoreShrinkOnCancel_)
        setShrinkToFit(true);
    mPrInfo = mOrigPrInfo;
    store(mOrigPrInfo);
}

std::vector<std::pair<QString, QString>> ReportAccessoryModel::localizedSummaryItems() const {
    std::vector<std::pair<QString, QString>> items;
    items.emplace_back(QStringLiteral("Report Shrink to fit"),
                       shrinkToFit() ? QStringLiteral("On") : QStringLiteral("Off"));
    for (MarginSide side : {MarginSide::Left, MarginSide::Top, MarginSide::Right, MarginSide::Bottom})
        items.emplace_back(QString::fromLatin1(info(side).title), marginText(side));
    return items;
}

QStringList ReportAccessoryModel::keyPathsForValuesAffectingPreview() {
    return {QStringLiteral("shrinkToFit"), QStringLiteral("leftMargin"), QStringLiteral("topMargin"),
            QStringLiteral("rightMargin"), QStringLiteral("bottomMargin")};
}
