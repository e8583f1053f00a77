#pragma once

// What every list window does, whatever its window: the outline of the list's entries (tree or flat, All
// / Active / Inactive, live search), selection, the settings kept per company, menu validation and the
// titles shown while a menu is open, the editing commands with their undo, printing and the outputs, and
// keeping the outline in step with the store's notices. Each list answers the template values; the window
// it runs in answers ListWindowView.
//
// Nodes are made anew at every arrangement, so selections, the dragged row and undo actions hold entries
// and find their node when they run.

#include "app/base/UndoManager.h"
#include "centers/sources/ListWindowEngine.h"
#include "centers/sources/TreeArrangement.h"
#include "store/KeyValuePredicate.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EdListConnection;
class Name;
class PopUpList;
class QMimeData;

namespace centers {

// The window the logic runs in.
class ListWindowView {
public:
    virtual ~ListWindowView() = default;
    // The arrangement is about to change / changed: every node is new (expansion and selection follow).
    virtual void beginRearrange() {}
    virtual void endRearrange() {}
    // One node's row and its children must be drawn again.
    virtual void reloadNode(ObjectFilterProxy* node) { (void)node; }
    // The outline shows these nodes selected (exactly these), scrolled to the first.
    virtual void showSelection(const std::vector<ObjectFilterProxy*>& nodes) { (void)nodes; }
    // The expanded rows changed in the logic (expand or collapse all, search, a revealed selection).
    virtual void expansionChanged() {}
    virtual bool outlineIsFirstResponder() const { return true; }
    // A failed command's error, as a window-modal alert.
    virtual void showError(const QString& message) = 0;
    // The window as the engine's sheet parent.
    virtual QObject* windowObject() { return nullptr; }
};

// The outputs and hand-offs; each may be missing (its items are then disabled).
// Both print the window's pop-up list (its visible rows, in the window's order and indents).
class ListPrintService {
public:
    virtual ~ListPrintService() = default;
    // false: busy (another print job runs) or no printing; nothing is printed.
    virtual bool printList(PopUpList& popup, int32_t rows, const QString& title, const QString& fileName) = 0;
};
class ListOutputService {
public:
    virtual ~ListOutputService() = default;
    // destination 1: e-mail as PDF, 2: save as text.
    virtual bool outputList(int destination, PopUpList& popup, int32_t rows, const QString& title,
                            const QString& fileName) = 0;
    // Whether e-mail as PDF is offered (saving as text always is).
    virtual bool offersEmail() const { return false; }
};
class ListQuickReportService {
public:
    virtual ~ListQuickReportService() = default;
    // kind 23; criterionKind 1 with several item IDs, 0 for a single entry.
    virtual void quickReport(int kind, int16_t listId, qint16 itemID, int criterionKind,
                             const std::vector<qint16>& itemIDs) = 0;
    // The open-balance variant; off while a service does not offer it.
    virtual bool offersOpenBalanceReport() const { return false; }
    virtual void quickOpenBalanceReport(int kind, int16_t listId, qint16 itemID, int criterionKind,
                                        const std::vector<qint16>& itemIDs) {
        (void)kind, (void)listId, (void)itemID, (void)criterionKind, (void)itemIDs;
    }
};
// The legacy list clipboard and the window behind.
class ListUseService {
public:
    virtual ~ListUseService() = default;
    // The window that follows the list window in front-to-back order; none when there is none.
    virtual QObject* windowBehind(QObject* listWindow) = 0;
    // Brings the window forward and runs paste (command 14) on it.
    virtual void pasteInto(QObject* window) = 0;
};

struct ListWindowServices {
    ListPrintService* print = nullptr;
    ListOutputService* output = nullptr;
    ListQuickReportService* report = nullptr;
    ListUseService* use = nullptr;
};

// What a window of one company needs to find its entries.
struct ListWindowContext {
    QString companyUUID;
    // Every entry of the displayed class.
    std::function<std::vector<EdListItemPtr>()> entries;
    // The entry by item ID; none when no longer listed.
    std::function<EdListItemPtr(qint16)> lookup;
    ProxyFilterController::ParentOf parentOf;
    // Whether the current user may use the entry (kUseItem); everyone may while unset.
    std::function<bool(const EdListItem&)> mayUse;
    ListWindowEngine* engine = nullptr;
    ListWindowServices services;
};

// The name record behind a list entry; null for an entry of another list.
const Name* ListEntryName(const EdListItem& entry);

// The saved settings of a list window.
namespace ListWindowSettings {
// The user-defaults keys of one list window.
struct Keys {
    QString viewSelection;
    QString sortDescriptors;
    QString flatMode;
    // The outline's autosave name less the company's UUID that follows it.
    QString autoSavePrefix;
};
// The keys most lists use, made from the prefix ("Class": "ClassListViewSelection",
// "ClassListSortDescriptorsKey", "ClassListFlatMode", "ClassList:").
Keys keysForPrefix(const QString& prefix);

// The view filter chosen for the company (0 when none is saved).
unsigned viewSelection(const Keys& keys, const QString& companyUUID);
// The same among count filters; none when nothing (or nothing in range) is saved.
std::optional<unsigned> storedViewSelection(const Keys& keys, const QString& companyUUID, unsigned count);
void setViewSelection(const Keys& keys, const QString& companyUUID, unsigned index);
// The sort saved for the company: none when nothing is saved or the saved value is not a JSON array of
// {key, ascending, comparison} with allowed keys (both mean manual order).
std::optional<QList<store::SortDescriptor>> sortDescriptors(const Keys& keys, const QString& companyUUID,
                                                            const QStringList& allowedKeys);
void setSortDescriptors(const Keys& keys, const QString& companyUUID,
                        const QList<store::SortDescriptor>& sort);
// One flag for every company file.
bool flatMode(const Keys& keys);
void setFlatMode(const Keys& keys, bool flat);
// Registers the default for the flag (NO).
void registerDefaults(const Keys& keys);

QString autoSaveName(const Keys& keys, const QString& companyUUID);
QString autoSaveName(const QString& prefix, const QString& companyUUID);
// The outline's autosave under its name: the header's state and the expanded entries' item IDs. The
// settings file is outside input: a malformed value reads as nothing saved, a bad ID is skipped.
void saveOutlineState(const QString& name, const QByteArray& headerState, const QList<qint16>& expanded);
bool outlineState(const QString& name, QByteArray& headerState, QList<qint16>& expanded);
} // namespace ListWindowSettings

// The actions of menu and toolbar items that are not numbered commands.
enum class ListAction {
    NewObject,
    SaveAsText,
    EmailAsPDF,
    ShowAllActiveObjects,
    Copy,
    Use,
    EditSelection,
    Print,
    QuickReport,
    CollapseAll,
    ExpandAll,
};

// The numbered commands a list window performs itself.
namespace ListCmd {
inline constexpr int Edit = 114;
inline constexpr int New = 116;
inline constexpr int Delete = 117;
inline constexpr int Resort = 131;
inline constexpr int QuickReport = 209;
inline constexpr int MakeActiveInactive = 358;
inline constexpr int EmailAsPDF = 852;
inline constexpr int SaveAsText = 853;
} // namespace ListCmd

// Commands of single list windows; the negative tags are no main-menu command's.
namespace ListOwnCmd {
inline constexpr int AdjustPrices = -1;
inline constexpr int ToggleDone = -2;
inline constexpr int RecordTime = -3;
inline constexpr int EmployeeDefaults = -4;
inline constexpr int NotePad = 119;
} // namespace ListOwnCmd

// What validation answers for one item.
struct ListItemValidation {
    bool enabled = false;
    // The title the item shows while a menu is open (none: it keeps its own).
    std::optional<QString> title;
    // The tag is not the list window's: the next target validates and performs it.
    bool passedOn = false;
    // The item is not offered at all (hidden).
    bool hidden = false;
};

class ListWindowLogic {
public:
    ListWindowLogic(ListWindowContext context, ListWindowView& view);
    virtual ~ListWindowLogic();
    ListWindowLogic(const ListWindowLogic&) = delete;
    ListWindowLogic& operator=(const ListWindowLogic&) = delete;

    // ---- Template values of each list
    virtual objects::ProxyClass displayedObjectClass() const = 0;
    virtual int16_t displayedObjectListId() const = 0;
    // Singular and plural names for titles ("Class", "Classes").
    virtual QString displayedObjectMenuName() const = 0;
    virtual QString displayedObjectMenuNamePlural() const = 0;
    virtual int16_t displayedObjectPopUpResID() const = 0;
    virtual int16_t displayedObjectPopUpView() const = 0;
    // The layout's name ("ClassList"); it prefixes the user-defaults keys.
    virtual QString layoutName() const = 0;
    virtual QString windowTitle() const = 0;
    // The title printed over the list and its outputs; by default the window's.
    virtual QString printedListTitle() const { return windowTitle(); }
    // The search's predicate over the entries; none while there is no search text.
    virtual std::optional<store::Predicate> searchFilterPredicate() const = 0;
    // Whether the entry may move from one display position to another at the sub-level; a refusal tells
    // the user (a warning or a merge offer whose work is done on the connection).
    virtual bool validateObjectMove(int16_t from, int16_t to, int16_t toSubLevel,
                                    EdListConnection* connection) = 0;
    // Sort keys that a saved sort may name.
    virtual QStringList sortableKeys() const = 0;
    // The key of the hierarchical name column and its flat counterpart.
    virtual QString hierarchicalNameKey() const { return QStringLiteral("name"); }
    virtual QString flatNameKey() const { return QStringLiteral("pathName"); }
    // Whether entries of the class are this window's (notices of other classes are not).
    virtual bool showsClass(objects::ProxyClass cls) const { return cls == displayedObjectClass(); }
    // Lists that have no user order refuse dragging.
    virtual bool canDragAndDrop() const;
    // The flat lists do not re-sort.
    virtual bool isFlatList() const { return false; }
    // The view menu's titles; by default All, Active and Inactive with the plural name.
    virtual QStringList viewFilterTitles() const;
    // Whether the entry passes the view filter of the index (by default: all, active, inactive).
    virtual bool passesViewFilter(const EdListItem& entry, unsigned index) const;
    // The view filter of a company with none saved.
    virtual unsigned defaultViewSelection() const { return 0; }
    // The name an undo action gives the entry ("Delete Class"); by default the singular name.
    virtual QString undoEntryName(const EdListItem& entry) const {
        (void)entry;
        return displayedObjectMenuName();
    }
    // The view the list clipboard names.
    virtual int16_t clipboardView() const { return 0; }
    // Whether a quick report on several entries covers their descendants too (in tree mode).
    virtual bool quickReportCoversDescendants() const { return false; }
    // Text and tooltip of an entry's row.
    virtual QString rowText(const EdListItem& entry) const;
    virtual QString rowToolTip(const EdListItem& entry) const;

    // ---- Life: loads the settings and makes the first arrangement (call once, after construction).
    void awake();

    // ---- The outline
    const ProxyFilterController& proxies() const { return m_proxies; }
    const TreeArrangementController& sorting() const { return m_sorting; }
    ObjectFilterProxy* root() const { return m_proxies.root(); }
    ObjectFilterProxy* nodeFor(const EdListItem* entry) const { return m_proxies.nodeFor(entry); }
    // The visible rows: the arranged tree in order, children of expanded nodes only.
    std::vector<ObjectFilterProxy*> visibleRows() const;
    int rowOf(const ObjectFilterProxy* node) const;
    EdListItemPtr itemForRow(int row) const;
    bool isExpanded(const ObjectFilterProxy* node) const;
    // The expanded nodes of the tree that have children, found from the expanded entries (not a walk).
    std::vector<ObjectFilterProxy*> expandedNodes() const;
    void setExpanded(const ObjectFilterProxy* node, bool expanded);
    void expandAll();
    void collapseAll();
    void expandAncestorProxiesForChild(const ObjectFilterProxy* node);
    bool autosavesExpandedRows() const { return m_autosaveExpanded; }
    // The expanded entries' item IDs, as the autosave keeps them.
    QList<qint16> expandedItemIDs() const;
    void restoreExpandedItemIDs(const QList<qint16>& ids);
    // Arranges anew with the current filters and sort, keeping expansion and selection.
    void rearrange();

    // ---- Filters, search, modes
    const QStringList& viewFilterNames() const { return m_filterNames; }
    unsigned viewSelection() const { return m_viewSelection; }
    void setViewSelection(unsigned index);
    bool hidesInactive() const { return m_viewSelection == 1; }
    const QString& searchString() const { return m_searchString; }
    void setSearchString(const QString& text);
    int searchState() const { return m_searchState; }
    bool flatMode() const { return m_proxies.flatMode(); }
    void setFlatMode(bool flat);
    bool manualSortModeSelected() const { return m_sorting.manualSortModeSelected(); }
    // Off: the column's own descriptor (from the column's prototype).
    void setManualSortModeSelected(bool manual, const store::SortDescriptor& columnPrototype = {});
    void setSortDescriptors(const QList<store::SortDescriptor>& sort);

    // ---- Selection
    const std::vector<EdListItemPtr>& selectedItems() const { return m_selected; }
    // The user chose these rows (in row order).
    void selectionProposed(const std::vector<ObjectFilterProxy*>& nodes);
    void setSelectedItems(std::vector<EdListItemPtr> entries);
    void updateSelection();
    // The context menu opened on a row: an unselected row becomes the only selection.
    void contextMenuOpenedOnRow(const ObjectFilterProxy* node);

    // ---- Menus
    virtual ListItemValidation validateAction(ListAction action) const;
    // A list with commands of its own answers them first and leaves the rest to these.
    virtual ListItemValidation validateCommand(int tag) const;
    // True when the command was the window's own.
    virtual bool handleMenuCommand(int tag);
    void performAction(ListAction action);
    // Titles are applied only while a menu is open; these bracket it.
    void menuWillOpen() { m_menuOpen = true; }
    void menuDidClose() { m_menuOpen = false; }
    bool menuIsOpen() const { return m_menuOpen; }

    // ---- Commands
    void newObject();
    void editSelection();
    void deleteObject();
    // nullopt on success, else the error ("" for a user's refusal).
    std::optional<QString> doDelete(const EdListItemPtr& entry);
    void undoDelete(const UndoHolderPtr& record);
    void makeSelectionActiveOrInactive();
    QString activeInactiveTitle() const;
    void resortList();
    // The first selected entry becomes the list clipboard's (Use hands it on through here too).
    void copy();
    virtual void use();
    void pasteSelectionToWindow(QObject* window);
    void quickReport();
    void quickOpenBalanceReport();
    void printList();
    void emailAsPDF();
    void saveAsText();
    // Rows and indents as printed: the visible rows, each row's text and indent from the same row.
    // The pop-up list of the visible rows with the columns of the list's pop-up layout.
    void preparePrintedPopUp(PopUpList& popup) const;
    // The window's pop-up list (what the list engine prints and saves as text): the list, view and
    // hide-inactive option, and the outline's visible rows as they are now for its rows and indents.
    void preparePopUpList(PopUpList& popup) const;

    // ---- Drag and drop (one row)
    bool beginDrag(const std::vector<ObjectFilterProxy*>& nodes);
    const EdListItemPtr& draggedItem() const { return m_dragged; }
    // The drop's place: parent (nullptr: the top level) and child index (-1: onto the parent). Answers
    // false for a refused drop; a drop onto a node is retargeted to child 0.
    bool validateDrop(ObjectFilterProxy*& parent, int& childIndex) const;
    bool acceptDrop(ObjectFilterProxy* parent, int childIndex);
    // Data dragged in from outside the window (none of the lists' own moves): the types a list takes,
    // whether it takes this drop, and taking it (false: nothing was taken).
    virtual QStringList externalDropTypes() const { return {}; }
    virtual bool canDropExternal(const QMimeData& data) const {
        (void)data;
        return false;
    }
    virtual bool dropExternal(const QMimeData& data) {
        (void)data;
        return false;
    }
    // A list with nesting rules of its own refuses a place the base allows (parent nullptr: the top).
    virtual bool dropAllowedUnder(const ObjectFilterProxy* parent) const {
        (void)parent;
        return true;
    }
    // Moves an entry; false only when the list's validation refused.
    bool moveItem(const EdListItemPtr& entry, const EdListItemPtr& fromParent, int fromChildIndex,
                  const EdListItemPtr& toParent, int childIndex);
    // The same with the index the entry is to end at (as undo records it).
    bool moveItemToIndex(const EdListItemPtr& entry, const EdListItemPtr& fromParent, int fromIndex,
                         const EdListItemPtr& toParent, int index);
    // The list position after which an index path of the outline puts an entry.
    int16_t displayIndexFromIndexPath(const std::vector<int>& path) const;

    // ---- Notices
    // A list with selection rules of its own answers additions and removals itself.
    virtual void handleAddObject(const EdListItemPtr& entry, bool local);
    void handleMutateObject(const EdListItemPtr& entry);
    virtual void handleDeleteObject(const EdListItemPtr& entry, bool local);
    void handleListResort(int32_t listId);
    void passwordLevelDidChange();

    // ---- Undo
    UndoManager& undoManager() { return m_undo; }
    UndoManager::Target undoMoveProxy() const { return &m_moveTarget; }
    UndoManager::Target undoDeleteProxy() const { return &m_deleteTarget; }
    // The window closes: its undo history goes.
    void windowWillClose();

    ListWindowContext& context() { return m_context; }
    const ListWindowContext& context() const { return m_context; }
    bool selectionValidForCurrentUser() const;
    // Whether the list lets the command run now (a guarded list tells the user when not).
    bool commandIsAllowed(int tag) { return commandAllowed(tag); }
    // The settings' key prefix: the layout name less its "List" ending ("Class").
    QString settingsPrefix() const;
    // The keys the window's settings are kept under; by default made from the prefix. A window whose
    // keys were fixed otherwise answers its own.
    virtual ListWindowSettings::Keys settingsKeys() const;

protected:
    // The user's Copy filled the list clipboard with the entry; a list may put a text of its own on the
    // system clipboard. Use does not come here: the clipboard the user has stays as it is.
    virtual void didCopy(const EdListItem& entry) { (void)entry; }
    // Whether a command runs; a guarded list may refuse (after telling the user).
    virtual bool commandAllowed(int tag) {
        (void)tag;
        return true;
    }
    ListWindowView& view() { return m_view; }
    // The entries become the selection, and the one to restore after the next arrangement.
    void replaceSelection(std::vector<EdListItemPtr> entries);
    // The arrangement shown until now is about to be replaced.
    virtual void willArrange() {}

private:
    // A search alone keeps the outline when it shows the same entries.
    void arrange(bool searchOnly = false);
    // The view filter and the search, which decide the rows.
    bool passesFilters(const EdListItem& entry, const std::optional<store::Predicate>& search,
                       const std::optional<store::KeyTextMatch>& match);
    // Whether the entry, or an entry below it, passes them now.
    bool passesFilters(const EdListItem& entry);
    bool passesSearch(const EdListItem& entry, const store::Predicate& search,
                      const std::optional<store::KeyTextMatch>& match);
    void arrangedObjectsChanged();
    void predicateChanged(const std::optional<store::Predicate>& before);
    void revalidateDrag();
    std::vector<int> indexPathOf(const ObjectFilterProxy* node) const;
    ObjectFilterProxy* nodeAtPath(const std::vector<int>& path) const;
    void removeMoveActions() { m_undo.removeAllActionsWithTarget(undoMoveProxy()); }

    ListWindowContext m_context;
    ListWindowView& m_view;
    ProxyFilterController m_proxies;
    TreeArrangementController m_sorting;
    QStringList m_filterNames;
    unsigned m_viewSelection = 0;
    QString m_searchString;
    int m_searchState = 0;
    bool m_autosaveExpanded = true;
    bool m_searchExpandsAll = false;
    QSet<qint16> m_expanded;
    // Whether the last arrangement filtered by a search (no drags then).
    bool m_arrangedUnderSearch = false;
    // The entries the outline was last arranged from, in their order.
    std::vector<EdListItemPtr> m_arrangedFrom;
    // Each entry's search key as the comparison sees it, kept across searches and keystrokes: folded
    // again only when the entry's text is no longer the one folded.
    struct FoldedKey {
        QString text, folded;
    };
    QHash<const EdListItem*, FoldedKey> m_searchKeys;
    QString m_searchKeyPath;
    int m_searchKeyOptions = 0;
    std::vector<EdListItemPtr> m_selected, m_lastSelected;
    EdListItemPtr m_dragged;
    UndoManager m_undo;
    char m_moveTarget = 0, m_deleteTarget = 0;
    bool m_menuOpen = false;
    bool m_awake = false;
};

// The logic of a window over a flat list (to-dos, vehicles, payroll items): one pop-up view, and no
// entry moved under another or dragged.
class FlatListWindowLogic : public ListWindowLogic {
public:
    using ListWindowLogic::ListWindowLogic;

    int16_t displayedObjectPopUpView() const override { return 0; }
    bool validateObjectMove(int16_t, int16_t, int16_t, EdListConnection*) override { return false; }
    bool canDragAndDrop() const override { return false; }
    bool isFlatList() const override { return true; }
};

// A text on one row: its lines trimmed and joined with two spaces (a CR LF pair is one line break).
QString OneLineRowText(const QString& text);

} // namespace centers
