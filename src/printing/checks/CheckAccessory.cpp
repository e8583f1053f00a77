/*
 * Holds the state behind the check options and writes it through to the check printer's setup.
 * mPrInfo is the working copy of the stored record and controls_ mirrors what the panel shows;
 * most setters change both, call savePrintOptions and then report a key through the changed
 * callback. Some setters call others, so one click can store and report several times, and fields
 * must be set before the nested call stores them. The alignment mode is the exception: it lives in
 * a print preference, outside the record. The constructor keeps the setup and logo that
 * restorePrintOptions later puts back.
 */
#include "printing/checks/CheckAccessory.h"

#include "prefs/PrefGroups.h"
#include "printing/engine/AlignAccessory.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"

#include <QFontDatabase>

#include <cmath>

namespace {

constexpr uint16_t kSubDocStandard = 4, kSubDocVoucher = 5, kSubDocWallet = 6;
// currentFont_ starts at -2 in the class, the same value as kAddressFont; the two must stay equal
// for the panel to open on the address font.
constexpr int32_t kAddressFont = -2, kDataFont = -1;
const QString kAlignPreference = QStringLiteral("prCheckAlignMode");

// The company's own logo picture, when it has one.
QImage companyLogo() {
    PrefsCompanyConnection* c = PrefsCurrentConnection();
    if (!c)
        return {};
    const QVariant v = c->preferencesValue(QStringLiteral("companyLogo"));
    // The preference may hold a ready picture or encoded image bytes. Another type, or bytes that
    // don't decode, gives a null image, which counts as having no logo.
    if (v.canConvert<QImage>() && v.metaType().id() == QMetaType::QImage)
        return v.value<QImage>();
    QImage image;
    if (v.metaType().id() == QMetaType::QByteArray)
        image.loadFromData(v.toByteArray());
    return image;
}

} // namespace

uint8_t PrintFontStyleBits(const QFont& font) {
    uint8_t bits = 0;
    if (font.bold())
        bits |= 1;
    if (font.italic())
        bits |= 2;
    // AnyStretch is 0, so without the first test a font with no stretch set would count as
    // condensed.
    if (font.stretch() != QFont::AnyStretch && font.stretch() < QFont::Unstretched)
        bits |= 32;
    if (font.stretch() > QFont::Unstretched)
        bits |= 64;
    return bits;
}

CheckAccessoryModel::CheckAccessoryModel() {
    // The manager must exist first: the code below and the setters use gPrintMgr without testing
    // it.
    InitTFPrintMgr();
    mPrInfo = PR_DISK_INFO_TYPE{};
    gPrintMgr->fetchPrinterFromCFG(kPrinterNumChecks, &mPrInfo);
    // Copied before the style is corrected, so a restore writes back the setup exactly as it was
    // read.
    mOrigPrInfo = mPrInfo;
    // Must be read before the savePrintOptions call below, which writes checkNumber_ back to the
    // manager and would otherwise replace the run's number with 0.
    checkNumber_ = gPrintMgr->checkNoForConfirmation;
    const uint16_t subDoc = mPrInfo.printerInfo.subDoc;
    if (subDoc != kSubDocStandard && subDoc != kSubDocVoucher && subDoc != kSubDocWallet) {
        mPrInfo.printerInfo.subDoc = kSubDocStandard;
        savePrintOptions();
    }
    showStyle();
    logo_ = PR_GetPrinterLogo(kPrinterNumChecks, kKindCheck);
    // The check printer's own logo wins. The company's picture is adopted, and stored for this
    // printer, when the printer has none.
    if (logo_.isNull()) {
        logo_ = companyLogo();
        if (!logo_.isNull())
            PR_SetPrinterLogo(kPrinterNumChecks, kKindCheck, logo_);
    }
    // Taken after the adoption above, so a restore keeps an adopted company logo.
    previousImage_ = logo_;
    controls_.logoEnabled = !logo_.isNull();
    // This changes the working copy alone; the cleared flag reaches the stored setup with the next
    // savePrintOptions.
    if (mPrInfo.PrintLogo && logo_.isNull())
        mPrInfo.PrintLogo = 0;
}

// The controls as the stored style, first sheet and feed say.
void CheckAccessoryModel::showStyle() {
    CheckAccessoryControls& c = controls_;
    const uint16_t subDoc = mPrInfo.printerInfo.subDoc;
    // A voucher sheet holds one check, so its choices are fixed and locked here without looking at
    // the stored first sheet or feed.
    if (subDoc == kSubDocVoucher) {
        c.style = kStyleVoucher;
        c.check21 = false;
        c.check21Enabled = false;
        c.checksOnFirst = kFirstOne;
        c.checksOnFirstEnabled = false;
        c.partialPage = kPartialPortrait;
        c.partialPageEnabled = false;
        c.alignLayout = kLayoutOneCheck;
        c.alignLayoutEnabled = false;
        c.companyNameShown = true;
        return;
    }
    c.style = subDoc == kSubDocWallet ? kStyleWallet : kStyleStandard;
    c.check21Enabled = subDoc == kSubDocWallet;
    c.check21 = mPrInfo.printerInfo.subSubDoc == 1;
    c.companyNameShown = subDoc != kSubDocWallet;
    c.checksOnFirstEnabled = true;
    c.alignLayoutEnabled = true;
    switch (mPrInfo.firstSpecial) {
    case 1:
        c.checksOnFirst = kFirstOne;
        c.alignLayout = kLayoutOneCheck;
        break;
    case 2:
        c.checksOnFirst = kFirstTwo;
        c.alignLayout = kLayoutTwoChecks;
        break;
    default:
        c.checksOnFirst = kFirstFull;
        c.alignLayout = kLayoutFullPage;
        break;
    }
    // Set ahead of the switch and cleared again in its default case, so it stays true for modes 2
    // and 3.
    gPrintMgr->rotateFirstPage = true;
    c.partialPageEnabled = true;
    switch (mPrInfo.partial_mode) {
    case 3:
        c.partialPage = kPartialCentered;
        break;
    case 2:
        c.partialPage = kPartialEdge;
        break;
    default:
        gPrintMgr->rotateFirstPage = false;
        c.partialPage = kPartialPortrait;
        // With the upright feed, the radio is open only when the first sheet is partly used
        // (firstSpecial 1 or 2).
        c.partialPageEnabled = mPrInfo.firstSpecial != 0;
        break;
    }
}

void CheckAccessoryModel::tell(const char* key) {
    if (changed)
        changed(QString::fromLatin1(key));
}

void CheckAccessoryModel::setCheckNumber(int32_t number) {
    checkNumber_ = number;
    savePrintOptions();
    tell("checkNumber");
}

bool CheckAccessoryModel::setCheckNumberText(const QString& text) {
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    // The upper limit keeps the number to nine digits, so the cast to int32_t can't overflow: "
    // 1001 " is taken, 1000000000 is refused. A refused text leaves the current number alone.
    if (!ok || n < 0 || n > 999999999)
        return false;
    setCheckNumber(int32_t(n));
    return true;
}

void CheckAccessoryModel::setCheckStyle(int tag) {
    // What each style stores and which of the panel's choices it leaves open.
    struct StyleSetting {
        int style;
        uint16_t subDoc;
        uint16_t firstSpecial;
        bool check21Enabled;
        int alignLayout;
        bool alignLayoutEnabled;
        int checksOnFirst;
        bool checksOnFirstEnabled;
        bool companyNameShown;
    };
    static constexpr StyleSetting kStyles[] = {
        {kStyleStandard, kSubDocStandard, 0, false, kLayoutFullPage, true, kFirstFull, true, true},
        {kStyleVoucher, kSubDocVoucher, 1, false, kLayoutOneCheck, false, kFirstOne, false, true},
        {kStyleWallet, kSubDocWallet, 0, true, kLayoutFullPage, true, kFirstFull, true, false},
    };
    CheckAccessoryControls& c = controls_;
    for (const StyleSetting& setting : kStyles) {
        if (setting.style != tag)
            continue;
        mPrInfo.printerInfo.subDoc = setting.subDoc;
        // The check box keeps its state while another style is chosen, so returning to Wallet
        // brings the earlier Check 21 choice back into the record.
        if (tag == kStyleWallet)
            mPrInfo.printerInfo.subSubDoc = c.check21 ? 1 : 0;
        mPrInfo.firstSpecial = setting.firstSpecial;
        c.style = tag;
        c.check21Enabled = setting.check21Enabled;
        c.alignLayout = setting.alignLayout;
        c.alignLayoutEnabled = setting.alignLayoutEnabled;
        c.checksOnFirst = setting.checksOnFirst;
        c.checksOnFirstEnabled = setting.checksOnFirstEnabled;
        // This call stores the setup and reports "partialPage" itself, so subDoc and firstSpecial
        // have to be in mPrInfo by now. The feed goes back to upright for each style.
        setPartialPage(kPartialPortrait);
        c.partialPageEnabled = false;
        c.companyNameShown = setting.companyNameShown;
    }
    gPrintMgr->repaginate = true;
    savePrintOptions();
    tell("checkStyle");
}

void CheckAccessoryModel::setCheck21(bool on) {
    controls_.check21 = on;
    mPrInfo.printerInfo.subSubDoc = on ? 1 : 0;
    savePrintOptions();
    tell("check21");
}

void CheckAccessoryModel::setPartialPage(int tag) {
    // Tags and stored modes are numbered differently: edge is tag 0 but mode 2, centered is tag 1
    // but mode 3, upright is tag 2 but mode 1. showStyle holds the reverse mapping, so a change
    // here needs one there. An unknown tag stores and reports nothing.
    switch (tag) {
    case kPartialPortrait:
        mPrInfo.partial_mode = 1;
        break;
    case kPartialCentered:
        mPrInfo.partial_mode = 3;
        break;
    case kPartialEdge:
        mPrInfo.partial_mode = 2;
        break;
    default:
        return;
    }
    controls_.partialPage = tag;
    gPrintMgr->repaginate = true;
    savePrintOptions();
    tell("partialPage");
}

// Each choice brings its own feed: one check goes edge first, two go centered, a full sheet goes
// upright with the feed radio locked. A feed picked earlier is therefore overwritten. firstSpecial
// is set before setPartialPage because that call already stores the record. An unknown tag returns
// before anything changes.
void CheckAccessoryModel::setChecksOn1stPage(int tag) {
    CheckAccessoryControls& c = controls_;
    switch (tag) {
    case kFirstOne:
        mPrInfo.firstSpecial = 1;
        setPartialPage(kPartialEdge);
        c.partialPageEnabled = true;
        c.alignLayout = kLayoutOneCheck;
        break;
    case kFirstTwo:
        mPrInfo.firstSpecial = 2;
        setPartialPage(kPartialCentered);
        c.partialPageEnabled = true;
        c.alignLayout = kLayoutTwoChecks;
        break;
    case kFirstFull:
        mPrInfo.firstSpecial = 0;
        setPartialPage(kPartialPortrait);
        c.partialPageEnabled = false;
        c.alignLayout = kLayoutFullPage;
        break;
    default:
        return;
    }
    c.checksOnFirst = tag;
    gPrintMgr->repaginate = true;
    savePrintOptions();
    tell("checksOn1stPage");
}

void CheckAccessoryModel::setPrintCompanyName(bool on) {
    mPrInfo.PrintCoName = on ? 1 : 0;
    savePrintOptions();
    tell("printCompanyName");
}

void CheckAccessoryModel::setPrintCompanyLogo(bool on) {
    // The picture is written along with the flag; newLogoImage relies on this to store a new
    // picture or to remove the old one with a null image.
    PR_SetPrinterLogo(kPrinterNumChecks, kKindCheck, logo_);
    mPrInfo.PrintLogo = on ? 1 : 0;
    savePrintOptions();
    tell("printCompanyLogo");
}

void CheckAccessoryModel::newLogoImage(const QImage& image) {
    logo_ = image;
    controls_.logoEnabled = !logo_.isNull();
    // Removing the picture turns logo printing off, while adding one keeps the present setting and
    // does not turn it on.
    setPrintCompanyLogo(controls_.logoEnabled && printCompanyLogo());
}

// ---- Alignment

bool CheckAccessoryModel::alignMode() const {
    return PrintPreference(kAlignPreference);
}

void CheckAccessoryModel::setAlignMode(bool on) {
    SetPrintPreference(kAlignPreference, on);
    tell("alignMode");
}

int CheckAccessoryModel::alignNumChecks() const {
    // ToNudge counts checks, not tags: 1 stands for one check, which is tag 2, and 2 for two
    // checks, which is tag 1. Other values show as the full page.
    switch (mPrInfo.ToNudge) {
    case 1:
        return kLayoutOneCheck;
    case 2:
        return kLayoutTwoChecks;
    default:
        return kLayoutFullPage;
    }
}

// Changes the record and controls without storing or reporting; alignNumChecksClicked does that
// afterwards.
void CheckAccessoryModel::applyAlignNumChecks(int tag) {
    switch (tag) {
    case kLayoutOneCheck:
        controls_.checksOnFirst = kFirstOne;
        mPrInfo.ToNudge = 1;
        break;
    case kLayoutTwoChecks:
        controls_.checksOnFirst = kFirstTwo;
        mPrInfo.ToNudge = 2;
        break;
    case kLayoutFullPage:
        controls_.checksOnFirst = kFirstFull;
        mPrInfo.ToNudge = 0;
        break;
    default:
        return;
    }
    controls_.alignLayout = tag;
}

// The order matters. applyAlignNumChecks switches ToNudge first, so sliderX and sliderY read the
// new layout's pair, and sliderChanged writes the same values back and reports them. With hNudge1
// at 5, a click on one check moves the slider to 5 and leaves hNudge1 at 5. The last step passes
// on the checksOnFirst tag that applyAlignNumChecks chose.
void CheckAccessoryModel::alignNumChecksClicked(int tag) {
    applyAlignNumChecks(tag);
    // The slider moves to the new layout's own pair.
    sliderChanged(sliderX(), sliderY());
    setChecksOn1stPage(controls_.checksOnFirst);
    tell("alignNumChecks");
}

// Points into mPrInfo at the value the slider edits: pair 3 for the full page, pair 1 for one
// check, pair 2 for two. The pointer keeps to its pair when ToNudge changes, so fetch it anew
// after a layout switch. The result is null for a ToNudge outside 0 to 2, and callers must test
// for that.
int16_t* CheckAccessoryModel::nudge(bool horizontal) {
    switch (mPrInfo.ToNudge) {
    case 0:
        return horizontal ? &mPrInfo.hNudge3 : &mPrInfo.vNudge3;
    case 1:
        return horizontal ? &mPrInfo.hNudge1 : &mPrInfo.vNudge1;
    case 2:
        return horizontal ? &mPrInfo.hNudge2 : &mPrInfo.vNudge2;
    default:
        return nullptr;
    }
}

double CheckAccessoryModel::sliderX() const {
    // The cast lets a const getter share nudge; the value is only read through it.
    const int16_t* n = const_cast<CheckAccessoryModel*>(this)->nudge(true);
    return n ? *n : 0;
}

double CheckAccessoryModel::sliderY() const {
    const int16_t* n = const_cast<CheckAccessoryModel*>(this)->nudge(false);
    return n ? *n : 0;
}

bool CheckAccessoryModel::setSliderX(double x) {
    int16_t* n = nudge(true);
    // The range is checked on the value as given; after that the fraction is dropped towards zero,
    // so 3.7 becomes 3 and -3.7 becomes -3. A refused value leaves the nudge as it was. Storing is
    // left to sliderChanged.
    if (!n || !NudgeInRange(x))
        return false;
    *n = int16_t(std::trunc(x));
    return true;
}

bool CheckAccessoryModel::setSliderY(double y) {
    int16_t* n = nudge(false);
    if (!n || !NudgeInRange(y))
        return false;
    *n = int16_t(std::trunc(y));
    return true;
}

void CheckAccessoryModel::sliderChanged(double x, double y) {
    // Both axes are tried separately, so a refused x doesn't hold back a valid y. The setup is
    // stored once for the pair, and only the accepted axes are reported.
    const bool movedX = setSliderX(x);
    const bool movedY = setSliderY(y);
    savePrintOptions();
    if (movedX)
        tell("sliderX");
    if (movedY)
        tell("sliderY");
}

// ---- Fonts

void CheckAccessoryModel::sectionFontClicked(int tag) {
    if (tag == 0)
        currentFont_ = kAddressFont;
    else if (tag == 1)
        currentFont_ = kDataFont;
    // A tag other than 0 or 1 keeps the current section, and the radio is set from that section,
    // not from the tag.
    controls_.fontTag = currentFont_ == kDataFont ? 1 : 0;
}

QFont CheckAccessoryModel::currentFont() const {
    const FontStyleColor f =
        PR_GetPrinterFontStyleColor(kPrinterNumChecks, mPrInfo.printerInfo.subDoc, kKindCheck, currentFont_);
    // Without a stored font name the panel shows the system's general font. A stored size of 0 or
    // less leaves Qt's default size, and of the style bits only bold and italic are applied.
    if (f.name.isEmpty())
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QFont font(f.name);
    if (f.size > 0)
        font.setPointSize(f.size);
    font.setBold(f.style & 1);
    font.setItalic(f.style & 2);
    return font;
}

void CheckAccessoryModel::changeFont(const QFont& font) {
    const uint16_t subDoc = mPrInfo.printerInfo.subDoc;
    // Starts from the stored entry so that what is not set here, such as the color, is kept.
    FontStyleColor f = PR_GetPrinterFontStyleColor(kPrinterNumChecks, subDoc, kKindCheck, currentFont_);
    f.name = font.family();
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pointSize());
    // Sizes are stored in whole points: 11.5 becomes 11.
    f.size = int16_t(std::trunc(points));
    f.style = PrintFontStyleBits(font);
    PR_SetPrinterFontStyleColor(kPrinterNumChecks, subDoc, kKindCheck, currentFont_, f);
    PR_DISK_INFO_TYPE read{};
    // The font was set through the printer, not in mPrInfo. Reading the setup back keeps the next
    // savePrintOptions from storing the record held before the change. When the read fails, the
    // old record stays and fontChanged_ is not raised.
    if (gPrintMgr->fetchPrinterFromCFG(kPrinterNumChecks, &read)) {
        mPrInfo = read;
        fontChanged_ = true;
    }
    tell("fontChanged");
}

// ---- Storing

void CheckAccessoryModel::savePrintOptions() {
    gPrintMgr->checkNoForConfirmation = checkNumber_;
    // Only a sheet fed edge first or centred is turned; an unset feed (0) prints upright.
    gPrintMgr->rotateFirstPage = mPrInfo.partial_mode == 2 || mPrInfo.partial_mode == 3;
    // Works on a copy, so clearing subSubDoc for the other styles affects what is stored and
    // leaves the value in mPrInfo.
    PR_DISK_INFO_TYPE copy = mPrInfo;
    copy.printerInfo.doc = 2;
    if (copy.printerInfo.subDoc != kSubDocWallet)
        copy.printerInfo.subSubDoc = 0;
    StoreSetupThroughPrinter(kKindCheck, kPrinterNumChecks, copy);
}

void CheckAccessoryModel::restorePrintOptions() {
    mPrInfo = mOrigPrInfo;
    // Stored directly instead of through savePrintOptions, which would adjust the sub-document
    // fields; the original goes back unaltered.
    StoreSetupThroughPrinter(kKindCheck, kPrinterNumChecks, mOrigPrInfo);
    PR_SetPrinterLogo(kPrinterNumChecks, kKindCheck, previousImage_);
    logo_ = previousImage_;
}

std::vector<std::pair<QString, QString>> CheckAccessoryModel::localizedSummaryItems() const {
    const CheckAccessoryControls& c = controls_;
    const QString dash = QStringLiteral("-");
    const bool align = alignMode();
    // The tag serves as an index, so the names must follow the order of the enum values. A
    // disabled choice or a tag past the list gives a dash: kFirstFull is 2 and the first-page list
    // has two names, so a full sheet shows "-".
    auto pick = [&](bool enabled, int tag, std::initializer_list<const char*> names) {
        if (!enabled || tag < 0 || size_t(tag) >= names.size())
            return dash;
        return QString::fromLatin1(names.begin()[tag]);
    };
    QString style = c.style == kStyleStandard  ? QStringLiteral("Standard")
                    : c.style == kStyleVoucher ? QStringLiteral("Voucher")
                                               : QStringLiteral("Wallet");
    QString layout = c.alignLayout == kLayoutOneCheck    ? QStringLiteral("One Check")
                     : c.alignLayout == kLayoutTwoChecks ? QStringLiteral("Two Checks")
                                                         : QStringLiteral("Full Page");
    return {
        {QStringLiteral("Check style"), style},
        {QStringLiteral("Check 21"), c.style == kStyleWallet ? OnOffText(c.check21) : dash},
        {QStringLiteral("Checks on 1st page"), pick(c.checksOnFirstEnabled, c.checksOnFirst, {"One", "Two"})},
        {QStringLiteral("Partial page"),
         pick(c.partialPageEnabled, c.partialPage, {"Edge", "Centered", "Portrait"})},
        {QStringLiteral("Print company name"), OnOffText(printCompanyName())},
        {QStringLiteral("Print company logo"), OnOffText(printCompanyLogo())},
        {QStringLiteral("Print alignment"), OnOffText(align)},
        {QStringLiteral("Alignment mode"), align ? layout : dash},
        {QStringLiteral("Horizontal alignment"), align ? QString::number(int(sliderX())) : dash},
        {QStringLiteral("Vertical alignment"), align ? QString::number(int(sliderY())) : dash},
    };
}

QStringList CheckAccessoryModel::keyPathsForValuesAffectingPreview() {
    return {QStringLiteral("alignMode"),       QStringLiteral("sliderX"),
            QStringLiteral("sliderY"),         QStringLiteral("alignNumChecks"),
            QStringLiteral("check21"),         QStringLiteral("partialPage"),
            QStringLiteral("fontChanged"),     QStringLiteral("printCompanyName"),
            QStringLiteral("printCompanyLogo")};
}
