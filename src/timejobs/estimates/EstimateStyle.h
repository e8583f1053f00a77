#pragma once

// The estimate's form style: which of its 57 fields show on the estimate form and which print, with
// titles, column orders and widths. Beside the sales styles' fields it has the estimate-only columns item
// total (cost) and markup, kept in the stored style's estimate fields; it prints on layout 850, with the
// rate as the customer pays it while the markup is not printed.

#include "sales/styles/FormStyle.h"

#include <memory>

class NotificationForwarder;

class EstimateStyle : public FormStyle {
public:
    EstimateStyle();
    ~EstimateStyle() override;
    // The form the style lays out; preference changes reach it while it is set.
    void setForm(FormWinType* form) { mForm = form; }
    FormWinType* form() const { return mForm; }
    int16_t m_GetTitleID() const override { return 51; }
    int16_t m_GetDocType() const override { return 32; }
    QString m_GetDefaultString(int field) override;
    void m_GetDefaults() override;
    void m_CustomStyleToStyle(const CustomStyle& record) override;
    void m_StyleToCustomStyle(CustomStyle& record, const QString& name) const override;
    // The form takes the style: the columns and their titles, the totals block and the title.
    FormWord m_Create(FormWinType* form) override;
    QString GetLabelString(const PrctLine& label, int styleField) const override;
    std::vector<PrctLine> ReadPrintResource() const override;
    bool BuildFormDataToPrint(TEditType& edit, const Target* line, int16_t id, StyleDataBuffer& out,
                              int16_t lineNum) override;

    // The customize dialog turned field 33 or 34 (or the totals) on or off: the item total follows the
    // markup, the item, total and field 11 keep their screen flags, and the boxes that cannot change are
    // off.
    void m_SynchronizeCheckBoxes(StyleEditDialog* dialog, StyleEdit& edit, int field) const override;

private:
    FormWinType* mForm = nullptr;
    std::unique_ptr<NotificationForwarder> mPrefsForwarder;
};

// The factory of style kind 5.
FormStyle* EstimateStyleProc();

// The estimate style's fields.
namespace EstimateStyleField {
inline constexpr int kItemTotal = 33;
inline constexpr int kMarkup = 34;
inline constexpr int kTotal = 35;
} // namespace EstimateStyleField
