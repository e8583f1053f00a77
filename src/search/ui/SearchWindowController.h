#pragma once

// The search window: one per open company, a window of the company area. The user types words into its
// search field; half a second after the last change (two characters at least) the search session starts
// its fetchers, and the hits come back filed by kind. A source list on the left counts the hits of each
// kind (RESULTS) beside the groups of saved and recent searches; the results table of the chosen kind
// fills the right. A double-click opens a hit in its own window. The window comes back with the saved
// desktop and can be memorized on the company toolbar.

#include "app/document/ToolbarActions.h"
#include "kit/TFWindowController.h"
#include "search/SavedSearches.h"
#include "search/SearchSession.h"

#include <QModelIndex>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QScrollArea;
class QProgressBar;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QTreeView;
class WindowZoomer;
class DateType;

namespace search {

class ResultTableModel;
class RuleEditor;

// What opens a hit, by kind: the program's windows; tests put recorders in their place.
struct SearchHitOpeners {
    std::function<void(uint32_t line)> transaction; // the transaction of a source line
    std::function<void(int16_t account)> account;   // its register
    std::function<void(int16_t item)> item;         // the item list on it
    std::function<void(DateType date, int32_t recNum)> activity;
    std::function<void(int32_t recNum)> trip;
    std::function<void(int16_t name)> customer, vendor, employee, otherName;
    std::function<void(int16_t name)> editName; // the name's edit window (other name types)
};
SearchHitOpeners& HitOpeners();

// Narrows the hits shown (the open window's rules); every hit is shown while it is unset.
std::function<bool(const SearchResult&)>& SearchRuleFilter();

// The search window's flip to the find window, made by the find window's area; none until it is set.
std::function<void(class SearchWindowController*)>& SearchFlipToFind();

class SearchWindowController : public TFRegisteredWindowController, public ToolbarStoredCommandSource {
    Q_OBJECT
public:
    // The company's search window, made on first use, brought to the front; none without a company.
    static SearchWindowController* showSearchWindow();
    static SearchWindowController* showSearchWindowWithSearchString(const QString& text);
    // The open one; none when closed.
    static SearchWindowController* openWindow();
    // Edit > Search…, the saved desktop and the toolbar's stored command. Once.
    static void install();

    ~SearchWindowController() override;

    SearchSession& session() { return m_session; }
    QLineEdit* searchField() const { return m_field; }
    QTreeView* sourceList() const { return m_outline; }
    QTableView* table(ResultKind kind) const;
    // The count the source list shows beside a kind (0 shows nothing).
    int shownCount(ResultKind kind) const;
    bool fetchPending() const { return m_fetchTimer.isActive(); }
    // Until the pending search starts; -1 when none is pending.
    int fetchRemainingMs() const { return m_fetchTimer.remainingTime(); }
    bool spinnerShown() const;
    bool reloadEnabled() const;
    QString errorText() const;

    // Runs a search of the field's text now (the reload button).
    void search();
    void reset();
    // The source-list row of a kind selected alone, its table shown.
    void showKind(ResultKind kind);
    // Opens the first of the hits (a double-click on a table).
    void openHit(const SearchResult& hit);

    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

    // ---- Rules
    RuleEditor* ruleEditor() const { return m_rules; }
    QScrollArea* ruleScrollView() const { return m_ruleScroll; }
    QToolButton* addPredicateButton() const { return m_addPredicate; }
    const std::optional<RulePredicate>& rulePredicate() const { return m_rulePredicate; }
    // Takes the rule only when it is complete (none included); the counts then follow it.
    void setRulePredicate(const std::optional<RulePredicate>& rule);
    // Filter: a first row; Remove: every row and the rule.
    void handleAddButton();
    // The editor as tall as its rows, above the results (up to ten rows; more scroll).
    void handlePredicateEditor();
    // The rule the tables filter with.
    bool passesRules(const SearchResult& hit) const;

    // ---- Saved and recent searches
    QToolButton* saveSearchButton() const { return m_saveSearch; }
    QToolButton* flipButton() const { return m_flip; }
    QDialog* saveSearchSheet() const { return m_saveSheet; }
    // Opens the save sheet with the name "Search for <text>".
    void saveSearch();
    // Ends the sheet: 1 stores the search, 0 nothing.
    void saveSheetDidEnd(int returnCode);
    void deleteSavedSearch();
    void deleteRecentSearch();
    // Records the current search among the recent ones (the last step of a search run).
    void updateRecents();
    const QList<SavedSearch>& savedSearches() const { return m_saved; }
    const QList<RecentSearch>& recentSearches() const { return m_recents; }
    // The source-list rows of the two groups (children of the root's rows 1 and 2).
    QModelIndex savedSearchIndex(int row) const;
    QModelIndex recentSearchIndex(int row) const;

private:
    explicit SearchWindowController(TFCompanyFileDoc* doc);
    void build();
    QWidget* buildTables(QWidget* parent);
    void textChanged(const QString& text);
    void refreshCounts(const QString& resultType);
    void runningChanged(bool running);
    void sourceSelectionChanged();
    QWidget* buildRules(QWidget* parent);
    void loadUserSearches();
    void reloadSavedGroup();
    void reloadRecentGroup();
    void runSearchAgain(const std::optional<RulePredicate>& rule, const QString& text);
    // The delete buttons of the saved and recent rows: on the selected row only.
    void showDeleteButtons();
    void storeRecents();
    bool eventFilter(QObject* watched, QEvent* event) override;

    SearchSession m_session;
    QTimer m_fetchTimer;
    QLineEdit* m_field = nullptr;
    QTreeView* m_outline = nullptr;
    QStandardItemModel* m_sources = nullptr;
    QStackedWidget* m_pane = nullptr;
    QLabel* m_error = nullptr;
    QToolButton* m_reload = nullptr;
    QProgressBar* m_spinner = nullptr;
    std::vector<QTableView*> m_tables;
    std::vector<std::unique_ptr<ResultTableModel>> m_models;
    WindowZoomer* m_zoomer = nullptr;

    RuleEditor* m_rules = nullptr;
    QScrollArea* m_ruleScroll = nullptr;
    QPropertyAnimation* m_ruleSlide = nullptr;
    QToolButton* m_addPredicate = nullptr;
    std::optional<RulePredicate> m_rulePredicate;

    QToolButton* m_saveSearch = nullptr;
    QToolButton* m_flip = nullptr;
    QDialog* m_saveSheet = nullptr;
    QLineEdit* m_saveName = nullptr;
    std::unique_ptr<UserSearches> m_userSearches;
    QList<SavedSearch> m_saved;
    QList<RecentSearch> m_recents;
    bool m_rerunning = false;
};

} // namespace search
