#pragma once

// The rules around a transaction window's form, apart from its widgets: how far the dividers of the three
// panes (list, form, detail) may move, the window frame after a pane is shown or hidden, the list's sort
// order and its per-user settings, which menu items the window enables, the names of subtotal and
// discount items, the detail pane's values of the transaction's name, and the colours of the coloured
// form panels.

#include "centers/transwindows/TransWindowKinds.h"
#include "store/Object.h"
#include "store/StoreValues.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace centers {

// ---- Split limits
inline constexpr double kPaneMinWidth = 150;

// What the limits of a divider drag look at. Divider 0 lies between list and form, 1 between form and
// detail; positions are the divider's left edge in the split view.
struct SplitGeometry {
    double splitWidth = 0;
    double dividerThickness = 0;
    double listPaneWidth = 0;
    double detailPaneX = 0;
    // The form's room above its minimum width; none without a form window.
    std::optional<double> formSlack;
    // A pane toggle or first-open collapse runs: the proposed values stand.
    bool resizing = false;
};
double SplitConstrainMin(const SplitGeometry& g, int divider, double proposed);
double SplitConstrainMax(const SplitGeometry& g, int divider, double proposed);
// The drag position within both limits of the divider (each asked with the split view's own range).
double SplitConstrain(const SplitGeometry& g, int divider, double proposed);

enum class PaneSide { List, Detail };
// The window's frame after the pane opens (its view's width given) or closes (its own width given): the
// window grows or shrinks by the pane and the divider on the pane's side, so the form stays put.
QRect TogglePaneFrame(const QRect& window, PaneSide side, bool opening, int paneWidth, int dividerThickness);
// A window grown for an opening pane, fitted into the room of the area that holds it: the form gives up
// its width above its least first, then the other pane (its width given, 0 when closed) closes, and only
// then is the form narrowed below its least width (it scrolls sideways); the frame keeps its edge away
// from the pane and is moved inside the room.
struct PaneOpeningFit {
    QRect frame;
    bool closeOther = false;
    // How much narrower the form gets.
    int formNarrowed = 0;
};
PaneOpeningFit FitOpeningPane(const QRect& grown, PaneSide side, const QSize& room, int formSlack,
                              int otherPaneWidth, int dividerThickness);

// ---- Sorting
// The sort items' tags; 20 is the direction item.
enum TransSortTag : int { kSortByDate = 1, kSortByNumber, kSortByAmount, kSortByName, kSortByCreation };
inline constexpr int kSortDirectionTag = 20;
// The items' titles, in tag order.
QString TransSortItemTitle(int tag);
// The kind's title of the item: the journal's name item sorts by account and reads so.
QString TransSortItemTitle(int tag, TransKind kind);
// The pop-up's title for the item.
QString TransSortPopupTitle(int tag);
QString TransSortPopupTitle(int tag, TransKind kind);

// The sort item that is on and the direction, as the pop-up shows them and the user's settings keep them.
class TransSortState {
public:
    TransSortState(int order = kSortByDate, bool ascending = false);
    int order() const { return order_; }
    bool ascending() const { return ascending_; }
    // Turns the item on; false (nothing changed) when it was on already.
    bool resort(int tag);
    // Reverses the direction; the current item is applied again.
    void toggleDirection() { ascending_ = !ascending_; }

private:
    int order_;
    bool ascending_;
};

// Orders the kind's source lines by the sort item, newest (largest) first unless ascending; ties by
// creation date, then record number. Bills and card charges sort by amount on their inverse amount
// (signed: a credit lists below every bill), the journal's name item by the account's label (numbers as
// numbers; the label holds the number only while account numbers are on).
void SortTransLines(std::vector<store::ObjectPtr>& lines, int tag, bool ascending,
                    std::optional<TransKind> kind = std::nullopt, bool useNumbers = false);

// ---- Menus
inline constexpr int32_t kTransCmdPrint = 9, kTransCmdNew = 116, kTransCmdDelete = 117,
                         kTransCmdMemorize = 118, kTransCmdMemorizedList = 167, kTransCmdQuickReport = 209,
                         kTransCmdVoid = 216, kTransCmdInsertLine = 233, kTransCmdDeleteLine = 234,
                         kTransCmdFinanceCharges = 267, kTransCmdMarkPending = 313,
                         kTransCmdInsertSubtotal = 827, kTransCmdInsertDiscount = 828, kTransCmdEmail = 852,
                         kTransCmdOpenBalanceReport = 916, kTransCmdDuplicate = 1170;
// Whether the window enables the item: the line commands only while a table field has the focus; new,
// delete, duplicate, memorize, void and mark as pending as the form answers.
bool TransMenuEnabled(int32_t tag, bool focusInTable, const std::function<bool()>& formAnswer);
// Whether the window has its own answer for the tag (the others stay its form's).
bool TransMenuValidatesTag(int32_t tag);

// Item types of the inserted lines.
inline constexpr int16_t kSubtotalItemType = 6, kDiscountItemType = 8;
// The names of the items of the type in list order, sorted when more than one.
std::vector<QString> ItemNamesOfType(int16_t type);
// The record number of the first item of the type with exactly the name; -1 when none.
int16_t ItemOfTypeAndName(int16_t type, const QString& name);

// ---- The detail pane
inline const QString kCustomerDetailPanel = QStringLiteral("CustomerDetailPanel");
inline const QString kVendorDetailPanel = QStringLiteral("VendorDetailPanel");
inline const QString kNameDetailPanel = QStringLiteral("NameDetailPanel");
// The layout of the name type (0 customer, 1 vendor; none: no transaction).
QString DetailPanelNibName(std::optional<int> nameType);
// The kind of name a window's form is made for, before one is chosen: 0 the sales forms' customers, 1 the
// purchase forms' vendors (a check is written to a vendor most of the time); none for a journal entry.
std::optional<int> FormNameTypeOf(TransKind kind);

// The values the pane shows of one name; empty texts for what the name lacks.
struct DetailValues {
    QString pathName;
    QString email;
    QString phone;
    QString openBalance;    // unsigned "#,##0.00"; empty without a balance
    QString unbilledAmount; // the same
    qint64 numEstimates = 0;
    qint64 numOpenPOs = 0;
    QString notes;
    std::vector<store::ObjectPtr> recentTransactions;
};
DetailValues DetailValuesOf(const store::ObjectPtr& name);
// The first phone, or the second when the first is empty.
QString DetailPhone(const QString& tel1, const QString& tel2);

// ---- Coloured form panels
struct PanelColours {
    QColor background;
    QColor darker;  // the outer border of the bill and card panels
    QColor lighter; // their inner border
    QColor gradientStart;
    QColor gradientEnd;
};
// The colours a panel derives from its colour: a gradient an eighth brighter to an eighth darker, borders
// a fifth darker and a tenth brighter. A colour without RGB components gives a flat gradient.
PanelColours DerivePanelColours(const QColor& colour);

} // namespace centers
