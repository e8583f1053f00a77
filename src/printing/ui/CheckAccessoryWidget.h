#pragma once

// The check options of the print panel, on two tabs: "Options" (first check number, style, Check 21,
// checks on the first sheet and its feed, fonts, company name and logo) and "Alignment" (the alignment
// mode, the layout whose nudges are edited and the slider with its fields). Every control writes through
// CheckAccessoryModel at once.

#include "printing/checks/CheckAccessory.h"
#include "printing/ui/PrintHelpPopup.h"

#include <QTabWidget>

class QButtonGroup;
class QCheckBox;
class QFontDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class AlignmentControls;

class CheckAccessoryWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit CheckAccessoryWidget(CheckAccessoryModel& model, QWidget* parent = nullptr);
    ~CheckAccessoryWidget() override;

    QLineEdit* checkNumberField() const { return checkNumber_; }
    QButtonGroup* styleGroup() const { return style_; }
    QButtonGroup* partialGroup() const { return partial_; }
    QButtonGroup* firstPageGroup() const { return firstPage_; }
    QButtonGroup* layoutGroup() const { return layout_; }
    QButtonGroup* fontGroup() const { return font_; }
    QCheckBox* check21Box() const { return check21_; }
    QCheckBox* companyNameBox() const { return coName_; }
    QCheckBox* logoBox() const { return logoBox_; }
    QLabel* logoWell() const { return logoWell_; }
    AlignmentControls* alignment() const { return alignment_; }
    // Opens the font panel (modeless) on the chosen section's font.
    void showFontPanel();
    QFontDialog* fontPanel() const { return fontPanel_; }
    // The sample picture shown while the pointer is over a style or feed choice.
    const PrintHelpPopup& helpPopup() const { return help_; }
    // Shows the model's values.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeOptionsTab();
    QWidget* makeAlignmentTab();
    void setLogo(const QImage& image);

    CheckAccessoryModel& model_;
    QLineEdit* checkNumber_ = nullptr;
    QButtonGroup* style_ = nullptr;
    QButtonGroup* partial_ = nullptr;
    QButtonGroup* firstPage_ = nullptr;
    QButtonGroup* layout_ = nullptr;
    QButtonGroup* font_ = nullptr;
    QCheckBox* check21_ = nullptr;
    QCheckBox* coName_ = nullptr;
    QCheckBox* logoBox_ = nullptr;
    QLabel* logoWell_ = nullptr;
    QFontDialog* fontPanel_ = nullptr;
    AlignmentControls* alignment_ = nullptr;
    PrintHelpPopup help_;
    bool refreshing_ = false;
};
