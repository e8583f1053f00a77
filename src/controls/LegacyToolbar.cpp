/*
 * Builds and runs a band of form controls from a 'TBAR' resource. ToolbarCreate parses the bytes
 * into items, pairs the bindable ones with the caller's binding records in order, lays all kept
 * items out from left to right, and adds one form object per placement to a form manager the band
 * owns. The manager's messages come back through ToolbarFormProc, which deals with closing itself
 * and passes nearly everything else to the caller's procedure. Parsing, layout and creation must
 * agree on which kinds make objects, so all of them rest on the same kind numbers. Once hFormMgr
 * is gone the band is closed, and the calls on it do nothing.
 */
#include "controls/LegacyToolbar.h"

#include "app/document/AppDelegate.h"
#include "controls/FOSimple.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/RunLoop.h"
#include "core/base/SystemMetrics.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/PickList.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawText.h"
#include "printing/engine/DrawingObjects.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

// With height 20 and shadows of 2 at the top and 4 at the bottom, the text height is max(38, 26) =
// 38 and its icon height 22; the graph height is max(56, 26) = 56 and its icon height 2 * 56 - 18
// = 94. The shadows raise a height only when they add up to more than the fixed 18 or 36.
ToolbarMetrics ComputeToolbarMetrics(int height, int top, int left, int bottom, int right) {
    ToolbarMetrics m;
    m.textHeight = int16_t(std::max(height + 18, height + top + bottom));
    m.textIconHeight = int16_t(m.textHeight - 16);
    m.graphTextHeight = int16_t(std::max(height + 36, height + top + bottom));
    m.graphTextIconHeight = int16_t(2 * m.graphTextHeight - 18);
    m.buttonShadowHSize = int16_t(left + right);
    return m;
}

const ToolbarMetrics& ToolbarInitMod() {
    // Initialised on the first call and kept for the life of the process, so a later change in the
    // system metrics is not picked up.
    static const ToolbarMetrics metrics = [] {
        const SystemMetrics& s = *SystemMetrics::sharedInstance();
        const QRectF shadow = s.pushButtonShadowSizeRect(); // top, left, bottom, right
        return ComputeToolbarMetrics(s.pushButtonHeight(), int(shadow.x()), int(shadow.y()),
                                     int(shadow.width()), int(shadow.height()));
    }();
    return metrics;
}

// Reads a run of records, each a kind word followed by the fields that kind has. The fields must
// be read in exactly the order below, as nothing in the data marks where one record ends. All
// items are given up if any record is cut short.
std::optional<std::vector<ToolbarItem>> ParseToolbarResource(std::span<const uint8_t> bytes) {
    std::size_t pos = 0;
    auto word = [&](int16_t& out) {
        // A failed read leaves pos and the output as they were. Words are stored high byte first,
        // so 0x01 0x02 reads as 258 on any machine.
        if (pos + 2 > bytes.size())
            return false;
        out = int16_t((bytes[pos] << 8) | bytes[pos + 1]);
        pos += 2;
        return true;
    };
    auto text = [&](QString& out) {
        std::size_t end = pos;
        while (end < bytes.size() && bytes[end] != 0)
            ++end;
        // The text must have its ending zero inside the resource; running out of bytes first is a
        // failure, not a shorter title.
        if (end >= bytes.size())
            return false;
        out = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data() + pos), qsizetype(end - pos));
        pos = end + 1;
        return true;
    };
    std::vector<ToolbarItem> items;
    for (;;) {
        // Records start on even offsets. A title "OK" after two words fills bytes 4 to 6 and
        // leaves pos at 7, so the next kind is read at 8. The step may go one past the end, which
        // word() then refuses.
        if (pos % 2)
            ++pos;
        ToolbarItem item;
        if (!word(item.kind))
            return std::nullopt;
        // Only this kind ends the list with success. A resource that stops without it fails in
        // word() above, even when each record before it was whole.
        if (item.kind == 0)
            return items;
        bool ok = true;
        int16_t flag = 0;
        switch (item.kind) {
        case 2:
            ok = word(item.objID) && word(item.fieldType) && word(item.maxChars) && word(item.width);
            break;
        case 5:
        case 6:
        case 82:
            ok = word(item.objID) && text(item.title);
            break;
        case 8:
        case 34:
            ok = word(item.objID) && word(item.pickResID) && word(item.maxChars) && word(item.width);
            break;
        case 10:
            ok = word(item.objID) && text(item.title);
            break;
        case 23:
            ok = word(item.objID) && word(item.resID) && word(item.maskID) && word(item.bmStyle);
            break;
        case 25:
            // One local takes both flag words in turn, so draw3D must be set from it before the
            // second read overwrites it.
            ok = word(item.objID) && word(item.upIconRes) && word(item.dnIconRes) && word(flag);
            item.draw3D = flag != 0;
            ok = ok && word(flag) && text(item.title);
            item.textBeside = flag != 0;
            break;
        case 30:
            ok = word(item.objID) && word(item.value) && text(item.title);
            break;
        case 32:
            ok = word(item.objID) && word(item.maxChars) && word(item.width);
            break;
        case 84:
            ok = word(item.gap);
            break;
        default:
            break; // spacing items and unknown kinds carry no record
        }
        if (!ok)
            return std::nullopt;
        items.push_back(item);
    }
}

// LayoutToolbar adds a placement exactly for the items this accepts, and ToolbarCreate walks the
// placements with the same test. A kind added here also needs its cases in CalcToolbarObjRect,
// objKind, objStyle and objArgs.
bool ToolbarItemMakesObject(const ToolbarItem& item) {
    switch (item.kind) {
    case 2:
    case 5:
    case 6:
    case 8:
    case 10:
    case 23:
    case 25:
    case 30:
    case 34:
    case 82:
        return true;
    // Kind 32 with id 105 takes no room and gets no object, yet it still uses up a binding record
    // and is counted in numObjs.
    case 32:
        return item.objID != 105;
    default:
        return false;
    }
}

namespace {

// A positive width is taken as it is. Zero asks for the widest entry of the list and a negative
// width names one entry: -3 measures entry 3. Without a pickWidth callback the raw width comes
// back, even when it is zero or negative.
int popupWidth(const ToolbarItem& item, const ToolbarMeasure& m) {
    if (item.width > 0 || !m.pickWidth)
        return item.width;
    return m.pickWidth(item.pickResID, item.width == 0 ? 0 : int16_t(-item.width));
}

} // namespace

// The text row is centred on a push button that starts at y. With y 0, button height 20 and text
// height 12, textTop is (20 - 12 + 1) / 2 = 4 and textBottom is 16; an edit field then runs from 3
// to 19.
QRect CalcToolbarObjRect(int x, int y, const ToolbarItem& item, int right, const ToolbarMeasure& m) {
    const int textTop = y + (m.pushButtonHeight - m.textHeight + 1) / 2;
    const int textBottom = textTop + m.textHeight;
    // Takes right and bottom as the first pixel outside, while QRect's two-point form counts its
    // corner as inside, hence the 1 taken off. Callers get the outer edge back with right() + 1.
    auto rect = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); };
    switch (item.kind) {
    case 2:
        return rect(x, textTop - 1, x + item.width + 6, textBottom + 3);
    case 5:
    case 6:
    case 30:
    case 82:
        return rect(x, y, x + (m.pushButtonWidth ? m.pushButtonWidth(item.title) : 0),
                    y + m.pushButtonHeight);
    case 8:
    case 32:
    case 34:
        return rect(x, textTop - 1, x + popupWidth(item, m), textTop - 1 + m.smallPopupHeight);
    // An empty title, or no labelWidth callback, still gives a label one pixel wide.
    case 10:
        return rect(x, textTop + 1,
                    x + (item.title.isEmpty() || !m.labelWidth ? 0 : m.labelWidth(item.title)) + 1,
                    textBottom + 1);
    // The rectangle is 26 high and has no width, with both edges at x + 16, so the layout goes on
    // from there.
    case 23:
        return rect(x + 16, y - 6, x + 16, y + 20);
    case 25:
        return rect(x, y - 6, x + 64, y + 36);
    default:
        return rect(x, textTop, right, textBottom);
    }
}

// Moves x along the row, item by item. The result can be shorter than the input, so a placement's
// index is not its item's index.
std::vector<ToolbarPlacement> LayoutToolbar(const std::vector<ToolbarItem>& items, int y,
                                            const ToolbarMetrics& metrics, const ToolbarMeasure& measure) {
    std::vector<ToolbarPlacement> placed;
    int x = metrics.buttonShadowHSize;
    // Right edge of the radio button just before, or -1 when the run of radio buttons is broken.
    int lastRadioRight = -1;
    for (const ToolbarItem& item : items) {
        int16_t previousKind = 0;
        if (!placed.empty())
            previousKind = placed.back().kind;
        const bool makes = ToolbarItemMakesObject(item);
        if (makes) {
            int left = x;
            if (item.kind == 2)
                left = x + 5;
            else if (item.kind == 30 && previousKind == 30 && lastRadioRight >= 0)
                left = lastRadioRight - 1;
            // The incoming right edge matters only to kinds outside the switch in
            // CalcToolbarObjRect. No item that makes an object is one of those, so passing left
            // has no effect.
            const QRect r = CalcToolbarObjRect(left, y, item, left, measure);
            const int rightEdge = r.right() + 1;
            placed.push_back({item.objID, item.kind, r});
            x = rightEdge;
            // Push buttons and radio buttons leave room for their shadow. A radio button directly
            // after another skips that room: with a shadow size of 8, one that ends at 58 moves x
            // to 65, but the next starts at 58 - 1 = 57.
            if (item.kind == 5 || item.kind == 30)
                x += metrics.buttonShadowHSize;
            lastRadioRight = item.kind == 30 ? rightEdge : -1;
        } else {
            switch (item.kind) {
            case 60:
                x -= 1;
                break;
            case 61:
                x += 5;
                break;
            case 62:
                x += 15;
                break;
            case 84:
                x += item.gap;
                break;
            default:
                break;
            }
            // A spacing item ends a run of radio buttons, so the next one starts at x again. Kind
            // 32 comes here only when it makes no object, and it leaves the run whole.
            if (item.kind != 32)
                lastRadioRight = -1;
        }
        // Every item gives back one pixel, spacing items too, so neighbours overlap by one. Kind
        // 61 thus moves x by 4 in the end, kind 62 by 14, kind 60 by -2 and kind 84 by its gap
        // less 1.
        x -= 1;
    }
    return placed;
}

// ---- The band's form objects ---------------------------------------------------------------------------

namespace {

constexpr int16_t kLocationBindingMismatch = 55;
constexpr int16_t kReportMarkButton = 105;
constexpr int16_t kBandColour = 3;
constexpr int16_t kRuleColour = 1;
// A fixed width that does not depend on the window's; ToolbarPaint uses it for both the fill and
// the rule.
constexpr double kBandWidth = 32000;
constexpr int kBorderStyle = 4;

// Whether the item takes a binding record, and the kinds that record may have.
std::vector<int16_t> bindingKinds(const ToolbarItem& item) {
    // An empty answer means the item takes no record and must not move the caller's list of
    // bindings on. An edit field takes only its own field type, while kinds 32 and 34 take either
    // their own number or 8.
    switch (item.kind) {
    case 2:
        return {item.fieldType};
    case 6:
    case 82:
        return {6};
    case 8:
        return {8};
    case 30:
        return {30};
    case 32:
    case 34:
        return {item.kind, 8};
    default:
        return {};
    }
}

int16_t objKind(int16_t itemKind) {
    switch (itemKind) {
    case 2:
        return kFOEdit;
    case 5:
    case 25:
        return kFOButton;
    case 6:
    case 82:
        return kFOCheckBox;
    case 8:
    case 32:
    case 34:
        return kFOPick;
    case 23:
        return kFOBitmap;
    case 30:
        return kFORadioBtn;
    default:
        return kFOLabel;
    }
}

uint32_t objStyle(const ToolbarItem& item) {
    switch (item.kind) {
    case 2:
        // Through uint16_t first, so that a negative field type does not spread its sign into the
        // upper half: -1 gives 0x0000FFFF.
        return uint32_t(uint16_t(item.fieldType));
    case 5:
        return 0x3001;
    case 6:
    case 82:
        return 4;
    case 25:
        return 0x12411;
    case 30:
        return 0x3009;
    default:
        return 0;
    }
}

// Kind 32 shares the list the caller keeps in its binding. The other pop-ups load a list of their
// own, which then lives as long as something holds the pointer.
std::shared_ptr<PickList> pickListOf(const ToolbarItem& item, const ToolbarBinding* binding) {
    if (item.kind == 32)
        return binding ? binding->list : nullptr;
    return std::shared_ptr<PickList>(item.kind == 34 ? PickList::IDLoadResource(item.pickResID)
                                                     : PickList::LoadResource(item.pickResID));
}

// These are positional arguments for the kind objKind chooses, so number, order and types all
// count: a label has its title first, a radio button its value first.
std::vector<FormArg> objArgs(const ToolbarItem& item, const std::shared_ptr<PickList>& list) {
    switch (item.kind) {
    case 2: {
        const FieldInfo* info = GetFieldInfo(item.fieldType);
        return {int32_t(item.maxChars),
                int32_t(0),
                int32_t(info ? info->just : 0),
                std::monostate{},
                int32_t(kBorderStyle),
                int32_t(0),
                int32_t(0),
                int32_t(0)};
    }
    case 5:
        return {item.title, int32_t(-1), int32_t(-1)};
    case 6:
    case 82:
        return {item.title};
    case 8:
    case 32:
    case 34:
        // The std::any holds exactly a std::shared_ptr<PickList>; a reader has to cast to that
        // same type.
        return {int32_t(0), std::any(list), int32_t(kBorderStyle), int32_t(0)};
    case 10:
        return {item.title, int32_t(0)};
    case 23:
        return {int32_t(item.resID), int32_t(item.maskID), int32_t(0), int32_t(0), int32_t(item.bmStyle)};
    case 25:
        return {item.title, int32_t(item.upIconRes), int32_t(item.dnIconRes)};
    case 30:
        return {int32_t(item.value), item.title};
    default:
        return {};
    }
}

constexpr int16_t kInterviewTabColour = -4;

bool interviewTabShowing() {
    TFAppDelegate* delegate = TFAppDelegate::getAppDelegate();
    if (!delegate)
        return false;
    const std::function<bool()>& open = delegate->hooks().newCompanyInterviewOpen;
    return open && open();
}

// The colour record of an object over the background object (if any) under it.
FOColor objColour(const Toolbar& bar, const ToolbarItem& item, const std::shared_ptr<FormObj>& bk) {
    // Kind 23 takes the label colours whole and is not tied to the background object. Every other
    // kind starts from a copy of objColor and gets that object, which may be null.
    if (item.kind == 23)
        return bar.labelColor;
    FOColor c = bar.objColor;
    c.hBkgndObj = bk;
    if (item.kind == 6 || item.kind == 82) {
        if (bk) {
            // The background object answers for itself which colour erases behind it.
            int16_t erase = -1;
            // The object writes its answer through the pointer passed as d1 while the call runs.
            // Without a procedure, or without an answer, erase stays -1.
            if (bk->proc())
                bk->proc()(bk.get(), 17, bk->objID(), reinterpret_cast<FormWord>(&erase), 0);
            c.bkID = erase;
            c.use = 3;
        } else if (interviewTabShowing()) {
            // Over the new-company interview's tab the button erases with the tab's colour.
            c.use = 3;
            c.bkID = kInterviewTabColour;
        } else {
            c.use = 1;
        }
        return c;
    }
    // Tested before the background object, so kind 25 gets use 1 whether or not something lies
    // under it.
    if (item.kind == 25) {
        c.use = 1;
        return c;
    }
    if (bk) {
        c.use = 2;
        return c;
    }
    switch (item.kind) {
    case 5:
    case 10:
    case 30:
        c.use = 1;
        break;
    case 2: {
        const FieldInfo* info = GetFieldInfo(item.fieldType);
        // An edit field whose type is known and not selectable gets 1; a selectable or unknown
        // type gets 0.
        c.use = info && !info->selectable ? 1 : 0;
        break;
    }
    default:
        c.use = 0;
        break;
    }
    return c;
}

// One provider for the whole program, empty until SetToolbarRoomProvider fills it. Being a local
// static, it exists by the time of the first call from anywhere.
std::function<int(TFWindowRef window)>& toolbarRoom() {
    static std::function<int(TFWindowRef window)> provider;
    return provider;
}

// The largest right edge, not the last one, since a negative gap can put a later item to the left
// of an earlier one. Gives 0 when nothing is placed.
int bandRight(const std::vector<ToolbarPlacement>& placed) {
    int right = 0;
    for (const ToolbarPlacement& p : placed)
        right = std::max(right, p.rect.right() + 1);
    return right;
}

// A pop-up of the caller's list shows its widest choice whole, as far as the window has room for the band:
// the resource's width is the least it takes.
void widenUserPicks(std::vector<ToolbarItem>& items, const std::vector<std::shared_ptr<PickList>>& lists,
                    TFWindowRef window, int16_t y, const ToolbarMetrics& metrics,
                    const ToolbarMeasure& measure) {
    if (!measure.userPickWidth)
        return;
    // Widths are tried on a copy, because widening is all or nothing: either every pop-up that
    // asked gets its width or items stays untouched.
    std::vector<ToolbarItem> wide = items;
    bool widened = false;
    for (size_t i = 0; i < wide.size(); ++i) {
        // lists must run parallel to items, index for index. Widths of zero or less are left to
        // popupWidth.
        if (wide[i].kind != 32 || wide[i].width <= 0 || !lists[i])
            continue;
        const int wanted = std::min(measure.userPickWidth(*lists[i]), int(INT16_MAX));
        if (wanted > wide[i].width) {
            wide[i].width = int16_t(wanted);
            widened = true;
        }
    }
    if (!widened)
        return;
    const int room = toolbarRoom() ? toolbarRoom()(window) : 0;
    // The widened row needs its shadow margin on the right as well. With a margin of 8 and room
    // for 400, a row ending at 390 fits (398) and one ending at 395 does not (403), so the
    // resource's widths stay.
    if (room > 0 && bandRight(LayoutToolbar(wide, y, metrics, measure)) + metrics.buttonShadowHSize > room)
        return;
    items = std::move(wide);
}

QPainter* bandPainter() {
    DrawContext* context = CurrentDrawContext();
    return context ? context->painter : nullptr;
}

} // namespace

// Defined here, where FormMgr is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
Toolbar::~Toolbar() = default;

ToolbarMeasure ToolbarFormMeasure() {
    ToolbarMeasure m;
    const SystemMetrics& s = *SystemMetrics::sharedInstance();
    m.pushButtonHeight = s.pushButtonHeight();
    const std::optional<QFont> plain = CQ_fontWithPeloraID(CQ_GetPeloraFontPlain());
    m.textHeight = int(CQ_StringExtent(QStringLiteral("A"), plain, std::nullopt).height());
    m.smallPopupHeight = 17;
    m.pushButtonWidth = [](const QString& title) { return int(ButtonCalcPushButtonWidth(title)); };
    m.labelWidth = [](const QString& title) {
        const std::optional<QFont> system = CQ_fontWithPeloraID(CQ_GetNormalSystemFont());
        return int(CQ_StringExtent(title, system, std::nullopt).width());
    };
    // Holds its own copy of the font, since the callback outlives this function. Entries count
    // from 1, so entry 3 is item 2 of the list. A list that cannot be loaded gives 0, without the
    // arrow's room.
    m.pickWidth = [plain](int16_t pickResID, int16_t entry) {
        const std::unique_ptr<PickList> list = PickList::LoadResource(pickResID);
        if (!list)
            return 0;
        double widest = 0;
        for (int16_t i = 0; i < int16_t(list->GetItemCount()); ++i)
            if (entry == 0 || i + 1 == entry)
                widest =
                    std::max(widest, CQ_StringExtent(list->GetNthItemText(i), plain, std::nullopt).width());
        // Room for the pop-up's arrow.
        return int(widest) + 24;
    };
    // A pop-up draws its choices in the application's font; the rest is its frame and arrow.
    m.userPickWidth = [](const PickList& list) {
        const QFontMetrics metrics(QGuiApplication::font());
        int widest = 0;
        for (int16_t i = 0; i < int16_t(list.GetItemCount()); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(list.GetNthItemText(i)));
        // An empty list answers 0 rather than the bare frame, so widenUserPicks keeps the
        // resource's width.
        return widest == 0 ? 0 : widest + 32;
    };
    return m;
}

void SetToolbarRoomProvider(std::function<int(TFWindowRef window)> provider) {
    // Asked only while a band is being created; bands that already exist keep their layout.
    toolbarRoom() = std::move(provider);
}

double ToolbarY(const Toolbar* bar) {
    if (!bar)
        return 0;
    // -1 is a marker, not a position. For such a band the top is worked out on each call: a view
    // 500 high and a band of 38 give 462. Without a viewHeight callback the view counts as 0 high.
    if (bar->yOffset != -1)
        return bar->yOffset;
    if (!bar->hFormMgr)
        return 0;
    return (bar->viewHeight ? bar->viewHeight() : 0) - bar->height;
}

int16_t ComputeToolbarY(Toolbar* bar, double top) {
    if (top == 0)
        return bar->owner.isGraph || bar->owner.tallLayout ? 18 : 8;
    // This branch also changes the band: each call takes another 18 off its height. ToolbarResize
    // never gets here, as it goes on only for a yOffset of -1.
    if (bar->yOffset == ToolbarInitMod().textHeight) {
        bar->height = int16_t(bar->height - 18);
        return bar->yOffset;
    }
    // A bottom band whose top is 462 has its row at 480; any other band has it right at its top.
    return int16_t(bar->yOffset == -1 ? top + 18 : top);
}

std::shared_ptr<Toolbar> ToolbarCreate(TFWindowRef window, int16_t top, int16_t height, int16_t tbarID,
                                       ToolbarProc proc, FormDataRef data, ToolbarOwner owner,
                                       std::vector<ToolbarBinding> bindings, const ToolbarMeasure& measure,
                                       std::function<double()> viewHeight) {
    if (tbarID == 0)
        return nullptr;
    const CarbonResourceMgr::Resource res(CarbonResourceMgr::fourCC("TBAR"), tbarID);
    if (!res.Exists())
        return nullptr;
    const std::optional<std::vector<ToolbarItem>> items =
        ParseToolbarResource(std::span<const uint8_t>(res.GetBase(), res.GetSize()));
    if (!items)
        return nullptr;
    auto bar = std::make_shared<Toolbar>();
    bar->yOffset = top;
    bar->height = height;
    bar->owner = std::move(owner);
    bar->proc = std::move(proc);
    bar->viewHeight = std::move(viewHeight);
    bar->labelColor = FOColor{{}, 0, -1, -1};
    Toolbar* raw = bar.get();
    // A manager closed by its own message outlives its band for a moment: it then reaches no band.
    const std::weak_ptr<Toolbar> weak = bar;
    // The callback holds the band weakly, since the band owns the manager and a strong pointer
    // would keep both alive for good. Until the call returns, hFormMgr is still null.
    bar->hFormMgr =
        FormMgrCreate(nullptr, tbarID, window, nullptr, data, 0, false,
                      [weak](FormMgr*, int16_t message, FormObj* object, int16_t id, FormWord d1, FormWord d2,
                             FormWord d3) -> FormWord {
                          const std::shared_ptr<Toolbar> band = weak.lock();
                          return band ? ToolbarFormProc(band.get(), message, object, id, d1, d2, d3) : 0;
                      });
    if (!bar->hFormMgr)
        return nullptr;
    FormMgrSetBorder(bar->hFormMgr.get(), QSizeF(4, 2));
    FormMgrSetRefCon(bar->hFormMgr.get(), raw);

    // The binding records go to the items in order; an item whose record does not match is left out.
    struct Kept {
        ToolbarItem item;
        const ToolbarBinding* binding = nullptr;
    };
    // The binding pointers refer into the bindings parameter, which must not grow or be moved from
    // before the objects are made.
    std::vector<Kept> kept;
    std::size_t nextBinding = 0;
    int position = 0;
    for (const ToolbarItem& item : *items) {
        ++position;
        // Object items count whether or not they get their object.
        if (ToolbarItemMakesObject(item) || item.kind == 32)
            ++bar->numObjs;
        const std::vector<int16_t> accepted = bindingKinds(item);
        if (accepted.empty()) {
            kept.push_back({item, nullptr});
            continue;
        }
        // A record is used up even when it does not match, which keeps later items lined up. If an
        // edit field of type 7 meets a record of kind 3, both are dropped and the next check
        // button still gets the second record. Once the records run out, each further item that
        // needs one is reported and left out.
        const ToolbarBinding* binding = nextBinding < bindings.size() ? &bindings[nextBinding] : nullptr;
        if (binding)
            ++nextBinding;
        if (!binding || std::find(accepted.begin(), accepted.end(), binding->kind) == accepted.end()) {
            const bool checks = item.kind == 6 || item.kind == 82;
            // Check buttons are reported by object id, the others by their place in the resource,
            // counted from 1 with spacing items included.
            TF_ERROR_TEXT(kLocationBindingMismatch, checks ? item.objID : position, 1,
                          QStringLiteral("LegacyToolbar"));
            continue;
        }
        kept.push_back({item, binding});
    }

    const ToolbarMetrics& metrics = ToolbarInitMod();
    // Needs hFormMgr to be set already, as ToolbarY answers 0 for a bottom band without a manager.
    // The row is kept in oldY, from which ToolbarResize measures its moves.
    const int16_t y = ComputeToolbarY(raw, ToolbarY(raw));
    bar->oldY = y;
    std::vector<ToolbarItem> placedItems;
    std::vector<std::shared_ptr<PickList>> lists;
    for (const Kept& k : kept) {
        placedItems.push_back(k.item);
        const bool picks = k.item.kind == 8 || k.item.kind == 32 || k.item.kind == 34;
        // One entry per kept item, null where there is no list, so that the index fits both
        // widenUserPicks and the loop below.
        lists.push_back(picks && ToolbarItemMakesObject(k.item) ? pickListOf(k.item, k.binding) : nullptr);
    }
    widenUserPicks(placedItems, lists, window, y, metrics, measure);
    const std::vector<ToolbarPlacement> placed = LayoutToolbar(placedItems, y, metrics, measure);
    std::size_t next = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const Kept& k = kept[i];
        if (!ToolbarItemMakesObject(k.item))
            continue;
        // placed has entries only for items that make an object, so it has its own counter, moved
        // on after the test above.
        const QRectF rect(placed[next++].rect);
        const std::shared_ptr<FormObj> bk = FormWinGetBkgndObj(bar->hFormMgr.get(), rect);
        const std::shared_ptr<PickList>& list = lists[i];
        std::shared_ptr<FODataBinder> binder = k.binding ? k.binding->binder : nullptr;
        // The binder gets the form's data before it is handed to the new object.
        if (binder)
            binder->setData(data);
        const std::shared_ptr<FormObj> object =
            bar->hFormMgr->state->addObject(objKind(k.item.kind), k.item.objID, objStyle(k.item), rect,
                                            objColour(*bar, k.item, bk), 0, binder, objArgs(k.item, list));
        if (!object) {
            // One failed object gives up the whole band. The manager goes first, along with the
            // objects made so far, and the band itself when bar leaves scope.
            ToolbarDestroy(raw);
            return nullptr;
        }
        if (k.item.kind == 82)
            object->setObjFont(int16_t(CQ_GetSmallSystemFont()));
    }
    // Runs after the last object is added; ToolbarGetWidth later reads the manager's sizes.
    FormCalcMinMaxInfo(bar->hFormMgr.get());
    bar->bkgndClrID = kBandColour;
    // Set last, since ToolbarPaint and ToolbarClick ignore a band that is not visible.
    bar->isVisible = true;
    return bar;
}

// Ends the manager but does not free the Toolbar, which belongs to whoever holds the shared_ptr. A
// second call does nothing.
void ToolbarDestroy(Toolbar* bar) {
    if (!bar || !bar->hFormMgr)
        return;
    // The manager goes after its objects close; its procedure may be the caller's way in.
    std::unique_ptr<FormMgr> fm = std::move(bar->hFormMgr);
    bar->isVisible = false;
    fm.reset();
}

int16_t ToolbarGetHeight(const Toolbar* bar) {
    return bar ? bar->height : 0;
}

FormMgr* ToolbarGetMgr(const Toolbar* bar) {
    return bar ? bar->hFormMgr.get() : nullptr;
}

// The fill must come before the objects, or it would cover them. With no current painter the fill
// and rule are skipped, but the manager is still asked to paint.
void ToolbarPaint(Toolbar* bar, int16_t edge) {
    if (!bar || !bar->isVisible || !bar->hFormMgr)
        return;
    const double top = ToolbarY(bar);
    const QRectF band(0, top, kBandWidth, bar->height);
    if (QPainter* p = bandPainter()) {
        p->fillRect(band, CQ_colorWithPeloraColor(bar->bkgndClrID));
        p->save();
        p->setPen(QPen(CQ_colorWithPeloraColor(kRuleColour), 1));
        // The half pixel puts the centre of the one-wide pen in the middle of a pixel row: a band
        // from 0 to 38 has its rule at 37.5, filling the last row inside it. Other edge values
        // draw no rule.
        if (edge == 1)
            p->drawLine(QPointF(0, band.bottom() - 0.5), QPointF(kBandWidth, band.bottom() - 0.5));
        else if (edge == 2)
            p->drawLine(QPointF(0, top + 0.5), QPointF(kBandWidth, top + 0.5));
        p->restore();
    }
    FormMgrPaint(bar->hFormMgr.get(), band);
}

int16_t ToolbarClick(Toolbar* bar, TFWindowRef, int16_t message, const FormEvent* event) {
    if (!bar || !bar->isVisible || !bar->hFormMgr || !event)
        return 0;
    const double top = ToolbarY(bar);
    const double y = event->location.y();
    // Only the height is tested, and both edges count as inside. Any message in the band answers
    // 1, also one that is neither 14 nor 16.
    if (y < top || y > top + bar->height)
        return 0;
    if (message == 14)
        FormMgrSetCursor(bar->hFormMgr.get(), event->location);
    else if (message == 16)
        FormMgrClick(bar->hFormMgr.get(), event);
    return 1;
}

int16_t ToolbarResize(Toolbar* bar) {
    if (!bar || bar->yOffset != -1 || !bar->hFormMgr)
        return 0;
    const int16_t y = ComputeToolbarY(bar, ToolbarY(bar));
    // Objects are moved by the difference, not laid out again. When the view grows from 500 to 560
    // under a band of 38, the row goes from 480 to 540 and each object moves down by 60.
    const double dy = y - bar->oldY;
    if (dy != 0)
        for (const FormObjInfo& info : bar->hFormMgr->state->objInfos())
            if (const std::shared_ptr<FormObj>& object = info.formObj())
                object->setRect(object->rect().translated(0, dy));
    // Must follow the move; setting it earlier would lose the distance, and leaving it out would
    // add the same distance again next time.
    bar->oldY = y;
    return 0;
}

int16_t ToolbarGetWidth(const Toolbar* bar) {
    if (!bar || !bar->hFormMgr)
        return 0;
    QSizeF minSize, maxSize;
    FormMgrGetMinMaxInfo(bar->hFormMgr.get(), &minSize, &maxSize);
    return int16_t(maxSize.width());
}

// Gives 1 only when FormMgrExit succeeds, so a missing or closed band answers 0, just like a
// refusal.
FormWord ToolbarExit(Toolbar* bar) {
    return bar && bar->hFormMgr ? (FormMgrExit(bar->hFormMgr.get(), true) ? 1 : 0) : 0;
}

FormObj* ToolbarGetObj(const Toolbar* bar, int16_t id) {
    // The object stays the manager's; the pointer must not be kept beyond the band's closing.
    return bar && bar->hFormMgr ? FormMgrGetObj(bar->hFormMgr.get(), id) : nullptr;
}

bool ToolbarValidObjID(const Toolbar* bar, int16_t id) {
    return bar && bar->hFormMgr && FormMgrValidObjID(bar->hFormMgr.get(), id);
}

void ToolbarShowObj(Toolbar* bar, int16_t id) {
    if (bar && bar->hFormMgr)
        FormMgrShowObj(bar->hFormMgr.get(), id);
}

void ToolbarHideObj(Toolbar* bar, int16_t id) {
    if (bar && bar->hFormMgr)
        FormMgrHideObj(bar->hFormMgr.get(), id);
}

void ToolbarEnableObj(Toolbar* bar, int16_t id) {
    if (bar && bar->hFormMgr)
        FormMgrEnableObj(bar->hFormMgr.get(), id);
}

void ToolbarDisableObj(Toolbar* bar, int16_t id) {
    if (bar && bar->hFormMgr)
        FormMgrDisableObj(bar->hFormMgr.get(), id);
}

void ToolbarSetObjTitle(Toolbar* bar, int16_t id, const QString& title) {
    if (bar && bar->hFormMgr)
        FormMgrSetObjTitle(bar->hFormMgr.get(), id, title);
}

void ToolbarSetObjFormat(Toolbar* bar, int16_t id, uint32_t bits) {
    if (bar && bar->hFormMgr)
        FormMgrAddObjFormat(bar->hFormMgr.get(), id, bits);
}

bool ToolbarRefreshObj(Toolbar* bar, int16_t id) {
    return bar && bar->hFormMgr && FormMgrRefreshObj(bar->hFormMgr.get(), id);
}

bool ToolbarRefresh(Toolbar* bar) {
    return bar && bar->hFormMgr && FormMgrRefresh(bar->hFormMgr.get());
}

bool ToolbarValidateCurObj(Toolbar* bar) {
    return bar && bar->hFormMgr && FormMgrValidateCurObj(bar->hFormMgr.get(), true, true);
}

FormWord ToolbarFormProc(Toolbar* bar, int16_t message, FormObj* object, int16_t id, FormWord d1, FormWord d2,
                         FormWord d3) {
    if (!bar)
        return 0;
    switch (message) {
    case kFMClose:
        // The manager is running this message: it goes once the message is done.
        bar->isVisible = false;
        // Moving the manager out closes the band at once for all other calls, while the manager
        // lives on until the run loop drops the lambda. Deleting it here would destroy the object
        // whose message is still being handled. The shared_ptr keeps the lambda copyable.
        RunLoop::performInDefaultMode(
            [fm = std::shared_ptr<FormMgr>(std::move(bar->hFormMgr))] { (void)fm; });
        return 0;
    case kFMIsMainWindow:
        return 0;
    default:
        // The marker is set first and the command still goes on to the caller's procedure, which
        // sees button 105 like any other.
        if (message == kFMObjCommand && id == kReportMarkButton && bar->owner.markReport)
            bar->owner.markReport();
        return bar->proc ? bar->proc(bar, message, object, id, d1, d2, d3) : 0;
    }
}
