/*
 * Computes the layout, ordering and display rules of a transaction window as free functions that
 * take plain values and hand back results, so no state is kept between calls. Pane widths flow
 * through two steps: a toggle yields a grown frame, and a fit then trades form width and the other
 * pane against the room there is. Sorting reads each line's key from the store once and then
 * compares the copies. Menu and detail functions turn command tags, transaction kinds and name
 * objects into answers or texts. The item lookups depend on the global item list and find nothing
 * while it is absent.
 */
#include "centers/transwindows/TransWindowPanes.h"

#include "centers/transwindows/TransWindowExtensions.h"
#include "core/base/AppServices.h"
#include "core/base/StringExt.h"
#include "lists/kinds/EdListItems.h"
#include "records/ListEntities.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace centers {

// ---- Split limits --------------------------------------------------------------------------------------

double SplitConstrainMin(const SplitGeometry& g, int divider, double proposed) {
    // While a pane is toggled its width passes through values below the minimum, so neither limit
    // may hold the divider back.
    if (g.resizing)
        return proposed;
    if (divider == 0)
        return kPaneMinWidth - g.dividerThickness;
    if (!g.formSlack)
        return proposed;
    // The divider now stands at detailPaneX less its thickness, and moving it left narrows the
    // form, so it may go left by the slack only. With the detail pane at 900, a thickness of 1 and
    // a slack of 200 the limit is 699.
    return g.detailPaneX - g.dividerThickness - *g.formSlack;
}

double SplitConstrainMax(const SplitGeometry& g, int divider, double proposed) {
    if (g.resizing)
        return proposed;
    // The list's width is also the position of divider 0, so adding the slack gives the point
    // where the form reaches its minimum.
    if (divider == 0)
        return g.formSlack ? g.listPaneWidth + *g.formSlack : proposed;
    // Keeps the detail pane at its minimum: in a split of 1000 with a divider of 1, a proposed 999
    // leaves 0 for the pane and becomes 849.
    if (g.splitWidth - proposed - g.dividerThickness < kPaneMinWidth)
        return g.splitWidth - kPaneMinWidth - g.dividerThickness;
    return proposed;
}

// The two limits can cross: a list of 100 with a slack of 0 has a lower limit of 149 and an upper
// one of 100, and the result is 100. The order of min and max decides this; std::clamp is
// undefined for crossed limits.
double SplitConstrain(const SplitGeometry& g, int divider, double proposed) {
    // The split view's own range, narrowed by the limits; the drag position is held within it.
    const double low = SplitConstrainMin(g, divider, 0);
    const double high = SplitConstrainMax(g, divider, g.splitWidth - g.dividerThickness);
    // The upper limit wins when the form leaves no room at all.
    return std::min(std::max(proposed, low), high);
}

QRect TogglePaneFrame(const QRect& window, PaneSide side, bool opening, int paneWidth, int dividerThickness) {
    const int change = (paneWidth + dividerThickness) * (opening ? 1 : -1);
    QRect frame = window;
    frame.setWidth(window.width() + change);
    // setWidth moves the right edge, so a list pane needs the whole frame shifted back by the
    // change. Opening 200 plus a divider of 1 at left 100 gives left -101, which can lie outside
    // the room until FitOpeningPane corrects it.
    if (side == PaneSide::List)
        frame.moveLeft(window.left() - change);
    return frame;
}

// Example: grown to 1300 in a room of 1000, slack 100, other pane 250, divider 1. The form gives
// 100, leaving an excess of 200; closing the other pane frees 251, which is 51 too much, so the
// form gets 51 back and ends 49 narrower. The width is 1300 - 49 - 251 = 1000.
PaneOpeningFit FitOpeningPane(const QRect& grown, PaneSide side, const QSize& room, int formSlack,
                              int otherPaneWidth, int dividerThickness) {
    PaneOpeningFit fit{grown};
    // An empty room means there is nothing to fit into, and the grown frame stands unchanged.
    if (room.isEmpty())
        return fit;
    int excess = grown.width() - room.width();
    if (excess > 0) {
        fit.formNarrowed = std::min(excess, std::max(0, formSlack));
        excess -= fit.formNarrowed;
    }
    const int freed = otherPaneWidth + dividerThickness;
    if (excess > 0 && otherPaneWidth > 0) {
        fit.closeOther = true;
        excess -= freed;
        // What the closed pane frees beyond the excess goes back to the form.
        if (excess < 0) {
            // The form gets back no more than it gave up. Any further surplus leaves the window
            // narrower than the room.
            fit.formNarrowed -= std::min(fit.formNarrowed, -excess);
            excess = 0;
        }
    }
    // Reached with an excess only when the slack and the other pane together were not enough.
    fit.formNarrowed += std::max(0, excess);
    QRect& frame = fit.frame;
    frame.setWidth(grown.width() - fit.formNarrowed - (fit.closeOther ? freed : 0));
    // The window keeps the edge away from the opening pane.
    if (side == PaneSide::List)
        frame.moveRight(grown.right());
    // The inner min pulls the far edge in and the outer max then holds the near edge at 0. The
    // height is never reduced, so a frame taller than the room starts at 0 and overhangs at the
    // bottom.
    frame.moveLeft(std::max(0, std::min(frame.left(), room.width() - frame.width())));
    frame.moveTop(std::max(0, std::min(frame.top(), room.height() - frame.height())));
    return fit;
}

// ---- Sorting -------------------------------------------------------------------------------------------

QString TransSortItemTitle(int tag) {
    switch (tag) {
    case kSortByDate:
        return AppServices::localizedString(QStringLiteral("Date"));
    case kSortByNumber:
        return AppServices::localizedString(QStringLiteral("Number"));
    case kSortByAmount:
        return AppServices::localizedString(QStringLiteral("Amount"));
    case kSortByName:
        return AppServices::localizedString(QStringLiteral("Name"));
    case kSortByCreation:
        return AppServices::localizedString(QStringLiteral("Date Entered"));
    default:
        return QString();
    }
}

QString TransSortPopupTitle(int tag) {
    return AppServices::localizedString(QStringLiteral("Sort by ")) + TransSortItemTitle(tag);
}

QString TransSortItemTitle(int tag, TransKind kind) {
    if (kind == TransKind::GenJrl && tag == kSortByName)
        return AppServices::localizedString(QStringLiteral("Account"));
    return TransSortItemTitle(tag);
}

QString TransSortPopupTitle(int tag, TransKind kind) {
    return AppServices::localizedString(QStringLiteral("Sort by ")) + TransSortItemTitle(tag, kind);
}

TransSortState::TransSortState(int order, bool ascending)
    : order_(order >= kSortByDate && order <= kSortByCreation ? order : kSortByDate), ascending_(ascending) {}

// Refuses tags outside the sort items too, such as the direction item's 20, so order_ stays in the
// range the constructor enforces. The direction is left as it was.
bool TransSortState::resort(int tag) {
    if (tag == order_ || tag < kSortByDate || tag > kSortByCreation)
        return false;
    order_ = tag;
    return true;
}

namespace {

// A missing value becomes NaN, so it stays distinct from a real zero.
store::Decimal decimalOf(const QVariant& v) {
    return v.isValid() ? v.value<store::Decimal>() : store::Decimal::nan();
}

// The first key of the sort item, computed once per line.
struct SortKey {
    QDateTime date;
    QString text;
    store::Decimal amount = store::Decimal::nan();
};

// Fills only the field that compareKeys reads for the same tag; the two switches must be changed
// together. Without a kind, amounts are absolute and names are display names.
SortKey sortKeyOf(const store::Object& line, int tag, std::optional<TransKind> kind, bool useNumbers) {
    SortKey key;
    const bool inverse = kind == TransKind::Bill || kind == TransKind::CreditCard;
    switch (tag) {
    case kSortByDate:
        key.date = line.value(u"date").toDateTime();
        break;
    case kSortByNumber:
        key.text = line.value(u"document").toString();
        break;
    case kSortByAmount:
        key.amount = inverse ? TransInverseAmount(line) : TransAbsAmount(line);
        break;
    case kSortByName:
        if (kind == TransKind::GenJrl) {
            const store::ObjectPtr account = line.toOne(u"accntMO");
            key.text = account ? GenJrlNumberName(*account, useNumbers) : QString();
        } else {
            key.text = TransDisplayName(line);
        }
        break;
    default:
        break;
    }
    return key;
}

// Negative, zero or positive as a orders before b ascending.
int compareKeys(const SortKey& a, const SortKey& b, int tag, std::optional<TransKind> kind) {
    switch (tag) {
    case kSortByDate:
        return a.date < b.date ? -1 : (b.date < a.date ? 1 : 0);
    case kSortByAmount:
        return store::Decimal::compare(a.amount, b.amount);
    case kSortByNumber:
        return QString::compare(a.text, b.text, Qt::CaseInsensitive);
    case kSortByName:
        return kind == TransKind::GenJrl ? StringExt::numericCompare(a.text, b.text)
                                         : QString::compare(a.text, b.text, Qt::CaseInsensitive);
    // Sorting by creation has no first key: all lines tie here and the creation date in
    // SortTransLines decides.
    default:
        return 0;
    }
}

} // namespace

// Every pointer in lines must be non-null, since each is dereferenced for its keys.
void SortTransLines(std::vector<store::ObjectPtr>& lines, int tag, bool ascending,
                    std::optional<TransKind> kind, bool useNumbers) {
    struct Keyed {
        store::ObjectPtr line;
        SortKey key;
        QDateTime created;
        qint64 recNum;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(lines.size());
    for (store::ObjectPtr& l : lines)
        keyed.push_back({l, sortKeyOf(*l, tag, kind, useNumbers), l->value(u"creationDate").toDateTime(),
                         l->value(u"recNum").toLongLong()});
    std::stable_sort(keyed.begin(), keyed.end(), [tag, ascending, kind](const Keyed& a, const Keyed& b) {
        int c = compareKeys(a.key, b.key, tag, kind);
        if (c == 0)
            c = a.created < b.created ? -1 : (b.created < a.created ? 1 : 0);
        if (c == 0)
            c = a.recNum < b.recNum ? -1 : (b.recNum < a.recNum ? 1 : 0);
        // Tests the sign instead of negating the ascending answer, which would make equal lines
        // precede each other and break the strict ordering std::stable_sort requires. The
        // tie-breaks turn with the direction as well: of two lines with the same date, the later
        // created comes first when descending.
        return ascending ? c < 0 : c > 0;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        lines[i] = std::move(keyed[i].line);
}

// ---- Menus ---------------------------------------------------------------------------------------------

namespace {

bool formAnswersTag(int32_t tag) {
    for (int32_t t : {kTransCmdNew, kTransCmdDelete, kTransCmdDuplicate, kTransCmdMemorize, kTransCmdVoid,
                      kTransCmdMarkPending})
        if (t == tag)
            return true;
    return false;
}

bool lineTag(int32_t tag) {
    return tag == kTransCmdInsertLine || tag == kTransCmdDeleteLine || tag == kTransCmdInsertSubtotal ||
           tag == kTransCmdInsertDiscount;
}

} // namespace

bool TransMenuValidatesTag(int32_t tag) {
    return formAnswersTag(tag) || lineTag(tag);
}

// An empty formAnswer disables the form's commands. Tags that TransMenuValidatesTag rejects get
// true without the form being asked.
bool TransMenuEnabled(int32_t tag, bool focusInTable, const std::function<bool()>& formAnswer) {
    if (formAnswersTag(tag))
        return formAnswer && formAnswer();
    if (lineTag(tag))
        return focusInTable;
    return true;
}

namespace {

// Calls back each live item of the type in the list's order; stops when the callback answers true.
void forEachItemOfType(int16_t type, const std::function<bool(int16_t recNum, const Item&)>& take) {
    ItemsEdList* list = gpItemList();
    if (!list)
        return;
    // List positions count from 1, and a position that maps to no positive record number is
    // skipped.
    for (int16_t p = 1; p <= list->count; ++p) {
        const int16_t recNum = EdListIndexToItem(list, p, kEdListMainIndex);
        const Item* item = recNum > 0 ? list->Entry(recNum) : nullptr;
        if (item && item->type == type && take(recNum, *item))
            return;
    }
}

} // namespace

std::vector<QString> ItemNamesOfType(int16_t type) {
    std::vector<QString> names;
    forEachItemOfType(type, [&names](int16_t, const Item& item) {
        names.push_back(item.name);
        return false;
    });
    // The comparison is by character code, so capitals come before small letters. Duplicate names
    // are kept.
    if (names.size() > 1)
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a < b; });
    return names;
}

// Among items of the same name, the first in list order wins, because answering true ends the
// walk.
int16_t ItemOfTypeAndName(int16_t type, const QString& name) {
    int16_t found = -1;
    forEachItemOfType(type, [&](int16_t recNum, const Item& item) {
        if (item.name != name)
            return false;
        found = recNum;
        return true;
    });
    return found;
}

// ---- The detail pane -----------------------------------------------------------------------------------

QString DetailPanelNibName(std::optional<int> nameType) {
    if (!nameType)
        return kNameDetailPanel;
    if (*nameType == 0)
        return kCustomerDetailPanel;
    if (*nameType == 1)
        return kVendorDetailPanel;
    return kNameDetailPanel;
}

// The switch has no default, so compilers can warn when a new kind is not placed here. A journal
// entry's empty result leads DetailPanelNibName to the general name layout.
std::optional<int> FormNameTypeOf(TransKind kind) {
    switch (kind) {
    case TransKind::Invoice:
    case TransKind::Estimate:
    case TransKind::SalesReceipt:
    case TransKind::CreditMemo:
    case TransKind::Payment:
        return 0;
    case TransKind::PurchaseOrder:
    case TransKind::Check:
    case TransKind::Bill:
    case TransKind::CreditCard:
        return 1;
    case TransKind::GenJrl:
        break;
    }
    return std::nullopt;
}

QString DetailPhone(const QString& tel1, const QString& tel2) {
    return tel1.isEmpty() ? tel2 : tel1;
}

DetailValues DetailValuesOf(const store::ObjectPtr& name) {
    DetailValues v;
    if (!name)
        return v;
    // List entities supply their own path name; other objects fall back to the plain name
    // attribute.
    if (const auto* entry = dynamic_cast<const ListEntities::ListEntityMO*>(name.get()))
        v.pathName = entry->pathName();
    else
        v.pathName = name->value(u"name").toString();
    v.email = name->value(u"email").toString();
    v.phone = DetailPhone(name->value(u"tel1").toString(), name->value(u"tel2").toString());
    v.openBalance = store::FormatUnsignedAmount(decimalOf(name->value(u"endingBal")));
    const DecimalNumber unbilled = NameUnbilledAmount(name);
    // A zero unbilled amount is left empty, whereas a zero open balance still goes to the
    // formatter. The value crosses between the two decimal types as text.
    if (!unbilled.IsNaN() && !unbilled.IsZero())
        v.unbilledAmount = store::FormatUnsignedAmount(store::Decimal::fromString(unbilled.ToString()));
    v.numEstimates = NameNumEstimates(name);
    v.numOpenPOs = NameNumOpenPOs(name);
    if (const store::ObjectPtr pad = name->toOne(u"notePad"))
        v.notes = pad->value(u"note").toString();
    v.recentTransactions = NameRecentTransactions(name);
    return v;
}

// ---- Coloured form panels ------------------------------------------------------------------------------

PanelColours DerivePanelColours(const QColor& colour) {
    // All five start as the given colour, which is what an invalid colour returns.
    PanelColours p{colour, colour, colour, colour, colour};
    const QColor rgb = colour.isValid() ? colour.toRgb() : QColor();
    if (!rgb.isValid())
        return p;
    p.background = rgb;
    const QColor hsv = rgb.toHsv();
    // Greys report a hue of -1; it is raised to 0, which changes nothing visible because their
    // saturation is 0.
    const float h = std::max(0.0f, hsv.hsvHueF()), s = hsv.hsvSaturationF(), b = hsv.valueF(),
                a = hsv.alphaF();
    // Brightening can pass 1, as 0.95 + 0.95 / 8 does, and fromHsvF gives an invalid colour for
    // such a value, hence the clamp.
    const auto shade = [&](float brightness) {
        return QColor::fromHsvF(h, s, std::clamp(brightness, 0.0f, 1.0f), a);
    };
    // A brightness of 0.8 gives 0.64 and 0.88 for the borders and a gradient from 0.9 to 0.7.
    p.darker = shade(b - 0.2f * b);
    p.lighter = shade(b + 0.1f * b);
    p.gradientStart = shade(b + b / 8);
    p.gradientEnd = shade(b - b / 8);
    return p;
}

} // namespace centers
