/*
 * Turns a list of filter rows into switchable row views, each paired with the editor that fits its
 * filter type. The collection view owns the editors and moves one into its row when the row goes
 * active, then takes it out again and resets the criterion when the row goes inactive. Switch
 * clicks, the initial state and clearAll pass through setActive, which keeps the check box, the
 * active flag and the editor's place in step before relayout orders the rows. Criteria are written
 * by the editors themselves; applyAll just asks the active ones to do so.
 */
#include "reports/ui/ReportFilterEditor.h"

#include "reports/ui/PopUpFilterEditor.h"
#include "reports/ui/ReportFilterEditors.h"

#include <QCheckBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace reports {

// The row is kept by reference, not copied, so it must stay alive and in place for as long as the
// editor does.
ReportFilterEditor::ReportFilterEditor(const ReportFilterRow& row, QWidget* parent)
    : QWidget(parent), m_row(row) {
    setToolTip(helpTag());
}

QString ReportFilterEditor::helpTag() const {
    return FilterHelpOf(filterType());
}

void ReportFilterEditor::scrollToTopInScrollView(QScrollArea* area) {
    if (area) {
        area->verticalScrollBar()->setValue(0);
    }
}

// The caller owns the result. If a parent is given as well, the editor has to be released before
// that parent is destroyed, since Qt deletes a parent's remaining children.
std::unique_ptr<ReportFilterEditor> MakeReportFilterEditor(const ReportFilterRow& row, QWidget* parent) {
    switch (FilterEditorOf(row.filterType())) {
    case FilterEditorKind::List:
        return std::make_unique<EdListFilterEditor>(row, parent);
    case FilterEditorKind::Compare:
        return std::make_unique<CompareNumberEditor>(row, parent);
    case FilterEditorKind::PopUp:
        return std::make_unique<PopUpFilterEditor>(row, parent);
    case FilterEditorKind::Date:
        return std::make_unique<DateFilterEditor>(row, parent);
    case FilterEditorKind::Text:
        return std::make_unique<EditTextEditor>(row, parent);
    case FilterEditorKind::FromTo:
        return std::make_unique<FromToEditor>(row, parent);
    case FilterEditorKind::None:
        break;
    }
    return nullptr;
}

// ---- Separator

ActiveSeparatorView::ActiveSeparatorView(QWidget* parent) : QWidget(parent) {
    // Qt does not erase the background of an opaque widget, so paintEvent has to fill each pixel
    // it is asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(8);
}

void ActiveSeparatorView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    const int h = height();
    const QColor background = palette().color(QPalette::Button);
    const QColor shadow = palette().color(QPalette::Dark);
    // The gradient runs over the full height, not the dirty rectangle, so a partial repaint
    // matches its surroundings. At the fixed height of 8 the shading covers rows 0 to 6 and the
    // solid line is row 7.
    QLinearGradient gradient(0, 0, 0, h - 1);
    gradient.setColorAt(0, background);
    gradient.setColorAt(1, shadow);
    p.fillRect(QRect(dirty.left(), 0, dirty.width(), h - 1), gradient);
    p.fillRect(QRect(dirty.left(), h - 1, dirty.width(), 1), shadow);
}

// ---- Rows

struct ReportFiltersCollectionView::Item {
    const ReportFilterRow* row = nullptr;
    QWidget* view = nullptr; // the row's filterView, owned by the content widget
    QCheckBox* toggle = nullptr;
    // Owned here even while it is a child of the row's view, so it must be reset before that view
    // is deleted.
    std::unique_ptr<ReportFilterEditor> editor;
    bool active = false;
};

ReportFiltersCollectionView::ReportFiltersCollectionView(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_content = new QWidget;
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_scroll->setWidget(m_content);
    outer->addWidget(m_scroll);
    // A child of the content from the start, but it enters the layout when relayout finds a place
    // for it.
    m_separator = new ActiveSeparatorView(m_content);
}

ReportFiltersCollectionView::~ReportFiltersCollectionView() {
    // The editors go before the row views that show them.
    for (auto& item : m_items) {
        item->editor.reset();
    }
}

void ReportFiltersCollectionView::setRows(const std::vector<const ReportFilterRow*>& rows) {
    for (auto& item : m_items) {
        // Editor first: deleting the view while an active editor is still its child would delete
        // the editor a second time.
        item->editor.reset();
        delete item->view;
    }
    m_items.clear();
    for (const ReportFilterRow* row : rows) {
        auto item = std::make_unique<Item>();
        item->row = row;
        item->view = new QWidget(m_content);
        item->toggle = new QCheckBox(row->filterName(), item->view);
        // The switch spans x 4 to 130 (134 - 8 = 126 wide), which leaves 4 pixels before the
        // editor's left edge.
        item->toggle->setGeometry(4, 2, kFilterEditorLeft - 8, 22);
        item->editor = MakeReportFilterEditor(*row);
        item->view->setMinimumHeight(item->editor ? std::max(26, item->editor->sizeHint().height()) : 26);
        item->view->setMinimumWidth(kFilterEditorLeft +
                                    (item->editor ? item->editor->sizeHint().width() : 0));
        // The index the item is about to get, taken before the push. The switch's connection holds
        // it, so the items must keep their order until the next setRows.
        const int index = int(m_items.size());
        connect(item->toggle, &QCheckBox::toggled, this, [this, index](bool on) { setActive(index, on); });
        const bool startActive = item->editor && !item->editor->isCritValueDefault();
        // The item has to be in the list before setActive runs, because setActive finds it by
        // index.
        m_items.push_back(std::move(item));
        if (startActive) {
            setActive(index, true);
        }
    }
    relayout();
}

bool ReportFiltersCollectionView::isActive(int row) const {
    return row >= 0 && row < count() && m_items[size_t(row)]->active;
}

ReportFilterEditor* ReportFiltersCollectionView::editor(int row) const {
    return row >= 0 && row < count() ? m_items[size_t(row)]->editor.get() : nullptr;
}

QWidget* ReportFiltersCollectionView::filterView(int row) const {
    return row >= 0 && row < count() ? m_items[size_t(row)]->view : nullptr;
}

QCheckBox* ReportFiltersCollectionView::rowSwitch(int row) const {
    return row >= 0 && row < count() ? m_items[size_t(row)]->toggle : nullptr;
}

// Does nothing for an index out of range. For a valid one, the flag changes first, then the
// switch, then the editor, and the layout last, since relayout reads the flags.
void ReportFiltersCollectionView::setActive(int row, bool on) {
    if (row < 0 || row >= count()) {
        return;
    }
    Item& item = *m_items[size_t(row)];
    if (item.active == on || !item.editor) {
        // Puts the switch back to the real state: a row without an editor cannot become active, so
        // checking its box unchecks it again.
        item.toggle->setChecked(item.active && item.editor);
        return;
    }
    item.active = on;
    {
        // Without the block, changing the box from code would emit toggled and call setActive a
        // second time.
        const QSignalBlocker block(item.toggle);
        item.toggle->setChecked(on);
    }
    ReportFilterEditor& editor = *item.editor;
    if (on) {
        editor.setParent(item.view);
        editor.move(kFilterEditorLeft, 0);
        editor.resize(editor.sizeHint());
        editor.show();
        // The editor may have been out of view while its criterion changed, so its controls are
        // read anew each time it is shown.
        editor.syncWithCritValue();
        ReportFilterEditor::scrollToTopInScrollView(m_scroll);
    } else {
        editor.hide();
        // Detached from the row but still owned by the item, so the same editor returns when the
        // row is switched on again.
        editor.setParent(nullptr);
        editor.setCritValueToDefault();
    }
    relayout();
}

// A refusal does not stop the loop: with three active rows of which the second refuses, the first
// and third are still applied and the answer is 1.
int ReportFiltersCollectionView::applyAll() {
    int refused = 0;
    for (auto& item : m_items) {
        if (item->active && item->editor && !item->editor->applyCrit()) {
            ++refused;
        }
    }
    return refused;
}

void ReportFiltersCollectionView::clearAll() {
    for (int i = 0; i < count(); ++i) {
        setActive(i, false);
    }
}

// Empties the layout and fills it again in the order of the items; rows keep their positions
// whether active or not.
void ReportFiltersCollectionView::relayout() {
    while (QLayoutItem* taken = m_layout->takeAt(0)) {
        delete taken; // the wrapper only: the widgets stay children of the content
    }
    bool anyActive = false;
    bool separated = false;
    for (auto& item : m_items) {
        // The separator goes before the first inactive row that follows an active one. For on, on,
        // off, off it stands after the second row; when all rows are on, or none is, it stays
        // hidden.
        if (!item->active && !separated && anyActive) {
            m_layout->addWidget(m_separator);
            separated = true;
        }
        anyActive = anyActive || item->active;
        m_layout->addWidget(item->view);
    }
    m_separator->setVisible(separated);
    m_layout->addStretch(1);
}

} // namespace reports
