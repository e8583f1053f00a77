/*
 * Keeps the pages as a list of tabs whose order matches the tab bar's, so one offset serves both,
 * while clients mostly name tabs by id. Clicks, accelerators and program calls all end in the
 * four-argument setActiveTab, which collects every refusal before it changes the selection. Pages
 * only refer weakly to their objects and switch them by showing and hiding. An object's own
 * stay-hidden mark outlives page switches, so a client's hideObj still holds when the page
 * returns.
 */
#include "controls/FOTabSet.h"

#include "core/base/SystemMetrics.h"
#include "forms/FormMgr.h"
#include "forms/PickList.h"
#include "printing/engine/DrawingObjects.h"

#include <algorithm>

namespace {

constexpr int32_t kTabSetFudge = 9; // the tab view is this much taller than the object
constexpr uint32_t kTabViewStyle = 3;
constexpr int16_t kFocusRequest = 0;
constexpr int16_t kObjectCommand = 5;
constexpr int16_t kKeyPreview = 2;
constexpr int16_t kLeaveObject = 15;

} // namespace

// ---- TFTabViewItem

TFTabViewItem::TFTabViewItem(int16_t id, const QString& l, const QString& c, const QString& r, int16_t colour,
                             FOTabProcFn tabProc, bool first)
    : m_id(id), lTitle(l), cTitle(c), rTitle(r), proc(std::move(tabProc)), firstTab(first) {
    // Colour 0 means that the tab has no colour of its own, and ownColor stays false.
    if (colour != 0) {
        ownColor = true;
        color = CQ_GetRGBForColor(colour);
    }
    formObjects.reserve(4);
}

// Empty titles are left out together with their separator: "Lines", "" and "4.00" give "Lines -
// 4.00".
QString TFTabViewItem::label() const {
    QStringList parts;
    for (const QString* t : {&lTitle, &cTitle, &rTitle})
        if (!t->isEmpty())
            parts << *t;
    return parts.join(QStringLiteral(" - "));
}

// The pointers lead into formObjects, so they hold only until an object is added to or removed
// from the tab. Every holder returned had a live object at the time of the call, which is why
// callers lock it without a test.
std::vector<TabPaneFORM_Holder*> TFTabViewItem::holdersOf(int16_t objID) {
    std::vector<TabPaneFORM_Holder*> out;
    for (TabPaneFORM_Holder& h : formObjects)
        if (auto o = h.hFormObj.lock(); o && o->objID() == objID)
            out.push_back(&h);
    return out;
}

void TFTabViewItem::addObjToTab(FormObj* object, bool addingToCurrent) {
    if (!object)
        return;
    const bool held =
        std::any_of(formObjects.begin(), formObjects.end(),
                    [object](const TabPaneFORM_Holder& h) { return h.hFormObj.lock().get() == object; });
    // An object already on the page is not entered twice, and its stay-hidden mark is kept.
    if (!held)
        formObjects.push_back({object->weak_from_this(), false});
    if (!addingToCurrent) {
        object->hide();
        object->objProc(kObjObscure, 0, 0, 0);
    }
}

void TFTabViewItem::removeObjFromTab(FormObj* object) {
    std::erase_if(formObjects,
                  [object](const TabPaneFORM_Holder& h) { return h.hFormObj.lock().get() == object; });
}

// Shows the page's objects except those a client has hidden. The focus moves only if the caller
// asks for it and the tab is enabled.
void TFTabViewItem::activateTab(bool selectFirst) {
    pageVisible = true;
    for (TabPaneFORM_Holder& h : formObjects)
        if (auto o = h.hFormObj.lock(); o && !h.stayHidden)
            o->show();
    if (enabled && selectFirst)
        selectFirstTabObj();
}

// Offers the selection to the objects in the order they were added and stops at the first that
// accepts; if all refuse, nothing is selected.
void TFTabViewItem::selectFirstTabObj() {
    for (TabPaneFORM_Holder& h : formObjects)
        if (auto o = h.hFormObj.lock(); o && o->select(1, 2))
            return;
}

// The stay-hidden marks are not touched, so activateTab can later tell the client's hiding from
// the page's.
void TFTabViewItem::hideAll() {
    pageVisible = false;
    // The pages share the form view, so an object of a page put away is also taken off the screen (an
    // edit field's hide only leaves it).
    for (TabPaneFORM_Holder& h : formObjects)
        if (auto o = h.hFormObj.lock()) {
            o->hide();
            o->objProc(kObjObscure, 0, 0, 0);
        }
}

// The first title with an accelerator decides, from left to right; 0 means that the tab has none.
int16_t TFTabViewItem::getTabAcceleratorKey() const {
    for (const QString* t : {&lTitle, &cTitle, &rTitle})
        if (const int16_t key = StringToAccelerator(*t))
            return key;
    return 0;
}

// ---- FOTabSet

std::shared_ptr<FOTabSet> FOTabSet::make(const FormObjInit& init, const FOTabSetParams&) {
    auto set = std::make_shared<FOTabSet>(init);
    set->setIsAcceleratable(true);
    set->setIsContainer(true);
    set->setColor(QColor(QRgba64::fromRgba64(0xFFFF, 0xD49C, 0x9999, 0xFFFF)), 0, std::nullopt, 0);
    set->setFudgeForControls(kTabSetFudge);
    set->createViewer(nullptr, kControlTabView, kTabViewStyle, QString(), init.rect, 0);
    // The procedure serves the control's own clicks: before the action the form is asked for the
    // focus, and at the action the value is the offset of the clicked tab. The answer 1 tells that
    // the switch took place.
    set->setButtonProc([](FormObj* object, int16_t message, FormWord parameter, FormWord value) -> FormWord {
        auto* tabs = dynamic_cast<FOTabSet*>(object);
        if (!tabs)
            return 0;
        if (message == kButtonWillAct)
            return tabs->send(kFocusRequest, tabs->objID());
        if (message == kButtonAct)
            return tabs->clickTab(int16_t(value)) ? 1 : 0;
        (void)parameter;
        return 0;
    });
    return set;
}

FOTabSet::FOTabSet(const FormObjInit& init) : FOControlCommon(init) {}

FormWord FOTabSet::send(int16_t message, FormWord d1, FormWord d2) {
    return proc() ? proc()(this, message, d1, d2, 0) : 0;
}

FormWord FOTabSet::objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    switch (message) {
    case kObjAccelerator:
        // Claims the key by returning it, and only when the set is visible and enabled and an
        // enabled tab has that accelerator.
        return !isHidden() && isEnabled() && mapAcceleratorToTabOffset(int16_t(d1)) >= 0 ? d1 : 0;
    case kObjDoAccelerator:
        doAccelerator(int16_t(d1));
        return 0;
    case kObjKey:
        return processKey(uint16_t(d1), uint32_t(d2)) ? 1 : 0;
    case kObjRefresh:
        return 1; // no value of its own: the objects of its pages refresh themselves
    default:
        return FOControlCommon::objProc(message, d1, d2, d3);
    }
}

void FOTabSet::addTab(int16_t tabID, int16_t color, const QString& l, const QString& c, const QString& r,
                      const std::any& proc) {
    // Only a value holding exactly a FOTabProcFn is taken; with anything else the tab has no
    // procedure and nobody is asked before it becomes active.
    const auto* fn = std::any_cast<FOTabProcFn>(&proc);
    addTab(tabID, color, l, c, r, fn ? *fn : FOTabProcFn());
}

void FOTabSet::addTab(int16_t tabID, int16_t color, const QString& l, const QString& c, const QString& r,
                      FOTabProcFn proc) {
    // The list is tested for emptiness before the new tab goes in, so just a tab added to an empty
    // set is marked as first. Adding selects nothing: selected_ stays as it was, -1 in a new set.
    tabs_.push_back(std::make_unique<TFTabViewItem>(tabID, l, c, r, color, std::move(proc), tabs_.empty()));
    if (FOTabBarView* b = bar())
        b->insertTab(int(tabs_.size()) - 1, tabs_.back()->label());
}

void FOTabSet::addObjToTab(int16_t tabID, FormObj* object) {
    const int16_t offset = IDToOffset(tabID);
    // Only an object added to the selected page is left as it is. While no tab is selected the
    // offset never equals -1, so every object starts out hidden.
    if (offset >= 0)
        tabs_[size_t(offset)]->addObjToTab(object, offset == selected_);
}

void FOTabSet::removeTab(int16_t tabID) {
    const int16_t offset = IDToOffset(tabID);
    if (offset < 0)
        return;
    // Cleared before the erase, which destroys the tab and would leave this pointer dangling.
    if (lastSelectedTabViewItem_ == tabs_[size_t(offset)].get())
        lastSelectedTabViewItem_ = nullptr;
    tabs_.erase(tabs_.begin() + offset);
    if (FOTabBarView* b = bar())
        b->removeTab(offset);
    // Keeps selected_ on the same tab after the later ones move down. With tab 2 selected,
    // removing tab 0 makes it 1, and removing tab 2 itself makes it -1, no selection.
    if (selected_ == offset)
        selected_ = -1;
    else if (selected_ > offset)
        --selected_;
}

void FOTabSet::removeObjFromTab(int16_t tabID, FormObj* object) {
    for (auto& tab : tabs_)
        if (tabID == -1 || tab->m_id == tabID)
            tab->removeObjFromTab(object);
}

void FOTabSet::showObj(int16_t tabID, int16_t objID) {
    const int16_t offset = IDToOffset(tabID);
    if (offset < 0)
        return;
    TFTabViewItem& tab = *tabs_[size_t(offset)];
    for (TabPaneFORM_Holder* h : tab.holdersOf(objID)) {
        // The mark is cleared even on a hidden page, so that activateTab shows the object later.
        h->stayHidden = false;
        if (tab.pageVisible) // on a hidden page it shows with its page
            h->hFormObj.lock()->show();
    }
}

void FOTabSet::hideObj(int16_t tabID, int16_t objID) {
    const int16_t offset = IDToOffset(tabID);
    if (offset < 0)
        return;
    for (TabPaneFORM_Holder* h : tabs_[size_t(offset)]->holdersOf(objID)) {
        h->stayHidden = true;
        h->hFormObj.lock()->hide();
    }
}

void FOTabSet::setTitle(int16_t tabID, int16_t which, const QString& title) {
    // The one tab shown when the others are off keeps its total too: a label left at 0.00 under lines that
    // add up to more is a wrong figure.
    const int16_t offset = IDToOffset(tabID);
    if (offset < 0)
        return;
    TFTabViewItem& tab = *tabs_[size_t(offset)];
    QString* target = which == 0   ? &tab.lTitle
                      : which == 1 ? &tab.cTitle
                      : which == 2 ? &tab.rTitle
                                   : nullptr;
    // Any other position changes no title. The bar's label is rebuilt from all three titles, since
    // it shows them as one text.
    if (target)
        *target = title;
    if (FOTabBarView* b = bar())
        b->setTabLabel(offset, tab.label());
}

void FOTabSet::setTextColor(int16_t tabID, int16_t color) {
    // An unknown id becomes offset -1, for which tabAt gives null.
    if (TFTabViewItem* tab = tabAt(IDToOffset(tabID))) {
        tab->textColor = CQ_GetRGBForColor(color);
        tab->ownTextColor = true;
    }
}

// Disabling does not change selected_; it makes later switches to the tab fail and hides its
// accelerator from mapAcceleratorToTabOffset.
void FOTabSet::setTabEnabled(int16_t tabID, bool enabled) {
    const int16_t offset = IDToOffset(tabID);
    if (offset < 0)
        return;
    tabs_[size_t(offset)]->enabled = enabled;
    if (FOTabBarView* b = bar())
        b->setTabEnabled(offset, enabled);
}

int16_t FOTabSet::activeTab() const {
    return offsetToID(selected_);
}

TFTabViewItem* FOTabSet::currentTab() const {
    return tabAt(selected_);
}

// The one range check for offsets: -1, for no selection or an unknown id, and offsets past the end
// give null.
TFTabViewItem* FOTabSet::tabAt(int16_t offset) const {
    return offset >= 0 && offset < tabCount() ? tabs_[size_t(offset)].get() : nullptr;
}

int16_t FOTabSet::enabledTabCount() const {
    return int16_t(std::count_if(tabs_.begin(), tabs_.end(), [](const auto& t) { return t->enabled; }));
}

int16_t FOTabSet::indexOfLastSelectedTabViewItem() const {
    for (int16_t i = 0; i < tabCount(); ++i)
        if (tabs_[size_t(i)].get() == lastSelectedTabViewItem_)
            return i;
    return -1;
}

// Ids are expected to be unique; with duplicates the first tab is found and the later ones cannot
// be reached by id.
int16_t FOTabSet::IDToOffset(int16_t tabID) const {
    for (int16_t i = 0; i < tabCount(); ++i)
        if (tabs_[size_t(i)]->m_id == tabID)
            return i;
    return -1;
}

int16_t FOTabSet::offsetToID(int16_t offset) const {
    const TFTabViewItem* tab = tabAt(offset);
    return tab ? tab->m_id : -1;
}

// The switch by id, marked as a program call for the tab's procedure. It does not move the focus
// into the page.
bool FOTabSet::setActiveTab(int16_t tabID, bool initTab) {
    const int16_t offset = IDToOffset(tabID);
    return offset >= 0 && setActiveTab(offset, false, initTab, true);
}

// The order matters: the new tab's procedure may refuse first, then the old page's current object,
// and only after both agree do the selection, the bar and the page change. A false answer
// therefore leaves selected_ and the shown page to the old tab.
bool FOTabSet::setActiveTab(int16_t offset, bool selectFirstObj, bool initTab, bool wasGotoTab) {
    TFTabViewItem* tab = tabAt(offset);
    if (!tab)
        return false;
    TFTabViewItem* last = tabAt(selected_);
    // Choosing the selected tab again succeeds without asking anyone, unless the page is to be
    // initialised or its first object selected; then the page is put away and shown again.
    if (offset == selected_ && !selectFirstObj && !initTab)
        return true;
    if (!tab->enabled)
        return false;
    if (tab->proc && tab->proc(*tab, kTabMayActivate, tab->m_id, reinterpret_cast<FormWord>(window()),
                               wasGotoTab ? 1 : 0) != 0)
        return false;
    // An initialising switch does not make the old page's current object exit, so that object
    // cannot refuse it.
    if (last && !deactivateTab(*last, !initTab))
        return false;
    // While the bar and the new page are being switched, the last selected tab is the one being
    // left; afterwards it is the new one. selected_ already names the new tab during both calls.
    lastSelectedTabViewItem_ = last;
    selected_ = offset;
    if (FOTabBarView* b = bar())
        b->selectTab(offset);
    tab->activateTab(selectFirstObj);
    lastSelectedTabViewItem_ = tab;
    return true;
}

// The form's current object is asked to exit only if its id belongs to this page; an object
// elsewhere on the form keeps its focus. A refused exit returns before anything is hidden.
bool FOTabSet::deactivateTab(TFTabViewItem& tab, bool needToExit) {
    if (needToExit) {
        FormMgr* fm = FormMgrObjToForm(this);
        FormObj* current = fm ? FormMgrGetCurObj(fm) : nullptr;
        if (current && !tab.holdersOf(current->objID()).empty() && !current->exit(true, 0))
            return false;
    }
    tab.hideAll();
    return true;
}

bool FOTabSet::exitTabSet() {
    // With no procedure there is nobody to object, so leaving counts as allowed; otherwise the
    // answer 0 allows it.
    if (!proc())
        return true;
    return send(kLeaveObject, objID()) == 0;
}

bool FOTabSet::processKey(uint16_t key, uint32_t modifiers) {
    // The procedure receives a pointer to a pointer to the record and may change the key in it, so
    // the tests below read the record and not the parameter. A nonzero answer means that it has
    // used up the key.
    FormKeyRecord record{key, modifiers};
    FormKeyRecord* handle = &record;
    if (send(kKeyPreview, objID(), reinterpret_cast<FormWord>(&handle)) != 0)
        return true;
    if (IsFieldExitKey(record.key)) {
        // The key counts as handled even when the form refuses to let the set go.
        exitTabSet();
        return true;
    }
    // Space and the side arrows would move the focus between tabs, which tabs never take.
    return record.key == ' ' || record.key == FormKey::kLeftArrow || record.key == FormKey::kRightArrow;
}

int16_t FOTabSet::mapAcceleratorToTabOffset(int16_t key) const {
    for (int16_t i = 0; i < tabCount(); ++i)
        if (tabs_[size_t(i)]->enabled && tabs_[size_t(i)]->getTabAcceleratorKey() == key)
            return i;
    return -1;
}

void FOTabSet::doAccelerator(int16_t key) {
    const int16_t offset = mapAcceleratorToTabOffset(key);
    if (offset < 0)
        return;
    // The command follows only a switch that took place.
    if (setActiveTab(offset, true, false, false))
        send(kObjectCommand, objID(), offsetToID(offset));
}

bool FOTabSet::clickTab(int16_t offset) {
    if (!tabAt(offset))
        return false;
    // Asked before the focus is looked at, because granting the request may change the form's
    // current object.
    if (send(kFocusRequest, objID()) != 0)
        return false;
    FormMgr* fm = FormMgrObjToForm(this);
    // If the set itself has the focus, the switch passes it on to the new page's first willing
    // object; otherwise the focus is left alone.
    wasInResponderChain_ = fm && FormMgrGetCurObj(fm) == this;
    const int16_t before = selected_;
    if (!setActiveTab(offset, wasInResponderChain_, false, false))
        return false;
    // A click on the tab already selected answers true but sends no command. Going from tab 0 to
    // tab 2 sends 2, the offset, where doAccelerator sends the tab's id.
    if (offset != before)
        send(kObjectCommand, objID(), offset);
    return true;
}

void RegisterTabSetFormObject() {
    SetFormObjCreator(kFOTabSet,
                      [](const FormObjInit& init, const FormObjParams& p) -> std::shared_ptr<FormObj> {
                          // std::get throws if the parameters are of another object kind, so the
                          // kind and the parameters must agree.
                          return FOTabSet::make(init, std::get<FOTabSetParams>(p));
                      });
}
