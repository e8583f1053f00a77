/*
 * Keeps the print shift of pre-printed forms and the arithmetic of the slider and number fields
 * that edit it. The model picks a setup code and a preference from the print mode, reads the
 * stored record and keeps a second copy for undoing. A slider or field change updates the record
 * in memory, saves it through a temporary printer and then tells the listener which axis moved.
 * Saving replaces the current printer of gPrintMgr, so a printer held there does not survive it.
 */
#include "printing/engine/AlignAccessory.h"

#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

#include <algorithm>
#include <cmath>

namespace {

// The document stamped into the setup of the custom-form printer that prints 1099s and deposit slips.
constexpr uint8_t kAlignDocument = 28;

} // namespace

// The limit is tested before the step, so 33 stays 33 on Up, and the addition cannot overflow.
int NudgeFieldStep(int value, bool up, int minValue, int maxValue) {
    if (up)
        return value >= maxValue ? maxValue : value + 1;
    return value <= minValue ? minValue : value - 1;
}

// Maps the point linearly onto both ranges; an empty frame is left out because it would divide by
// zero. In a 66 by 66 frame at the origin with the default ranges, point (50, 20) gives x = -33 +
// 50 = 17 and y = -33 + 46 = 13.
void XYSliderValues::moveToPoint(const QRectF& frame, const QPointF& point) {
    if (frame.width() <= 0 || frame.height() <= 0)
        return;
    const double dx = std::clamp(point.x() - frame.left(), 0.0, frame.width());
    // Drawn with y growing upward: the bottom edge is the least value.
    const double dy = std::clamp(frame.bottom() - point.y(), 0.0, frame.height());
    x = minX + (maxX - minX) * dx / frame.width();
    y = minY + (maxY - minY) * dy / frame.height();
}

// The inverse of moveToPoint. A range without extent puts the knob at the left or bottom edge
// instead of dividing by zero.
QPointF XYSliderValues::knobCentre(const QRectF& frame) const {
    const double fx = maxX > minX ? (x - minX) / (maxX - minX) : 0;
    const double fy = maxY > minY ? (y - minY) / (maxY - minY) : 0;
    return {frame.left() + fx * frame.width(), frame.bottom() - fy * frame.height()};
}

void XYSliderValues::step(Arrow arrow) {
    switch (arrow) {
    case Arrow::Up:
        x += 1;
        break;
    case Arrow::Down:
        x -= 1;
        break;
    case Arrow::Left:
        y += 1;
        break;
    case Arrow::Right:
        y -= 1;
        break;
    }
}

// Print modes and setup codes are separate numberings: mode 17 uses code 10, while mode 10 uses
// code 14. Other modes get code 0 and no preference, which turns storing and setAlignMode into
// no-ops.
AlignModeSettings AlignSettingsForMode(int32_t printMode) {
    switch (printMode) {
    case 17:
        return {10, "pr1099AlignMode"};
    case 10:
        return {14, "prDepositAlignMode"};
    default:
        return {};
    }
}

// The record is taken by value because InitPrinter gets a pointer it may write through. The
// manager's printer is cleared before and after, whether or not the save worked.
bool StoreSetupThroughPrinter(int32_t kind, uint16_t code, PR_DISK_INFO_TYPE record) {
    InitTFPrintMgr();
    gPrintMgr->clearPrinter();
    bool stored = false;
    if (gPrintMgr->makeThePrinter(kind) && gPrintMgr->thePrinter &&
        gPrintMgr->thePrinter->InitPrinter(code, &record))
        stored = gPrintMgr->thePrinter->SaveToCFG(code) != 0xFFFF;
    gPrintMgr->clearPrinter();
    return stored;
}

QString OnOffText(bool on) {
    return on ? QStringLiteral("On") : QStringLiteral("Off");
}

PrintAlignAccessoryModel::PrintAlignAccessoryModel(int32_t printMode) : mode_(printMode) {
    InitTFPrintMgr();
    const AlignModeSettings settings = AlignSettingsForMode(printMode);
    mPrinterType = settings.code;
    preference_ = settings.preference;
    mPrInfo = PR_DISK_INFO_TYPE{};
    if (mPrinterType != 0)
        gPrintMgr->fetchPrinterFromCFG(mPrinterType, &mPrInfo);
    // The snapshot that restorePrintOptions goes back to; later edits touch only mPrInfo.
    mOrigPrInfo = mPrInfo;
}

bool PrintAlignAccessoryModel::alignMode() const {
    return preference_ && PrintPreference(QString::fromLatin1(preference_));
}

void PrintAlignAccessoryModel::setAlignMode(bool on) {
    if (!preference_)
        return;
    SetPrintPreference(QString::fromLatin1(preference_), on);
    tell(QStringLiteral("alignMode"));
}

bool PrintAlignAccessoryModel::setSliderX(double x) {
    if (!NudgeInRange(x))
        return false;
    mPrInfo.hNudge = int16_t(std::trunc(x));
    return true;
}

bool PrintAlignAccessoryModel::setSliderY(double y) {
    if (!NudgeInRange(y))
        return false;
    mPrInfo.vNudge = int16_t(std::trunc(y));
    return true;
}

// Both axes are set and saved before anyone is told, so a listener sees the finished state. A
// refused axis keeps its old value and sends no notice.
void PrintAlignAccessoryModel::sliderChanged(double x, double y) {
    const bool movedX = setSliderX(x);
    const bool movedY = setSliderY(y);
    savePrintOptions();
    if (movedX)
        tell(QStringLiteral("sliderX"));
    if (movedY)
        tell(QStringLiteral("sliderY"));
}

void PrintAlignAccessoryModel::store(PR_DISK_INFO_TYPE record) {
    if (mPrinterType != 0)
        StoreSetupThroughPrinter(kKindCustomForm, mPrinterType, record);
}

// The document number is stamped into a copy, so mPrInfo keeps the one it was read with.
void PrintAlignAccessoryModel::savePrintOptions() {
    PR_DISK_INFO_TYPE copy = mPrInfo;
    copy.printerInfo.doc = kAlignDocument;
    store(copy);
}

// Writes the snapshot back as it was read, without the document stamp, and does not call changed.
void PrintAlignAccessoryModel::restorePrintOptions() {
    mPrInfo = mOrigPrInfo;
    store(mOrigPrInfo);
}

void PrintAlignAccessoryModel::tell(const QString& key) const {
    if (changed)
        changed(key);
}

// With alignment off the shifts show as dashes, though the record still holds them.
std::vector<std::pair<QString, QString>> PrintAlignAccessoryModel::localizedSummaryItems() const {
    const bool on = alignMode();
    const QString dash = QStringLiteral("-");
    return {{QStringLiteral("Print alignment"), OnOffText(on)},
            {QStringLiteral("Horizontal alignment"), on ? QString::number(xAlign()) : dash},
            {QStringLiteral("Vertical alignment"), on ? QString::number(yAlign()) : dash}};
}

// These are the same keys that tell sends, so the two have to be changed together.
QStringList PrintAlignAccessoryModel::keyPathsForValuesAffectingPreview() {
    return {QStringLiteral("alignMode"), QStringLiteral("sliderX"), QStringLiteral("sliderY")};
}
