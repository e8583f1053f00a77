#include "designer/BuiltInTemplates.h"
#include "designer/PrintedField.h"
#include "designer/SKTDrawDocument.h"
#include "designer/Table.h"
#include "platform/PropertyList.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace designer;

namespace {

QByteArray BundleFile(const QString& name) {
    QFile file(QStringLiteral(":/bundle/templates/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const PrintedField* PrintedFieldNumbered(const SKTDrawDocument& doc, int32_t n) {
    for (const GraphicPtr& g : doc.graphics())
        if (auto* f = dynamic_cast<const PrintedField*>(g.get()); f && f->fieldNumber() == n)
            return f;
    return nullptr;
}

} // namespace

// The checked-in index names every built-in record's layout, and every layout read into a new document
// has its page: the printed fields and the table where the layout puts them, each field ticked. The
// progress invoice's estimate columns are the one exception: the invoice's field list has no such
// fields, so they stay in the table without a palette row.
TEST(DesignerBuiltIns, EveryRecordOpensWithItsPageAndTickedFields) {
    const QVariantMap index = ReadPropertyList(BundleFile(QStringLiteral("index.plist"))).toMap();
    ASSERT_EQ(index.size(), qsizetype(BuiltInRecords().size()));
    for (const auto& [recNum, layout] : BuiltInRecords()) {
        SCOPED_TRACE(recNum);
        ASSERT_EQ(index.value(QString::number(recNum)).toString(), layout.fileName());
        const QByteArray text = BundleFile(layout.fileName());
        SKTDrawDocument doc(layout.formType);
        doc.setReadAsNewDocument(true);
        ASSERT_TRUE(doc.readFromData(text));
        const Table* table = doc.getTheTable();
        ASSERT_NE(table, nullptr);
        const std::vector<int32_t> columns = table->columnFieldNumbers();
        std::vector<int32_t> unlisted;
        for (const PlacedField& placed : BuiltInPlacedFields(layout)) {
            SCOPED_TRACE(placed.fieldID);
            const bool column = std::find(columns.begin(), columns.end(), placed.fieldID) != columns.end();
            const DataField* field = doc.fieldWithNumber(placed.fieldID);
            if (!field && column) {
                unlisted.push_back(placed.fieldID);
                continue;
            }
            ASSERT_NE(field, nullptr);
            EXPECT_TRUE(field->print());
            if (column)
                continue;
            const PrintedField* printed = PrintedFieldNumbered(doc, placed.fieldID);
            ASSERT_NE(printed, nullptr);
            EXPECT_EQ(printed->getDataField()->bounds(), placed.place);
        }
        const std::vector<int32_t> progress{124, 128, 136, 138};
        EXPECT_EQ(unlisted, recNum == 99 ? progress : std::vector<int32_t>());
        const QVariantMap plist = ReadPropertyList(text).toMap();
        for (const char* key : {"GraphicsList", "FieldsArray", "DocumentGridSpacing", "PrintSetupInfo"})
            EXPECT_TRUE(plist.contains(QLatin1String(key))) << key;
    }
}

// Every built-in layout's printed boxes stand apart: no header or footer field's label or data meets
// another field's, and none meets the item table (a product invoice's Rep, Ship, Via and F.O.B. beside
// its Ship To once did).
TEST(DesignerBuiltIns, NoPrintedBoxMeetsAnother) {
    for (const auto& [recNum, layout] : BuiltInRecords()) {
        SCOPED_TRACE(layout.fileName().toStdString());
        const std::unique_ptr<SKTDrawDocument> doc = MakeBuiltInDocument(layout);
        std::vector<std::pair<QString, QRectF>> boxes;
        for (const GraphicPtr& g : doc->graphics()) {
            if (auto* f = dynamic_cast<const PrintedField*>(g.get())) {
                const QString name = QString::number(f->fieldNumber());
                if (f->getLabelField())
                    boxes.emplace_back(name, f->getLabelField()->bounds());
                boxes.emplace_back(name, f->getDataField()->bounds());
            } else if (dynamic_cast<const Table*>(g.get())) {
                boxes.emplace_back(QStringLiteral("the item table"), g->bounds());
            }
        }
        ASSERT_GT(boxes.size(), 4u);
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t k = i + 1; k < boxes.size(); ++k) {
                if (boxes[i].first == boxes[k].first)
                    continue;
                EXPECT_FALSE(boxes[i].second.intersects(boxes[k].second))
                    << boxes[i].first.toStdString() << " meets " << boxes[k].first.toStdString();
            }
    }
}
