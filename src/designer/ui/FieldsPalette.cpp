/*
 * Builds a tool window that lists a document's fields in six collapsible panes, with a row of
 * status-stamp controls below them. Setting a document first clears the old rows, then makes one
 * row per field. Each row writes switch clicks straight to its field, while the field calls back
 * into the row through callbacks that must be detached before the row is deleted. Layout and saved
 * positions are computed with y upward and converted to Qt's downward y here. The window's place
 * and the panes' open states go to the user defaults on closing and are read back when a palette
 * is built and filled.
 */
#include "designer/ui/FieldsPalette.h"

#include "core/base/UserDefaults.h"
#include "designer/DataField.h"
#include "designer/DesignerTypes.h"
#include "designer/DocumentCommands.h"
#include "designer/FieldsPaletteRules.h"
#include "designer/SKTDrawDocument.h"
#include "designer/ui/DesignerControls.h"
#include "designer/ui/DrawWindow.h"
#include "designer/ui/TemplateDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace designer {

namespace {

// Statement palettes and the others remember separate places, but they share the closed flag and
// the pane states.
const QString kClosedKey = QStringLiteral("fields_palette_closed");
const QString kLocationKey = QStringLiteral("data_field_palette_location");
const QString kStatementLocationKey = QStringLiteral("statement_field_palette_location");
const QString kPaneStatesKey = QStringLiteral("data_field_palette_panes");

UserDefaults& Defaults() {
    return UserDefaults::standardUserDefaults();
}

// The panes' titles by the section they show.
QString PaneTitle(int section) {
    // Indexed by section number, not by pane position, and without a bounds check: section must be
    // 0 to 5.
    static const char* const keys[] = {"FieldsPaneHeader",  "FieldsPaneCustom", "FieldsPaneCustomColumns",
                                       "FieldsPaneColumns", "FieldsPaneFooter", "FieldsPaneCompany"};
    return DesignerString(QLatin1String(keys[section]));
}

// The body of a pane: its rows over the bands behind the switches.
class PaneBody : public QWidget {
public:
    // In the body's own coordinates, y downward, so they must be flipped before they are stored
    // here.
    std::vector<QRectF> bands;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (const QRectF& band : bands)
            p.fillRect(band, QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
    }
};

// Rows and bands are laid out y upward from the body's bottom; the body draws y downward.
QRectF Flipped(const QRectF& r, double bodyHeight) {
    // The rectangle's top edge is y + height in upward terms. In a body 120 high, y 10 and height
    // 30 give a top of 120 - 10 - 30 = 80.
    return QRectF(r.x(), bodyHeight - r.y() - r.height(), r.width(), r.height());
}

// The wider row has room for two switches, the second ending at x 209; a statement row has only
// the print switch, which ends at 185.
constexpr int kRowWidth = 230;
constexpr int kStatementRowWidth = 209;

} // namespace

// ---- InspectorPane

InspectorPane::InspectorPane(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(new QToolButton), m_body(new PaneBody) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title->setText(title);
    m_title->setCheckable(true);
    m_title->setChecked(true);
    m_title->setArrowType(Qt::DownArrow);
    m_title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_title->setAutoRaise(true);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    // A click changes the checked state first and arrives here afterwards, so the body and the
    // height follow the button.
    connect(m_title, &QToolButton::toggled, this, [this](bool on) { setExpanded(on); });
    layout->addWidget(m_title);
    layout->addWidget(m_body);
}

bool InspectorPane::isExpanded() const {
    return m_title->isChecked();
}

// Works from code and from a click. If setChecked changes the state, the toggled signal enters
// this method once more; that inner call finds the state already set, so the recursion stops there
// and the remaining steps merely run twice.
void InspectorPane::setExpanded(bool on) {
    m_title->setChecked(on);
    m_title->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    m_body->setVisible(on);
    fitHeight();
}

// The body's height is fixed, so its maximum is its real height even while it is hidden. With a
// title of 24 and a body of 120, the pane is 144 high when open and 24 when collapsed.
void InspectorPane::fitHeight() {
    setFixedHeight(m_title->sizeHint().height() + (isExpanded() ? m_body->maximumHeight() : 0));
}

// Truncates the rows' height and adds 20 pixels, so 100.5 becomes 120; a height of zero or less
// leaves no body at all. Anything placed in the body must be measured against this padded height,
// not against the value passed in.
void InspectorPane::resetForAddedContentHeight(double height) {
    m_body->setFixedHeight(height > 0 ? int(height) + 20 : 0);
    fitHeight();
}

// The cast holds because the constructor always creates the body as a PaneBody. An empty list
// removes the bands.
void InspectorPane::setBands(const std::vector<QRectF>& bands) {
    static_cast<PaneBody*>(m_body)->bands = bands;
    m_body->update();
}

// ---- DataFieldView

DataFieldView::DataFieldView(std::shared_ptr<DataField> field, bool statement, QWidget* parent)
    : QWidget(parent), m_field(std::move(field)), m_text(new DataFieldTextView(this)),
      m_print(new QCheckBox(this)), m_screen(new QCheckBox(this)) {
    setObjectName(QStringLiteral("DataFieldView"));
    setFixedSize(statement ? kStatementRowWidth : kRowWidth, kFieldsPaletteRowHeight);
    m_text->setGeometry(0, 1, statement ? 156 : 152, kFieldsPaletteRowHeight - 2);
    m_text->setDataField(m_field);
    // The switches sit over the bands: the print switch first, the screen switch beside it.
    m_print->setObjectName(QStringLiteral("print"));
    m_print->setGeometry(statement ? 165 : 163, 2, 20, 18);
    m_print->setToolTip(DesignerString(QStringLiteral("FieldsPrintTip")));
    m_screen->setObjectName(QStringLiteral("showScreenEntry"));
    m_screen->setGeometry(189, 2, 20, 18);
    m_screen->setToolTip(DesignerString(QStringLiteral("FieldsScreenTip")));
    m_screen->setVisible(!statement);
    // A data-only field has a label that can't be edited, so its text box is made to look like
    // plain text and is kept out of the focus chain.
    if (m_field->dataOnly()) {
        m_text->setReadOnly(true);
        m_text->setFocusPolicy(Qt::NoFocus);
        m_text->setFrame(false);
        m_text->setStyleSheet(QStringLiteral("background: transparent"));
    }
    // Listens to clicked rather than toggled: refresh() calls setChecked, which doesn't emit
    // clicked, so showing the field's state never writes it back. The refresh afterwards shows
    // what the field actually accepted.
    connect(m_print, &QCheckBox::clicked, this, [this](bool on) {
        m_field->setPrint(on);
        refresh();
    });
    connect(m_screen, &QCheckBox::clicked, this, [this](bool on) {
        m_field->setShowScreenEntry(on);
        refresh();
    });
    refresh();
}

// Copies the field's state into the row. The label is left alone while the text box has the focus,
// so that text being typed isn't replaced, and it is set only when it differs.
void DataFieldView::refresh() {
    m_print->setChecked(m_field->print());
    m_print->setEnabled(!m_field->neverPrint());
    m_screen->setChecked(m_field->showScreenEntry());
    m_screen->setEnabled(!m_field->neverScreen());
    if (!m_text->hasFocus() && m_text->text() != m_field->label())
        m_text->setText(m_field->label());
}

// ---- DataFieldPaletteWindowController

void DataFieldPaletteWindowController::RegisterDefaults() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    Defaults().registerDefaults(
        {{kLocationKey, QStringLiteral("968 23")}, {kStatementLocationKey, QStringLiteral("968, 23")}});
}

// Builds the empty panes and the stamp controls; rows come only with setCurrentDocument. Whether
// this is a statement palette is settled here from the controller's document, false when there is
// no controller or document, and isn't worked out again for a later document. Closing the window
// also deletes it.
DataFieldPaletteWindowController::DataFieldPaletteWindowController(SKTDrawWindowController* controller)
    : QWidget(controller, Qt::Tool), m_controller(controller),
      m_statement(controller && controller->document() && controller->document()->formType() == kStatement) {
    RegisterDefaults();
    setObjectName(m_statement ? QStringLiteral("StatementFieldPalette") : QStringLiteral("DataFieldPalette"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("paneContainer"));
    auto* panes = new QVBoxLayout(container);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(2);
    // The pane's position is mapped to a section by the same function repopulate uses, so title
    // and rows agree.
    for (int i = 0; i < 6; ++i) {
        m_panes[size_t(i)] = new InspectorPane(PaneTitle(SectionOfPane(i)));
        m_panes[size_t(i)]->setObjectName(QStringLiteral("pane%1").arg(i));
        panes->addWidget(m_panes[size_t(i)]);
    }
    panes->addStretch();
    scroll->setWidget(container);
    layout->addWidget(scroll, 1);

    auto* stamp = new QHBoxLayout;
    stamp->setContentsMargins(12, 4, 12, 0);
    stamp->addWidget(new QLabel(DesignerString(QStringLiteral("FieldsStampTitle"))));
    m_stampRadio = new QButtonGroup(this);
    const char* const states[] = {"FieldsStampNone", "FieldsStampSmall", "FieldsStampLarge"};
    for (int state = 0; state < 3; ++state) {
        auto* radio = new QRadioButton(DesignerString(QLatin1String(states[state])));
        radio->setObjectName(QStringLiteral("stamp%1").arg(state));
        m_stampRadio->addButton(radio, state);
        stamp->addWidget(radio);
    }
    stamp->addStretch();
    m_stampPreview = new QCheckBox(DesignerString(QStringLiteral("FieldsStampPreview")));
    m_stampPreview->setObjectName(QStringLiteral("stampPreviewBtn"));
    stamp->addWidget(m_stampPreview);
    layout->addLayout(stamp);
    // Only a user's click arrives here, not a setChecked from refreshStatusStamp. Clicking the
    // state the document already has issues no command.
    connect(m_stampRadio, &QButtonGroup::idClicked, this, [this](int state) {
        if (m_document && m_document->statusStampState() != state)
            SetStatusStampStatus(*m_document, state);
    });
    connect(m_stampPreview, &QCheckBox::clicked, this, [this] {
        if (m_controller)
            m_controller->toggleStatusStampPreview();
        // The click has already flipped the box, so it is set again from the document, which
        // decides what is shown.
        refreshStatusStampPreview();
    });
    // Horizontal scrolling is off, so the minimum width must hold everything plus a vertical
    // scroll bar: 229 + 209 + 20 = 458 for statements, 252 + 230 + 20 = 502 otherwise, each before
    // the bar is added.
    const int width = (m_statement ? 229 + kStatementRowWidth : 252 + kRowWidth) + 20 +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    resize(width, 760);
    setMinimumWidth(width);
    restorePaneStates();
}

// Fields are shared and can outlive the palette, so their links to the rows are cut here, while
// the panes still exist.
DataFieldPaletteWindowController::~DataFieldPaletteWindowController() {
    clearAllSections();
}

bool DataFieldPaletteWindowController::isStatement() const {
    return m_statement;
}

QString DataFieldPaletteWindowController::locationKey() const {
    return m_statement ? kStatementLocationKey : kLocationKey;
}

// The old rows go before the pointer changes. With a null document repopulate returns at once and
// the panes stay empty.
void DataFieldPaletteWindowController::setCurrentDocument(SKTDrawDocument* document) {
    if (m_document)
        clearAllSections();
    m_document = document;
    repopulate();
}

// Needs a document. Although const, it changes data: a label that is exactly "Company address" is
// rewritten in the field itself, before any row is made from it.
std::vector<std::shared_ptr<DataField>>
DataFieldPaletteWindowController::getFieldsInSection(int section) const {
    std::vector<std::shared_ptr<DataField>> found;
    for (const DataFieldPtr& f : m_document->formFields())
        if (f->sectionNumber() == section) {
            if (f->label() == QLatin1String("Company address"))
                f->setLabel(QStringLiteral("Company Address"));
            found.push_back(f);
        }
    return found;
}

// Only adds rows, so earlier ones must be cleared first, as setCurrentDocument does; otherwise
// each field would get a second row. Placeholders come last because they are set on the finished
// rows.
void DataFieldPaletteWindowController::repopulate() {
    if (!m_document)
        return;
    for (int i = 0; i < 6; ++i)
        populateOneSection(i, getFieldsInSection(SectionOfPane(i)));
    refreshStatusStamp();
    restorePanelLocation();
    for (int i = 0; i < 6; ++i)
        m_panes[size_t(i)]->setEnabled(PaneEnabledForFormType(i, m_document->formType()));
    setAllPlaceholders();
}

double
DataFieldPaletteWindowController::populateOneSection(int paneIndex,
                                                     const std::vector<std::shared_ptr<DataField>>& fields) {
    InspectorPane* pane = m_panes[size_t(paneIndex)];
    const PaneLayout layout = LayOutPane(int(fields.size()), m_statement);
    pane->resetForAddedContentHeight(layout.height);
    // Read after the reset, so it includes the 20 pixels of padding; flipping against
    // layout.height would shift every row and band.
    const double bodyHeight = pane->body()->maximumHeight();
    pane->setBands(layout.height > 0 ? std::vector<QRectF>{Flipped(layout.leftBand, bodyHeight),
                                                           Flipped(layout.rightBand, bodyHeight)}
                                     : std::vector<QRectF>{});
    for (size_t i = 0; i < fields.size(); ++i) {
        auto* row = new DataFieldView(fields[i], m_statement, pane->body());
        // The layout gives each row's lower-left corner.
        const QPointF at = layout.origins[i];
        // Turns the lower-left corner into the top-left one Qt expects: in a body 120 high, a
        // corner at y 10 puts the top at 110 minus the row height.
        row->move(int(at.x()), int(bodyHeight - at.y() - kFieldsPaletteRowHeight));
        row->show();
        fields[i]->setView(row);
        // The callbacks are stored in the field and may be called after the row is gone; the
        // guarded pointer is null by then and the call does nothing.
        QPointer<DataFieldView> guard(row);
        fields[i]->setRowTextSink([guard](const QString& text) {
            if (guard && !guard->textField()->hasFocus())
                guard->textField()->setText(text);
        });
        fields[i]->setPrintObserver([guard](bool didChange) {
            if (didChange && guard)
                guard->refresh();
        });
        m_rows.push_back(row);
    }
    return layout.height;
}

// Detaches each field from its row before deleting the row, then collapses the bodies to zero
// height and drops the bands. The field's view is reset only if it is still this row.
void DataFieldPaletteWindowController::clearAllSections() {
    for (DataFieldView* row : m_rows) {
        if (DataField* f = row->field()) {
            if (f->getView() == row)
                f->setView(nullptr);
            f->setRowTextSink(nullptr);
            f->setPrintObserver(nullptr);
        }
        delete row;
    }
    m_rows.clear();
    for (InspectorPane* pane : m_panes)
        if (pane) {
            pane->resetForAddedContentHeight(0);
            pane->setBands({});
        }
}

// The placeholder shows when the text box is empty: a field with a label gets that label, one
// without gets the document's default for its number.
void DataFieldPaletteWindowController::setAllPlaceholders() {
    for (DataFieldView* row : m_rows) {
        const QString label = row->field()->label();
        row->textField()->setPlaceholderText(
            label.isEmpty() && m_document ? m_document->defaultLabelForFieldID(row->field()->printFieldNum())
                                          : label);
    }
}

// Returns the first row with this number, or nullptr when no pane shows such a field.
DataFieldView* DataFieldPaletteWindowController::rowOfField(int fieldNumber) const {
    for (DataFieldView* row : m_rows)
        if (row->field()->printFieldNum() == fieldNumber)
            return row;
    return nullptr;
}

// Updates existing rows only; it neither adds nor removes any and leaves the placeholders as they
// are.
void DataFieldPaletteWindowController::refreshRows() {
    for (DataFieldView* row : m_rows)
        row->refresh();
    refreshStatusStamp();
}

void DataFieldPaletteWindowController::refreshStatusStamp() {
    if (!m_document)
        return;
    const int type = m_document->formType();
    // Estimates and statements have no stamp: the first choice is shown and all the controls are
    // disabled, whatever state the document holds.
    const bool none = type == kEstimate || type == kStatement;
    // An id without a button gives nullptr, and the current choice then stays.
    QAbstractButton* chosen = m_stampRadio->button(none ? 0 : m_document->statusStampState());
    if (chosen)
        chosen->setChecked(true);
    for (QAbstractButton* b : m_stampRadio->buttons()) {
        b->setEnabled(!none);
        b->setToolTip(none ? DesignerString(type == kEstimate ? QStringLiteral("E") : QStringLiteral("S"))
                           : QString());
    }
    m_stampPreview->setEnabled(!none);
    refreshStatusStampPreview();
}

void DataFieldPaletteWindowController::refreshStatusStampPreview() {
    if (!m_document)
        return;
    const int type = m_document->formType();
    m_stampPreview->setChecked(type != kEstimate && type != kStatement && m_document->statusStampPreviewed());
}

// ---- Place and pane states

namespace {

// The screen's visible frame and a frame in it, both y upward from the screen's lower left.
QRectF UpwardFrame(const QRect& frame, const QRect& screen) {
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 on both. On a screen at
    // y 0 and 1000 high, a frame at y 100 and 760 high gives 1000 - 860 = 140.
    return QRectF(frame.x() - screen.x(), screen.bottom() + 1 - (frame.bottom() + 1), frame.width(),
                  frame.height());
}

} // namespace

void DataFieldPaletteWindowController::savePanelLocation() {
    const QScreen* s = screen();
    if (!s)
        return;
    const QRect visible = s->availableGeometry();
    Defaults().setObject(locationKey(),
                         PaletteLocationText(UpwardFrame(frameGeometry(), visible), visible.size()));
}

void DataFieldPaletteWindowController::restorePanelLocation() {
    const QScreen* s = screen();
    if (!s)
        return;
    const QRect visible = s->availableGeometry();
    const QRect frame = frameGeometry();
    const auto origin = RestoredPaletteOrigin(Defaults().stringForKey(locationKey()),
                                              UpwardFrame(frame, visible), visible.size());
    if (!origin)
        return;
    // The inverse of UpwardFrame: with an upward origin of 140, a 1000 high screen at y 0 and a
    // 760 high frame, the top is 1000 - 140 - 760 = 100.
    const QPoint topLeft(visible.x() + int(std::lround(origin->x())),
                         visible.bottom() + 1 - int(std::lround(origin->y())) - frame.height());
    // The origin belongs to the outer frame, so any offset between the widget's position and that
    // frame is carried over.
    move(topLeft + (pos() - frame.topLeft()));
}

// One character per pane in order: "111011" means that only the fourth is collapsed.
void DataFieldPaletteWindowController::savePaneStates() const {
    QString states;
    for (const InspectorPane* pane : m_panes)
        states += pane->isExpanded() ? QLatin1Char('1') : QLatin1Char('0');
    Defaults().setObject(kPaneStatesKey, states);
}

void DataFieldPaletteWindowController::restorePaneStates() {
    const QString states = Defaults().stringForKey(kPaneStatesKey);
    // A short or empty string leaves the remaining panes as they are, and any character but '0'
    // expands its pane.
    for (int i = 0; i < 6 && i < states.size(); ++i)
        m_panes[size_t(i)]->setExpanded(states[i] != QLatin1Char('0'));
}

// Deleting the palette without closing it skips this, so nothing is saved and the closed flag
// isn't set. The controller drops its pointer here, before the close leads to the widget's
// deletion.
void DataFieldPaletteWindowController::closeEvent(QCloseEvent* event) {
    // The user closed it: its panes and place are kept, and it stays closed until asked for.
    savePaneStates();
    savePanelLocation();
    Defaults().setObject(kClosedKey, true);
    if (m_controller)
        m_controller->palletteDidClose();
    QWidget::closeEvent(event);
}

} // namespace designer
