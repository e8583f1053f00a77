#pragma once

// The alignment pane of the print panel: the alignment mode of a kind of pre-printed form (1099 forms,
// deposit slips) and the shift of everything printed on it, in hundredths of an inch, set with a two-axis
// slider or two number fields. Every change is stored at once in the kind's stored setup; a cancelled or
// failed print puts back the setup read when the pane appeared. The slider's and the number fields'
// arithmetic lives here too, for every pane that shows them (checks, labels).

#include "printing/engine/PrintEngineView.h"
#include "printing/engine/StoredSetup.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// The range of a shift on both axes.
inline constexpr int kNudgeMin = -33;
inline constexpr int kNudgeMax = 33;

// Whether a shift may be stored.
inline bool NudgeInRange(double value) {
    return value >= kNudgeMin && value <= kNudgeMax;
}

// The number field's arrow step: Up adds 1 and Down takes 1 off, pinned to the range.
int NudgeFieldStep(int value, bool up, int minValue = kNudgeMin, int maxValue = kNudgeMax);

// The two-axis slider's values and ranges. Values grow rightward and upward.
struct XYSliderValues {
    double x = 0, y = 0;
    double minX = kNudgeMin, maxX = kNudgeMax;
    double minY = kNudgeMin, maxY = kNudgeMax;

    // Moves to a point of the frame (widget coordinates, y down); outside points pin at the edges.
    void moveToPoint(const QRectF& frame, const QPointF& point);
    // Where the knob's centre is drawn in the frame.
    QPointF knobCentre(const QRectF& frame) const;
    // The arrow keys: Up x + 1, Down x - 1, Left y + 1, Right y - 1, without range limits.
    enum class Arrow { Up, Down, Left, Right };
    void step(Arrow arrow);
};

// The stored setup, alignment preference and document of a print mode's alignment.
struct AlignModeSettings {
    uint16_t code = 0;                // 0: the mode has no alignment
    const char* preference = nullptr; // the company's alignment-mode preference
};
AlignModeSettings AlignSettingsForMode(int32_t printMode);

class PrintAlignAccessoryModel : public PrintAccessory {
public:
    // Reads the stored setup of the mode's code (nothing for a mode without one).
    explicit PrintAlignAccessoryModel(int32_t printMode);

    int32_t printMode() const { return mode_; }
    uint16_t printerType() const { return mPrinterType; }

    bool alignMode() const;
    // Stored at once as the company's preference; nothing for a mode without alignment.
    void setAlignMode(bool on);

    double sliderX() const { return mPrInfo.hNudge; }
    double sliderY() const { return mPrInfo.vNudge; }
    int xAlign() const { return int(sliderX()); }
    int yAlign() const { return int(sliderY()); }
    // A value inside -33 ... 33 is kept (truncated toward zero); any other changes nothing. Answers
    // whether it was kept.
    bool setSliderX(double x);
    bool setSliderY(double y);
    // The slider moved: both values, then stored.
    void sliderChanged(double x, double y);
    // A number field's value: that axis moves, the other stays, then stored.
    void setXAlign(int x) { sliderChanged(x, sliderY()); }
    void setYAlign(int y) { sliderChanged(sliderX(), y); }

    void savePrintOptions() override;
    void restorePrintOptions() override;

    const PR_DISK_INFO_TYPE& printInfo() const { return mPrInfo; }

    std::vector<std::pair<QString, QString>> localizedSummaryItems() const override;
    static QStringList keyPathsForValuesAffectingPreview();

    // After every accepted change, with the key that changed.
    std::function<void(const QString& key)> changed;

private:
    void store(PR_DISK_INFO_TYPE record);
    void tell(const QString& key) const;

    int32_t mode_ = 0;
    uint16_t mPrinterType = 0;
    const char* preference_ = nullptr;
    PR_DISK_INFO_TYPE mPrInfo;
    PR_DISK_INFO_TYPE mOrigPrInfo;
};

// Stores a setup record under a code through a printer of the kind; false when the printer could not be
// made or loaded (nothing then stored).
bool StoreSetupThroughPrinter(int32_t kind, uint16_t code, PR_DISK_INFO_TYPE record);

// The summary's "On"/"Off" and "-" for what does not apply.
QString OnOffText(bool on);
