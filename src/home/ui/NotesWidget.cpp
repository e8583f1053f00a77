/*
 * Shows the notes as a table, edits the general ones on a second page and assigns them to a name
 * on the back. Edits go through m_edit, the widget's own context on the document's store;
 * handleUpdate carries saves between the two contexts and reloads the table. m_rows has the order
 * of the table's rows, so a row number serves for both. m_cur is the id of the note being worked
 * on and m_editingNew marks a new text not yet saved; together they decide what Done, Delete and
 * Assign act on.
 */
#include "home/ui/NotesWidget.h"

#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/StringExt.h"
#include "core/values/DateExt.h"
#include "core/values/DateText.h"
#include "entries/ui/NameEditWindow.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/ui/SnapshotWidgetFactory.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace home::ui {

namespace {

constexpr int kDateColumn = 1;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

QPushButton* button(const char* title, const char* name, QWidget* parent) {
    auto* b = new QPushButton(loc(title), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QDate today() {
    return DateExt::systemDate().date();
}

} // namespace

CSNotesWidget::CSNotesWidget(QVariantMap* info) : CSWidget(kNotesWidget, info, loc("Notes")) {
    // Without a document m_edit stays null, and the methods that read or write notes check for
    // that.
    if (store::Context* doc = managedObjectContext())
        m_edit = std::make_unique<store::Context>(doc->storePtr());
    m_saves = connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave, this,
                      [this](const store::SaveNotice& notice) { handleUpdate(notice); });
}

CSNotesWidget::~CSNotesWidget() {
    disconnect(m_saves);
}

void CSNotesWidget::removeObservers() {
    disconnect(m_saves);
    CSWidget::removeObservers();
}

void CSNotesWidget::buildHeaderControls(QWidget* header) {
    m_filter = new QComboBox(header);
    m_filter->setObjectName(QStringLiteral("notesFilterMenu"));
    m_filter->addItems(NotesFilterNames());
    // Connected after the names are added, so filling the menu does not run the handler. A change
    // of filter leaves the editor for the list.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] {
        showList();
        reloadRows();
    });
    header->layout()->addWidget(m_filter);
}

CSNotesWidgetViewHeader::CSNotesWidgetViewHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notePaperHeader"));
    setFixedHeight(12);
}

// Cuts the top edge into steps of 4 units. For 8 by 12, t is 11: the line runs from (0, 11) to (4,
// 11), down to (4, 7), along to (8, 7) and up to (8, 11). Turned over, the steps lie at 1 and 5
// and the bottom at 12. A width that is no multiple of 4 goes on level from the last step to the
// right edge; below 4 the top is flat.
QPolygonF CSNotesWidgetViewHeader::outline(double width, double height) {
    // Drawn y-up from the top line t, then turned to the view's y-down coordinates.
    const double t = height - 1;
    QPolygonF up;
    up << QPointF(0, t);
    if (width >= 4)
        for (int i = 1; 4.0 * i <= width; ++i) {
            const double x = 4.0 * i;
            up << QPointF(x, i % 2 ? t : t - 4) << QPointF(x, i % 2 ? t - 4 : t);
        }
    up << QPointF(width, up.last().y()) << QPointF(width, 0) << QPointF(0, 0) << QPointF(0, t);
    QPolygonF down;
    for (const QPointF& p : up)
        down << QPointF(p.x(), height - p.y());
    return down;
}

void CSNotesWidgetViewHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addPolygon(outline(width(), height()));
    path.closeSubpath();
    painter.fillPath(path, QColor::fromRgbF(0.980392f, 0.976471f, 0.662745f, 1.0f));
    painter.setPen(QPen(Qt::gray, 0.5));
    painter.drawPath(path);
}

void CSNotesWidget::buildFront(QWidget* content) {
    infoButton()->hideSelf();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 2, 4, 4);
    m_target = new QStackedWidget(content);
    layout->addWidget(m_target, 1);

    auto* listPage = new QWidget(m_target);
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->addWidget(new CSNotesWidgetViewHeader(listPage));
    m_table = new QTreeWidget(listPage);
    m_table->setObjectName(QStringLiteral("notesTable"));
    m_table->setRootIsDecorated(false);
    m_table->setHeaderLabels({loc("Note"), loc("Date")});
    m_table->header()->setStretchLastSection(false);
    m_table->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->header()->setSectionResizeMode(kDateColumn, QHeaderView::ResizeToContents);
    // Lets eventFilter take Delete and Backspace before the table sees them.
    m_table->installEventFilter(this);
    connect(m_table, &QTreeWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    connect(m_table, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { doubleClickRow(m_table->indexOfTopLevelItem(item)); });
    listLayout->addWidget(m_table, 1);
    auto* listButtons = new QHBoxLayout;
    m_new = button("New Note", "newNoteButton", listPage);
    connect(m_new, &QPushButton::clicked, this, [this] { editNewNote(); });
    m_assign = button("Assign...", "assignButton", listPage);
    connect(m_assign, &QPushButton::clicked, this, [this] { handleAssign(); });
    listButtons->addWidget(m_new);
    listButtons->addStretch(1);
    listButtons->addWidget(m_assign);
    listLayout->addSpacing(4);
    listLayout->addLayout(listButtons);
    // The list is added first and the editor second: editing and showList rely on the places 0 and
    // 1.
    m_target->addWidget(listPage);

    auto* editPage = new QWidget(m_target);
    auto* editLayout = new QVBoxLayout(editPage);
    editLayout->setContentsMargins(0, 0, 0, 0);
    m_text = new QPlainTextEdit(editPage);
    m_text->setObjectName(QStringLiteral("noteEditor"));
    editLayout->addWidget(m_text, 1);
    auto* editButtons = new QHBoxLayout;
    m_prev = button("Previous", "previousButton", editPage);
    m_next = button("Next", "nextButton", editPage);
    m_delete = button("Delete", "deleteButton", editPage);
    m_done = button("Done", "doneButton", editPage);
    connect(m_prev, &QPushButton::clicked, this, [this] { prevGeneralNote(); });
    connect(m_next, &QPushButton::clicked, this, [this] { nextGeneralNote(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { handleDeleteNote(); });
    connect(m_done, &QPushButton::clicked, this, [this] { handleDone(); });
    for (QPushButton* b : {m_prev, m_next, m_delete})
        editButtons->addWidget(b);
    editButtons->addStretch(1);
    editButtons->addWidget(m_done);
    editLayout->addLayout(editButtons);
    m_target->addWidget(editPage);
    reloadRows();
}

void CSNotesWidget::buildBack(QWidget* content) {
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(new QLabel(loc("Assign this note to:"), content));
    m_kinds = new QButtonGroup(content);
    const char* kinds[] = {"Customer", "Vendor", "Employee", "Other Name"};
    auto* radios = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(loc(kinds[i]), content);
        // The id is the index into the table of types in setAssignPredicate, so the order of the
        // kinds must match there.
        m_kinds->addButton(r, i);
        radios->addWidget(r);
    }
    m_kinds->button(0)->setChecked(true);
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int id) { setAssignPredicate(id); });
    layout->addLayout(radios);
    m_names = new QComboBox(content);
    m_names->setObjectName(QStringLiteral("nameComboBox"));
    m_names->setEditable(true);
    // Typed text must not become an item, since an item's place is also its place in m_assignable.
    m_names->setInsertPolicy(QComboBox::NoInsert);
    layout->addWidget(m_names);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    auto* cancel = button("Cancel", "assignCancelButton", content);
    connect(cancel, &QPushButton::clicked, this, [this] { flip(); });
    m_assignOK = button("OK", "assignOKButton", content);
    connect(m_assignOK, &QPushButton::clicked, this, [this] { handleAssignOK(); });
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_assignOK);
    layout->addLayout(buttons);
    fillNameCombo();
}

bool CSNotesWidget::editing() const {
    return m_target && m_target->currentIndex() == 1;
}

int CSNotesWidget::selectedRow() const {
    QTreeWidgetItem* item = m_table ? m_table->currentItem() : nullptr;
    // An item can stay current after it is deselected, so both are asked.
    return item && item->isSelected() ? m_table->indexOfTopLevelItem(item) : -1;
}

void CSNotesWidget::reloadRows() {
    if (!m_edit || !m_table)
        return;
    // The menu's order must be that of NotesFilter's values; no choice (-1) counts as 0.
    const NotesFilter filter = NotesFilter(std::clamp(m_filter ? m_filter->currentIndex() : 0, 0, 4));
    m_rows = NoteRows(*m_edit, filter);
    // Clearing and selecting by code would otherwise run selectionChanged while the rows are being
    // replaced.
    const QSignalBlocker quiet(m_table);
    m_table->clear();
    for (const NoteRow& row : m_rows) {
        auto* item =
            new QTreeWidgetItem({row.displayedData, row.date ? DateToNSString(*row.date) : QString()});
        // Names without a note read in gray.
        const QColor colour = row.isName && !row.hasNote ? QColor(Qt::gray) : QColor(Qt::black);
        item->setForeground(0, colour);
        m_table->addTopLevelItem(item);
        // The note is found again by id, as its row may have moved. If the filter hides it, no row
        // is selected for it and m_cur stays.
        if (!row.isName && row.id == m_cur)
            item->setSelected(true), m_table->setCurrentItem(item);
    }
    m_table->setColumnHidden(kDateColumn, filter != NotesFilter::General);
}

void CSNotesWidget::selectionChanged() {
    const int row = selectedRow();
    // A name's row leaves the current note as it was: only general notes are edited here.
    if (row >= 0 && !m_rows[size_t(row)].isName)
        m_cur = m_rows[size_t(row)].id;
}

void CSNotesWidget::editNewNote() {
    m_cur = {};
    // Makes a later save pass an empty id to SaveGeneralNote, so that no existing note is named.
    m_editingNew = true;
    m_text->clear();
    m_target->setCurrentIndex(1);
    m_text->setFocus();
}

void CSNotesWidget::editNote(const store::ObjectId& id) {
    store::ObjectPtr pad = m_edit ? m_edit->existingObject(id) : nullptr;
    // A note that belongs to a name is refused, as is an id that is not found or is of another
    // kind.
    if (!pad || pad->entity().name != u"notePads" || pad->toOne(u"nameMO"))
        return;
    m_cur = id;
    m_editingNew = false;
    m_text->setPlainText(DecodeNoteString(pad->value(u"note").toString()).text);
    m_target->setCurrentIndex(1);
    m_text->setFocus();
}

void CSNotesWidget::showList() {
    if (m_target)
        m_target->setCurrentIndex(0);
}

void CSNotesWidget::showFailure(const QString& why) {
    AlertRequest request;
    request.style = AlertRequest::Style::Warning;
    request.message = loc("The note could not be saved.");
    request.informativeText = why;
    request.hasInformativeText = !why.isEmpty();
    request.buttons = {loc("OK")};
    request.sheetParent = TFAlertPresenter().mainWindow();
    TFAlertPresenter().present(request);
}

void CSNotesWidget::handleDone() {
    if (!m_edit)
        return;
    const QString text = m_text->toPlainText();
    // There are three ways out: text is saved, under m_cur or as new; an existing note left blank
    // is deleted; a new one left blank is dropped without touching the store.
    if (StringExt::notJustWhiteSpace(text)) {
        QString why;
        store::ObjectId saved;
        if (!SaveGeneralNote(*m_edit, m_editingNew ? store::ObjectId() : m_cur, text, today(), &saved,
                             &why)) {
            // The editor stays with the text.
            showFailure(why);
            return;
        }
        m_cur = saved;
        m_editingNew = false;
    } else if (!m_editingNew && !m_cur.isNull()) {
        QString why;
        // A failure with a reason keeps the editor open; one without a reason goes on to the list.
        if (!DeleteGeneralNote(*m_edit, m_cur, &why) && !why.isEmpty()) {
            showFailure(why);
            return;
        }
        m_cur = {};
    }
    m_editingNew = false;
    showList();
    reloadRows();
}

void CSNotesWidget::handleDeleteNote() {
    if (m_edit && !m_editingNew && !m_cur.isNull()) {
        QString why;
        // Here a failure of either sort stays on the page, and it is reported if there is a
        // reason.
        if (!DeleteGeneralNote(*m_edit, m_cur, &why)) {
            if (!why.isEmpty())
                showFailure(why);
            return;
        }
    }
    m_cur = {};
    m_editingNew = false;
    showList();
    reloadRows();
}

void CSNotesWidget::deleteGeneralNoteFromTable() {
    const int row = selectedRow();
    if (!m_edit || row < 0 || m_rows[size_t(row)].isName)
        return;
    // The save reloads the rows: the entry is taken before it.
    const store::ObjectId id = m_rows[size_t(row)].id;
    QString why;
    if (!DeleteGeneralNote(*m_edit, id, &why) && !why.isEmpty())
        showFailure(why);
    if (m_cur == id)
        m_cur = {};
    reloadRows();
}

void CSNotesWidget::stepGeneralNote(int direction) {
    // With no row selected this is -1, so going forward starts at row 0 and going back finds
    // nothing. In the rows note, name, note, a step on from row 0 passes the name and stops at row
    // 2. With no further note the selection stays.
    int at = selectedRow();
    for (int i = at + direction; i >= 0 && size_t(i) < m_rows.size(); i += direction) {
        if (m_rows[size_t(i)].isName)
            continue;
        // Selecting the row runs selectionChanged, which sets m_cur; an open editor then loads the
        // same note.
        m_table->setCurrentItem(m_table->topLevelItem(i));
        m_table->topLevelItem(i)->setSelected(true);
        if (editing())
            editNote(m_rows[size_t(i)].id);
        return;
    }
}

void CSNotesWidget::nextGeneralNote() {
    stepGeneralNote(1);
}

void CSNotesWidget::prevGeneralNote() {
    stepGeneralNote(-1);
}

void CSNotesWidget::handleAssign() {
    // There must be a note to assign: a current one or one being written.
    if (m_cur.isNull() && !m_editingNew)
        return;
    // Read again at each turn to the back, so that names added since are offered.
    fillNameCombo();
    flip();
}

void CSNotesWidget::setAssignPredicate(int row) {
    // The first kind covers two types, 0 and 4; a row outside 0 to 3 keeps the types as they were.
    static const QSet<int> kinds[] = {{0, 4}, {1}, {2}, {3}};
    if (row >= 0 && row < 4)
        m_assignTypes = kinds[row];
    fillNameCombo();
}

void CSNotesWidget::fillNameCombo() {
    if (!m_names || !m_edit)
        return;
    m_assignable = AssignableNames(*m_edit, m_assignTypes);
    m_names->clear();
    for (const auto& [id, path] : m_assignable)
        m_names->addItem(path);
    // Filling an empty box makes its first item current; -1 and a blank text keep OK from
    // assigning to a name nobody chose.
    m_names->setCurrentIndex(-1);
    m_names->clearEditText();
}

void CSNotesWidget::handleAssignOK() {
    // MatchFixedString compares the whole text without regard to case: "smith" finds "Smith" but
    // not "Smithson". Text that matches no name leaves the back open with nothing changed.
    const int at = m_names->findText(m_names->currentText(), Qt::MatchFixedString);
    if (!m_edit || at < 0 || size_t(at) >= m_assignable.size())
        return;
    // A note still in the editor is kept first, so that what is assigned is what the user sees.
    if (editing() && StringExt::notJustWhiteSpace(m_text->toPlainText())) {
        QString why;
        store::ObjectId saved;
        if (!SaveGeneralNote(*m_edit, m_editingNew ? store::ObjectId() : m_cur, m_text->toPlainText(),
                             today(), &saved, &why)) {
            showFailure(why);
            return;
        }
        // Set before the assignment: if that fails, a second try saves to this same note and does
        // not make another.
        m_cur = saved;
        m_editingNew = false;
    }
    QString why;
    if (!AssignGeneralNote(*m_edit, m_cur, m_assignable[size_t(at)].first, m_assignTypes, today(), &why)) {
        showFailure(why);
        return;
    }
    // The note now belongs to a name and is no longer one that this editor opens.
    m_cur = {};
    m_names->setCurrentIndex(-1);
    m_names->clearEditText();
    showList();
    reloadRows();
    flip();
}

void CSNotesWidget::doubleClickRow(int row) {
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    const NoteRow& r = m_rows[size_t(row)];
    if (!r.isName) {
        editNote(r.id);
        return;
    }
    // The window is given the type counted from 1, so type 0 is passed as 1. A type outside 0 to 4
    // opens nothing.
    if (r.type >= 0 && r.type <= 4)
        entries::NameEditWindow::openOnTab(int16_t(r.recNum), int16_t(r.type + 1), QStringLiteral("Notes"));
}

bool CSNotesWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            deleteGeneralNoteFromTable();
            // True keeps the key from the table; other keys go on to the base class.
            return true;
        }
    }
    return CSWidget::eventFilter(watched, event);
}

void CSNotesWidget::handleUpdate(const store::SaveNotice& notice) {
    store::Context* doc = managedObjectContext();
    if (!m_edit || !doc || notice.store != &m_edit->store())
        return;
    // The two contexts follow each other's saves, so neither edits rows the other changed.
    if (notice.context == m_edit.get())
        doc->mergeChangesFromSave(notice);
    else if (notice.context != m_edit.get())
        m_edit->mergeChangesFromSave(notice);
    bool touched = false;
    for (const QList<store::SavedObject>* list : {&notice.inserted, &notice.updated, &notice.deleted})
        for (const store::SavedObject& saved : *list) {
            // The entity is looked up by the number in the id, so the object itself is not needed,
            // even for a deletion.
            const store::EntityDesc* e = m_edit->model().entityByNumber(saved.id.entity);
            touched = touched || (e && (e->name == u"names" || e->name == u"notePads"));
        }
    // While the editor is open the table is left as it is; Done and Delete reload it on the way
    // back.
    if (touched && !editing())
        reloadRows();
}

// Must run before the factory can make a widget of this kind.
void RegisterNotesWidget() {
    RegisterSnapshotWidgetKind(kNotesWidget,
                               [](QVariantMap* info) { return std::make_unique<CSNotesWidget>(info); });
}

} // namespace home::ui
