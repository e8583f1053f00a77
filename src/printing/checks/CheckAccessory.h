#pragma once

// The check options of the print panel: the check style, the Check 21 wallet variant, the checks left on
// a partly used first sheet and how it is fed, the address and data fonts, the company name and logo,
// the alignment mode with a nudge pair per layout, and the first check number of the run. Every change is
// written at once into the check printer's stored setup for the current user; a cancelled or failed
// print puts back the setup and logo read when the panel opened.

#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/StoredSetup.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// Radio tags.
enum CheckStyleTag { kStyleStandard = 0, kStyleVoucher = 1, kStyleWallet = 2 };
enum PartialPageTag { kPartialEdge = 0, kPartialCentered = 1, kPartialPortrait = 2 };
enum ChecksOnFirstTag { kFirstOne = 0, kFirstTwo = 1, kFirstFull = 2 };
enum AlignLayoutTag { kLayoutFullPage = 0, kLayoutTwoChecks = 1, kLayoutOneCheck = 2 };

// What the panel's controls show: the selected tag of each radio group and which are enabled.
struct CheckAccessoryControls {
    int style = kStyleStandard;
    bool check21 = false;
    bool check21Enabled = false;
    int partialPage = kPartialPortrait;
    bool partialPageEnabled = false;
    int checksOnFirst = kFirstFull;
    bool checksOnFirstEnabled = true;
    int alignLayout = kLayoutFullPage;
    bool alignLayoutEnabled = true;
    bool companyNameShown = true;
    bool logoEnabled = false;
    int fontTag = 0; // 0 the address font, 1 the data font
};

class CheckAccessoryModel : public PrintAccessory {
public:
    // Reads the check printer's stored setup and logo and the run's first number; a style that is none
    // of the three becomes Standard and is stored at once.
    CheckAccessoryModel();

    const CheckAccessoryControls& controls() const { return controls_; }
    const PR_DISK_INFO_TYPE& printInfo() const { return mPrInfo; }

    int32_t checkNumber() const { return checkNumber_; }
    // The number of the first check form in the printer: the confirmation proposes numbers from it.
    void setCheckNumber(int32_t number);
    bool setCheckNumberText(const QString& text);

    void setCheckStyle(int tag);
    void setCheck21(bool on);
    void setPartialPage(int tag);
    void setChecksOn1stPage(int tag);
    void setPrintCompanyName(bool on);
    void setPrintCompanyLogo(bool on);
    // A picture dropped or chosen (a null image removes it): the logo box follows.
    void newLogoImage(const QImage& image);
    const QImage& logo() const { return logo_; }
    bool printCompanyName() const { return mPrInfo.PrintCoName != 0; }
    bool printCompanyLogo() const { return mPrInfo.PrintLogo != 0; }

    // ---- Alignment
    bool alignMode() const;
    void setAlignMode(bool on);
    // The layout radio: which nudge pair the slider edits; the checks left on the first sheet follow.
    void alignNumChecksClicked(int tag);
    int alignNumChecks() const;
    double sliderX() const;
    double sliderY() const;
    bool setSliderX(double x);
    bool setSliderY(double y);
    void sliderChanged(double x, double y);
    void setXAlign(int x) { sliderChanged(x, sliderY()); }
    void setYAlign(int y) { sliderChanged(sliderX(), y); }

    // ---- Fonts: tag 0 the address font, 1 the data font
    void sectionFontClicked(int tag);
    // The font the panel shows for the section.
    QFont currentFont() const;
    // The panel's font for the section: whole points, bold 1, italic 2, condensed 32, expanded 64.
    void changeFont(const QFont& font);
    bool fontChanged() const { return fontChanged_; }

    void savePrintOptions() override;
    void restorePrintOptions() override;

    std::vector<std::pair<QString, QString>> localizedSummaryItems() const override;
    static QStringList keyPathsForValuesAffectingPreview();

    // After every change, with its key: the panel refreshes its controls and preview.
    std::function<void(const QString& key)> changed;

private:
    void showStyle();
    void applyAlignNumChecks(int tag);
    int16_t* nudge(bool horizontal);
    void tell(const char* key);

    PR_DISK_INFO_TYPE mPrInfo;
    PR_DISK_INFO_TYPE mOrigPrInfo;
    CheckAccessoryControls controls_;
    int32_t checkNumber_ = 0;
    int32_t currentFont_ = -2;
    bool fontChanged_ = false;
    QImage logo_;
    QImage previousImage_;
};

// Style bits of a font (bold 1, italic 2, condensed 32, expanded 64) and back.
uint8_t PrintFontStyleBits(const QFont& font);
