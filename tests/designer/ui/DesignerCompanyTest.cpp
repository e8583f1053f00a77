// The designer's model served by the program's own designer server: the field list of a new invoice
// template carries the company's custom fields and name, text areas are edited with undo and redo, and
// the page renders.

#include "../../support/ProgramCompany.h"

#include "app/document/FormwrightServer.h"
#include "designer/SKTDrawDocument.h"
#include "designer/SKTRenderingView.h"
#include "designer/SKTTextArea.h"
#include "lists/kinds/EdListName.h"
#include "printing/engine/PrintGeneric.h"

#include <QDir>

namespace {

using namespace designer;

// The designer's view of the main program, answered by the company's own server as the link would.
class ServerMainProgram : public DesignerMainProgram {
public:
    // Registers itself as the designer's main program for as long as it lives, and the destructor
    // clears that again. Only a reference to the server is kept, so the server must outlive this
    // object.
    explicit ServerMainProgram(TFFormwrightServer& server) : m_server(server) { SetMainProgram(this); }
    ~ServerMainProgram() override { SetMainProgram(nullptr); }

    // A failed call arrives here as an empty list. value(0) then yields an invalid variant, which
    // converts to an empty list, false or empty text, so these getters need no error check.
    QVariantList getCustomFields(bool customers) override {
        return call("getCustomFields:", {customers}).value(0).toList();
    }
    QVariantList getCustomColumns() override { return call("getCustomColumns").value(0).toList(); }
    bool classTrackingOn() override { return call("classTrackingOn").value(0).toBool(); }
    bool salesTaxOn() override { return call("salesTaxOn").value(0).toBool(); }
    QString getCompanyName() override { return call("getCompanyName").value(0).toString(); }
    QString getCompanyAddress() override { return call("getCompanyAddress").value(0).toString(); }
    std::optional<QString> getCompanyPhone() override { return optionalText("getCompanyPhone"); }
    std::optional<QString> getCompanyFax() override { return optionalText("getCompanyFax"); }
    std::optional<QString> getCompanyEmail() override { return optionalText("getCompanyEmail"); }
    std::optional<QString> getCompanyWebsite() override { return optionalText("getCompanyWebsite"); }
    // The form type comes in as text but is sent as a number; text that is no number becomes 0. A
    // refused call and an empty answer both give nullopt, otherwise the first value is narrowed to
    // 32 bits.
    std::optional<int32_t> saveFormObjects(const QString& name, const QString& type,
                                           const QByteArray& text) override {
        bool ok = false;
        const QVariantList r = m_server.answerDesigner(
            "saveFormObjects:formType:serialObjects:", {name, type.toLongLong(), text}, &ok);
        if (!ok || r.isEmpty())
            return std::nullopt;
        return int32_t(r[0].toLongLong());
    }
    // Success is judged by the ok flag alone; whatever the server returns is ignored.
    bool renameForm(const QString& name, const QString& type, const QByteArray& text,
                    int32_t recNum) override {
        bool ok = false;
        m_server.answerDesigner("renameForm:formType:serialObject:withCurrentRecNum:",
                                {name, type.toLongLong(), text, qint64(recNum)}, &ok);
        return ok;
    }
    bool printFormWithType(int, int32_t) override { return false; }
    std::optional<QByteArray> retrieveFormObjects(int32_t recNum) override {
        const QVariantList r = call("retrieveFormObjects:", {qint64(recNum)});
        if (r.isEmpty())
            return std::nullopt;
        return r[0].toString().toUtf8();
    }

private:
    // Drops the answer unless the server reports success, so callers have one failure case to
    // handle: an empty list.
    QVariantList call(const char* selector, const QVariantList& args = {}) {
        bool ok = false;
        const QVariantList r = m_server.answerDesigner(selector, args, &ok);
        return ok ? r : QVariantList{};
    }
    std::optional<QString> optionalText(const char* selector) {
        const QVariantList r = call(selector);
        // An invalid variant means the company has no such value. An empty string is still valid
        // and is returned as text.
        if (r.isEmpty() || !r[0].isValid())
            return std::nullopt;
        return r[0].toString();
    }
    TFFormwrightServer& m_server;
};

class DesignerCompanyTest : public programtest::ProgramCompany {};

} // namespace

TEST_F(DesignerCompanyTest, AnInvoiceTemplateCarriesTheCompanysFieldsAndEditsWithUndo) {
    NamesEdList* names = gpNameList();
    ASSERT_NE(names, nullptr);
    names->customFields()[2].label = QStringLiteral("Region");
    names->customFields()[2].customers = 1;
    TFFormwrightServer* server = TFCompanyFileDoc::currentCompanyDoc()->formwrightServer();
    ASSERT_NE(server, nullptr);
    // Declared before the invoice, so it is registered when the template is built and is destroyed
    // after it.
    ServerMainProgram program(*server);

    SKTDrawDocument invoice(kInvoice);
    // Index 2 counted from zero, two numbers per field from 25: 25 + 2 * 2 = 29.
    const DataField* region = invoice.fieldWithNumber(25 + 2 * 2);
    ASSERT_NE(region, nullptr) << "the company's third custom field";
    EXPECT_EQ(region->label(), QStringLiteral("Region"));
    EXPECT_EQ(region->screenEntryTag(), QStringLiteral("boxField3"));
    EXPECT_EQ(invoice.fieldWithNumber(kCompanyNameField)->getSampleText(), program.getCompanyName());
    // Without this, the comparison above would also pass if both names were empty, which is what a
    // failed call gives.
    EXPECT_FALSE(program.getCompanyName().isEmpty());

    auto title = std::make_shared<SKTTextArea>();
    title->setBounds(QRectF(36, 36, 240, 30));
    TextAttributes big;
    big.fontName = QStringLiteral("Helvetica-Bold");
    big.fontSize = 20;
    title->setContents(AttributedText{program.getCompanyName(), big});
    // Both text areas go in at index 0, the front, so the note ends up ahead of the title in the
    // list.
    invoice.insertGraphic(title, 0);
    auto note = std::make_shared<SKTTextArea>();
    note->setBounds(QRectF(36, 700, 300, 40));
    note->setContents(QStringLiteral("Thank you for your business."));
    invoice.insertGraphic(note, 0);
    // These two changes are separate undo steps. The colour was changed last, so it is undone
    // first and redone last.
    title->setHorizontalAlignment(1);
    note->setTextColor(QColor(0, 90, 0));
    EXPECT_EQ(invoice.undoManager().undoText(), QStringLiteral("Change Font Color"));
    invoice.undoManager().undo();
    EXPECT_EQ(note->getTextColor(), QColor(Qt::black));
    invoice.undoManager().undo();
    EXPECT_EQ(title->getHorizontalAlignment(), 0);
    invoice.undoManager().redo();
    invoice.undoManager().redo();
    EXPECT_EQ(title->getHorizontalAlignment(), 1);
    EXPECT_EQ(note->getTextColor(), QColor(0, 90, 0));

    // Saved through the server: the company file holds the template, and its print list maps to the
    // places the designer gave.
    ASSERT_TRUE(invoice.saveDocumentData());
    EXPECT_GE(invoice.formRecNum(), 1000);
    // Read back through the server by record number, so the checks below see what was stored and
    // not the document in memory.
    const std::optional<QByteArray> stored = program.retrieveFormObjects(invoice.formRecNum());
    ASSERT_TRUE(stored);
    const QVariantMap plist = ReadPropertyList(*stored).toMap();
    // The print list is an archive embedded as data inside the property list, so it takes a second
    // decoding.
    const QVariantList entries =
        UnarchivedObjectWith(plist.value("PrintGraphicsList").toByteArray(), CocoaValueClasses()).toList();
    ASSERT_EQ(entries.size(), 3); // the form type, then the two text areas back to front
    TemplateMapping mapping;
    mapping.formType = kInvoice;
    // Entry 1 is the title, because it lies behind the note and the list runs back to front.
    const CFField mapped = MapNewFieldFromTemplate(entries[1].toMap(), mapping, false);
    // The title's top is 36 points, and 36000 units to 72 points makes 500 per point, so 18000.
    EXPECT_EQ(mapped.y, 36 * 36000 / 72);
    ASSERT_TRUE(mapped.text);
    EXPECT_EQ(QString::fromUtf8(*mapped.text), program.getCompanyName());

    const QImage page =
        SKTRenderingView(QRectF(QPointF(), invoice.documentSize()), invoice.graphics()).render();
    // One pixel per point at this scale.
    EXPECT_EQ(page.size(), QSize(612, 792));
    const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    // The picture is written only when the variable names a folder; the size check above runs
    // either way.
    if (!folder.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(page.save(QDir(folder).filePath(QStringLiteral("designer-invoice-page.png"))));
    }
}
