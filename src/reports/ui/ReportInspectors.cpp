/*
 * Runs two floating tool windows, one for fonts, colors and numbers and one for header and footer,
 * that write straight into the ReportFormat of the report they are set to. fillControls moves the
 * format into the controls with filling_ raised, so that the controls' signals do not write back;
 * a change by the user stores the new value and, for most settings, redraws the report through
 * ApplyFormatChange. One window of each kind is kept in a global pointer, and the functions at the
 * end open, retarget, flush and close them. Saving as defaults goes from the report's format to
 * the preferences and from there to the other open reports.
 */
#include "reports/ui/ReportInspectors.h"

#include "app/document/WinGlue.h"
#include "core/base/Messages.h"
#include "core/base/UserDefaults.h"
#include "core/values/DateText.h"
#include "kit/CompanyWindowArea.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportFonts.h"
#include "reports/engine/ReportStrings.h"
#include "reports/output/ReportInspect.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The inspectors delete themselves when closed, and the guarded pointers then turn null. That
// deletion comes after close() returns, so code that closes an inspector also clears its pointer
// by hand.
QPointer<ReportFormatInspector> gRepFormatInspector;
QPointer<ReportHdrFtrInspector> gRepHdrFtrInspector;

// The order matters: the combo box index is used directly as the index into ReportFormat::fonts.
// The last entry, at index 12, is no font of its own and is told apart by kAllReportSections.
const char* const kSectionNames[] = {
    "Column Labels", "Row Labels",  "Data",         "Totals", "Company Name", "Title",       "Subtitle",
    "Date",          "Page Number", "Transactions", "Time",   "Basis",        "All Sections"};

// A font without a color of its own is shown in black.
QColor ToQColor(const ReportFont& f) {
    return f.hasColor ? tfColorWithRGBColor(f.color) : QColor(Qt::black);
}

RGBColor ToRGB(const QColor& c) {
    const QColor rgb = c.toRgb();
    // Multiplying by 257 spreads 8 bits evenly over 16: 255 becomes 65535, 128 becomes 32896 and 0
    // stays 0.
    return RGBColor{uint16_t(rgb.red() * 257), uint16_t(rgb.green() * 257), uint16_t(rgb.blue() * 257)};
}

QFont ToQFont(const ReportFont& f) {
    QFont font(f.faceName);
    // Qt wants a size above zero, so a missing or negative height becomes 10 points.
    font.setPointSizeF(f.height > 0 ? f.height : 10);
    font.setBold(f.weight != 0);
    font.setItalic(f.italic);
    // When both flags are set, condensed wins.
    if (f.condensed)
        font.setStretch(QFont::Condensed);
    else if (f.extended)
        font.setStretch(QFont::Expanded);
    return font;
}

// The way back from ToQFont. Every bold weight becomes 1, and the color is left unset because a
// QFont has none; callers pass it beside the font.
ReportFont FromQFont(const QFont& font) {
    ReportFont f;
    f.faceName = font.family();
    // pointSizeF() is -1 for a font sized in pixels; such a font gets 10 points.
    f.height = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    f.weight = font.bold() ? 1 : 0;
    f.italic = font.italic();
    const int stretch = font.stretch();
    // Qt uses 100 for an unstretched font and 0 for no stated stretch, so 75 counts as condensed,
    // 125 as extended, and 0 and 100 as neither.
    f.condensed = stretch > 0 && stretch < QFont::Unstretched;
    f.extended = stretch > QFont::Unstretched;
    return f;
}

ReportDefType* ReportOfWindow(QWidget* w) {
    return w && GetWindowType(w) == kWinTypeReport ? static_cast<ReportDefType*>(WinGetRefCon(w)) : nullptr;
}

// Null until the report has a tree, so a report can have a format to edit and still no screen
// report.
Report* ScreenReportOf(const ReportDefType* r) {
    return r && r->tree ? static_cast<Report*>(r->tree->view) : nullptr;
}

// The company's name as the header shows it without a text of its own.
QString CompanyName() {
    const Prefs* p = PrefGetPref();
    return p ? p->companyName() : QString();
}

// Hands out the preferences' own record, so writing to it changes the defaults in memory. The
// preferences must be loaded: callers test PrefGetPref() first.
ReportFormat& DefaultFormat() {
    return PrefGetPref()->defaultRptFormat();
}

QRect FrameOf(TFWindowRef window) {
    QWidget* w = qobject_cast<QWidget*>(window);
    if (!w)
        return {};
    // Inside the company's area the frame around the report is measured, otherwise the window
    // itself. The position is global because the inspectors are windows of their own on the
    // desktop.
    QWidget* frame = CompanyWindowArea::frameOf(w);
    if (!frame)
        frame = w;
    return QRect(frame->mapToGlobal(QPoint(0, 0)), frame->frameGeometry().size());
}

} // namespace

// ---- The base ----

ReportInspector::ReportInspector(ReportInspectorKind kind, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), kind_(kind) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setWindowTitle(kind == ReportInspectorKind::Format ? QStringLiteral("Format")
                                                       : QStringLiteral("Header/Footer"));
    setObjectName(kind == ReportInspectorKind::Format ? QStringLiteral("ReportFormatInspector")
                                                      : QStringLiteral("ReportHdrFtrInspector"));
}

// The subclass constructors call this after their groups are in the layout, so the buttons stand
// below them. The clicks lead to the subclass's own handlers.
void ReportInspector::addDefaultButtons(QBoxLayout* layout) {
    auto* buttons = new QHBoxLayout;
    restoreButton = new QPushButton(QStringLiteral("Restore Defaults…"), this);
    restoreButton->setObjectName(QStringLiteral("restoreDefaults"));
    applyAllButton = new QPushButton(QStringLiteral("Apply to All Reports…"), this);
    applyAllButton->setObjectName(QStringLiteral("saveDefaults"));
    buttons->addWidget(restoreButton);
    buttons->addWidget(applyAllButton);
    layout->addLayout(buttons);
    connect(restoreButton, &QPushButton::clicked, this, [this] { restoreDefaultsPressed(); });
    connect(applyAllButton, &QPushButton::clicked, this, [this] { saveDefaultsPressed(); });
}

void ReportInspector::setupContentFrom(ReportDefType* report) {
    // The report is borrowed, not owned, and may be null; it must be set before fillControls,
    // which reads the format from it.
    report_ = report;
    openWindow_ = true;
    fillControls();
}

Report* ReportInspector::screenReport() const {
    return ScreenReportOf(report_);
}

// A line edit reports a finished edit on Return or when it loses the focus. Sending the signal by
// hand stores text still being typed before the window closes or the report is used.
void ReportInspector::endInspectorEditing() {
    if (auto* field = qobject_cast<QLineEdit*>(focusWidget()))
        Q_EMIT field->editingFinished();
}

// Each kind keeps its own place: "XPosition" gives reportFormatInspectorXPositionKey for one and
// reportHdrFtrInspectorXPositionKey for the other.
QString ReportInspector::positionKey(const char* what) const {
    return QStringLiteral("report%1Inspector%2Key")
        .arg(kind_ == ReportInspectorKind::Format ? QStringLiteral("Format") : QStringLiteral("HdrFtr"),
             QString::fromLatin1(what));
}

void ReportInspector::placeBeside(const QRect& reportFrame, const ReportInspector* other) {
    adjustSize();
    UserDefaults& d = UserDefaults::standardUserDefaults();
    QPoint origin;
    // A stored position counts only once the user has moved the window; moveEvent writes this flag
    // together with the coordinates.
    if (d.boolForKey(positionKey("PositionChanged"))) {
        origin = QPoint(d.objectForKey(positionKey("XPosition")).toInt(),
                        d.objectForKey(positionKey("YPosition")).toInt());
    } else {
        // By default the window stands 5 to the right of the report with its top aligned, or below
        // the other inspector if that is in the same column. With a frame at (100, 80) that is 600
        // wide the place is (705, 80); an inspector already there and 300 high moves it to (705,
        // 385).
        origin = QPoint(reportFrame.x() + reportFrame.width() + 5, reportFrame.y());
        if (other && other->isVisible() && other->frameGeometry().x() == origin.x())
            origin.setY(other->frameGeometry().y() + other->frameGeometry().height() + 5);
    }
    // Recorded before the move, because moveEvent compares the window's position with it.
    origPoint_ = origin;
    move(origin);
}

void ReportInspector::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The moves of the window's first showing are the system's, not the user's.
    QTimer::singleShot(0, this, [this] { placed_ = true; });
}

void ReportInspector::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!placed_)
        return;
    // Only a move of both coordinates counts as the user's.
    const QPoint at = frameGeometry().topLeft();
    // From an original place of (705, 80), a drag to (705, 200) is not remembered, while one to
    // (650, 200) is.
    if (at.x() == origPoint_.x() || at.y() == origPoint_.y())
        return;
    UserDefaults& d = UserDefaults::standardUserDefaults();
    d.setObject(positionKey("PositionChanged"), true);
    d.setObject(positionKey("XPosition"), at.x());
    d.setObject(positionKey("YPosition"), at.y());
}

void ReportInspector::closeEvent(QCloseEvent* event) {
    // Comes before the base class's handling, while the fields and the report are still there to
    // take the last typed text.
    endInspectorEditing();
    openWindow_ = false;
    QWidget::closeEvent(event);
}

// Answers 1 for the OK button, which reads "This Report" when there are three, and 3 for "All
// Reports". Callers treat any other answer as a cancel.
int16_t ReportInspector::confirm(const QString& title, const QString& message, bool thirdButton) {
    TFStandardNoteAlert alert(message);
    alert.SetDialogTitle(title);
    if (thirdButton) {
        alert.SetOKButtonString(QStringLiteral("This Report"));
        alert.SetCancelButtonString(QStringLiteral("Cancel"));
        alert.SetOtherButtonString(QStringLiteral("All Reports"));
    } else {
        alert.SetCancelButtonString(QStringLiteral("Cancel"));
    }
    alert.SetSheetParent(this);
    return alert.DoDialog();
}

// A failed write is only reported; the defaults already changed in memory and in the open reports
// are not put back here.
void ReportInspector::writeDefaults() {
    if (!PrefsWriteAll(1)) {
        TFStandardStopAlert alert(QStringLiteral("The report settings could not be saved with the company."));
        alert.DoDialog();
    }
}

// `copy` decides which settings travel, from its first argument to its second, so both inspectors
// share the same steps. `fonts` says that fonts are among them and the other reports have to
// rebuild theirs.
void ReportInspector::saveDefaults(void (*copy)(const ReportFormat&, ReportFormat&), bool fonts,
                                   bool updateOthers) {
    const ReportFormat* f = report_ ? report_->format.get() : nullptr;
    if (!f || !PrefGetPref())
        return;
    ReportFormat& defaults = DefaultFormat();
    // The defaults are brought up to date first, because they are the source for the other reports
    // below.
    copy(*f, defaults);
    if (updateOthers) {
        for (Report* r : otherReports(report_)) {
            copy(defaults, *r->format());
            // The fonts are rebuilt before the change is applied, so that the report is redrawn
            // with the new ones.
            if (fonts)
                RebuildReportFonts(r);
            ApplyFormatChange(r, true);
        }
    }
    writeDefaults();
}

std::vector<Report*> ReportInspector::otherReports(const ReportDefType* report) {
    std::vector<Report*> out;
    for (QWidget* w : CompanyWindowArea::frontToBack()) {
        ReportDefType* other = ReportOfWindow(w);
        Report* r = ScreenReportOf(other);
        // Leaves out the inspected report and those without a screen report or a format, so
        // saveDefaults can use r->format() without a test.
        if (other && other != report && r && r->format())
            out.push_back(r);
    }
    return out;
}

// ---- Format ----

ReportFormatInspector::ReportFormatInspector(QWidget* parent)
    : ReportInspector(ReportInspectorKind::Format, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* fonts = new QGroupBox(QStringLiteral("Fonts and Colors"), this);
    auto* fl = new QGridLayout(fonts);
    repSection = new QComboBox(fonts);
    repSection->setObjectName(QStringLiteral("repSection"));
    for (const char* name : kSectionNames)
        repSection->addItem(QString::fromLatin1(name));
    showFonts = new QPushButton(QStringLiteral("Fonts…"), fonts);
    showFonts->setObjectName(QStringLiteral("showFonts"));
    showColors = new QToolButton(fonts);
    showColors->setObjectName(QStringLiteral("showColors"));
    showColors->setFixedSize(34, 22);
    sampleFontText = new QLineEdit(fonts);
    sampleFontText->setObjectName(QStringLiteral("sampleFontText"));
    sampleFontText->setReadOnly(true);
    sampleFontText->setFixedHeight(26);
    fl->addWidget(new QLabel(QStringLiteral("Section:"), fonts), 0, 0);
    fl->addWidget(repSection, 0, 1, 1, 2);
    fl->addWidget(showFonts, 1, 1);
    fl->addWidget(showColors, 1, 2);
    fl->addWidget(sampleFontText, 2, 0, 1, 3);
    layout->addWidget(fonts);
    auto* numbers = new QGroupBox(QStringLiteral("Numbers"), this);
    auto* nl = new QVBoxLayout(numbers);
    // The boxes share one handler that reads the number controls together, so it does not matter
    // which box was clicked.
    auto box = [&](const char* name, const char* text) {
        auto* b = new QCheckBox(QString::fromUtf8(text), numbers);
        b->setObjectName(QString::fromLatin1(name));
        nl->addWidget(b);
        connect(b, &QCheckBox::toggled, this, [this] { updateReportFormat(); });
        return b;
    };
    divBy1000 = box("divBy1000", "Divide all numbers by 1000");
    showCents = box("showCents", "Show cents");
    show0Amounts = box("show0Amounts", "Show zero amounts");
    showInRed = box("showInRed", "Show negative numbers in red");
    negNumbers = new QComboBox(numbers);
    negNumbers->setObjectName(QStringLiteral("negNumbers"));
    // The item's index is what NumberDisplay::negativeItem holds, so changing the order here would
    // change the meaning of the choice.
    negNumbers->addItems({QStringLiteral("-300.00"), QStringLiteral("(300.00)"), QStringLiteral("300.00-")});
    auto* neg = new QHBoxLayout;
    neg->addWidget(new QLabel(QStringLiteral("Negative numbers:"), numbers));
    neg->addWidget(negNumbers);
    nl->addLayout(neg);
    layout->addWidget(numbers);
    addDefaultButtons(layout);
    // The combo boxes are connected after they are filled, since adding the first item moves the
    // index from -1 to 0 and would already call the handlers.
    connect(negNumbers, &QComboBox::currentIndexChanged, this, [this] { updateReportFormat(); });
    connect(repSection, &QComboBox::currentIndexChanged, this, [this](int i) { repSectionSelected(i); });
    connect(showFonts, &QPushButton::clicked, this, [this] { showFontPanel(); });
    connect(showColors, &QToolButton::clicked, this, [this] { showColorPanel(); });
}

ReportFormatInspector::~ReportFormatInspector() {
    closePanels();
}

// Closing only hides the panels. They stay children of the inspector and are used again at the
// next showing.
void ReportFormatInspector::closePanels() {
    if (fontPanel_)
        fontPanel_->close();
    if (colorPanel_)
        colorPanel_->close();
}

void ReportFormatInspector::showWell() {
    QPixmap swatch(24, 14);
    swatch.fill(currentColor_);
    showColors->setIcon(QIcon(swatch));
    showColors->setIconSize(swatch.size());
}

void ReportFormatInspector::updateSampleTextFontColor() {
    // "All Sections" has no single font to show, so the sample is emptied. Otherwise it shows the
    // family's name in the chosen font and color.
    if (repSection->currentIndex() >= kAllReportSections) {
        sampleFontText->clear();
        return;
    }
    sampleFontText->setFont(currentFont_);
    QPalette p = sampleFontText->palette();
    p.setColor(QPalette::Text, currentColor_);
    sampleFontText->setPalette(p);
    sampleFontText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sampleFontText->setText(currentFont_.family());
}

void ReportFormatInspector::repSectionSelected(int item) {
    const ReportFormat* f = report_ ? report_->format.get() : nullptr;
    if (item >= kAllReportSections || !f) {
        // For all sections the color goes to black while currentFont_ keeps the font of the
        // section chosen before.
        currentColor_ = Qt::black;
    } else {
        currentFont_ = ToQFont(SectionSampleFont(*f, item));
        currentColor_ = ToQColor(f->fonts[size_t(item)]);
    }
    showWell();
    updateSampleTextFontColor();
    // The old value is kept because fillControls calls this with the flag already up; setting it
    // to false at the end would let the rest of that fill write to the report. The flag itself
    // stops the panels' change signals from storing the font or color just shown.
    const bool was = filling_;
    filling_ = true;
    if (fontPanel_ && fontPanel_->isVisible()) {
        fontPanel_->setCurrentFont(currentFont_);
        fontPanel_->raise();
    }
    if (colorPanel_ && colorPanel_->isVisible()) {
        colorPanel_->setCurrentColor(currentColor_);
        colorPanel_->raise();
    }
    filling_ = was;
}

void ReportFormatInspector::fillControls() {
    const ReportFormat* f = report_ ? report_->format.get() : nullptr;
    // Each setChecked below can fire updateReportFormat, which reads all the number controls.
    // Without the flag, the first change would store the new value of one box together with the
    // old values of those not yet filled.
    filling_ = true;
    repSectionSelected(repSection->currentIndex());
    if (f) {
        const NumberDisplay d = NumberDisplayOf(f->numberFlags);
        negNumbers->setCurrentIndex(d.negativeItem);
        divBy1000->setChecked(d.divBy1000);
        showCents->setChecked(d.showCents);
        show0Amounts->setChecked(d.showZero);
        showInRed->setChecked(d.red);
    }
    filling_ = false;
}

void ReportFormatInspector::updateReportFormat() {
    ReportFormat* f = report_ ? report_->format.get() : nullptr;
    if (filling_ || !f)
        return;
    NumberDisplay d;
    d.negativeItem = negNumbers->currentIndex();
    d.divBy1000 = divBy1000->isChecked();
    d.showCents = showCents->isChecked();
    d.showZero = show0Amounts->isChecked();
    d.red = showInRed->isChecked();
    // The flags are replaced as a whole from the five controls, so a new number setting has to
    // pass through NumberDisplay to survive a click here.
    f->numberFlags = NumberFlagsOf(d);
    ApplyFormatChange(screenReport(), false);
}

void ReportFormatInspector::showFontPanel() {
    // A second press closes the font panel, whereas the color panel is just brought forward again.
    if (fontPanel_ && fontPanel_->isVisible()) {
        fontPanel_->close();
        return;
    }
    if (!fontPanel_) {
        fontPanel_ = new QFontDialog(this);
        fontPanel_->setObjectName(QStringLiteral("reportFontPanel"));
        // There are no OK and Cancel buttons because a choice takes effect at once through the
        // change signal.
        fontPanel_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        fontPanel_->setWindowFlag(Qt::Tool);
        connect(fontPanel_, &QFontDialog::currentFontChanged, this, [this](const QFont& font) {
            if (!filling_)
                changeFont(font);
        });
    }
    // Shown first, because repSectionSelected hands the font only to a panel that is visible.
    fontPanel_->show();
    repSectionSelected(repSection->currentIndex());
}

void ReportFormatInspector::showColorPanel() {
    if (!colorPanel_) {
        colorPanel_ = new QColorDialog(this);
        colorPanel_->setObjectName(QStringLiteral("reportColorPanel"));
        colorPanel_->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        colorPanel_->setWindowFlag(Qt::Tool);
        connect(colorPanel_, &QColorDialog::currentColorChanged, this, [this](const QColor& color) {
            if (!filling_)
                repChangeColor(color);
        });
    }
    // The panel takes on the current color before it appears, and the raised flag keeps that from
    // being stored as a change by the user.
    const bool was = filling_;
    filling_ = true;
    colorPanel_->setCurrentColor(currentColor_);
    filling_ = was;
    colorPanel_->show();
    colorPanel_->raise();
}

void ReportFormatInspector::changeFont(const QFont& font) {
    ReportFormat* f = report_ ? report_->format.get() : nullptr;
    if (!f)
        return;
    const ReportFont chosen = font.family().isEmpty() ? DefaultInspectorFont() : FromQFont(font);
    // The font is read back from what the report stores, so the sample shows just the family,
    // size, bold, italic and width that were kept, and no other traits of the picked font.
    currentFont_ = ToQFont(chosen);
    // The chosen font carries no color, so the section's current one is passed along with it.
    SetSectionFont(*f, repSection->currentIndex(), chosen, ToRGB(currentColor_));
    RebuildReportFonts(screenReport());
    ApplyFormatChange(screenReport(), false);
    updateSampleTextFontColor();
}

void ReportFormatInspector::repChangeColor(const QColor& color) {
    ReportFormat* f = report_ ? report_->format.get() : nullptr;
    if (!f)
        return;
    currentColor_ = color;
    SetSectionColor(*f, repSection->currentIndex(), ToRGB(color));
    // As with a font, the report's fonts are rebuilt before the redraw, since a section's color is
    // kept in its font record.
    RebuildReportFonts(screenReport());
    ApplyFormatChange(screenReport(), false);
    showWell();
    updateSampleTextFontColor();
}

void ReportFormatInspector::restoreDefaultsPressed() {
    const int16_t answer = confirm(
        QStringLiteral("Restore format factory defaults"),
        QStringLiteral("Change all report format settings to factory defaults for either this report or "
                       "all reports.\n"),
        true);
    // Anything but "This Report" or "All Reports" leaves the settings alone.
    if (answer != 1 && answer != 3)
        return;
    RestoreFormatDefaults(screenReport());
    fillControls();
    ApplyFormatChange(screenReport(), false);
    // The report has to be restored before this, because its format is what gets copied to the
    // defaults and the other reports.
    if (answer == 3)
        saveDefaultsToPrefs(true);
}

void ReportFormatInspector::saveDefaultsPressed() {
    if (confirm(QStringLiteral("Apply format settings to all reports"),
                QStringLiteral("Apply the current format settings to all reports in Tallyfold.\n"),
                false) == 1)
        saveDefaultsToPrefs(true);
}

void ReportFormatInspector::saveDefaultsToPrefs(bool updateOthers) {
    // The sections' fonts are among these settings, so the other reports rebuild theirs.
    saveDefaults(&CopyFormatSettings, true, updateOthers);
}

// ---- Header and footer ----

ReportHdrFtrInspector::ReportHdrFtrInspector(QWidget* parent)
    : ReportInspector(ReportInspectorKind::HdrFtr, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* header = new QGroupBox(QStringLiteral("Header"), this);
    auto* form = new QFormLayout(header);
    auto field = [&](const char* name, const char* label) {
        auto* f = new QLineEdit(header);
        f->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromUtf8(label), f);
        // The text is taken when an edit is finished, not at each key, so the report is redrawn
        // once per entry. This is also why text still in a field has to be flushed before closing.
        connect(f, &QLineEdit::editingFinished, this, [this, f] { textEdited(f); });
        return f;
    };
    companyNameField = field("companyNameField", "Company Name:");
    titleField = field("titleField", "Report Title:");
    subtitleField = field("subtitleField", "Subtitle:");
    dateFormat = new QComboBox(header);
    dateFormat->setObjectName(QStringLiteral("dateFormat"));
    // "(none)" is item 0 and date style n is item n + 1, so style 0 is item 1 and style 9 is item
    // 10. DateItemOf and SetDateItem work in these item numbers.
    dateFormat->addItem(QStringLiteral("(none)"));
    for (int style = 0; style < 10; ++style) {
        char buffer[64] = {};
        // A day above 12 makes the order of day and month visible in each sample.
        FormatDate(buffer, sizeof buffer, DateType(31, 12, 126), style);
        dateFormat->addItem(QString::fromUtf8(buffer));
    }
    form->addRow(QStringLiteral("Date Prepared:"), dateFormat);
    showTime = new QCheckBox(QStringLiteral("Time Prepared"), header);
    showTime->setObjectName(QStringLiteral("showTime"));
    showBasis = new QCheckBox(QStringLiteral("Report Basis"), header);
    showBasis->setObjectName(QStringLiteral("showBasis"));
    form->addRow(showTime);
    form->addRow(showBasis);
    auto pair = [&](QGroupBox* box, QFormLayout* into, const char* firstName, const char* allName,
                    QRadioButton** first, QRadioButton** all) {
        auto* row = new QHBoxLayout;
        *first = new QRadioButton(QStringLiteral("First Page"), box);
        (*first)->setObjectName(QString::fromLatin1(firstName));
        *all = new QRadioButton(QStringLiteral("Every Page"), box);
        (*all)->setObjectName(QString::fromLatin1(allName));
        // The group lets one button of the pair be on at a time. Clicking one therefore sends a
        // signal from both, which the handlers below have to allow for.
        auto* group = new QButtonGroup(box);
        group->addButton(*first);
        group->addButton(*all);
        row->addWidget(*first);
        row->addWidget(*all);
        into->addRow(QStringLiteral("Print on:"), row);
    };
    pair(header, form, "printHdrOnFirstPage", "printHdrOnAllPages", &printHdrOnFirstPage,
         &printHdrOnAllPages);
    layout->addWidget(header);
    auto* footer = new QGroupBox(QStringLiteral("Footer"), this);
    auto* ff = new QFormLayout(footer);
    pageNumFormat = new QComboBox(footer);
    pageNumFormat->setObjectName(QStringLiteral("pageNumFormat"));
    // The styles offered are 0, 2, 3 and 4, so an item's index is not its style number;
    // PageNumItemOf and SetPageNumItem translate between them.
    pageNumFormat->addItem(QStringLiteral("(none)"));
    // Each style as it prints on page 1 (the page's number is put in when a page is drawn).
    for (int16_t style : {0, 2, 3, 4})
        pageNumFormat->addItem(CreatePageNumString(style).replace(QStringLiteral("\x1b"
                                                                                 "2"),
                                                                  QStringLiteral("1")));
    ff->addRow(QStringLiteral("Page Number:"), pageNumFormat);
    extraLineField = new QLineEdit(footer);
    extraLineField->setObjectName(QStringLiteral("extraLineField"));
    connect(extraLineField, &QLineEdit::editingFinished, this, [this] { textEdited(extraLineField); });
    ff->addRow(QStringLiteral("Extra Footer Line:"), extraLineField);
    pair(footer, ff, "printFtrOnFirstPage", "printFtrOnAllPages", &printFtrOnFirstPage, &printFtrOnAllPages);
    layout->addWidget(footer);
    alignmentMode = new QComboBox(this);
    alignmentMode->setObjectName(QStringLiteral("alignmentMode"));
    // The index is stored as it stands in the low three bits of hdrFtrAlign. The second four
    // repeat the first with 4 added: Centered is 3 and Fixed Centered is 7.
    alignmentMode->addItems({QStringLiteral("Standard"), QStringLiteral("Left"), QStringLiteral("Right"),
                             QStringLiteral("Centered"), QStringLiteral("Fixed"),
                             QStringLiteral("Fixed Left"), QStringLiteral("Fixed Right"),
                             QStringLiteral("Fixed Centered")});
    auto* align = new QHBoxLayout;
    align->addWidget(new QLabel(QStringLiteral("Alignment:"), this));
    align->addWidget(alignmentMode);
    layout->addLayout(align);
    addDefaultButtons(layout);

    // Gives the handlers the format to write to, or null while the controls are being filled or
    // when there is no report, so each needs just one test.
    auto format = [this]() -> ReportFormat* {
        return filling_ || !report_ ? nullptr : report_->format.get();
    };
    connect(showTime, &QCheckBox::toggled, this, [this, format](bool on) {
        if (ReportFormat* f = format())
            f->flags[ReportFormat::kShowTime] = on, apply();
    });
    connect(showBasis, &QCheckBox::toggled, this, [this, format](bool on) {
        if (ReportFormat* f = format())
            f->flags[ReportFormat::kShowBasis] = on, apply();
    });
    connect(dateFormat, &QComboBox::currentIndexChanged, this, [this, format](int i) {
        if (ReportFormat* f = format())
            SetDateItem(*f, i), apply();
    });
    connect(alignmentMode, &QComboBox::currentIndexChanged, this, [this, format](int i) {
        if (ReportFormat* f = format())
            f->hdrFtrAlign = uint8_t(i & 7), apply();
    });
    // The page number style is only stored, without applying it to the screen report; the First
    // Page and Every Page choices below do the same.
    connect(pageNumFormat, &QComboBox::currentIndexChanged, this, [format](int i) {
        if (ReportFormat* f = format())
            SetPageNumItem(*f, i);
    });
    auto every = [format](QRadioButton* b, ReportFormat::Flag flag, bool all) {
        QObject::connect(b, &QRadioButton::toggled, b, [format, flag, all](bool on) {
            // Acts on the button going on and ignores the one going off. Changing from First Page
            // to Every Page sends both signals; without the test each would write its own value,
            // and the later one would win.
            if (ReportFormat* f = format(); f && on)
                f->flags[size_t(flag)] = all;
        });
    };
    every(printHdrOnFirstPage, ReportFormat::kHdrOnAllPages, false);
    every(printHdrOnAllPages, ReportFormat::kHdrOnAllPages, true);
    every(printFtrOnFirstPage, ReportFormat::kFtrOnAllPages, false);
    every(printFtrOnAllPages, ReportFormat::kFtrOnAllPages, true);
}

void ReportHdrFtrInspector::apply() {
    ApplyFormatChange(screenReport(), true);
}

void ReportHdrFtrInspector::fillControls() {
    const ReportFormat* f = report_ ? report_->format.get() : nullptr;
    if (!f)
        return;
    // Raised only after the test above, so an early return cannot leave it up. setText sends no
    // finished signal, but the boxes and combo boxes below would fire their handlers.
    filling_ = true;
    // Without preferences a fresh ReportFormat stands in for the defaults when the texts are
    // worked out.
    const ReportFormat defaults = PrefGetPref() ? DefaultFormat() : ReportFormat();
    const QString company = CompanyName();
    companyNameField->setText(HdrFtrFieldText(*f, HdrFtrField::CompanyName, defaults, company));
    titleField->setText(HdrFtrFieldText(*f, HdrFtrField::Title, defaults, company));
    subtitleField->setText(HdrFtrFieldText(*f, HdrFtrField::Subtitle, defaults, company));
    extraLineField->setText(HdrFtrFieldText(*f, HdrFtrField::ExtraLine, defaults, company));
    // Keeps a stored date style without an item here within the list: with eleven items, a 12
    // would select item 10 and a -1 item 0.
    dateFormat->setCurrentIndex(std::clamp(DateItemOf(*f), 0, dateFormat->count() - 1));
    showTime->setChecked(f->flags[ReportFormat::kShowTime]);
    showBasis->setChecked(f->flags[ReportFormat::kShowBasis]);
    (f->flags[ReportFormat::kHdrOnAllPages] ? printHdrOnAllPages : printHdrOnFirstPage)->setChecked(true);
    (f->flags[ReportFormat::kFtrOnAllPages] ? printFtrOnAllPages : printFtrOnFirstPage)->setChecked(true);
    pageNumFormat->setCurrentIndex(PageNumItemOf(f->pageNumStyle, pageNumFormat->currentIndex()));
    alignmentMode->setCurrentIndex(f->hdrFtrAlign & 7);
    filling_ = false;
}

void ReportHdrFtrInspector::textEdited(QLineEdit* field) {
    ReportFormat* f = report_ ? report_->format.get() : nullptr;
    if (filling_ || !f)
        return;
    // The field itself tells which text it is; whatever is not one of the three header fields is
    // the extra footer line. The signal also comes when a field is left unchanged, so the same
    // text can be stored again.
    const HdrFtrField which = field == companyNameField ? HdrFtrField::CompanyName
                              : field == titleField     ? HdrFtrField::Title
                              : field == subtitleField  ? HdrFtrField::Subtitle
                                                        : HdrFtrField::ExtraLine;
    StoreHdrFtrText(*f, which, field->text());
    // The text is stored in any case; the redraw waits until the report has been made.
    if (report_->tree)
        apply();
}

void ReportHdrFtrInspector::restoreDefaultsPressed() {
    const int16_t answer = confirm(QStringLiteral("Restore header/footer factory defaults"),
                                   QStringLiteral("Change all report header/footer settings to factory "
                                                  "defaults for either this report or all reports.\n"),
                                   true);
    if (answer != 1 && answer != 3)
        return;
    RestoreHdrFtrDefaults(screenReport(), CompanyName());
    // The fields are filled again from the restored format before the redraw, so no old text is
    // left in them to be stored later.
    fillControls();
    apply();
    if (answer == 3)
        saveDefaultsToPrefs(true);
}

void ReportHdrFtrInspector::saveDefaultsPressed() {
    if (confirm(QStringLiteral("Apply header/footer settings to all reports"),
                QStringLiteral("Apply the current header/footer settings (except Title and Subtitle) to all "
                               "reports in Tallyfold.\n"),
                false) == 1)
        saveDefaultsToPrefs(true);
}

void ReportHdrFtrInspector::saveDefaultsToPrefs(bool updateOthers) {
    // No fonts are among these settings, so the other reports are redrawn without rebuilding
    // theirs.
    saveDefaults(&CopyHdrFtrSettings, false, updateOthers);
}

// ---- Opening, following and closing ----

ReportFormatInspector* TheFormatInspector() {
    return gRepFormatInspector;
}

ReportHdrFtrInspector* TheHdrFtrInspector() {
    return gRepHdrFtrInspector;
}

void ToggleReportInspector(ReportDefType* report, ReportInspectorKind kind) {
    ReportInspector* existing = kind == ReportInspectorKind::Format
                                    ? static_cast<ReportInspector*>(gRepFormatInspector)
                                    : gRepHdrFtrInspector;
    // An open inspector of this kind is closed whichever report it shows, and even when `report`
    // is null; opening one needs a report.
    if (existing) {
        existing->close();
        // The window is deleted only after this returns, so the pointer is cleared now. Otherwise
        // a second toggle in the same turn would find the closing window instead of making a new
        // one.
        if (kind == ReportInspectorKind::Format)
            gRepFormatInspector = nullptr;
        else
            gRepHdrFtrInspector = nullptr;
        return;
    }
    if (!report)
        return;
    QWidget* window = qobject_cast<QWidget*>(report->window);
    // The top-level window around the report becomes the parent, so the inspector is destroyed
    // with it and the guarded pointer turns null.
    QWidget* parent = window ? window->window() : nullptr;
    ReportInspector* made = nullptr;
    const ReportInspector* other = nullptr;
    if (kind == ReportInspectorKind::Format) {
        gRepFormatInspector = new ReportFormatInspector(parent);
        made = gRepFormatInspector;
        other = gRepHdrFtrInspector;
    } else {
        gRepHdrFtrInspector = new ReportHdrFtrInspector(parent);
        made = gRepHdrFtrInspector;
        other = gRepFormatInspector;
    }
    // Filled before it is placed, since placeBeside fits the size to the contents, and shown last
    // so that it appears in its final place.
    made->setupContentFrom(report);
    made->placeBeside(FrameOf(report->window), other);
    made->show();
    made->raise();
}

void UpdateReportInspectors(ReportDefType* report, bool force) {
    for (ReportInspector* i : {static_cast<ReportInspector*>(gRepHdrFtrInspector),
                               static_cast<ReportInspector*>(gRepFormatInspector)}) {
        if (!i)
            continue;
        // An inspector is filled again when the report in front has changed, or with `force` also
        // for the same report, when its format was changed elsewhere.
        if (i->isVisible() && i->isOpenWindow() && (force || !i->isSameReport(report))) {
            i->setupContentFrom(report);
            i->show();
        }
        // An inspector that exists but is hidden is brought back with the contents it had.
        if (!i->isVisible())
            i->show();
    }
}

// Stores the text still being typed in either inspector; call it before reading a report's header
// or footer settings.
void EndRepInspectorEditing() {
    if (gRepFormatInspector)
        gRepFormatInspector->endInspectorEditing();
    if (gRepHdrFtrInspector)
        gRepHdrFtrInspector->endInspectorEditing();
}

void CloseReportInspectors() {
    if (ReportInspector* i = gRepFormatInspector) {
        // Cleared before closing, because close() can store a last text and redraw the report;
        // code run by that then finds no inspector to update.
        gRepFormatInspector = nullptr;
        i->close();
    }
    if (ReportInspector* i = gRepHdrFtrInspector) {
        gRepHdrFtrInspector = nullptr;
        i->close();
    }
}
