#pragma once

// The window of a list window: a search field and view filter on top, the outline of the list's entries
// (a tree view over ListOutlineModel) and the bottom bar with the action menu; the context menu repeats
// the action menu. The list's logic does the work: the window forwards what the user does and shows
// what the logic tells it. Each list's window is a subclass that makes its logic and may name columns
// and a minimum size; build() puts the window together once the subclass is made.
//
// The window takes the numbered menu commands that are its own and passes the others on to the company
// document; Undo and Redo act on its undo manager while it is the key window.

#include "app/document/AppObject.h"
#include "app/document/PrintHooks.h"
#include "centers/listwindows/ListOutlineModel.h"
#include "centers/listwindows/ListWindowLogic.h"
#include "core/base/NotificationBus.h"
#include "kit/TFWindowController.h"

#include <QSet>
#include <QSize>

#include <memory>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class QWidget;

namespace centers {

// The top of a list window: its column layout and the row with the search field and the view filter.
struct ListSearchRow {
    QVBoxLayout* layout = nullptr;
    QLineEdit* search = nullptr;
    QComboBox* filter = nullptr;
};
ListSearchRow AddListSearchRow(QWidget* window);

class ListWindowController : public TFRegisteredWindowController,
                             public ListWindowView,
                             public WindowContentsPrinter {
    Q_OBJECT
public:
    ~ListWindowController() override;

    // The controller of a list window (or of a widget inside one); nullptr for any other window.
    static ListWindowController* forWindow(const QWidget* window);
    // Edit > Undo and Redo follow the key list window's undo manager (installed once).
    static void installUndoRouting();

    // Makes the logic, the controls and the saved outline state; call once after construction.
    void build();
    // A window about to open at its default size widens to show every column at the width it took, as
    // far as the room for windows goes.
    void widenToShowColumns();

    ListWindowLogic& logic() const { return *m_logic; }
    ListOutlineModel* model() const { return m_model.get(); }
    QTreeView* outline() const { return m_outline; }
    QLineEdit* searchField() const { return m_search; }
    QComboBox* viewFilter() const { return m_filter; }
    QToolButton* actionButton() const { return m_actionButton; }
    QMenu* actionMenu() const { return m_actionMenu; }

    // Fills a menu with the action items (the bottom bar's menu and the context menu).
    void fillActionMenu(QMenu* menu);
    // Enables and retitles a menu's action items as the logic answers; titles only while it is open.
    void validateActionMenu(QMenu* menu);
    // Opens the context menu on the row at the outline's viewport position (an unselected row becomes
    // the only selection); exec false builds and validates it without showing (tests).
    QMenu* contextMenuAt(const QPoint& viewportPos, bool exec = true);
    // Sorts by the column as a click on its header does: ascending, descending, then manual order.
    void headerClicked(int column);

    // ---- The main menu's items while the window is key
    bool respondsToAction(const QString& action) const;
    bool performAction(const QString& action, TFMenuItem* sender);
    int8_t validateItem(TFMenuItem& item);

    // ---- WindowContentsPrinter: File > Print prints the list as Print List does
    bool canPrintContents() const override;
    void printContents() override;

    // ---- ListWindowView
    void beginRearrange() override;
    void endRearrange() override;
    void reloadNode(ObjectFilterProxy* node) override;
    void showSelection(const std::vector<ObjectFilterProxy*>& nodes) override;
    void expansionChanged() override;
    bool outlineIsFirstResponder() const override;
    void showError(const QString& message) override;
    QObject* windowObject() override;

protected:
    // The window of the list, on the engine given (the list engine's when none).
    ListWindowController(int16_t listId, objects::ProxyClass cls, const QString& nibName,
                         std::unique_ptr<ListWindowEngine> engine = nullptr);

    virtual std::unique_ptr<ListWindowLogic> makeLogic(ListWindowContext context, ListWindowView& view) = 0;
    // The entries and services of the window; by default the open company's entries of the class.
    virtual ListWindowContext makeContext(ListWindowEngine* engine);
    // The outline's columns; by default one, the row's text under the list's plural name.
    virtual std::vector<ListColumn> columns() const;
    virtual QSize minimumWindowSize() const { return {275, 300}; }
    // The list's own commands in the action menu, after Copy: tag and title.
    virtual std::vector<std::pair<int, QString>> ownCommands() const { return {}; }
    // How one of the action menu's command items validates; by default as the logic answers its tag.
    virtual ListItemValidation validateCommandItem(QAction* item, int tag) const;
    // A double click on a row edits it.
    virtual void rowActivated(ObjectFilterProxy* node);
    // The selection changed (the user's or the logic's).
    virtual void selectionDidChange() {}
    // The bottom bar, for a subclass's own buttons (the action menu's button stands first).
    QHBoxLayout* bottomBar() const { return m_bottomBar; }
    ListWindowEngine* engine() const { return m_engine.get(); }

private:
    void buildControls();
    void observeNotices();
    void userSelectionChanged();
    void saveOutlineState();
    // True when a saved header state was taken.
    bool restoreOutlineState();
    void fitColumnsToCells();
    void syncSortIndicator();
    void triggerItem(QAction* action);

    int16_t m_listId;
    objects::ProxyClass m_class;
    std::unique_ptr<ListWindowEngine> m_engine;
    std::unique_ptr<ListWindowLogic> m_logic;
    std::unique_ptr<ListOutlineModel> m_model;
    QTreeView* m_outline = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_filter = nullptr;
    QToolButton* m_actionButton = nullptr;
    QMenu* m_actionMenu = nullptr;
    QHBoxLayout* m_bottomBar = nullptr;
    std::vector<NotificationCenter::Token> m_observers;
    // The window shows what the logic says: the tree's own signals meanwhile are not the user's.
    int m_syncing = 0;
    bool m_built = false;
    // The nodes the outline shows expanded, as its own signals tell; none after the tree is rebuilt.
    QSet<const ObjectFilterProxy*> m_viewExpanded;
};

} // namespace centers
