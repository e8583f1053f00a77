#pragma once

// What the customer and the vendor center windows share over the center window: the transaction pane and
// its view, the notices they watch, the opening in a shape with an entry selected, the menu command, the
// names list's opener and the stored command of the saved desktop and the toolbar, the drop layer's card
// readers and the two shapes handed to the logic, the new-transaction button and the row's double-click.

#include "centers/names/CenterTransactionPane.h"
#include "centers/names/NameCenterLogic.h"
#include "centers/names/ui/CenterPaneView.h"
#include "centers/names/ui/CenterWindow.h"

#include <functional>

namespace centers {

class NameCenterWindowController : public CenterWindowController {
    Q_OBJECT
public:
    ~NameCenterWindowController() override;

    NameCenterLogic& nameLogic() const { return static_cast<NameCenterLogic&>(logic()); }
    CenterTransactionPane& pane() { return m_pane; }
    CenterPaneView& paneView() const { return *m_paneView; }

    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

    // What differs between the kinds of names.
    struct NameKind {
        objects::ProxyClass proxyClass;
        QString nibName;
        CenterFrameKeys frameKeys;
        // The stored command's class; how the center shows (true: the list shape), false when it did not.
        QString storedCommandClass;
        std::function<bool(bool listOnly)> show;
        const char* detailHeader;
        const char* detailEditTitle;
        // The new-transaction button's items: command and title.
        std::vector<std::pair<int, const char*>> newTransactions;
    };

protected:
    NameCenterWindowController(NameKind kind, bool listOnly, const QString& paneName,
                               std::vector<TransactionFilter> paneFilters, const QStringList& paneColumnIDs);

    // The company's center (`open`, or one `make` gives, built), in the shape asked, with the entry
    // selected (0: keep the selection).
    static NameCenterWindowController*
    showWithSelection(NameCenterWindowController* open, qint16 itemID, bool listOnly,
                      const std::function<NameCenterWindowController*()>& make);
    // The menu command, the names list's opener for the view (the list shape), the stored command's
    // class and the saved desktop's notice; `find` gives the company's center.
    static void installCenter(const NameKind& kind, const QString& command, int16_t view,
                              std::function<NameCenterWindowController*()> find);

    // Cards dropped from a contacts program, and the window's two shapes.
    void addWindowHooks(NameCenterHooks& hooks);
    // After build(), before the panes: the first opening's own settings.
    virtual void listBuilt() {}
    void rowActivated(ObjectFilterProxy* node) override;
    void selectionDidChange() override;
    virtual void refreshDetail() = 0;
    // The pane's lines; a kind adds its own notices with addObserver.
    virtual void observe();
    void addObserver(NotificationCenter::Token token) { m_observers.push_back(token); }

    CenterTransactionPane m_pane;
    std::unique_ptr<CenterPaneView> m_paneView;

private:
    void buildNameCenter();
    QWidget* makeTransactionPane();

    NameKind m_kind;
    std::vector<NotificationCenter::Token> m_observers;
};

} // namespace centers
