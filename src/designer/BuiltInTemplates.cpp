/*
 * Builds complete form documents from small tables instead of stored files. A `BuiltInLayout`
 * names a form type, a column set and a look; `Build` resolves these, then places the company
 * block, title, header fields, item table, footer and rule on the page through one
 * `LayoutBuilder`. The header step comes before the table and the rule because it returns how far
 * both must move down. The builder also collects the data rectangles as it goes, so the document
 * and the placed fields come from the same run. `BuiltInTemplateText` turns the finished document
 * into property list text, and `BuiltInRecords` maps record numbers to layouts.
 */
#include "designer/BuiltInTemplates.h"

#include "designer/PrintedField.h"
#include "designer/SKTShapes.h"
#include "designer/Table.h"
#include "platform/PropertyList.h"

#include <algorithm>
#include <optional>

namespace designer {

namespace {

// Header and footer fields: print field number, label.
struct HeaderDef {
    // The lookup key used by the column sets. It has to be unique, whereas field numbers repeat:
    // `billTo` and `soldTo` share 5, and `invNum` and `stmtDate` share 3.
    const char* tag;
    int32_t field;
    const char* label;
    // Marks a field that gets one of the large address boxes and the look's fill behind its label.
    bool address = false;
    bool rightAligned = false;
};

// Table columns: print field number, label, width in points.
struct ColumnDef {
    const char* tag;
    int32_t field;
    const char* label;
    // In a finished table this is exact for most columns, but the description grows to use up
    // spare width and the last column ends at the table's right edge.
    double width;
    bool rightAligned = false;
    // For a column the form's field list lacks (the progress columns of an invoice).
    const char* dataType = nullptr;
};

const std::vector<HeaderDef>& Headers() {
    // Built once and kept for the life of the program, so the references handed out by `Header`
    // stay valid.
    static const std::vector<HeaderDef> rows = {
        {"date", 1, "Date"},
        {"invNum", 3, "Number"},
        {"billTo", 5, "Bill To", true},
        {"soldTo", 5, "Sold To", true},
        {"shipTo", 7, "Ship To", true},
        {"poNum", 9, "P.O. No."},
        {"terms", 11, "Terms"},
        {"dueDate", 13, "Due Date"},
        {"rep", 15, "Rep"},
        {"shipDate", 17, "Ship"},
        {"shipVia", 19, "Via"},
        {"fob", 21, "F.O.B."},
        {"job", 23, "Project"},
        // The statement prints by its own field numbers.
        {"stmtDate", 3, "Date"},
        {"stmtBillTo", 5, "To", true},
        {"stmtTerms", 7, "Terms"},
        {"stmtAmountDue", 13, "Amount Due", false, true},
        {"stmtAmountEnc", 15, "Amount Enc."},
    };
    return rows;
}

const std::vector<ColumnDef>& Columns() {
    static const std::vector<ColumnDef> rows = {
        {"serviceDate", 40, "Serviced", 60},
        {"item", 42, "Item", 90},
        {"desc", 44, "Description", 200},
        {"clas", 56, "Class", 60},
        {"qty", 60, "Quantity", 55, true},
        {"rate", 64, "Rate", 65, true},
        {"amount", 70, "Amount", 75, true},
        {"estQuantity", 124, "Est Qty", 50, true, "DT_QUANTITY"},
        {"estAmount", 128, "Est Amt", 65, true, "DT_BALANCE"},
        {"prevPercent", 136, "Prior %", 45, true, "DT_PERCENTAGE"},
        {"currPerc", 138, "Curr %", 45, true, "DT_PERCENTAGE"},
        {"stmtLineDate", 16, "Date", 70},
        {"stmtDesc", 18, "Description", 320},
        {"stmtAmount", 26, "Amount", 75, true},
        {"stmtBalance", 28, "Balance", 75, true},
    };
    return rows;
}

const HeaderDef& Header(const QString& tag) {
    for (const HeaderDef& h : Headers())
        if (tag == QLatin1String(h.tag))
            return h;
    // A tag in a column set without a row here is a mistake in the tables, so it stops the build
    // rather than dropping a field from the page.
    throw std::out_of_range("no built-in header field " + tag.toStdString());
}

const ColumnDef& Column(const QString& tag) {
    for (const ColumnDef& c : Columns())
        if (tag == QLatin1String(c.tag))
            return c;
    throw std::out_of_range("no built-in column " + tag.toStdString());
}

// The order of both lists matters: headers fill the page's slots in this order, and columns print
// from left to right in it.
struct ColumnSet {
    QStringList headers;
    QStringList columns;
};

const ColumnSet& SetFor(int formType, const QString& name) {
    static const std::map<std::pair<int, QString>, ColumnSet> sets = {
        {{1, "product"},
         {{"date", "invNum", "billTo", "shipTo", "poNum", "terms", "rep", "shipDate", "shipVia", "fob"},
          {"qty", "item", "desc", "rate", "amount"}}},
        {{1, "service"},
         {{"date", "invNum", "billTo", "poNum", "terms", "job"}, {"item", "qty", "desc", "rate", "amount"}}},
        {{1, "professional"},
         {{"date", "invNum", "billTo", "terms", "dueDate"}, {"serviceDate", "item", "desc", "amount"}}},
        {{1, "packing"}, {{"date", "invNum", "billTo", "shipTo", "shipVia"}, {"item", "desc", "qty"}}},
        {{1, "progress"},
         {{"date", "invNum", "billTo", "poNum", "terms", "job"},
          {"item", "desc", "estQuantity", "estAmount", "prevPercent", "currPerc", "amount"}}},
        {{2, "standard"}, {{"date", "invNum", "billTo", "job"}, {"item", "desc", "qty", "rate", "amount"}}},
        {{3, "product"}, {{"date", "invNum", "soldTo"}, {"item", "desc", "qty", "rate", "amount"}}},
        {{3, "service"}, {{"date", "invNum", "soldTo"}, {"item", "desc", "qty", "rate", "amount"}}},
        {{3, "professional"}, {{"date", "invNum", "soldTo"}, {"serviceDate", "item", "desc", "amount"}}},
        {{4, "product"},
         {{"date", "invNum", "billTo", "shipTo", "poNum"}, {"item", "desc", "qty", "rate", "amount"}}},
        {{4, "service"}, {{"date", "invNum", "billTo", "poNum"}, {"item", "desc", "qty", "rate", "amount"}}},
        {{4, "professional"}, {{"date", "invNum", "billTo"}, {"serviceDate", "item", "desc", "amount"}}},
        {{5, "standard"},
         {{"date", "invNum", "billTo", "shipTo"}, {"item", "desc", "qty", "rate", "amount"}}},
        {{6, "standard"},
         {{"stmtDate", "stmtTerms", "stmtBillTo", "stmtAmountDue", "stmtAmountEnc"},
          {"stmtLineDate", "stmtDesc", "stmtAmount", "stmtBalance"}}},
    };
    // `at` throws for a pair that is not listed. A set name is valid only together with its form
    // type: "packing" exists for type 1 but not for type 3.
    return sets.at({formType, name});
}

QString Title(int formType) {
    // Indexed directly by form type, with an empty entry at 0 so that types 1 to 6 need no offset.
    // The caller must pass a value within that range.
    static const char* const titles[] = {
        "", "Invoice", "Estimate", "Sales Receipt", "Credit Memo", "Purchase Order", "Statement"};
    return QString::fromLatin1(titles[formType]);
}

// A look: the face, the title's size, the fill of the address labels and the table, boxes drawn, labels
// printed.
struct Look {
    QString font;
    double titleSize;
    // Without a value, no fill is set at all, which differs from filling with white.
    std::optional<QColor> fill;
    bool boxes;
    bool labels;
};

// The returned reference points into a static map, which lets `LayoutBuilder` keep it without a
// copy. An unknown name throws.
const Look& LookNamed(const QString& name) {
    static const std::map<QString, Look> looks = {
        {"traditional", {"Times", 20, std::nullopt, true, true}},
        {"standard", {"Helvetica", 20, std::nullopt, true, true}},
        {"simple", {"Helvetica", 18, std::nullopt, false, true}},
        {"modern", {"Helvetica-Light", 24, QColor::fromRgbF(0.9f, 0.9f, 0.9f), false, true}},
        {"color", {"Helvetica", 20, QColor::fromRgbF(0.75f, 0.85f, 1.0f), true, true}},
        {"preprinted", {"Helvetica", 20, std::nullopt, false, false}},
        {"design-blue", {"Helvetica", 22, QColor::fromRgbF(0.8f, 0.88f, 1.0f), true, true}},
        {"design-green", {"Helvetica", 22, QColor::fromRgbF(0.82f, 0.95f, 0.82f), true, true}},
        {"design-warm", {"Helvetica", 22, QColor::fromRgbF(1.0f, 0.88f, 0.8f), true, true}},
        {"design-grey", {"Helvetica", 22, QColor::fromRgbF(0.88f, 0.88f, 0.88f), true, true}},
    };
    return looks.at(name);
}

constexpr int32_t kCompanyName = 83, kCompanyAddress = 85, kCompanyPhone = 87;
constexpr int32_t kTotal = 81, kBalanceDue = 101, kCustomerMessage = 75;
constexpr int32_t kStatementAmountDue = 41;
constexpr double kLineWidth = 0.5;
constexpr double kBodySize = 10;
// A text area is never less tall than this on the designer's page.
constexpr double kMinTextHeight = 15;

struct AgingBox {
    int32_t field;
    const char* label;
};
// Six boxes of 90 points make 540, the width of the item table, so another entry here would need
// narrower boxes in `PlaceFooter`.
constexpr AgingBox kAging[] = {{31, "Current"},
                               {33, "1-30 Days Past Due"},
                               {35, "31-60 Days Past Due"},
                               {37, "61-90 Days Past Due"},
                               {39, "Over 90 Days Past Due"},
                               {kStatementAmountDue, "Amount Due"}};

// One printed field as the layout places it: a label rectangle (none for a field printed without one)
// over or beside the data rectangle.
struct Placement {
    int32_t field = 0;
    QString label;
    // Its absence makes the field data-only. If its top equals that of `dataRect`, the pair is
    // treated as side by side, otherwise as label over data.
    std::optional<QRectF> labelRect;
    QRectF dataRect;
    double labelSize = 9;
    int labelAlignment = 0;
    int dataAlignment = 0;
    bool labelBoxed = false;
    bool dataBoxed = false;
    std::optional<QColor> labelFill;
};

// Sets only the face and size; the other attributes keep their defaults.
TextAttributes Face(const QString& font, double size) {
    TextAttributes a;
    a.fontName = font;
    a.fontSize = size;
    return a;
}

// A text area's text emptied with its font kept, so that the main program prints it in that face.
void EmptyWithFont(SKTTextArea& area, const QString& font, double size) {
    // The font travels with the attributed text, so a single space carries it in before the plain
    // empty string removes the characters.
    area.setContents(AttributedText{QStringLiteral(" "), Face(font, size)});
    area.setContents(QString());
}

// Shared by labels, data and table columns so that they look alike. Alignment 2 is the one used
// for right-aligned values and 0 is the usual one.
void StyleArea(SKTTextArea& area, bool boxed, int alignment) {
    area.setFraming(boxed);
    area.setLineWidth(kLineWidth);
    area.setHorizontalAlignment(alignment);
    area.setVerticalAlignment(0);
}

class LayoutBuilder {
public:
    // Both arguments are held by reference and must outlive the builder.
    LayoutBuilder(SKTDrawDocument& doc, const Look& look) : m_doc(doc), m_look(look) {}

    void printed(const Placement& p);
    void title(const QString& text);
    // `down`: how far the header fields under the addresses push the table and the rule above it.
    void table(const QStringList& tags, double down);
    void rule(double down);
    std::vector<PlacedField>& placed() { return m_placed; }

private:
    DataField* columnField(const ColumnDef& c);

    // Fields are switched on and graphics inserted directly in this document; the builder does not
    // own it.
    SKTDrawDocument& m_doc;
    const Look& m_look;
    std::vector<PlacedField> m_placed;
};

// Works in two stages: the field's settings are fixed first, then printing is switched on, which
// makes the graphic that is moved and styled. The field must already be in the form's list,
// otherwise this throws.
void LayoutBuilder::printed(const Placement& p) {
    DataField* d = m_doc.fieldWithNumber(p.field);
    if (!d)
        throw std::out_of_range("no field " + std::to_string(p.field) + " in the form's list");
    d->setLabel(p.label);
    // Label sizes and the side-by-side setting are written only when there is a label rectangle; a
    // data-only field has no use for them.
    d->setdataOnly(!p.labelRect);
    d->setUnframed(false);
    if (p.labelRect) {
        d->setLabelWidth(int(p.labelRect->width()));
        d->setLabelHeight(int(p.labelRect->height()));
        // An exact comparison is enough because both tops come from the same number. The total has
        // 680 for both and stands side by side; an address has 150 and 165 and stands stacked.
        d->setSide2Side(p.labelRect->top() == p.dataRect.top());
    }
    d->setDataWidth(int(p.dataRect.width()));
    d->setDataHeight(int(p.dataRect.height()));
    // Printing goes on after the sizes, so that the graphic is made from them rather than from the
    // field's earlier values.
    d->setPrint(true);
    // The new graphic is expected at the front of the list. The check below catches a field that
    // made none, or a different graphic in front, before the wrong one is moved.
    auto* field = dynamic_cast<PrintedField*>(m_doc.graphics().front().get());
    if (!field || field->fieldNumber() != p.field)
        throw std::logic_error("the printed field was not made");
    const QPointF origin = p.labelRect ? p.labelRect->topLeft() : p.dataRect.topLeft();
    // Moves by the difference between the wanted and the present corner, so the result does not
    // depend on where the graphic was first put.
    field->moveBy(origin - field->bounds().topLeft());
    if (SKTTextArea* label = field->getLabelField()) {
        StyleArea(*label, p.labelBoxed, p.labelAlignment);
        label->setContents(AttributedText{p.label, Face(m_look.font, p.labelSize)});
        if (p.labelFill) {
            label->setFillColor(*p.labelFill);
            label->setDrawsFill(true);
        }
    }
    SKTTextArea* data = field->getDataField();
    StyleArea(*data, p.dataBoxed, p.dataAlignment);
    EmptyWithFont(*data, m_look.font, kBodySize);
    // Recorded after the move, so the rectangle is the final position on the page. It covers the
    // data only, not the label.
    m_placed.push_back({p.field, data->bounds()});
}

// The title is a free text area, not a printed field, so it never appears in the list of placed
// fields. Its right edge at 576 lines up with that of the table.
void LayoutBuilder::title(const QString& text) {
    auto t = std::make_shared<SKTTextArea>();
    t->setBounds(QRectF(380, 36, 196, 28));
    t->setisALabel(false);
    t->setFraming(false);
    t->setLineWidth(kLineWidth);
    t->setContents(AttributedText{text, Face(m_look.font, m_look.titleSize)});
    t->setHorizontalAlignment(2);
    t->setVerticalAlignment(0);
    m_doc.insertGraphic(t, 0);
}

// The item table: its columns edge to edge from the left, the description taking what the others leave
// of the table's width (the last column when there is none), so that each figure column keeps its own
// width. A heading stands as its column's values do: over the start of a text, over the end of a figure.
void LayoutBuilder::table(const QStringList& tags, double down) {
    // All columns are switched on before the table is fetched, and ordering waits until the table
    // holds them all.
    for (const QString& tag : tags) {
        const ColumnDef& c = Column(tag);
        DataField* d = columnField(c);
        d->setLabel(QString::fromLatin1(c.label));
        d->setPrint(true);
    }
    Table* t = m_doc.getTheTable();
    // The table takes its columns in the palette's order; the layout's order is the one printed.
    for (int i = 0; i < int(tags.size()); ++i) {
        // The order is read afresh in each pass because the previous move shifted the other
        // columns. If the table stands as item, desc, qty and the tags say item, qty, desc, the
        // pass for 1 moves qty from 2 to 1; earlier positions are already settled.
        const std::vector<int32_t> now = t->columnFieldNumbers();
        const auto at = std::find(now.begin(), now.end(), Column(tags[i]).field);
        t->moveColumn(int(at - now.begin()), i);
    }
    // The height shrinks by as much as the top moves down, which keeps the bottom at 670, above
    // the footer that starts at 676.
    const QRectF bounds(36, 250 + down, 540, 420 - down);
    // The qualified calls run the base class versions and bypass an override in `Table`; the
    // columns get their own bounds below.
    t->SKTGraphic::setBounds(bounds);
    t->SKTGraphic::setFraming(m_look.boxes);
    t->SKTGraphic::setLineWidth(kLineWidth);
    if (m_look.fill) {
        t->SKTGraphic::setFillColor(*m_look.fill);
        t->SKTGraphic::setDrawsFill(true);
    }
    // From here on, table columns and tags are paired by index, so the table has to hold exactly
    // the columns named in `tags`.
    const int columns = t->numberOfColumns();
    int filling = columns - 1;
    double given = 0;
    for (int i = 0; i < columns; ++i) {
        // Sums the nominal widths to find the spare room. For the product invoice 55 + 90 + 200 +
        // 65 + 75 is 485, leaving 55, and the description becomes 255 wide.
        given += Column(tags[i]).width;
        if (tags[i] == QLatin1String("desc") || tags[i] == QLatin1String("stmtDesc"))
            filling = i;
    }
    double x = bounds.left();
    for (int i = 0; i < columns; ++i) {
        const ColumnDef& c = Column(tags[i]);
        // The last column is measured to the right edge instead of by its own width, so the
        // columns end flush with the table. The `max` keeps the description from falling below its
        // nominal width when the columns add up to more than the table.
        const double w = i + 1 == columns ? bounds.right() - x
                         : i == filling   ? c.width + std::max(0.0, bounds.width() - given)
                                          : c.width;
        SKTTextArea* heading = t->getOneColumnLabel(i);
        SKTTextArea* body = t->getOneColumnBody(i);
        heading->setBounds(QRectF(x, bounds.top(), w, 16));
        // The body is one line tall although the table reaches much further down, so its recorded
        // rectangle describes the first line, not the whole column.
        body->setBounds(QRectF(x, bounds.top() + 16, w, kMinTextHeight));
        StyleArea(*heading, false, c.rightAligned ? 2 : 0);
        StyleArea(*body, false, c.rightAligned ? 2 : 0);
        heading->setContents(AttributedText{QString::fromLatin1(c.label), Face(m_look.font, 9)});
        EmptyWithFont(*body, m_look.font, kBodySize);
        m_placed.push_back({c.field, body->bounds()});
        x += w;
    }
}

// A column the field list lacks joins it as a copy of the amount column under its own number and tag.
DataField* LayoutBuilder::columnField(const ColumnDef& c) {
    // A field already in the list is used as it is, so the copy is made at most once for each
    // number.
    if (DataField* d = m_doc.fieldWithNumber(c.field))
        return d;
    const DataField* amount = m_doc.fieldWithNumber(70);
    // Only columns with a `dataType` may be added. Without one, or without an amount field to copy
    // from, the form cannot supply the column and the build stops.
    if (!c.dataType || !amount)
        throw std::out_of_range("no column " + std::to_string(c.field) + " in the form's list");
    // Starting from the amount's dictionary supplies the settings not overwritten below. Number,
    // label, tag, type and widths must be replaced, or the copy would still pass for the amount.
    QVariantMap dict = amount->dataDict();
    dict.insert(QStringLiteral("PrintFieldNum"), qint64(c.field));
    dict.insert(QStringLiteral("label"), QString::fromLatin1(c.label));
    // The tag is also what lets `Build` show the column on the entry screen, since fields with an
    // empty tag are skipped there.
    dict.insert(QStringLiteral("screenEntryTag"), QString::fromLatin1(c.tag));
    dict.insert(QStringLiteral("dataType"), QString::fromLatin1(c.dataType));
    dict.insert(QStringLiteral("dataWidth"), qint64(c.width));
    dict.insert(QStringLiteral("labelWidth"), qint64(c.width));
    std::vector<DataFieldPtr> fields = m_doc.formFields();
    fields.push_back(std::make_shared<DataField>(dict, &m_doc));
    m_doc.setFormFields(std::move(fields));
    // Looked up again by number, so that the caller works on the field the document now holds.
    return m_doc.fieldWithNumber(c.field);
}

void LayoutBuilder::rule(double down) {
    auto line = std::make_shared<SKTLine>();
    // The rule lies ten points above the table, which starts at 250, and moves down by the same
    // amount.
    line->setBounds(QRectF(36, 240 + down, 540, 0));
    line->setLineWidth(1);
    m_doc.insertGraphic(line, 0);
}

// The address boxes: label and data, side by side under the company's block.
QRectF AddressBox(const QString& tag) {
    // Only `shipTo` goes to the right; the other address tags share the left box, so a set can
    // hold just one of them. The boxes span 36 to 276 and 300 to 540.
    const double left = tag == QLatin1String("shipTo") ? 300 : 36;
    return QRectF(left, 150, 240, 85);
}

// The header fields stand two to a row at the top right; a field whose box would meet an address box
// goes, with those after it, into rows of at most five across the page under the addresses. Answers how
// far those rows push the table down.
double PlaceHeaders(LayoutBuilder& b, const Look& look, const QStringList& tags) {
    constexpr double kRowHeight = 34, kAcrossTop = 244, kAcrossWidth = 540;
    constexpr int kAcrossPerRow = 5;
    // Collected before anything is placed, because an address may come later in the tags than a
    // field whose box would run into it.
    std::vector<QRectF> addresses;
    for (const QString& tag : tags)
        if (Header(tag).address)
            addresses.push_back(AddressBox(tag));
    const auto meetsAnAddress = [&addresses](const QRectF& box) {
        return std::any_of(addresses.begin(), addresses.end(),
                           [&box](const QRectF& a) { return a.intersects(box); });
    };
    double x = 380, y = 80;
    QStringList across;
    // The label across the box's top, the data under it.
    const auto place = [&](const HeaderDef& h, const QRectF& box) {
        Placement p;
        p.field = h.field;
        p.label = QString::fromLatin1(h.label);
        p.labelBoxed = p.dataBoxed = look.boxes;
        // The label takes the top 15 points and the data the rest: 16 in an ordinary 31-point box,
        // 70 in an address box of 85.
        p.labelRect = QRectF(box.left(), box.top(), box.width(), kMinTextHeight);
        p.dataRect =
            QRectF(box.left(), box.top() + kMinTextHeight, box.width(), box.height() - kMinTextHeight);
        p.dataAlignment = h.rightAligned ? 2 : 0;
        if (h.address)
            p.labelFill = look.fill;
        b.printed(p);
    };
    for (const QString& tag : tags) {
        const HeaderDef& h = Header(tag);
        if (h.address) {
            place(h, AddressBox(tag));
            continue;
        }
        const QRectF box(x, y, 98, kMinTextHeight + 16);
        // Once one field has gone across, the later ones follow even if they would fit, which
        // keeps the printed order equal to that of the tags. On the product invoice the third row
        // spans 148 to 179 and meets the `shipTo` box from 150, so rep, shipDate, shipVia and fob
        // go across.
        if (!across.isEmpty() || meetsAnAddress(box)) {
            across << tag;
            continue;
        }
        place(h, box);
        x += 98;
        // Two slots make a row: x goes from 380 to 478, which stays, then to 576, which wraps to
        // the next row.
        if (x > 480) {
            x = 380;
            y += kRowHeight;
        }
    }
    // Fewer than five fields share the whole width, so four get 135 points each. With none this is
    // zero, but the loop that divides by it does not run.
    const qsizetype perRow = std::min<qsizetype>(across.size(), kAcrossPerRow);
    for (qsizetype i = 0; i < across.size(); ++i) {
        const double width = kAcrossWidth / double(perRow);
        place(Header(across[i]),
              QRectF(36 + double(i % kAcrossPerRow) * width,
                     kAcrossTop + double(i / kAcrossPerRow) * kRowHeight, width, kMinTextHeight + 16));
    }
    // Rounds up, so one to five fields count as one row and six as two. Without fields across the
    // result is 0 and the table stays at its usual height.
    const qsizetype rows = (across.size() + kAcrossPerRow - 1) / kAcrossPerRow;
    return double(rows) * (kRowHeight + 6);
}

// Statements get the row of aging boxes and return early; the other forms get a total and a
// customer message, and invoices a balance as well.
void PlaceFooter(LayoutBuilder& b, const Look& look, int formType) {
    if (formType == kStatement) {
        double x = 36;
        for (const AgingBox& a : kAging) {
            Placement p;
            p.field = a.field;
            p.label = QString::fromLatin1(a.label);
            p.labelRect = QRectF(x, 676, 90, kMinTextHeight);
            p.dataRect = QRectF(x, 691, 90, 16);
            p.labelSize = 8;
            p.labelAlignment = 1;
            p.dataAlignment = 2;
            p.labelBoxed = p.dataBoxed = look.boxes;
            b.printed(p);
            x += 90;
        }
        return;
    }
    Placement total;
    total.field = kTotal;
    total.label = QStringLiteral("Total");
    total.labelRect = QRectF(420, 680, 70, 18);
    total.dataRect = QRectF(490, 680, 86, 18);
    total.labelSize = 11;
    total.labelAlignment = 2;
    total.dataAlignment = 2;
    // Only the amount is boxed here, unlike the header fields and aging boxes, where the label is
    // boxed too.
    total.dataBoxed = look.boxes;
    b.printed(total);
    if (formType == kInvoice) {
        // Copied from the total to share its sizes, alignment and box; number, label and both
        // rectangles have to be set anew. The data keeps its left edge at 490, so the two amounts
        // line up.
        Placement balance = total;
        balance.field = kBalanceDue;
        balance.label = QStringLiteral("Balance Due");
        balance.labelRect = QRectF(400, 700, 90, 18);
        balance.dataRect = QRectF(490, 700, 86, 18);
        b.printed(balance);
    }
    // The customer message prints under its own number (the main program fills 93 with the web site).
    Placement message;
    message.field = kCustomerMessage;
    // With no label rectangle the message prints as data only. It ends at 366, clear of the
    // balance label that starts at 400.
    message.dataRect = QRectF(36, 680, 330, 36);
    b.printed(message);
}

struct Built {
    std::unique_ptr<SKTDrawDocument> doc;
    std::vector<PlacedField> placed;
};

Built Build(const BuiltInLayout& layout) {
    // Set and look are resolved first, so an unknown name throws before a document is made.
    const ColumnSet& set = SetFor(layout.formType, layout.columnSet);
    const Look& look = LookNamed(layout.look);
    Built out{std::make_unique<SKTDrawDocument>(layout.formType), {}};
    // The document lives on the heap, so this reference and the fields' pointers to it stay good
    // when `out` is moved to the caller.
    SKTDrawDocument& doc = *out.doc;
    doc.setFormName(Title(layout.formType));
    doc.setPrintLabelState(look.labels);
    doc.setStatusStampState(1);
    LayoutBuilder b(doc, look);
    for (const auto& [field, rect] : {std::pair{kCompanyName, QRectF(36, 36, 300, 16)},
                                      std::pair{kCompanyAddress, QRectF(36, 54, 300, 60)},
                                      std::pair{kCompanyPhone, QRectF(36, 116, 200, kMinTextHeight)}}) {
        Placement p;
        p.field = field;
        // The label is kept on the field even though these three print without one.
        p.label = doc.defaultLabelForFieldID(field);
        p.dataRect = rect;
        b.printed(p);
    }
    b.title(Title(layout.formType));
    // Has to run before the table and the rule, which both depend on `down`. For the product
    // invoice it is 40: one row of 34 plus a gap of 6.
    const double down = PlaceHeaders(b, look, set.headers);
    b.table(set.columns, down);
    PlaceFooter(b, look, layout.formType);
    b.rule(down);
    // The entry screen shows the layout's fields and columns.
    std::vector<int32_t> shown;
    for (const QString& tag : set.headers)
        shown.push_back(Header(tag).field);
    for (const QString& tag : set.columns)
        shown.push_back(Column(tag).field);
    for (int32_t n : shown)
        if (DataField* d = doc.fieldWithNumber(n); d && !d->screenEntryTag().isEmpty())
            d->setShowScreenEntry(true);
    // Building used the same calls as editing. Clearing the history and marking the document clean
    // keep a new template from offering to undo its own construction or counting as changed.
    doc.undoManager().clear();
    doc.markClean();
    out.placed = std::move(b.placed());
    return out;
}

// Keyed archives in their binary form, nested ones too: the XML form of a page's archives is many times
// larger, and both forms read alike.
QVariant Compacted(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QVariantMap: {
        QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            *it = Compacted(*it);
        return map;
    }
    case QMetaType::QVariantList: {
        QVariantList list = v.toList();
        for (QVariant& item : list)
            item = Compacted(item);
        return list;
    }
    case QMetaType::QByteArray: {
        const QByteArray data = v.toByteArray();
        // Data that does not begin as XML is left alone, which covers archives already in binary
        // form.
        if (!data.startsWith("<?xml"))
            return v;
        const QVariant archive = ReadPropertyList(data);
        // An XML property list counts as an archive only if it has the `$archiver` key. Other
        // lists, and text that could not be read as a map, keep their original bytes.
        if (!archive.toMap().contains(QStringLiteral("$archiver")))
            return v;
        // The contents are converted before the outer archive is written, so archives nested
        // inside it become binary too. If writing gives nothing, the original is kept and no data
        // is lost.
        const QByteArray binary = WriteBinaryPropertyList(Compacted(archive));
        return binary.isEmpty() ? v : QVariant(binary);
    }
    default:
        return v;
    }
}

} // namespace

QString BuiltInLayout::fileName() const {
    // Type, set and look together identify a layout, for example "1-service-modern.plist". Records
    // with the same three parts share one name.
    return QStringLiteral("%1-%2-%3.plist").arg(formType).arg(columnSet, look);
}

const std::map<int32_t, BuiltInLayout>& BuiltInRecords() {
    // The lambda runs once, on the first call; later calls return the same map, so references into
    // it stay valid.
    static const std::map<int32_t, BuiltInLayout> records = [] {
        std::map<int32_t, BuiltInLayout> r;
        const std::pair<int, const char*> legacy[] = {
            {1, "product"},      {1, "professional"}, {1, "service"}, {1, "product"},  {2, "standard"},
            {3, "product"},      {3, "professional"}, {3, "service"}, {3, "product"},  {4, "product"},
            {4, "professional"}, {4, "service"},      {4, "product"}, {6, "standard"}, {5, "standard"}};
        for (int i = 0; i < 15; ++i)
            r[i + 1] = {legacy[i].first, QString::fromLatin1(legacy[i].second),
                        QStringLiteral("traditional")};
        struct Current {
            int32_t rec;
            int type;
            const char* set;
            const char* look;
        };
        static const Current current[] = {
            {20, 1, "product", "standard"},        {21, 1, "service", "standard"},
            {22, 1, "professional", "standard"},   {23, 1, "service", "simple"},
            {24, 1, "service", "modern"},          {25, 1, "service", "color"},
            {26, 1, "product", "preprinted"},      {27, 1, "service", "preprinted"},
            {28, 1, "professional", "preprinted"}, {29, 1, "packing", "standard"},
            {30, 4, "product", "standard"},        {31, 4, "service", "standard"},
            {32, 4, "professional", "standard"},   {33, 4, "service", "simple"},
            {34, 4, "service", "modern"},          {35, 4, "service", "color"},
            {36, 3, "product", "standard"},        {37, 3, "service", "standard"},
            {38, 3, "professional", "standard"},   {39, 3, "service", "simple"},
            {40, 3, "service", "modern"},          {41, 3, "service", "color"},
            {42, 6, "standard", "standard"},       {43, 6, "standard", "simple"},
            {44, 6, "standard", "modern"},         {45, 6, "standard", "color"},
            {46, 6, "standard", "preprinted"},     {47, 5, "standard", "standard"},
            {48, 5, "standard", "simple"},         {49, 5, "standard", "modern"},
            {50, 5, "standard", "color"},          {51, 2, "standard", "standard"},
            {52, 2, "standard", "simple"},         {53, 2, "standard", "modern"},
            {54, 2, "standard", "color"},          {99, 1, "progress", "standard"}};
        for (const Current& c : current)
            r[c.rec] = {c.type, QString::fromLatin1(c.set), QString::fromLatin1(c.look)};
        // Indexed by form type with an unused entry at 0. Each name must exist for its type in
        // `SetFor`, because these records are resolved only when a document is built.
        static const char* const defaultSet[] = {"",        "service",  "standard", "service",
                                                 "service", "standard", "standard"};
        static const char* const designs[] = {"design-blue", "design-green", "design-warm", "design-grey"};
        // Six types with 20 designs each fill records 100 to 219. The number is 100 + (type - 1) *
        // 20 + design, so 143 is type 3, design 3: the service set in "design-grey". The four
        // looks repeat five times for each type.
        int32_t n = 100;
        for (int type = 1; type <= 6; ++type)
            for (int design = 0; design < 20; ++design)
                r[n++] = {type, QString::fromLatin1(defaultSet[type]),
                          QString::fromLatin1(designs[design % 4])};
        return r;
    }();
    return records;
}

std::vector<PlacedField> BuiltInPlacedFields(const BuiltInLayout& layout) {
    // Builds a whole document for the rectangles alone and then discards it; the result holds
    // plain numbers and rectangles, so nothing refers to the lost document.
    return Build(layout).placed;
}

std::unique_ptr<SKTDrawDocument> MakeBuiltInDocument(const BuiltInLayout& layout) {
    // Each call makes a new document owned by the caller, so changes to one do not reach later
    // ones.
    return Build(layout).doc;
}

QByteArray BuiltInTemplateText(const BuiltInLayout& layout) {
    const std::unique_ptr<SKTDrawDocument> doc = MakeBuiltInDocument(layout);
    const QByteArray text = doc->documentDataForSaving();
    // The saved text is read back into a map so that one entry can be replaced without touching
    // the rest.
    QVariantMap plist = ReadPropertyList(text).toMap();
    // An unreadable or empty list yields an empty array, which callers must take as failure.
    if (plist.isEmpty())
        return QByteArray();
    QVariantList fields = doc->ScreenEntryFieldList();
    // The title is not among the document's data fields, so its entry is appended by hand to the
    // list for the entry screen.
    fields.append(QVariantMap{{QStringLiteral("FieldTag"), QStringLiteral("title")},
                              {QStringLiteral("FieldLabel"), Title(layout.formType)}});
    // Inserted under the key the list is stored by, replacing a value already there. This comes
    // before `Compacted`, so the new archive is converted along with the others.
    plist.insert(QStringLiteral("ScreenEntryFieldList"), ArchivedData(fields));
    return WritePropertyList(Compacted(plist));
}

} // namespace designer
