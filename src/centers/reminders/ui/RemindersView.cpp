/*
 * Shows the reminder groups as a two-level tree, keeps it current and opens what the user
 * double-clicks. Notices pass the hears() gate, are turned into subjects or preference comparisons
 * and reach the model, whose changed callback makes reloadOutline build the whole tree again. Tree
 * rows carry no data of their own: a top row is a position in filteredGroups() and a child row a
 * position in that group's rows, so the tree must be reloaded whenever either changes. m_collapsed
 * remembers the closed groups across these reloads.
 */
#include "centers/reminders/ui/RemindersView.h"

#include "app/document/AppDelegate.h"
#include "app/document/MenuCommands.h"
#include "centers/sources/TransCenterSources.h"
#include "core/base/AppServices.h"
#include "core/base/NotifyNames.h"
#include "entries/EdListEditForm.h"
#include "lists/engine/EdListDocument.h"
#include "prefs/Prefs.h"
#include "transactions/engine/TransEdit.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

} // namespace

// The model keeps a reference to m_source, so the source has to live as long as the model does.
RemindersViewController::RemindersViewController(QWidget* parent)
    : QObject(parent), m_model(std::make_unique<RemindersModel>(m_source)),
      m_items(std::make_unique<QStandardItemModel>()) {
    m_outline = new QTreeView(parent);
    m_outline->setObjectName(QStringLiteral("theOutlineView"));
    m_outline->setModel(m_items.get());
    // With editing off, a double-click is left free to open the record.
    m_outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outline->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_outline->setAlternatingRowColors(true);
    m_outline->setUniformRowHeights(true);
    connect(m_outline, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // Children hang on the item in column 0, so a click on the date or amount is first moved
        // there. The third row under the second group becomes doubleClick(1, 2), and the second
        // group's own row doubleClick(1, -1).
        const QModelIndex first = index.siblingAtColumn(0);
        if (first.parent().isValid())
            doubleClick(first.parent().row(), first.row());
        else
            doubleClick(first.row(), -1);
    });
    // Closed groups are kept by type because row numbers shift: with types 0, 1 and 4 shown, type
    // 4 is row 2, but it becomes row 1 once type 1 is hidden.
    connect(m_outline, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        if (const ReminderGroup* g = groupAtRow(i.row()))
            m_collapsed.insert(g->type);
    });
    connect(m_outline, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        if (const ReminderGroup* g = groupAtRow(i.row()))
            m_collapsed.remove(g->type);
    });
    // The outline follows at once: the groups are few and a row's pointer must not outlive its group.
    m_model->changed = [this] { reloadOutline(); };
    registerForChanges();
    reloadOutline();
}

// The observers capture this and must go before the members do. The outline belongs to the parent
// widget and may outlive the controller or be gone already, so it is checked and then parted from
// the item model that is destroyed here.
RemindersViewController::~RemindersViewController() {
    unregisterForChanges();
    m_model->changed = nullptr;
    if (m_outline)
        m_outline->setModel(nullptr);
}

void RemindersViewController::registerForChanges() {
    // A second registration would deliver each notice twice.
    if (registeredForChanges())
        return;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    using Change = RemindersModel::Change;
    // The last field tells whether the notice carries a transaction line (true) or a list entry
    // (false).
    const std::tuple<QStringView, Change, bool> notices[] = {
        {NOTIFY_TARGETMGRITEMADDED, Change::Added, true},
        {NOTIFY_TARGETMGRITEMDELETED, Change::Deleted, true},
        {NOTIFY_TARGETMGRITEMMUTATED, Change::Mutated, true},
        {NOTIFY_OBJMGRITEMADDED, Change::Added, false},
        {NOTIFY_OBJMGRITEMDELETED, Change::Deleted, false},
        {NOTIFY_OBJMGRITEMMUTATED, Change::Mutated, false},
    };
    for (const auto& [name, noticeChange, noticeLine] : notices) {
        // Structured bindings cannot be captured by a lambda before C++20, hence the plain copies.
        const auto change = noticeChange;
        const bool line = noticeLine;
        m_observers.push_back(center.addObserver(name, [this, change, line](const TFNotice& n) {
            if (hears())
                handleNotice(n, change, line);
        }));
    }
    m_observers.push_back(center.addObserver(NOTIFY_PREFSCHANGED, [this](const TFNotice& n) {
        if (hears())
            preferencesChanged(n);
    }));
    // Once a day every group moves on with the calendar.
    if (TFAppDelegate* delegate = TFAppDelegate::getAppDelegate())
        m_days = connect(delegate, &TFAppDelegate::upDaysChanged, this, [this] {
            if (hears())
                m_model->rebuild();
        });
}

// Without a gate function everything is heard. A notice that arrives while the gate is closed is
// dropped, not queued, so the groups stay as they are until a later change or refresh().
bool RemindersViewController::hears() const {
    return !m_hears || m_hears();
}

void RemindersViewController::unregisterForChanges() {
    for (NotificationCenter::Token t : m_observers)
        NotificationCenter::defaultCenter().removeObserver(t);
    m_observers.clear();
    disconnect(m_days);
}

void RemindersViewController::handleNotice(const TFNotice& notice, RemindersModel::Change change,
                                           bool targetNotice) {
    // Only lines, to-dos, items and memorized transactions count; the notice's name tells what it holds.
    if (targetNotice) {
        // An object of another class gives a null pointer and is ignored. The subject is built
        // from the notice's holder together with the typed pointer.
        if (auto* line = notice.object.pointerAs<objects::TransactionTargetProxy>())
            m_model->objectChanged(
                change, SubjectForLine(objects::TransactionTargetProxyPtr(notice.object.holder(), line)));
        return;
    }
    if (auto* entry = notice.object.pointerAs<objects::EdListItem>())
        if (std::optional<ReminderSubject> s =
                SubjectForEntry(objects::EdListItemPtr(notice.object.holder(), entry)))
            m_model->objectChanged(change, *s);
}

// Day limits and display settings are treated differently. A limit going from 5 to 10 changes
// which rows qualify, so its group is rebuilt; a display value going from 1 to 2 leaves the rows
// alone and only needs the tree redrawn.
void RemindersViewController::preferencesChanged(const TFNotice& notice) {
    const auto* before = notice.dat1().pointerAs<const Prefs>();
    const auto* after = notice.dat2().pointerAs<const Prefs>();
    if (!before || !after)
        return;
    // Inventory tracking counts as a display change: it leads to a redraw, not to a rebuild.
    bool shown = ReminderPreference(*before, QStringLiteral("inventory")) !=
                 ReminderPreference(*after, QStringLiteral("inventory"));
    for (int type = 0; type < reminder::kGroupCount; ++type) {
        const QString display = reminder::displayPreference(type);
        // A group without a display preference compares 0 with 0 and never causes a redraw.
        shown = shown || ReminderPreference(*before, display) != ReminderPreference(*after, display);
        const QString limit = reminder::dayLimitPreference(type);
        if (!limit.isEmpty() && ReminderPreference(*before, limit) != ReminderPreference(*after, limit))
            m_model->rebuildGroup(type);
    }
    if (shown)
        reloadOutline();
}

void RemindersViewController::refresh() {
    m_model->rebuild();
    reloadOutline();
}

// Valid only while the tree matches the filtered groups; a row outside them gives null, which
// callers must check.
const ReminderGroup* RemindersViewController::groupAtRow(int row) const {
    const std::vector<const ReminderGroup*> groups = m_model->filteredGroups();
    return row >= 0 && size_t(row) < groups.size() ? groups[size_t(row)] : nullptr;
}

void RemindersViewController::reloadOutline() {
    // Clearing also drops the header labels and the expansion state, so both are set again below.
    m_items->clear();
    m_items->setHorizontalHeaderLabels({loc("Title"), loc("Date"), loc("Amount")});
    const auto amountItem = [](const store::Decimal& d) {
        auto* item = new QStandardItem(AmountText(d));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    for (const ReminderGroup* g : m_model->filteredGroups()) {
        // The two-argument arg() fills both places in one pass, so a "%2" inside a title is left
        // as it is.
        auto* title = new QStandardItem(QStringLiteral("%1 (%2)").arg(g->title, g->theCount()));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        QList<QStandardItem*> row{title, new QStandardItem(), amountItem(g->amount())};
        row[2]->setFont(bold);
        for (const ReminderRow& r : g->rows)
            title->appendRow({new QStandardItem(reminder::typeAsString(r.type) + u' ' + r.title()),
                              new QStandardItem(ReminderDateText(r.date())), amountItem(r.amount())});
        m_items->appendRow(row);
    }
    // Groups open by default; only types in m_collapsed stay closed. The signals this may raise
    // write back the same state, so the set does not change.
    for (int i = 0; i < m_items->rowCount(); ++i)
        if (const ReminderGroup* g = groupAtRow(i))
            m_outline->setExpanded(m_items->index(i, 0), !m_collapsed.contains(g->type));
    // Clearing removed the columns, and the modes can be set only for existing sections, so this
    // follows the filling.
    QHeaderView* header = m_outline->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
}

// Emptying the whole set also covers groups hidden by preference, which will appear open when they
// are shown again.
void RemindersViewController::showAll() {
    m_collapsed.clear();
    m_outline->expandAll();
}

// Only the groups now shown are marked; the marks keep them closed through the next reload.
void RemindersViewController::hideAll() {
    for (const ReminderGroup* g : m_model->filteredGroups())
        m_collapsed.insert(g->type);
    m_outline->collapseAll();
}

void RemindersViewController::doubleClick(int groupRow, int itemRow) {
    const ReminderGroup* g = groupAtRow(groupRow);
    if (!g)
        return;
    // A negative item row stands for the group itself.
    if (itemRow < 0) {
        // A group's row runs its command; the printing groups have none.
        if (const std::optional<int> command = reminder::groupCommand(g->type))
            DoMenuCommand(*command, nullptr);
        return;
    }
    if (itemRow >= int(g->rows.size()))
        return;
    // A subject is either a transaction line or a list entry, so the line is tried first. Items,
    // to-dos and memorized transactions share the second path, where the entry's class selects the
    // list whose editor opens.
    const ReminderSubject& s = g->rows[size_t(itemRow)].subject;
    if (const objects::TransactionTargetProxyPtr line = s.line()) {
        EditTransOfLine(line->recNum());
        return;
    }
    if (const objects::EdListItemPtr entry = s.entry())
        if (EdListType* list = EdListTypeToList(objects::listIdForClass(entry->proxyClass())))
            EdListDoEdit(list, 0, entry->itemID(), 0, nullptr, nullptr, false);
}

} // namespace centers
