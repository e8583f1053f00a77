#pragma once

// A template of 200 graphics, 3 tables of 6 columns and 5 images, as the template benchmarks register and
// print it; the images are `image` when given, else filler bytes; the first table, the one a form's lines
// fill, is `itemRows` points high with the columns `itemColumns` (field ids; none: 30, 32 ... 40), the
// other two follow under it.

#include "platform/PropertyList.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

inline QVariantMap BenchTemplateGraphic(int i) {
    QVariantMap g{
        {QStringLiteral("FieldID"), 1 + i % 100},
        {QStringLiteral("DataType"), i % 3 ? QStringLiteral("DT_STRING") : QStringLiteral("DT_BALANCE")},
        {QStringLiteral("Origin"), QStringLiteral("%1,%2").arg(10 + i % 20 * 25).arg(10 + i / 20 * 30)},
        {QStringLiteral("Size"), QStringLiteral("80,12")},
        {QStringLiteral("LineWidth"), 0.5},
        {QStringLiteral("BottomLine"), true}};
    if (i % 2)
        g.insert(QStringLiteral("TextContents"),
                 ArchivedData(QVariantMap{{QStringLiteral("NSString"), QStringLiteral("Label %1").arg(i)}}));
    return g;
}

inline QString BenchTemplateXml(const QByteArray& image = {}, int itemRows = 90,
                                const std::vector<int>& itemColumns = {}) {
    QVariantList graphics;
    for (int i = 0; i < 200; ++i)
        graphics << BenchTemplateGraphic(i);
    for (int t = 0; t < 3; ++t) {
        QVariantList labels, columns;
        for (int c = 0; c < 6; ++c) {
            labels << BenchTemplateGraphic(c);
            QVariantMap d = BenchTemplateGraphic(c);
            d.insert(QStringLiteral("FieldID"),
                     t == 0 && size_t(c) < itemColumns.size() ? itemColumns[size_t(c)] : 30 + 2 * c);
            columns << d;
        }
        graphics << QVariantMap{
            {QStringLiteral("FieldID"), 0},
            {QStringLiteral("Origin"),
             QStringLiteral("20,%1").arg(t == 0 ? 300 : 300 + itemRows + 10 + 100 * (t - 1))},
            {QStringLiteral("Size"), QStringLiteral("560,%1").arg(t == 0 ? itemRows : 90)},
            {QStringLiteral("TableLabels"), labels},
            {QStringLiteral("TableColumns"), columns}};
    }
    for (int i = 0; i < 5; ++i)
        graphics << QVariantMap{
            {QStringLiteral("FieldID"), 105},
            {QStringLiteral("Image"), image.isEmpty() ? QByteArray(20000, char('a' + i)) : image},
            {QStringLiteral("Origin"), QStringLiteral("0,0")},
            {QStringLiteral("Size"), QStringLiteral("50,50")}};
    return QString::fromUtf8(WritePropertyList(QVariantMap{
        {QStringLiteral("FormType"), 1}, {QStringLiteral("PrintGraphicsList"), ArchivedData(graphics)}}));
}
