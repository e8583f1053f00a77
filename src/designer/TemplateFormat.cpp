// The template text: the property list the main program stores, prints from and lays its entry screens
// out by, written and read by the template document.

#include "core/base/DebugLog.h"
#include "designer/PrintedField.h"
#include "designer/SKTDrawDocument.h"
#include "designer/SKTRenderingView.h"
#include "designer/Table.h"
#include "platform/PropertyList.h"
#include "printing/engine/PageFormat.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace designer {

namespace {

// The link's frame size: a larger text is no template of ours.
constexpr qsizetype kMaxTemplateText = 32 * 1024 * 1024;

// One flag for the whole process, not one per document: SetFixEstimatesBug() sets it, and
// templates read from then on are treated accordingly.
bool& FixEstimatesBug() {
    static bool on = false;
    return on;
}

QVariant Number(double v) {
    return QVariant(v);
}

// Builds the object graph that PrintInfoFromArchive() reads back. Margins are in points and the
// scale is a fraction, 1.0 for full size; the paper size is a nested object holding text such as
// "{612, 792}".
ArchiveObjectRef ArchivedPrintInfo(const PrintInfo& info) {
    auto size = std::make_shared<ArchiveObject>();
    size->classes = QStringList{QStringLiteral("NSValue"), QStringLiteral("NSObject")};
    size->values.insert(QStringLiteral("NS.special"), qint64(2));
    size->objects.insert(QStringLiteral("NS.sizeval"),
                         QStringLiteral("{%1, %2}").arg(info.paperSize.width()).arg(info.paperSize.height()));
    QVariantMap attributes{{QStringLiteral("NSPaperSize"), ArchiveValue(size)},
                           {QStringLiteral("NSOrientation"), qint64(info.landscape ? 1 : 0)},
                           {QStringLiteral("NSScalingFactor"), Number(info.scale)},
                           {QStringLiteral("NSLeftMargin"), Number(info.margins.left())},
                           {QStringLiteral("NSTopMargin"), Number(info.margins.top())},
                           {QStringLiteral("NSRightMargin"), Number(info.margins.right())},
                           {QStringLiteral("NSBottomMargin"), Number(info.margins.bottom())}};
    // The name goes with this one size, upright; other papers, 792 by 612 among them, are
    // described by their measures alone.
    if (info.paperSize == QSizeF(612, 792))
        attributes.insert(QStringLiteral("NSPaperName"), QStringLiteral("na-letter"));
    auto printInfo = std::make_shared<ArchiveObject>();
    printInfo->classes = QStringList{QStringLiteral("NSPrintInfo"), QStringLiteral("NSObject")};
    printInfo->objects.insert(QStringLiteral("NSAttributes"), attributes);
    return printInfo;
}

// Gives nothing when the reader makes no format of the data; readFromData() then keeps the print
// setup the document already has.
std::optional<PrintInfo> PrintInfoFromArchive(const QByteArray& data) {
    const std::optional<PageFormat> format = ReadPrintInfoArchive(data);
    if (!format)
        return std::nullopt;
    PrintInfo info;
    const QPageLayout& layout = format->layout;
    info.landscape = layout.orientation() == QPageLayout::Landscape;
    // This is the sheet before it is turned, so the orientation has to travel separately in
    // landscape.
    info.paperSize = layout.pageSize().size(QPageSize::Point);
    info.margins = layout.margins(QPageLayout::Point);
    info.scale = format->scalePercent / 100.0;
    return info;
}

// The archive data of one root value; empty when it cannot be made.
QByteArray Archived(const QVariant& root) {
    QString error;
    return ArchivedData(root, &error);
}

} // namespace

void SKTDrawDocument::SetFixEstimatesBug(bool on) {
    FixEstimatesBug() = on;
}

// ---- Writing

QVariantList SKTDrawDocument::getPrintList() const {
    QVariantList list{QVariantMap{{QStringLiteral("FormType"), FieldListResourceName(m_formType)}}};
    // m_graphics holds the frontmost graphic first. Walking it backwards lists the rear ones
    // first, so printing the list in order puts the front ones on top.
    for (auto it = m_graphics.rbegin(); it != m_graphics.rend(); ++it)
        (*it)->addPrintDictToArray(list);
    return list;
}

// Takes the entry screen's fields outside sections 2 and 3; ScreenEntryTableColumnList() takes
// those inside. The two section tests are opposites and must change together, or a field lands in
// both lists or in neither.
QVariantList SKTDrawDocument::ScreenEntryFieldList() const {
    QVariantList list;
    for (const DataFieldPtr& f : m_formFields) {
        const int section = f->sectionNumber();
        if (!f->showScreenEntry() || f->screenEntryTag().isEmpty() || section == 2 || section == 3)
            continue;
        list.append(QVariantMap{{QStringLiteral("FieldTag"), f->screenEntryTag()},
                                {QStringLiteral("FieldLabel"), f->label()},
                                {QStringLiteral("PrintFieldNum"), qint64(f->printFieldNum())}});
    }
    return list;
}

QVariantList SKTDrawDocument::ScreenEntryTableColumnList() const {
    QVariantList list;
    const Table* table = getTheTable();
    for (const DataFieldPtr& f : m_formFields) {
        const int section = f->sectionNumber();
        if (!f->showScreenEntry() || f->screenEntryTag().isEmpty() || (section != 2 && section != 3))
            continue;
        // The lookup counts from 0, the template from 1: index 2 is stored as 3. Without a table
        // or a column of that label the entry stays, with -1.
        const int index = table ? table->findColumnIndexOfLabel(f->label()) : -1;
        list.append(
            QVariantMap{{QStringLiteral("OneBasedColumnPositionIndex"), qint64(index < 0 ? -1 : index + 1)},
                        {QStringLiteral("FieldTag"), f->screenEntryTag()},
                        {QStringLiteral("FieldLabel"), f->label()},
                        {QStringLiteral("PrintFieldNum"), qint64(f->printFieldNum())}});
    }
    return list;
}

QByteArray SKTDrawDocument::PNGthumbnailData() const {
    const QSizeF page = documentSize();
    if (page.height() <= 0 || page.width() <= 0)
        return QByteArray();
    // A page of 612 by 792 points gives 183 by 237 pixels. The lower bound of 1 keeps a tiny page
    // from making an image that cannot be painted on.
    QImage image(std::max(1, int(page.width() * 0.3)), std::max(1, int(page.height() * 0.3)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(0.3, 0.3);
        painter.translate(0, -36);
        SKTRenderingView(QRectF(0, 0, page.width(), page.height() + 36), m_graphics)
            .drawRect(painter, QRectF(QPointF(0, 0), page));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Plain settings go straight into the property list, the larger parts as archives nested in it as
// data. A part that cannot be archived makes the result empty, so callers must check before
// replacing a stored template. The call also renews m_thumbnail.
QByteArray SKTDrawDocument::documentDataForSaving() {
    QVariantMap plist{{QStringLiteral("FormType"), QString::number(m_formType)},
                      {QStringLiteral("StatusStampState"), qint64(m_statusStampState)},
                      {QStringLiteral("FWStatusStampPreviewed"), m_statusStampPreviewed},
                      {QStringLiteral("PrintLabelState"), m_printLabelState},
                      {QStringLiteral("DocumentGridSpacing"), double(m_gridSpacing)},
                      {QStringLiteral("DrawDocumentVersion"), QStringLiteral("2")}};
    GraphicArchiver graphics;
    QVariantList fields;
    for (const DataFieldPtr& f : m_formFields)
        fields.append(ArchiveValue(f->encode()));
    QVariantList printList;
    for (const QVariant& e : getPrintList())
        printList.append(ArchivablePrintEntry(e.toMap()));
    // Each part is archived separately, so that the reader can drop a damaged one and still use
    // the others. The names are the keys readFromData() and its helpers look up.
    const std::pair<const char*, QVariant> archives[] = {
        {"GraphicsList", graphics.refs(m_graphics)},
        {"FieldsArray", fields},
        {"PrintGraphicsList", printList},
        {"ScreenEntryFieldList", ScreenEntryFieldList()},
        {"ScreenEntryTableColumnList", ScreenEntryTableColumnList()},
        {"PrintSetupInfo", ArchiveValue(ArchivedPrintInfo(m_printInfo))}};
    for (const auto& [key, root] : archives) {
        const QByteArray data = Archived(root);
        if (data.isEmpty())
            return QByteArray(); // a template without one of its parts is never handed over
        plist.insert(QLatin1String(key), data);
    }
    QVariantList vertical, horizontal;
    // Guides are stored as bare locations, split by direction. A direction without guides gets no
    // key, which reads back as none.
    for (const FWGuide& g : m_guides)
        (g.vertical ? vertical : horizontal).append(g.location);
    if (!vertical.isEmpty())
        plist.insert(QStringLiteral("FWGuidesVertical"), vertical);
    if (!horizontal.isEmpty())
        plist.insert(QStringLiteral("FWGuidesHorizontal"), horizontal);
    m_thumbnail = PNGthumbnailData();
    plist.insert(QStringLiteral("ThumbnailPNG"), m_thumbnail);
    QString error;
    return WritePropertyList(plist, &error);
}

// ---- Reading

namespace {

// An archive the document reads; a damaged one is as good as missing, said once without its content.
QVariant ReadArchive(GraphicUnarchiver& coder, const QVariantMap& plist, const char* key, const QString& name,
                     bool* logged) {
    const QVariant data = plist.value(QLatin1String(key));
    if (data.typeId() != QMetaType::QByteArray)
        return QVariant();
    const QVariant root = coder.reader().readRoot(data.toByteArray());
    if (coder.failed()) {
        // The caller's flag is shared by the reads of fields and graphics, so two damaged parts
        // still give one message.
        if (!*logged)
            ConsoleLog(
                QStringLiteral("The template \"%1\" holds a damaged part; it is read without it.").arg(name));
        *logged = true;
        return QVariant();
    }
    return root;
}

// Exchanges 66 and 70. With two separate tests instead of the else, 70 would become 66 and at once
// 70 again. A second pass undoes the first, so a graphic goes through once per read.
void SwapEstimateNumber(SKTGraphic& g) {
    if (g.fieldNumber() == 70)
        g.setFieldNumber(66);
    else if (g.fieldNumber() == 66)
        g.setFieldNumber(70);
}

} // namespace

// Fails when the text is too long or is no property list with a dictionary at its root. That is
// settled before any member changes, so the document then stays as it was; later damage costs
// single parts.
bool SKTDrawDocument::readFromData(const QByteArray& text) {
    QString error;
    const QVariant parsed = text.size() > kMaxTemplateText ? QVariant() : ReadAnyPropertyList(text, &error);
    if (parsed.typeId() != QMetaType::QVariantMap) {
        ConsoleLog(QStringLiteral("Unable to read layout document. (%1)")
                       .arg(error.isEmpty() ? QStringLiteral("not a property list") : error));
        return false;
    }
    const QVariantMap plist = parsed.toMap();
    bool logged = false;
    // Going through text reads "3" and the integer 3 alike; a missing type becomes 0.
    m_formType = plist.value(QStringLiteral("FormType")).toString().toInt();
    if (plist.contains(QStringLiteral("DocumentGridSpacing")) && !m_readAsNewDocument) {
        const double spacing = plist.value(QStringLiteral("DocumentGridSpacing")).toDouble();
        if (std::isfinite(spacing) && spacing >= 0 && spacing <= 1000)
            m_gridSpacing = float(spacing);
    }
    m_guides.clear();
    for (const auto& [key, vertical] :
         {std::pair{"FWGuidesVertical", true}, std::pair{"FWGuidesHorizontal", false}}) {
        const QVariant list = plist.value(QLatin1String(key));
        if (list.typeId() != QMetaType::QVariantList)
            continue;
        for (const QVariant& v : list.toList()) {
            const int type = v.typeId();
            if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int)
                if (std::isfinite(v.toDouble()))
                    m_guides.push_back(FWGuide{vertical, v.toDouble()});
        }
    }
    if (const std::optional<PrintInfo> info =
            PrintInfoFromArchive(plist.value(QStringLiteral("PrintSetupInfo")).toByteArray()))
        setPrintInfo(*info);
    // A missing state counts as 1, and a stored 7 becomes 2. The clamp works on 64 bits before the
    // cast, so a huge number cannot wrap into the range.
    m_statusStampState =
        plist.contains(QStringLiteral("StatusStampState"))
            ? int(std::clamp<qint64>(plist.value(QStringLiteral("StatusStampState")).toLongLong(), 0, 2))
            : 1;
    if (plist.contains(QStringLiteral("FWStatusStampPreviewed")))
        m_statusStampPreviewed = plist.value(QStringLiteral("FWStatusStampPreviewed")).toBool();
    m_printLabelState = !plist.contains(QStringLiteral("PrintLabelState")) ||
                        plist.value(QStringLiteral("PrintLabelState")).toBool();
    readFieldsAndGraphics(plist, &logged);
    return true;
}

// m_formType must already be set, because a renumbering below depends on it. The fields have a
// coder of their own, so damage in them does not count against the graphics.
void SKTDrawDocument::readFieldsAndGraphics(const QVariantMap& plist, bool* logged) {
    const QString name = m_formName;
    m_formFields.clear();
    {
        GraphicUnarchiver coder;
        for (const QVariant& v : ReadArchive(coder, plist, "FieldsArray", name, logged).toList())
            if (DataFieldPtr f = DataField::Decode(ArchiveObjectOf(v), coder.reader()))
                m_formFields.push_back(std::move(f));
        // Decode() reads on through the same reader, so damage can show after the root was read.
        // The fields are then dropped together, not kept in part.
        if (coder.failed())
            m_formFields.clear();
    }
    // In the fields, the exchange is limited to sections 2 and 3. The table's column bodies get
    // the same exchange further down, so that both keep matching numbers.
    if (FixEstimatesBug())
        for (const DataFieldPtr& f : m_formFields)
            if (f->sectionNumber() == 2 || f->sectionNumber() == 3) {
                if (f->printFieldNum() == 70)
                    f->setPrintFieldNum(66);
                else if (f->printFieldNum() == 66)
                    f->setPrintFieldNum(70);
            }
    reloadFieldsPalette();
    for (const DataFieldPtr& f : m_formFields)
        f->setDoc(this);

    GraphicUnarchiver coder;
    const QVariant graphics = ReadArchive(coder, plist, "GraphicsList", name, logged);
    // coder.graphics() reads further, so failure is asked for again afterwards. The flag prevents
    // a second message if ReadArchive() has already reported one.
    std::vector<GraphicPtr> page = graphics.isValid() ? coder.graphics(graphics) : std::vector<GraphicPtr>{};
    if (coder.failed()) {
        if (!*logged)
            ConsoleLog(
                QStringLiteral("The template \"%1\" holds a damaged part; it is read without it.").arg(name));
        page.clear();
    }
    // Called with an empty page too, so that a former template's graphics do not remain.
    setGraphics(std::move(page));
    for (const GraphicPtr& g : m_graphics) {
        // Both the data and the label area go from 125 to 11 before the sample text is reset, so
        // the reset works with the new number.
        if (m_formType == kSalesReceipt && g->className() == QLatin1String("PrintedField")) {
            auto& f = static_cast<PrintedField&>(*g);
            for (SKTTextArea* a : {f.getDataField(), f.getLabelField()})
                if (a && a->fieldNumber() == 125)
                    a->setFieldNumber(11);
        }
        if (g->className() == QLatin1String("PrintedField"))
            static_cast<PrintedField&>(*g).resetSampleText(*this);
        if (g->className() == QLatin1String("Table")) {
            auto& t = static_cast<Table&>(*g);
            t.resetSampleText(*this);
            if (FixEstimatesBug())
                for (int i = 0; i < t.numberOfColumns(); ++i)
                    SwapEstimateNumber(*t.getOneColumnBody(i));
        }
    }
    setCompanySampleText();
    for (DocumentObserver* o : m_observers)
        o->documentReadComplete();
    // Comes after the observers, so that steps recorded anywhere during the read are gone and the
    // document starts out unedited.
    m_undo.clear();
    m_editedWithoutUndo = false;
    resetInsertLocation();
}

} // namespace designer
