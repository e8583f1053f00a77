#pragma once

// The two floating inspectors of the report in the front report window: Format (the fonts and colours
// of the report's twelve text sections and its number display) and Header/Footer (company name, title,
// subtitle, date, time, basis, extra line, page numbers, first-or-every page, alignment). Both change the
// report's format in place and show the change at once; each restores factory settings or applies its
// settings to all reports (the company's default format, stored with the company). One of each exists at
// a time for all report windows. Main thread only.

#include "prefs/ReportFormat.h"
#include "reports/engine/ReportDef.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <QColorDialog>
#include <QFontDialog>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class Report;

enum class ReportInspectorKind { Format, HdrFtr };

class ReportInspector : public QWidget {
    Q_OBJECT
public:
    ReportInspector(ReportInspectorKind kind, QWidget* parent);

    ReportInspectorKind kind() const { return kind_; }
    // Attaches the inspector to a report and fills its controls.
    void setupContentFrom(ReportDefType* report);
    bool isSameReport(const ReportDefType* report) const { return report_ == report; }
    bool isOpenWindow() const { return openWindow_; }
    ReportDefType* inspected() const { return report_; }
    // The screen report of the inspected report; nullptr when it has none.
    Report* screenReport() const;
    // Ends the editing of a text field so that its text is taken.
    void endInspectorEditing();
    virtual void fillControls() = 0;
    virtual void restoreDefaultsPressed() = 0;
    virtual void saveDefaultsPressed() = 0;
    // The origin chosen when the panel opened.
    QPoint originalPoint() const { return origPoint_; }
    // Places a new panel: the remembered origin, else right of the report window (tops aligned), or below
    // the other inspector when it stands there.
    void placeBeside(const QRect& reportFrame, const ReportInspector* other);

    QPushButton *restoreButton = nullptr, *applyAllButton = nullptr;

protected:
    // Restore Defaults and Apply to All Reports, below the panel's controls.
    void addDefaultButtons(QBoxLayout* layout);
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The confirmation: 1 the first button, 2 Cancel, 3 the third.
    int16_t confirm(const QString& title, const QString& message, bool thirdButton);
    // The company's default format written; a failure is shown.
    static void writeDefaults();
    // What `copy` takes from this report into the company's default and, when asked, into the other open
    // reports (their fonts built again with `fonts`); then the default is written.
    void saveDefaults(void (*copy)(const ReportFormat&, ReportFormat&), bool fonts, bool updateOthers);
    // The other report windows' screen reports.
    static std::vector<Report*> otherReports(const ReportDefType* report);

    ReportDefType* report_ = nullptr;
    bool openWindow_ = false;

private:
    QString positionKey(const char* what) const;

    ReportInspectorKind kind_;
    QPoint origPoint_;
    bool placed_ = false;
};

class ReportFormatInspector : public ReportInspector {
    Q_OBJECT
public:
    explicit ReportFormatInspector(QWidget* parent = nullptr);
    ~ReportFormatInspector() override;

    void fillControls() override;
    void restoreDefaultsPressed() override;
    void saveDefaultsPressed() override;
    // The font and colour panels' choices.
    void changeFont(const QFont& font);
    void repChangeColor(const QColor& color);
    void repSectionSelected(int item);
    void updateReportFormat();
    void showFontPanel();
    void showColorPanel();
    void saveDefaultsToPrefs(bool updateOthers);

    QComboBox* repSection = nullptr;
    QPushButton* showFonts = nullptr;
    QToolButton* showColors = nullptr;
    QLineEdit* sampleFontText = nullptr;
    QCheckBox *divBy1000 = nullptr, *showCents = nullptr, *show0Amounts = nullptr, *showInRed = nullptr;
    QComboBox* negNumbers = nullptr;
    QFontDialog* fontPanel() const { return fontPanel_; }
    QColorDialog* colorPanel() const { return colorPanel_; }
    QFont currentFont() const { return currentFont_; }
    QColor currentColor() const { return currentColor_; }

private:
    void updateSampleTextFontColor();
    void showWell();
    void closePanels();

    QFont currentFont_;
    QColor currentColor_ = Qt::black;
    QPointer<QFontDialog> fontPanel_;
    QPointer<QColorDialog> colorPanel_;
    bool filling_ = false;
};

class ReportHdrFtrInspector : public ReportInspector {
    Q_OBJECT
public:
    explicit ReportHdrFtrInspector(QWidget* parent = nullptr);

    void fillControls() override;
    void restoreDefaultsPressed() override;
    void saveDefaultsPressed() override;
    void saveDefaultsToPrefs(bool updateOthers);
    // A text field's editing ended.
    void textEdited(QLineEdit* field);

    QLineEdit *companyNameField = nullptr, *titleField = nullptr, *subtitleField = nullptr,
              *extraLineField = nullptr;
    QComboBox* dateFormat = nullptr;
    QCheckBox *showTime = nullptr, *showBasis = nullptr;
    QRadioButton *printHdrOnFirstPage = nullptr, *printHdrOnAllPages = nullptr,
                 *printFtrOnFirstPage = nullptr, *printFtrOnAllPages = nullptr;
    QComboBox *pageNumFormat = nullptr, *alignmentMode = nullptr;

private:
    void apply();
    bool filling_ = false;
};

// Opens the inspector for the report, or closes it when it is open.
void ToggleReportInspector(ReportDefType* report, ReportInspectorKind kind);
// The inspectors follow the front report: attached ones are given the report (always with force) and
// shown.
void UpdateReportInspectors(ReportDefType* report, bool force);
void EndRepInspectorEditing();
// Closes both inspectors and the font and colour panels.
void CloseReportInspectors();
ReportFormatInspector* TheFormatInspector();
ReportHdrFtrInspector* TheHdrFtrInspector();
