#pragma once

// A custom form style (invoices, estimates, sales receipts, credit memos, purchase orders, statements):
// which header fields, line columns and custom fields show on screen and in print, the order and width of
// each column and the title of each field. The designer link rebuilds a style's screen layout from a
// template with SetVisibleScreenFieldsAndLabels and SetVisibleScreenColumnsAndLabels.

#include "records/RecordBase.h"
#include "records/RecordObjects.h"

#include <QString>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <vector>

// One header field or table column of a form template.
struct TemplateField {
    QString tag;       // "FieldTag"
    QString label;     // "FieldLabel"
    int position = -1; // "OneBasedColumnPositionIndex": counted from 1; -1 when the template gives none

    // From the template's dictionary form; a missing or non-numeric position is -1.
    static TemplateField fromVariantMap(const QVariantMap& map);
};

class CustomStyle : public EdListKind<CustomStyle, ListShape::Flat> {
public:
    QString name = EmptyText();
    int16_t delCount = 0;
    int16_t styleView = 0;
    uint32_t timeStamp = 0;
    int16_t deleted = 0; // GetDeleted: non-zero; SetDeleted stores 0 or 1
    uint32_t printBits = 0;
    uint32_t screenBits = 0;
    int16_t serviceDateOrder = 0;
    int16_t itemOrder = 0;
    int16_t descOrder = 0;
    int16_t other2Order = 0;
    int16_t qtyOrder = 0;
    int16_t other3Order = 0;
    int16_t rateOrder = 0;
    int16_t amountOrder = 0;
    int16_t estItemTotalOrder = 0;
    int16_t estMarkupOrder = 0;
    TFBalTypeRef serviceDateWidth;
    TFBalTypeRef itemWidth;
    TFBalTypeRef descWidth;
    TFBalTypeRef other2Width;
    TFBalTypeRef qtyWidth;
    TFBalTypeRef other3Width;
    TFBalTypeRef rateWidth;
    TFBalTypeRef amountWidth;
    TFBalTypeRef estItemTotalWidth;
    TFBalTypeRef estMarkupWidth;
    QString dateTitle = EmptyText();
    QString invNumTitle = EmptyText();
    QString termsTitle = EmptyText();
    QString dueDateTitle = EmptyText();
    QString billToTitle = EmptyText();
    QString shipToTitle = EmptyText();
    QString poNumTitle = EmptyText();
    QString other1Title = EmptyText();
    QString itemTitle = EmptyText();
    QString descTitle = EmptyText();
    QString qtyTitle = EmptyText();
    QString rateTitle = EmptyText();
    QString amountTitle = EmptyText();
    QString serviceDateTitle = EmptyText();
    QString other2Title = EmptyText();
    QString other3Title = EmptyText();
    QString repTitle = EmptyText();
    QString fobTitle = EmptyText();
    QString shipViaTitle = EmptyText();
    QString shipDateTitle = EmptyText();
    QString title = EmptyText();
    QString customerMsgTitle = EmptyText();
    QString totalTitle = EmptyText();
    QString jobTitle = EmptyText();
    QString clas = EmptyText(); // title of the class column
    QString estItemTotalTitle = EmptyText();
    QString estMarkupTitle = EmptyText();
    uint32_t printBits2 = 0;
    QString amountDueTitle = EmptyText();
    QString amountEncTitle = EmptyText();
    QString balanceTitle = EmptyText();
    QString amountDueFtrTitle = EmptyText();
    QString currentTitle = EmptyText();
    QString due130Title = EmptyText();
    QString due3160Title = EmptyText();
    QString due6190Title = EmptyText();
    QString dueOver90Title = EmptyText();
    uint32_t custFieldPrintBits = 0;  // bits 0-14 box fields, 15-19 tab fields
    uint32_t custFieldScreenBits = 0; // the same on screen
    std::array<int16_t, 5> custFieldOrders{};
    int16_t classOrder = 0;
    std::array<TFBalTypeRef, 5> custFieldWidths{};
    TFBalTypeRef classWidth;
    std::array<QString, 5> tabFields = EmptyTexts<5>();
    std::array<QString, 15> boxFields = EmptyTexts<15>();
    uint32_t screenBits2 = 0;
    int16_t estQtyOrder = 0;
    int16_t estRateOrder = 0;
    int16_t estAmtOrder = 0;
    int16_t prevQtyOrder = 0;
    int16_t prevRateOrder = 0;
    int16_t prevAmtOrder = 0;
    int16_t currPercOrder = 0;
    int16_t prevPercOrder = 0;
    int16_t totPercOrder = 0;
    TFBalTypeRef estQtyWidth;
    TFBalTypeRef estRateWidth;
    TFBalTypeRef estAmtWidth;
    TFBalTypeRef prevQtyWidth;
    TFBalTypeRef prevRateWidth;
    TFBalTypeRef prevAmtWidth;
    TFBalTypeRef currPercWidth;
    TFBalTypeRef prevPercWidth;
    TFBalTypeRef totPercWidth;
    QString estQtyTitle = EmptyText();
    QString estRateTitle = EmptyText();
    QString estAmtTitle = EmptyText();
    QString prevQtyTitle = EmptyText();
    QString prevRateTitle = EmptyText();
    QString prevAmtTitle = EmptyText();
    QString currPercTitle = EmptyText();
    QString prevPercTitle = EmptyText();
    QString totPercTitle = EmptyText();
    uint32_t progInvPrintBits = 0;
    uint32_t progInvScreenBits = 0;
    int16_t custInfoPhoneOrder = 0;
    TFBalTypeRef custInfoPhoneWidth;
    QString custInfoPhoneTitle = EmptyText();
    int16_t custInfoFaxOrder = 0;
    TFBalTypeRef custInfoFaxWidth;
    QString custInfoFaxTitle = EmptyText();
    int16_t custInfoAltPhoneOrder = 0;
    TFBalTypeRef custInfoAltPhoneWidth;
    QString custInfoAltPhoneTitle = EmptyText();
    int16_t custInfoContactOrder = 0;
    TFBalTypeRef custInfoContactWidth;
    QString custInfoContactTitle = EmptyText();
    int16_t custInfoAltContactOrder = 0;
    TFBalTypeRef custInfoAltContactWidth;
    QString custInfoAltContactTitle = EmptyText();
    int16_t custInfoEmailOrder = 0;
    TFBalTypeRef custInfoEmailWidth;
    QString custInfoEmailTitle = EmptyText();
    int16_t custInfoCcEmailOrder = 0;
    TFBalTypeRef custInfoCcEmailWidth;
    QString custInfoCcEmailTitle = EmptyText();
    uint32_t custInfoPrintBits = 0;
    uint32_t custInfoScreenBits = 0;

    void SetName(const QString& text) { name = text; }

    // Line columns shown on screen (at most 25).
    int CountVisibleColumns() const;
    // Shows each known header field and takes its label as the field's title; unknown tags are skipped.
    // Bits are only set: the caller clears the words first.
    void SetVisibleScreenFieldsAndLabels(const std::vector<TemplateField>& fields);
    // Shows each known column, takes its label as the column's title and orders the columns: amount,
    // markup and item total last, then the columns the template gives no position, then the others in the
    // template's order; an unplaced item column moves in front of the description or rate column.
    // The columns' positions are updated to the final order.
    void SetVisibleScreenColumnsAndLabels(std::vector<TemplateField>& columns);
    // Gives each known column in turn the order `next` (also as its position) and counts next down.
    void OrderColumnsDescending(const std::vector<TemplateField*>& columns, int& next);
    static int ArrayIndexOfFieldWithTag(const std::vector<TemplateField*>& fields, const QString& tag);
    static int ArrayIndexOfFieldWithTag(const std::vector<TemplateField>& fields, const QString& tag);

    // Widths compare by object: the same value in another object is a change.
    bool operator==(const CustomStyle& o) const;
    bool operator!=(const CustomStyle& o) const { return !(*this == o); }
};
