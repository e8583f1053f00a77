/*
 * A line edit and a pop-up tree act as one control for a picker object, which supplies the rows
 * and decides on completion and acceptance. Key presses pass through handleKey() first; those it
 * lets through change the text and come back as userEdited(). The picker answers through
 * setText(), setSelection(), selectRow() and reloadData(), and m_settingText keeps such changes
 * from being reported back as cursor moves. m_accepted remembers an accepted text until it is
 * edited or the focus returns. The picker is not owned: if it dies before the field, it must first
 * be detached with setDataSource(nullptr).
 */
#include "entries/ui/TFComboBox.h"

#include "entries/TFComboBoxTableCellFormatter.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cmath>
#include <utility>

namespace entries {

// The pop-up's rows: the picker's current rows, the first column as an indented tree, the second grey.
class TFComboBoxPopUpModel : public QAbstractItemModel {
public:
    explicit TFComboBoxPopUpModel(const TFComboBox& box) : m_box(box) {}
    // Rows are read live from the picker, so there is nothing to copy; the reset makes the view
    // drop its current row and selection too.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        // The range check also serves selectRow(): row -1 becomes an invalid index, which leaves
        // the view without a current row.
        return parent.isValid() || row < 0 || row >= rowCount({}) || column < 0 || column >= columnCount({})
                   ? QModelIndex()
                   : createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() || !m_box.dataSource() ? 0 : m_box.dataSource()->numberOfItems();
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : (m_box.dataSource() && m_box.dataSource()->hasColumn2() ? 2 : 1);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const TFComboBoxDelegate* source = m_box.dataSource();
        if (!source || !index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return TFComboBoxTableCellFormatter::sharedInstance().stringForObjectValue(
                source->objectValueForItemAtIndex(index.row(), index.column()));
        if (role == Qt::ForegroundRole)
            return index.column() == 1 ? QColor(Qt::gray) : QColor(Qt::black);
        return {};
    }

private:
    const TFComboBox& m_box;
};

// The pop-up is a window without a parent, owned by m_popUp. That member is declared after
// m_model, so the view is destroyed before the model it reads.
TFComboBox::TFComboBox(QWidget* parent)
    : QLineEdit(parent), m_model(std::make_unique<TFComboBoxPopUpModel>(*this)),
      m_popUp(std::make_unique<QTreeView>()) {
    // The pop-up never takes the focus nor becomes the active window: the keys stay with the field.
    m_popUp->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    m_popUp->setAttribute(Qt::WA_ShowWithoutActivating);
    m_popUp->setFocusPolicy(Qt::NoFocus);
    m_popUp->setRootIsDecorated(false);
    m_popUp->setHeaderHidden(true);
    m_popUp->setUniformRowHeights(true);
    m_popUp->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_popUp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_popUp->setModel(m_model.get());
    connect(m_popUp.get(), &QTreeView::clicked, this, [this](const QModelIndex& i) { pickRow(i.row()); });
    // The field filters its own events, because a filter runs before QWidget::event(), where Tab
    // would already move the focus.
    installEventFilter(this);
    addDropButton();
    connect(this, &QLineEdit::textEdited, this, &TFComboBox::userEdited);
    connect(this, &QLineEdit::selectionChanged, this, &TFComboBox::selectionMoved);
    connect(this, &QLineEdit::cursorPositionChanged, this, &TFComboBox::selectionMoved);
}

TFComboBox::~TFComboBox() {
    // A picker that has since been given to another field is left alone, so that field keeps it.
    if (m_source && m_source->comboBox() == this) {
        m_source->parentWindowWillClose();
        m_source->setComboBox(nullptr);
    }
}

void TFComboBox::setDataSource(TFComboBoxDelegate* source) {
    m_source = source;
    if (m_source) {
        m_source->setComboBox(this);
        // The function captures this field and reads its font at each call, so a later font change
        // is followed.
        m_source->setWidthFunction(
            [this](const QString& s) { return QFontMetricsF(font()).horizontalAdvance(s); });
    }
    reloadData();
}

// ---- ComboControl
// ------------------------------------------------------------------------------------------

void TFComboBox::setText(const QString& text) {
    // QLineEdit::setText() can emit cursorPositionChanged, which selectionMoved() would pass to
    // the picker without this flag. It does not emit textEdited, so userEdited() does not run.
    m_settingText = true;
    QLineEdit::setText(text);
    m_settingText = false;
}

ComboRange TFComboBox::selection() const {
    if (hasSelectedText())
        return {selectionStart(), int(selectedText().size())};
    return {cursorPosition(), 0};
}

void TFComboBox::setSelection(ComboRange range) {
    m_settingText = true;
    // A negative location without a length puts the cursor at the end of the text.
    if (range.length > 0)
        QLineEdit::setSelection(range.location, range.length);
    else
        setCursorPosition(range.location < 0 ? int(text().size()) : range.location);
    m_settingText = false;
}

// While the list is closed, the row last given to selectRow() counts, until typing resets it to
// -1. While it is open, the highlighted row counts.
int TFComboBox::selectedRow() const {
    if (!isExpanded())
        return m_closedRow;
    const QModelIndex current = m_popUp->currentIndex();
    return current.isValid() && m_popUp->selectionModel()->isSelected(current) ? current.row() : -1;
}

// With the list open only the highlight moves; with it closed the row's text goes into the field.
// A row out of range is remembered but changes no text.
void TFComboBox::selectRow(int row) {
    if (isExpanded()) {
        m_popUp->setCurrentIndex(m_model->index(row, 0, {}));
        return;
    }
    m_closedRow = row;
    if (m_source && row >= 0 && row < m_source->numberOfItems())
        setText(m_source->objectValueForItemAtIndex(row));
}

void TFComboBox::reloadData() {
    m_model->reset();
    if (isExpanded())
        placePopUp();
}

void TFComboBox::popUpColumnsChanged() {
    if (isExpanded())
        placePopUp();
}

// ---- The pop-up
// ---------------------------------------------------------------------------------------------

bool TFComboBox::isExpanded() const {
    return m_popUp->isVisible();
}

void TFComboBox::setExpanded(bool expanded) {
    if (!m_source || expanded == isExpanded())
        return;
    if (expanded) {
        // The rows must be loaded before placePopUp(), which takes the height and the column
        // widths from them.
        m_source->loadComboList();
        m_source->comboBoxWillPopUp();
        // The pop-up follows the selection from now on, starting with the current one.
        m_source->textviewSelectionDidChange();
        placePopUp();
        m_popUp->show();
    } else {
        // Hidden first, so that isExpanded() is already false when the picker hears of the
        // dismissal.
        m_popUp->hide();
        m_source->comboBoxWillDismiss();
    }
}

// The arrow at the field's right end opens the list, as Page Down does, and closes it again.
void TFComboBox::addDropButton() {
    QPixmap arrow(12, 12);
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Text));
    painter.drawPolygon(QPolygonF({QPointF(2, 4), QPointF(10, 4), QPointF(6, 9)}));
    painter.end();
    m_drop = addAction(QIcon(arrow), QLineEdit::TrailingPosition);
    m_drop->setObjectName(QStringLiteral("dropButton"));
    m_drop->setToolTip(tr("Show the list"));
    connect(m_drop, &QAction::triggered, this, [this] {
        if (isExpanded()) {
            setExpanded(false);
            return;
        }
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        // Focus taken back by a field that refused to end its editing leaves the list closed.
        if (hasFocus())
            setExpanded(true);
    });
}

// QLineEdit makes the tool button of a trailing action itself, so it is found among the children
// by its default action.
QAbstractButton* TFComboBox::dropButton() const {
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b->defaultAction() == m_drop)
            return b;
    return nullptr;
}

void TFComboBox::placePopUp() {
    if (!m_source)
        return;
    const float col1 = m_source->col1Width();
    const float col2 = m_source->col2Width();
    m_popUp->setColumnWidth(0, int(col1));
    if (m_source->hasColumn2())
        m_popUp->setColumnWidth(1, int(col2));
    // sizeHintForRow() gives -1 when there are no rows; the font height plus 4 then sets the row
    // height.
    const int rowHeight =
        std::max(m_popUp->sizeHintForRow(0),
                 QFontMetricsF(font()).height() > 0 ? int(QFontMetricsF(font()).height()) + 4 : 18);
    // An empty list still gets one row: 0 items give 1, 5 give 5, and 40 give the default limit of
    // 12. The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // does not allow.
    const int rows = std::clamp(m_source->numberOfItems(), 1, std::max(1, m_visibleRows));
    // Columns of 120 and 60 under a field 150 wide give 180 + 4 = 184. A least width of 190.5 then
    // gives 191 + 6 plus the scroller, 213 for a scroller of 16.
    int width = std::max(int(col1 + col2), this->width()) + 4;
    // Rows that need more room widen the pop-up, with the spacing at both sides and a scroller.
    if (const double least = m_source->popUpMinimumWidth(); least > 0)
        width = std::max(width, int(std::ceil(least)) + 2 * 3 +
                                    m_popUp->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    m_popUp->setGeometry(QRect(mapToGlobal(rect().bottomLeft()), QSize(width, rows * rowHeight + 4)));
}

// The picker takes the row while the list is still open; the signal comes last, so its receivers
// find the list closed.
void TFComboBox::pickRow(int row) {
    if (!m_source)
        return;
    m_source->selectionIndexDidChange(row);
    setExpanded(false);
    Q_EMIT popUpRowPicked();
}

// ---- Keys and typing
// ----------------------------------------------------------------------------------------

bool TFComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event));
    // Escape in the open pop-up closes it: the window's Cancel does not take the key.
    if (watched == this && event->type() == QEvent::ShortcutOverride && isExpanded() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt send Escape as an ordinary key press, which comes
        // through this filter again and reaches handleKey().
        event->accept();
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}

// Tab asks here, and the loss of focus that follows asks again; m_accepted spares the picker the
// second question. A refusal is not remembered, so the next attempt asks anew.
bool TFComboBox::endEditing() {
    if (!m_source)
        return true;
    if (m_accepted)
        return true;
    m_accepted = m_source->controlTextShouldEndEditing();
    if (m_accepted)
        Q_EMIT editingAccepted();
    return m_accepted;
}

// True means the key is used up and the line edit does not see it. An open list has the first
// claim on its keys; typed characters then go to preDelegateKey() and last to the picker's own
// check.
bool TFComboBox::handleKey(QKeyEvent* key) {
    if (!m_source)
        return false;
    const bool open = isExpanded();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (open) {
            // The field stays: a highlighted row is taken, the pop-up closes.
            const int row = selectedRow();
            if (row >= 0)
                pickRow(row);
            else
                setExpanded(false);
            return true;
        }
        return exitKey(key);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (open)
            setExpanded(false);
        return exitKey(key);
    case Qt::Key_PageDown:
        if (!open) {
            if (!preDelegateKey(key))
                setExpanded(true);
            return true;
        }
        break;
    case Qt::Key_Escape:
        if (open) {
            m_source->selectionIndexDidChange(-1);
            setExpanded(false);
            return true;
        }
        return preDelegateKey(key);
    default:
        break;
    }
    if (open && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up || key->key() == Qt::Key_PageDown ||
                 key->key() == Qt::Key_PageUp)) {
        const int count = m_source->numberOfItems();
        // Without rows the clamp below would have an upper bound of -1.
        if (count == 0)
            return true;
        const int step = key->key() == Qt::Key_Down       ? 1
                         : key->key() == Qt::Key_Up       ? -1
                         : key->key() == Qt::Key_PageDown ? 10
                                                          : -10;
        // With 5 rows and none highlighted, Down gives -1 + 1 = 0 and Up gives 5 - 1 = 4. Page
        // Down from row 1 gives 11, which the clamp brings back to 4.
        const int row = std::clamp(selectedRow() < 0 ? (step > 0 ? -1 : count) + step : selectedRow() + step,
                                   0, count - 1);
        m_popUp->setCurrentIndex(m_model->index(row, 0, {}));
        m_source->selectionIndexDidChange(row);
        return true;
    }
    // Backspace carries a control character and the arrow keys no text, so neither counts as
    // typing.
    m_typing = !key->text().isEmpty() && key->text().at(0).isPrint();
    if (preDelegateKey(key)) {
        // A character it put in (changed by its filter) still completes.
        return true;
    }
    if (m_typing && !m_source->shouldChangeTextInRange(selection(), key->text())) {
        m_typing = false;
        return true;
    }
    return false;
}

void TFComboBox::userEdited(const QString& now) {
    if (!m_source)
        return;
    m_accepted = false;
    // The text is the user's own now and no longer stands for a row taken earlier.
    m_closedRow = -1;
    // Only text typed at the end completes, as a deletion must not bring the deleted part back.
    const bool typed = std::exchange(m_typing, false);
    if (!m_source->completeEditedText(now, typed)) {
        // If "Gro" is completed to "Groceries", the range {3, 6} is selected, so the next
        // character typed replaces the proposed "ceries". Nothing is proposed when the cursor
        // stands inside the text.
        if (typed && cursorPosition() == now.size() && !hasSelectedText()) {
            const QString completed = m_source->completedString(now);
            if (!completed.isEmpty() && completed.size() >= now.size()) {
                setText(completed);
                setSelection({int(now.size()), int(completed.size() - now.size())});
            }
        }
        // Told after the completion, so the picker finds the completed text in the field.
        m_source->controlTextDidChange();
    }
    if (isExpanded())
        m_source->textviewSelectionDidChange();
}

void TFComboBox::selectionMoved() {
    if (!m_settingText && m_source && isExpanded())
        m_source->textviewSelectionDidChange();
}

void TFComboBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    m_accepted = false;
    if (m_source)
        m_source->loadComboList();
}

// Switching to another window or opening a menu does not ask the picker. After a refusal the focus
// is taken back through a zero timer, once the focus change under way has finished.
void TFComboBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (isExpanded())
        setExpanded(false);
    // The focus goes back while the text names nothing and was not added.
    if (endsEditingOnFocusOut() && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason && !endEditing())
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

} // namespace entries
