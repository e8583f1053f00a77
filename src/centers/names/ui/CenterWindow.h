#pragma once

// The window of a center: a list window whose list pane stands left of a right pane (a detail view above
// a transaction pane), under a dark banner with the window's title. The window has two shapes: the
// center, and the list alone in a narrower window; each shape keeps its frame in the user defaults (the
// center also its two divider positions), and switching keeps the origin and height of the shape left.
// The customer and the vendor center are subclasses that fill the two panes.

#include "app/document/ToolbarActions.h"
#include "centers/listwindows/ui/ListWindowController.h"
#include "centers/sources/CenterMaps.h"
#include "dict/BatchCommand.h"

#include <QRect>
#include <QUrl>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QSplitter;

namespace centers {

// The keys a center keeps its two shapes' frames under.
struct CenterFrameKeys {
    QString centerFrame; // "x y width height listDivider detailDivider"
    QString listFrame;   // "x y width height"
    // The list shape's narrowest and first widths.
    int listMinimumWidth = 320;
    int listFirstWidth = 370;
};

// A frame as stored: "%f" numbers separated by single blanks; a number that does not read leaves its
// output as it was. False when the key holds nothing.
bool GetFrameFromDefaults(const QString& key, QRect& frame, int* listDivider = nullptr,
                          int* detailDivider = nullptr);
void SaveFrameToDefaults(const QString& key, const QRect& frame, const int* listDivider = nullptr,
                         const int* detailDivider = nullptr);

// A center's command in the saved desktop and the toolbar: its class name and whether the list shape was
// showing; running it shows the center in that shape.
class CenterDisplayStoredCommand : public StoredCommand {
public:
    CenterDisplayStoredCommand(QString className, bool listOnly, std::function<void(bool listOnly)> show);
    void execute() override;
    QByteArray encodeWithCoder() const override;
    // A saved command is outside data: anything but a map of the class is refused (none); a flag that is
    // not a boolean reads as the full center.
    static std::optional<bool> decodeListOnly(const QByteArray& archive, const QString& className);

private:
    QString m_className;
    bool m_listOnly;
    std::function<void(bool)> m_show;
};

class CenterWindowController : public ListWindowController, public ToolbarStoredCommandSource {
    Q_OBJECT
public:
    ~CenterWindowController() override;

    // The fixed limits of the layout.
    static constexpr int kRightPaneMinimum = 450;
    static constexpr int kTransactionPaneMinimum = 150;
    static constexpr int kDetailMinimum = 100;
    static constexpr int kMinimumHeight = 350;

    bool listOnlyMode() const { return m_listOnly; }
    // A different mode reshapes the window.
    void setListOnlyMode(bool listOnly);
    void toggleListOnlyView() { setListOnlyMode(!m_listOnly); }

    QLabel* banner() const { return m_banner; }
    QSplitter* listSplitter() const { return m_listSplitter; }
    QSplitter* detailSplitter() const { return m_detailSplitter; }
    QWidget* listPane() const { return m_listPane; }
    QWidget* rightPane() const { return m_rightPane; }
    // The narrowest the list pane may be: 250, or the visible columns' minimums and a scroller.
    int listMinimumWidth() const;
    // The right pane's width that shows it whole: the detail view with its scroll bar, the menus' texts.
    int rightPaneWidth() const;
    // The window's narrowest width in the current shape.
    int minimumWindowWidth() const;
    // Before the window first shows: it goes into the company's window area (when there is one) and takes
    // its stored frames, never narrower than its minimums, so that it is laid out once, at its frame.
    void placeFrames();
    // What the user sees as the window's frame (its sub-window's in the company's window area).
    QRect frame() const;
    void setFrame(const QRect& frame);
    // The handle at the foot of the list pane: in the center shape dragging it moves the list divider.
    QWidget* grabber() const { return m_grabber; }
    // The frame zooming gives the window: the room it may take (the company's window area, or its
    // screen's free area), kept clear of the docked company toolbar.
    QRect standardFrame() const;
    // Zooms the window to its standard frame, or back to the frame it had when it is there already. The
    // window's maximize comes here.
    void zoom();
    // Opens the map of the first selected entry, or directions to it from the company, in the browser.
    void mapOrDirections(bool directions);
    // Selects the entry and scrolls to it, opening its ancestors.
    void updateWithNewSelection(qint16 itemID);
    // The detail view's parts.
    QLabel* detailHeader() const { return m_detailHeader; }
    QPushButton* detailEditButton() const { return m_editButton; }
    QLabel* detailText() const { return m_detailText; }

protected:
    CenterWindowController(int16_t listId, objects::ProxyClass cls, const QString& nibName,
                           CenterFrameKeys keys, bool listOnly);
    // After build(): puts the list into its pane and makes the right pane from the two views.
    void buildCenter(QWidget* detailView, QWidget* transactionPane);
    // The list's columns only the list shape shows.
    virtual void hideSecondaryListColumns(bool hide) { (void)hide; }
    // The frames of the shapes are stored as the user moves and resizes the window.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The detail view: the header and its edit button, the entry's text (its e-mail links mail), and the
    // map and directions buttons.
    QWidget* makeDetailView(const QString& header, const QString& editTitle);
    // A mail to the address in the desktop's mail program; refused when the text is more than one address.
    void sendEmail(const QString& address);
    // The kind's map link for a request.
    virtual QUrl mapUrl(const MapRequest& request) const = 0;

private:
    QLabel* m_detailHeader = nullptr;
    QPushButton* m_editButton = nullptr;
    QLabel* m_detailText = nullptr;
    void applyMode();
    void centerMode();
    void listMode();
    void restoreFrames();
    QSize minimumFrameSize() const;
    void storeFrame();
    void placeSearchField();
    void updateMinimums();
    // Tab from the list goes to the transactions in the center shape, to the search field in the list's.
    void linkKeyViews();
    // The grabber's drag: the list divider to a position within its limits; nothing in the list shape.
    void dragListDivider(int position);

    CenterFrameKeys m_keys;
    bool m_listOnly = false;
    bool m_forceResize = false;
    bool m_shown = false;
    QLabel* m_banner = nullptr;
    QSplitter* m_listSplitter = nullptr;
    QSplitter* m_detailSplitter = nullptr;
    QWidget* m_listPane = nullptr;
    QWidget* m_rightPane = nullptr;
    QWidget* m_transactionPane = nullptr;
    QWidget* m_grabber = nullptr;
    QRect m_unzoomedFrame;
    bool m_zoomQueued = false;
};

} // namespace centers
