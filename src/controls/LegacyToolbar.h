#pragma once

// The band of controls across report and graph windows: its heights from the system metrics, the items
// of a 'TBAR' resource, and where each item's form object goes in the band. Making the objects is the
// form manager's; the measurements of titles and lists come from the caller.

#include "core/base/AlertService.h"
#include "forms/FieldInfo.h"
#include "forms/FormData.h"
#include "forms/FormTypes.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct ToolbarMetrics {
    int16_t textHeight = 0; // also the report band's height
    int16_t textIconHeight = 0;
    int16_t graphTextHeight = 0;
    int16_t graphTextIconHeight = 0;
    int16_t buttonShadowHSize = 0;
};
// From push-button height and shadows (top, left, bottom, right).
ToolbarMetrics ComputeToolbarMetrics(int pushButtonHeight, int shadowTop, int shadowLeft, int shadowBottom,
                                     int shadowRight);
// Computed once from the shared system metrics.
const ToolbarMetrics& ToolbarInitMod();

// One item of a 'TBAR' resource.
struct ToolbarItem {
    int16_t kind = 0;
    int16_t objID = 0;
    int16_t fieldType = 0;   // 2
    int16_t maxChars = 0;    // 2, 8, 32, 34
    int16_t width = 0;       // 2, 8, 32, 34
    int16_t pickResID = 0;   // 8, 34
    int16_t resID = 0;       // 23
    int16_t maskID = 0;      // 23
    int16_t bmStyle = 0;     // 23
    int16_t upIconRes = 0;   // 25
    int16_t dnIconRes = 0;   // 25
    bool draw3D = false;     // 25
    bool textBeside = false; // 25
    int16_t value = 0;       // 30
    int16_t gap = 0;         // 84
    QString title;           // 5, 6, 10, 25, 30, 82
};
// The items up to the ending kind 0; nullopt when the resource is cut short.
std::optional<std::vector<ToolbarItem>> ParseToolbarResource(std::span<const uint8_t> bytes);

// Whether the item makes a form object (spacing items do not).
bool ToolbarItemMakesObject(const ToolbarItem& item);

class PickList;

// The measurements the layout needs.
struct ToolbarMeasure {
    int pushButtonHeight = 20;
    int textHeight = 12; // of "A" in the form's font
    int smallPopupHeight = 16;
    std::function<int(const QString& title)> pushButtonWidth;
    std::function<int(const QString& title)> labelWidth;
    // The width of a pick list's widest entry (entry 0) or of entry n.
    std::function<int(int16_t pickResID, int16_t entry)> pickWidth;
    // The width a pop-up of the caller's list takes to show its widest entry whole (0: its resource width).
    std::function<int(const PickList& list)> userPickWidth;
};

// The widest a window's band can be shown, the room its window can take; without a provider, or when it
// answers 0, a band takes the width its pop-ups ask for.
void SetToolbarRoomProvider(std::function<int(TFWindowRef window)> provider);

// The rectangle of an item at (x, y); `right` is the incoming right edge.
QRect CalcToolbarObjRect(int x, int y, const ToolbarItem& item, int right, const ToolbarMeasure& measure);

// Where the items' objects go: one entry per item that makes an object, in order.
struct ToolbarPlacement {
    int16_t objID = 0;
    int16_t kind = 0;
    QRect rect;
};
std::vector<ToolbarPlacement> LayoutToolbar(const std::vector<ToolbarItem>& items, int y,
                                            const ToolbarMetrics& metrics, const ToolbarMeasure& measure);

// ---- The band's form objects ---------------------------------------------------------------------------

class FODataBinder;
class FormMgr;
class FormObj;
class PickList;
struct Toolbar;
struct FormEvent;

// The procedure the report or graph code passes in: every message of the band's form manager but its
// close (toolbar, message, object, object id, d1, d2, d3).
using ToolbarProc = std::function<FormWord(Toolbar* toolbar, int16_t message, FormObj* object, int16_t id,
                                           FormWord d1, FormWord d2, FormWord d3)>;

// One binding record, in the order the bound items appear: its kind (the edit field's type for an edit
// field, 6 for check buttons, 8 or the item kind for pop-ups, 30 for radio buttons), the binder and, for a
// pop-up with a list of the caller's (kind 32), that list.
struct ToolbarBinding {
    int16_t kind = 0;
    std::shared_ptr<FODataBinder> binder;
    std::shared_ptr<PickList> list;
};

// What the band knows of the report or graph it belongs to.
struct ToolbarOwner {
    bool isGraph = false;
    // The report asks for the taller toolbar layout.
    bool tallLayout = false;
    // A push button with object id 105 sets the report's marker (report bands only).
    std::function<void()> markReport;
};

struct Toolbar {
    Toolbar() = default;
    ~Toolbar();
    Toolbar(const Toolbar&) = delete;
    Toolbar& operator=(const Toolbar&) = delete;

    int16_t bkgndClrID = 0;
    int16_t height = 0;
    int16_t yOffset = 0; // -1: the band sits at the bottom of the view
    int16_t oldY = 0;
    bool isVisible = false;
    std::unique_ptr<FormMgr> hFormMgr;
    ToolbarOwner owner;
    int16_t numObjs = 0;
    ToolbarProc proc;
    uint32_t format = 0;
    FOColor objColor;
    FOColor labelColor;
    // The height of the window's forms view (for a band at the bottom).
    std::function<double()> viewHeight;
};

// The measurements of the form engine's own controls.
ToolbarMeasure ToolbarFormMeasure();

// Builds the band from 'TBAR' tbarID at `top` (-1: the bottom of the view); none when the id is 0, the
// resource is missing or cut short, or an object cannot be made. A binding of the wrong kind leaves its
// item out (an internal error names it) and the rest of the band is built.
std::shared_ptr<Toolbar> ToolbarCreate(TFWindowRef window, int16_t top, int16_t height, int16_t tbarID,
                                       ToolbarProc proc, FormDataRef data, ToolbarOwner owner,
                                       std::vector<ToolbarBinding> bindings,
                                       const ToolbarMeasure& measure = ToolbarFormMeasure(),
                                       std::function<double()> viewHeight = {});
void ToolbarDestroy(Toolbar* toolbar);
int16_t ToolbarGetHeight(const Toolbar* toolbar);
FormMgr* ToolbarGetMgr(const Toolbar* toolbar);
// The band's top in the forms view.
double ToolbarY(const Toolbar* toolbar);
// The objects' row position for a band whose top is `top`.
int16_t ComputeToolbarY(Toolbar* toolbar, double top);
// Fills the band and paints its objects; edge 1 rules its bottom, 2 its top.
void ToolbarPaint(Toolbar* toolbar, int16_t edge);
// Message 14 sets the cursor, 16 passes the click on; 1 when the point (forms view) is in the band.
int16_t ToolbarClick(Toolbar* toolbar, TFWindowRef window, int16_t message, const FormEvent* event);
// A bottom band follows the view's height.
int16_t ToolbarResize(Toolbar* toolbar);
int16_t ToolbarGetWidth(const Toolbar* toolbar);
FormWord ToolbarExit(Toolbar* toolbar);
FormObj* ToolbarGetObj(const Toolbar* toolbar, int16_t id);
bool ToolbarValidObjID(const Toolbar* toolbar, int16_t id);
void ToolbarShowObj(Toolbar* toolbar, int16_t id);
void ToolbarHideObj(Toolbar* toolbar, int16_t id);
void ToolbarEnableObj(Toolbar* toolbar, int16_t id);
void ToolbarDisableObj(Toolbar* toolbar, int16_t id);
void ToolbarSetObjTitle(Toolbar* toolbar, int16_t id, const QString& title);
void ToolbarSetObjFormat(Toolbar* toolbar, int16_t id, uint32_t bits);
bool ToolbarRefreshObj(Toolbar* toolbar, int16_t id);
bool ToolbarRefresh(Toolbar* toolbar);
bool ToolbarValidateCurObj(Toolbar* toolbar);
// The band's form-manager procedure: close (4) ends the band, 30 answers 0, the rest go to the toolbar's
// procedure.
FormWord ToolbarFormProc(Toolbar* toolbar, int16_t message, FormObj* object, int16_t id, FormWord d1,
                         FormWord d2, FormWord d3);
