// A line-item grid in a window of its own, drawn by the grid through a host view, with one open row (its
// cell editors are line edits over the row) and a footer total; photographed for review. Under the virtual
// display (tests labelled screenshot) the picture goes to screenshots/ in the build folder.

#include "controls/LineItemTable.h"

#include "FormTestSupport.h"
#include "controls/FieldText.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// One row of the grid. The column bindings name these members, and the row prototype is built on
// this type, which is how the procedure gets a typed row to fill.
struct ShotLine {
    QString description;
    BalType amount;
};

// The record behind the footer, apart from the rows; the grid's procedure hands over its address
// when the footer is built.
struct ShotTotals {
    BalType total;
};

// The view the grid draws in: its paint event gives the grid the drawing focus.
class HostView : public QWidget, public ListObjView {
public:
    // The qualified call matters: an unqualified isHidden() here would call this override again
    // without end.
    bool isHidden() const override { return QWidget::isHidden(); }
    void setHidden(bool h) override { QWidget::setHidden(h); }
    // A null rectangle asks for the whole view. Others are widened to whole pixels, so a
    // fractional edge is repainted too.
    void setNeedsDisplay(const QRectF& r) override { r.isNull() ? update() : update(r.toAlignedRect()); }
    bool isWindowKey() const override { return isActiveWindow(); }
    void makeFirstResponder() override { setFocus(); }
    void focusRingNeedsDisplay() override { update(); }
    // Not owned. It stays null until the table exists and is cleared before the table goes;
    // painting in between draws just the white ground.
    PeloraTable* table = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // Declared after the painter, so the focus is given up before the painter ends.
        DrawFocusScope focus(painter, this);
        if (table)
            TableDraw(table, QRectF(event->rect()));
    }
};

// The grid's scroll bar, a plain scroll bar widget of the host view.
class ShotScrollBar : public ListScrollBar {
public:
    // The parent widget owns the bar and deletes it; this class keeps a plain pointer.
    explicit ShotScrollBar(QWidget* parent) : bar_(new QScrollBar(Qt::Vertical, parent)) {}
    // The range is set before the value because QScrollBar clamps a value to its current range. A
    // maximum of 0, where nothing can scroll, leaves the bar visible but disabled.
    void setRange(int32_t maximum, int32_t viewSize, int32_t position) override {
        bar_->setRange(0, maximum);
        bar_->setPageStep(viewSize);
        bar_->setValue(position);
        bar_->setEnabled(maximum > 0);
    }
    void setPosition(int32_t position) override { bar_->setValue(position); }
    QRectF frame() const override { return bar_->geometry(); }
    void setFrame(const QRectF& f) override { bar_->setGeometry(f.toAlignedRect()); }
    void setVisible(bool v) override { bar_->setVisible(v); }
    double scrollerWidth() const override { return 15; }
    // Hides the bar but leaves the widget to its parent.
    void close() override { bar_->hide(); }

private:
    QScrollBar* bar_;
};

// A cell editor or footer object shown by a child widget of the host view.
class WidgetCell : public FormObj {
public:
    // The widget starts hidden and appears on a show or reveal message.
    WidgetCell(const FormObjInit& init, QWidget* widget) : FormObj(init), widget_(widget) { widget_->hide(); }
    // Deleting a child widget also takes it off its parent's list, so the view does not delete it
    // again. The cell must therefore go before the view does.
    ~WidgetCell() override { delete widget_; }
    FormWord objProc(int16_t message, FormWord d1, FormWord, FormWord) override {
        switch (message) {
        case kObjShow:
        case kObjReveal:
            widget_->show();
            return 0;
        case kObjHide:
        case kObjObscure:
            widget_->hide();
            return 0;
        case kObjSetPosition:
            // The message word carries the address of a QRectF, which is read during the call and
            // not kept.
            widget_->setGeometry(reinterpret_cast<const QRectF*>(d1)->toAlignedRect());
            return 0;
        case kObjRefresh:
            refreshText();
            return 1;
        case kObjIsSelectable:
            // Line edits can take the focus; a label answers 0.
            return qobject_cast<QLineEdit*>(widget_) ? 1 : 0;
        case kObjSelect:
        case kObjSetFocus:
            widget_->setFocus();
            tellProc(25);
            return 0;
        default:
            return 0;
        }
    }
    // Puts the bound value into a line edit as formatted text. A missing value, or one that cannot
    // be formatted, empties the edit, so no old text stays behind. Labels are left as they are.
    void refreshText() {
        if (!dataBinder())
            return;
        FieldFormat format;
        // The low byte of the style is the field type; the higher bits are dropped, so a style of
        // 0x10B would give type 11.
        format.fieldType = int16_t(style() & 0xFF);
        const auto value = dataBinder()->value();
        const QString text = value ? BuildTypedFieldString(*value, format).value_or(QString()) : QString();
        if (auto* edit = qobject_cast<QLineEdit*>(widget_))
            edit->setText(text);
    }

private:
    QWidget* widget_;
};

TEST(LineItemTableShotTest, OneOpenRowAndAFooterTotal) {
    InitFormEngineOnce();
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    ScriptedFormWindowHost host;
    ScopedFormWindowHost scopedHost{&host};

    HostView view;
    // The grid draws in the drawing layer's plain font; its editors show the same.
    view.setFont(CQ_fontWithPeloraID(CQ_GetPeloraFontPlain()).value_or(view.font()));
    view.setWindowTitle(QStringLiteral("Line items"));
    view.resize(420, 220);
    host.key = &view;
    host.main = &view;
    // The creators are shared beyond this test, so the ones replaced are kept in the order of the
    // kinds and put back in that order at the end.
    std::vector<FormObjCreator> previous;
    for (int16_t kind : {kFOEdit, kFOLabel})
        previous.push_back(
            SetFormObjCreator(kind, [&view, kind](const FormObjInit& init, const FormObjParams& params) {
                QWidget* widget = nullptr;
                // The kind decides which parameter type is read: std::get on the other one would
                // throw.
                if (kind == kFOLabel) {
                    auto* label = new QLabel(std::get<FOLabelParams>(params).title, &view);
                    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    widget = label;
                } else {
                    auto* edit = new QLineEdit(&view);
                    edit->setFont(view.font());
                    edit->setFrame(false);
                    edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #6f9bd8; }"));
                    if (std::get<FOEditParams>(params).just == 2)
                        edit->setAlignment(Qt::AlignRight);
                    widget = edit;
                }
                return std::make_shared<WidgetCell>(init, widget);
            }));

    // The amounts add up to 1200.00 + 86.40 + 19.95 = 1306.35, the figure written into the totals
    // below; nothing here computes it.
    std::vector<ShotLine> rows = {{QStringLiteral("Consulting, March"), DollarType(1200, 0, true)},
                                  {QStringLiteral("Travel"), DollarType(86, 40, true)},
                                  {QStringLiteral("Printing"), DollarType(19, 95, true)}};
    ShotTotals totals{DollarType(1306, 35, true)};
    const std::vector<TableBinding> columns = {
        {1, FODataBinder::dataBinderWithData(&ShotLine::description, "description", 31)},
        {11, FODataBinder::dataBinderWithData(&ShotLine::amount, "amount")}};
    const std::vector<TableBinding> footer = {
        {11, FODataBinder::dataBinderWithData(&ShotTotals::total, "total")}};

    PeloraTableCreate c;
    // The footer is loaded under the same number, in the build message below.
    c.resID = 32022;
    c.window = &view;
    c.tableRect = QRectF(10, 10, 0, 200); // as wide as the columns want
    c.rowPrototype = std::make_unique<TableRow<ShotLine>>();
    c.view = &view;
    c.font = view.font();
    c.scrollBar = [&view](TFWindowRef, uint32_t) { return std::make_unique<ShotScrollBar>(&view); };
    // Captures by reference: the rows, totals and bindings must outlive the table, which holds
    // this procedure.
    c.proc = [&](PeloraTable* t, int16_t m, int16_t part, FormWord p, FormWord q) -> FormWord {
        switch (m) {
        case TableMsg::kBuild:
            // The build message comes for the body and for the footer, told apart by the part. The
            // answer is that of the setup call, so a failure there reaches the grid.
            return part == TablePart::kBody ? TableSetOffsets(t, int32_t(p), columns)
                                            : TableInitFooter(t, FormDataRef::of(&totals), 32022, footer);
        case TableMsg::kRowCount:
            return FormWord(rows.size());
        case TableMsg::kReadRow:
            // A row past the end is read as a blank line, so the buffer does not keep the previous
            // row's values.
            if (ShotLine* to = TableRowOf<ShotLine>(q))
                *to = size_t(p) < rows.size() ? rows[size_t(p)] : ShotLine{};
            return 0;
        default:
            return 0;
        }
    };
    // The constructor sends the build messages, so the columns and the footer can be checked
    // straight after it.
    auto table = std::make_unique<PeloraTable>(std::move(c));
    view.table = table.get();
    ASSERT_EQ(table->columns(), 2);
    ASSERT_TRUE(table->hFooterForm);
    EXPECT_GT(table->footerRect.height(), 0);
    TableSize(table.get(), table->tableRect);
    FormMgrRefresh(table->hFooterForm.get());

    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Opens the second line, "Travel", with the focus in its first column.
    ASSERT_TRUE(table->selectRow(1, true, -1));
    EXPECT_EQ(table->textRow, 1);
    EXPECT_EQ(table->focusedField, 0);
    // Runs the event loop for a moment so that the pending moves and paints of the editors reach
    // the screen before the picture is taken.
    QTest::qWait(100);

    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    // An unset or empty variable sends the picture to the temporary folder.
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/line_item_table.png");
    ASSERT_TRUE(testsupport::SaveScreenshot(&view, {}, path, true)) << path.toStdString();
    // The frame, and a line of colour 1 along the top of the footer band.
    const QImage image = view.grab().toImage();
    EXPECT_NE(image.pixelColor(10, 100), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(200, int(table->footerRect.top())), QColor(Qt::white));
    EXPECT_TRUE(alerts.shown.isEmpty());

    // Cleared first, so that no paint event can reach a table that is gone.
    view.table = nullptr;
    table.reset();
    int k = 0;
    for (int16_t kind : {kFOEdit, kFOLabel})
        SetFormObjCreator(kind, std::move(previous[size_t(k++)]));
}

} // namespace
