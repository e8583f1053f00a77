// The search window's rules and its saved and recent searches.

#include "search/ui/RuleEditor.h"
#include "search/ui/SearchWindowController.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "store/Store.h"
#include "users/UsersMgr.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace search {

namespace {

// Past this count handlePredicateEditor leaves the pane's height alone.
constexpr int kMaxLaidOutRows = 10;
// Top-level row numbers in m_sources. Row 0 holds the kinds of result, which is why
// saveSheetDidEnd compares a parent with index(0, 0).
constexpr int kSavedGroup = 1;
constexpr int kRecentGroup = 2;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Null while no company document is current; passesRules hands that null on to the rule.
store::Context* companyContext() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? doc->managedObjectContext() : nullptr;
}

} // namespace

// Returned by reference so that it can be assigned from outside. It starts empty, and calling an
// empty std::function throws, so test it first.
std::function<void(SearchWindowController*)>& SearchFlipToFind() {
    static std::function<void(SearchWindowController*)> flip;
    return flip;
}

// ---- Rules

QWidget* SearchWindowController::buildRules(QWidget* parent) {
    auto* right = new QWidget(parent);
    auto* layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_ruleScroll = new QScrollArea(right);
    m_ruleScroll->setObjectName(QStringLiteral("predicateEditorScrollView"));
    m_ruleScroll->setWidgetResizable(true);
    m_ruleScroll->setFrameShape(QFrame::NoFrame);
    m_rules = new RuleEditor(m_ruleScroll);
    m_ruleScroll->setWidget(m_rules);
    // The pane starts closed. Only handlePredicateEditor opens it, once the editor has rows.
    m_ruleScroll->setMaximumHeight(0);
    // The slide drives the height limit, not the geometry, so the layout moves the tables along
    // with it.
    m_ruleSlide = new QPropertyAnimation(m_ruleScroll, "maximumHeight", this);
    m_ruleSlide->setDuration(200);
    layout->addWidget(m_ruleScroll);
    // The stretch of 1 gives the tables all the height the rule pane doesn't take.
    layout->addWidget(buildTables(right), 1);
    // The button's text follows the row count, because handleAddButton uses the same count to
    // choose between removing and adding.
    connect(m_rules, &RuleEditor::rowsChanged, this, [this] {
        m_addPredicate->setText(m_rules->rowCount() ? loc("Remove") : loc("Filter"));
        handlePredicateEditor();
    });
    connect(m_rules, &RuleEditor::ruleEdited, this, [this] { setRulePredicate(m_rules->predicate()); });
    return right;
}

// One button works both ways: with any rows present it removes them all and drops the filter, with
// none it adds the first row. Adding sets no predicate here; that waits for ruleEdited.
void SearchWindowController::handleAddButton() {
    if (m_rules->rowCount()) {
        m_rules->removeAllRows();
        // An absent rule gets past the completeness test in setRulePredicate, so this really
        // clears the filter.
        setRulePredicate(std::nullopt);
    } else {
        m_rules->addRow();
    }
    handlePredicateEditor();
}

void SearchWindowController::handlePredicateEditor() {
    const int n = m_rules->rowCount();
    // More rows than ten scroll in the pane of ten.
    if (n > kMaxLaidOutRows)
        return;
    // A slide still running would go on writing maximumHeight over the limits set below.
    m_ruleSlide->stop();
    // The minimum left by an earlier opening would hold the pane open while its maximum slides to
    // 0.
    m_ruleScroll->setMinimumHeight(0);
    if (n == 0) {
        // The results slide back to the full height.
        m_ruleSlide->setStartValue(m_ruleScroll->height());
        m_ruleSlide->setEndValue(0);
        m_ruleSlide->start();
        return;
    }
    // Three rows give 3 * kRowHeight, set as both maximum and minimum, so the pane opens at once
    // to a fixed height. Only closing is animated.
    const int h = n * RuleEditor::kRowHeight;
    m_ruleScroll->setMaximumHeight(h);
    m_ruleScroll->setMinimumHeight(h);
}

void SearchWindowController::setRulePredicate(const std::optional<RulePredicate>& rule) {
    // A rule still being typed leaves the one in force.
    if (rule && !rule->isComplete())
        return;
    // An empty rule is stored as no rule, so a filter that is off has one form here.
    m_rulePredicate = rule && !rule->isEmpty() ? rule : std::nullopt;
    refreshCounts(QString());
}

bool SearchWindowController::passesRules(const SearchResult& hit) const {
    // With no filter every hit passes and the company context isn't even looked up.
    const std::optional<RulePredicate> filter = FilterRule(m_rulePredicate);
    return !filter || filter->matches(hit, companyContext());
}

// ---- The two groups of the source list

QModelIndex SearchWindowController::savedSearchIndex(int row) const {
    // The row counts within the group, not within the whole list; a row that doesn't exist gives
    // an invalid index.
    return m_sources->index(row, 0, m_sources->index(kSavedGroup, 0));
}

QModelIndex SearchWindowController::recentSearchIndex(int row) const {
    return m_sources->index(row, 0, m_sources->index(kRecentGroup, 0));
}

// Saving and deleting use m_userSearches without a test, so this must have run before them. The
// lists are read before the groups are rebuilt, since the rebuilding takes its titles from them.
// Without a company document the store passed on is null.
void SearchWindowController::loadUserSearches() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    m_userSearches = std::make_unique<UserSearches>(doc ? doc->store() : nullptr,
                                                    UsersMgr::sharedInstance().currentUser());
    m_saved = m_userSearches->savedSearches();
    m_recents = m_userSearches->recentSearches();
    reloadSavedGroup();
    reloadRecentGroup();
}

namespace {

// Fills a group with rows of a title, an icon and a delete button that acts on the selected row only.
void fillGroup(QStandardItemModel* model, QTreeView* outline, int group, const QStringList& titles,
               const QString& image, const std::function<void()>& remove) {
    QStandardItem* g = model->item(group);
    // The group is rebuilt from nothing each time, in the order of the titles. Row n therefore
    // stands for entry n of the list, and the delete methods count on that.
    g->removeRows(0, g->rowCount());
    for (const QString& title : titles) {
        auto* item = new QStandardItem(QIcon(QStringLiteral(":/bundle/") + image), title);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The blank second item gives column 1 an index for the delete button to sit on.
        auto* count = new QStandardItem();
        count->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        g->appendRow({item, count});
    }
    for (int row = 0; row < g->rowCount(); ++row) {
        auto* button = new QToolButton(outline);
        button->setObjectName(QStringLiteral("deleteSearchButton"));
        button->setText(QStringLiteral("\u2715"));
        button->setAutoRaise(true);
        button->setToolTip(AppServices::localizedString(QStringLiteral("Delete")));
        // A persistent index keeps pointing at its row when rows above it go away; a plain one
        // would be stale by the time of the click.
        const QPersistentModelIndex at = model->index(row, 1, model->index(group, 0));
        // The callback deletes whatever row is selected, not the one clicked, so a click on
        // another row's button must do nothing. The function is captured by copy because the
        // caller's temporary is gone by then.
        QObject::connect(button, &QToolButton::clicked, outline, [outline, at, remove] {
            if (outline->selectionModel()->isRowSelected(at.row(), at.parent()))
                remove();
        });
        outline->setIndexWidget(at, button);
    }
    outline->expand(model->index(group, 0));
}

} // namespace

// Brings each button in line with the selection. New buttons from fillGroup all show the cross, so
// both reload methods end with this call.
void SearchWindowController::showDeleteButtons() {
    for (int group : {kSavedGroup, kRecentGroup}) {
        const QModelIndex g = m_sources->index(group, 0);
        for (int row = 0; row < m_sources->rowCount(g); ++row)
            if (auto* button =
                    qobject_cast<QToolButton*>(m_outline->indexWidget(m_sources->index(row, 1, g)))) {
                // The view shows its row widgets itself: an unselected row's button is left blank and off.
                const bool selected = m_outline->selectionModel()->isRowSelected(row, g);
                button->setText(selected ? QStringLiteral("\u2715") : QString());
                button->setEnabled(selected);
            }
    }
}

void SearchWindowController::reloadSavedGroup() {
    QStringList titles;
    for (const SavedSearch& s : m_saved)
        titles << s.name;
    fillGroup(m_sources, m_outline, kSavedGroup, titles, QStringLiteral("saved_search_folder_icon.png"),
              [this] { deleteSavedSearch(); });
    showDeleteButtons();
}

void SearchWindowController::reloadRecentGroup() {
    QStringList titles;
    for (const RecentSearch& r : m_recents)
        titles << r.text;
    fillGroup(m_sources, m_outline, kRecentGroup, titles, QStringLiteral("recent_searches_icon.png"),
              [this] { deleteRecentSearch(); });
    showDeleteButtons();
}

// Puts an earlier search back: first its rule, then its text. The flag is up before the editor and
// the field change, so code run by their signals can tell this from typing.
void SearchWindowController::runSearchAgain(const std::optional<RulePredicate>& rule, const QString& text) {
    m_rerunning = true;
    m_rules->setPredicate(rule);
    m_addPredicate->setText(m_rules->rowCount() ? loc("Remove") : loc("Filter"));
    // Assigned directly, past the checks in setRulePredicate, so even an incomplete rule would
    // come into force here.
    m_rulePredicate = rule;
    refreshCounts(QString());
    handlePredicateEditor();
    // The text goes in last, so whatever reacts to its change already finds the rule in place.
    m_field->setText(text);
    m_rerunning = false;
}

// ---- Saving

void SearchWindowController::saveSearch() {
    // The sheet is built on first use and kept; later calls only refill the name. Its connections
    // are made in here so that they exist once.
    if (!m_saveSheet) {
        m_saveSheet = new QDialog(widget());
        m_saveSheet->setObjectName(QStringLiteral("saveSearchSheet"));
        m_saveSheet->setWindowTitle(loc("Save Search"));
        m_saveSheet->setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(m_saveSheet);
        layout->addWidget(new QLabel(loc("Save this search as:"), m_saveSheet));
        m_saveName = new QLineEdit(m_saveSheet);
        m_saveName->setObjectName(QStringLiteral("searchName"));
        m_saveName->setMinimumWidth(280);
        connect(m_saveName, &QLineEdit::returnPressed, m_saveSheet, [this] { m_saveSheet->done(1); });
        layout->addWidget(m_saveName);
        auto* buttons = new QDialogButtonBox(m_saveSheet);
        QPushButton* save = buttons->addButton(loc("Save"), QDialogButtonBox::AcceptRole);
        save->setObjectName(QStringLiteral("save"));
        save->setDefault(true);
        QPushButton* cancel = buttons->addButton(loc("Cancel"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("cancel"));
        connect(buttons, &QDialogButtonBox::accepted, m_saveSheet, [this] { m_saveSheet->done(1); });
        connect(buttons, &QDialogButtonBox::rejected, m_saveSheet, [this] { m_saveSheet->done(0); });
        layout->addWidget(buttons);
        // Every way of closing ends in finished. Escape rejects the dialog with code 0, the same
        // as Cancel.
        connect(m_saveSheet, &QDialog::finished, this, [this](int code) { saveSheetDidEnd(code); });
    }
    // With "rent" in the field the English name offered is "Search for rent", selected so that
    // typing replaces it.
    m_saveName->setText(loc("Search for %1").arg(m_field->text()));
    m_saveName->selectAll();
    // open() returns at once; the answer arrives later in saveSheetDidEnd.
    m_saveSheet->open();
}

void SearchWindowController::saveSheetDidEnd(int returnCode) {
    if (m_saveSheet)
        m_saveSheet->hide();
    if (returnCode == 0)
        return;
    // The selected row when it is a kind of result, else 1.
    int selectionIndex = 1;
    const QModelIndexList rows = m_outline->selectionModel()->selectedRows();
    // The third kind of result gives 2. A group heading or a saved or recent search keeps the 1.
    if (!rows.isEmpty() && rows.first().parent() == m_sources->index(0, 0))
        selectionIndex = rows.first().row();
    QString error;
    const std::optional<SavedSearch> saved =
        m_userSearches->save(m_saveName->text(), m_field->text(), m_rulePredicate, selectionIndex,
                             QDateTime::currentDateTimeUtc(), &error);
    if (!saved) {
        WarnMsg(loc("The search could not be saved. %1").arg(error), widget());
        return;
    }
    // Added only after the store has taken it, so a failed save leaves the list as it was.
    m_saved << *saved;
    reloadSavedGroup();
}

void SearchWindowController::deleteSavedSearch() {
    const QModelIndexList rows = m_outline->selectionModel()->selectedRows();
    // A heading's parent is invalid and has row -1, so headings are refused here too.
    if (rows.isEmpty() || rows.first().parent().row() != kSavedGroup || rows.first().row() >= m_saved.size())
        return;
    const int row = rows.first().row();
    QString error;
    // The store goes first: if it refuses, the entry stays in both places.
    if (!m_userSearches->remove(m_saved[row].id, &error)) {
        WarnMsg(loc("The saved search could not be deleted. %1").arg(error), widget());
        return;
    }
    m_saved.removeAt(row);
    reloadSavedGroup();
    m_field->setText(QString());
    showKind(ResultKind::Transactions);
}

void SearchWindowController::deleteRecentSearch() {
    const QModelIndexList rows = m_outline->selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.first().parent().row() != kRecentGroup ||
        rows.first().row() >= m_recents.size())
        return;
    // Only the list in memory changes; storeRecents writes it out.
    m_recents.removeAt(rows.first().row());
    reloadRecentGroup();
    m_field->setText(QString());
    showKind(ResultKind::Transactions);
}

void SearchWindowController::updateRecents() {
    RecordRecentSearch(m_recents, m_field->text(), m_rulePredicate, QDateTime::currentDateTimeUtc());
    reloadRecentGroup();
}

void SearchWindowController::storeRecents() {
    // Nothing has been loaded yet, so there is nothing to write.
    if (!m_userSearches)
        return;
    QString error;
    if (!m_userSearches->storeRecents(m_recents, &error))
        WarnMsg(loc("The recent searches could not be kept. %1").arg(error), widget());
}

bool SearchWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_outline && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            const QModelIndexList rows = m_outline->selectionModel()->selectedRows();
            if (!rows.isEmpty() && rows.first().parent().row() == kSavedGroup) {
                deleteSavedSearch();
                // The key is used up even when the deletion failed, so the outline doesn't handle
                // it as well. Other keys, and these two on any other row, go to the base class.
                return true;
            }
            if (!rows.isEmpty() && rows.first().parent().row() == kRecentGroup) {
                deleteRecentSearch();
                return true;
            }
        }
    }
    return TFRegisteredWindowController::eventFilter(watched, event);
}

} // namespace search
