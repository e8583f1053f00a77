#pragma once

// The company snapshot: each user's dashboard of the open company, one window per company in the company
// area. It shows the widgets of the user's saved layout (or the default layout for the user's role and
// screen), lets the user add widgets from the drawer below it, and keeps the layout and the window's frame
// per user in the user defaults, written when the window closes. Company > Company Snapshot, the home
// page's snapshot icon, a memorized toolbar button and the saved desktop open it.

#include "app/document/ToolbarActions.h"
#include "home/SnapshotLayoutStore.h"
#include "home/ui/SnapshotCanvas.h"
#include "kit/TFWindowController.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class QParallelAnimationGroup;
class TFCompanyFileDoc;

namespace home::ui {

class CSWidget;
class DSCSDrawerWindow;
class WidgetCollectionView;

class DSCSWindowController : public TFRegisteredWindowController,
                             public ToolbarStoredCommandSource,
                             public SnapshotCanvasOwner {
    Q_OBJECT
public:
    // The company's snapshot, made on first use, brought to the front; none without a company.
    static DSCSWindowController* showDSCS();
    static DSCSWindowController* openWindow();
    // The menu command, the saved desktop and the toolbar's stored command. Once.
    static void install();
    ~DSCSWindowController() override;

    DSCSMainView* mainView() const { return m_canvas; }
    BottomControlStripView* controlStrip() const { return m_strip; }
    DSCSDrawerWindow* widgetDrawer();
    WidgetCollectionView* widgetCollection();
    const std::vector<std::unique_ptr<CSWidget>>& widgetsInUse() const { return m_widgets; }
    // Entries of kinds this build does not make, written back unchanged.
    const QVariantMap& carriedEntries() const { return m_carried; }
    QString layoutKey() const { return m_layoutKey; }
    QString frameKey() const { return m_frameKey; }
    SnapshotDefaults defaultsDict() const;

    void loadWidgets();
    void saveWidgets();
    CSWidget* addWidget(std::unique_ptr<CSWidget> widget);
    void removeWidget(CSWidget* widget);

    // SnapshotCanvasOwner
    void dropWidget(int type, const QPoint& dropPoint) override;
    void restoreDefaults() override;
    void handleAutoAlign() override;
    void toggleDrawer(bool animate) override;
    QWidget* snapshotWindow() const override { return widget(); }

    bool drawerVisible() const;
    bool animating() const { return m_animating; }
    bool raisedUp() const { return m_raisedUp; }
    // The drawer's frame open (0) or tucked away (1), in the area's coordinates.
    QRect updateDrawerFrame(int mode) const;
    // The frame zooming gives: the standard frame clear of the docked toolbar, shortened for an open drawer.
    QRect zoomedFrame() const;

    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DSCSWindowController(TFCompanyFileDoc* doc);
    void build();
    void applyFrame();
    void closing();
    void showDrawer();
    void hideDrawer();
    void keepDrawerBelow();
    void runDrawerAnimation(const QRect& drawerTo, const std::optional<QRect>& windowTo, bool opening);
    QRect frame() const;
    void setFrame(const QRect& frame);
    int areaBottom() const;
    QRect defaultFrame() const;
    void selectionChanged(QWidget* view, bool selected);

    TFCompanyFileDoc* m_doc;
    DSCSMainView* m_canvas = nullptr;
    BottomControlStripView* m_strip = nullptr;
    QPointer<DSCSDrawerWindow> m_drawer;
    std::vector<std::unique_ptr<CSWidget>> m_widgets;
    QVariantMap m_carried;
    QString m_layoutKey;
    QString m_frameKey;
    QPointer<QParallelAnimationGroup> m_animation;
    std::optional<QRect> m_windowTarget;
    QRect m_unraisedFrame;
    bool m_raisedUp = false;
    bool m_animating = false;
    bool m_closed = false;
    QPointer<QObject> m_watchedFrame;
    QTimer m_iconsRespace;
};

} // namespace home::ui
