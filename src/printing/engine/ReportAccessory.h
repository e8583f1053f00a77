#pragma once

// The report print accessory's model: the report printer's four page margins (in 1/36,000 inch, shown in
// inches with two decimals) and the report shrink-to-fit choice. Every accepted change is stored at once in
// the report printer's stored setup and asks for new pages; a cancelled print puts back the setup read when
// the accessory appeared.

#include "printing/engine/PrintEngineView.h"
#include "printing/engine/StoredSetup.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <utility>
#include <vector>

enum class MarginSide { Left, Top, Right, Bottom };

class ReportAccessoryModel : public PrintAccessory {
public:
    // Reads the stored setup of the report printer (code 4). The report print command says whether the
    // shrink choice may be changed, and whether it turned shrink to fit off for this print (a cancel turns
    // it on again).
    explicit ReportAccessoryModel(bool enableShrink = true, bool restoreShrinkOnCancel = false);
    bool shrinkEnabled() const { return enableShrink_; }

    int32_t margin(MarginSide side) const;
    // Takes a margin in DIM; out of range (negative, or above 2 inches left and right, 3 top and bottom)
    // shows the side's alert and keeps the stored value. Answers whether the value is the margin now.
    bool setMargin(MarginSide side, int32_t dim);
    // Takes the text of a field in inches (cut toward zero to DIM).
    bool setMarginText(MarginSide side, const QString& inches);
    QString marginText(MarginSide side) const;

    bool shrinkToFit() const override;
    void setShrinkToFit(bool on) override;
    // The check box's action: new pages, then the choice.
    void changeShrinkToFit(bool on);

    void savePrintOptions() override;
    void restorePrintOptions() override;

    // The panel's summary (name, description) and the keys whose change refreshes the preview.
    std::vector<std::pair<QString, QString>> localizedSummaryItems() const override;
    static QStringList keyPathsForValuesAffectingPreview();

    // Called after every accepted change (the preview re-renders).
    std::function<void(const QString& key)> changed;

private:
    void store(PR_DISK_INFO_TYPE record);
    int32_t& field(PR_DISK_INFO_TYPE& record, MarginSide side) const;

    bool enableShrink_ = true;
    bool restoreShrinkOnCancel_ = false;
    PR_DISK_INFO_TYPE mPrInfo;
    PR_DISK_INFO_TYPE mOrigPrInfo;
};
