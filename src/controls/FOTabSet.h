#pragma once

// A tab set: tabbed pages of form objects, only the selected page's objects shown. The form build adds the
// tabs and places the objects that follow on the tab being built; clients switch, rename and show or hide
// objects by tab id. A switch asks the form to leave its current object and the tab's own procedure
// first; only then is the old page's current object left, the old page hidden and the new one shown.

#include "controls/FOControlCommon.h"
#include "forms/FormBuild.h"

#include <QColor>

#include <functional>
#include <memory>
#include <vector>

class TFTabViewItem;

// A tab's procedure: (tab, tab message, tab id, parameter 1, parameter 2); message 3 asks whether the tab
// may become active (the window and whether a program call asks), a nonzero answer refuses.
using FOTabProcFn =
    std::function<int32_t(TFTabViewItem& tab, int16_t message, int16_t tabID, FormWord p1, FormWord p2)>;
inline constexpr int16_t kTabMayActivate = 3;

// What the tab set asks of its tab bar (the viewer of a tab-view control implements it).
class FOTabBarView {
public:
    virtual ~FOTabBarView() = default;
    virtual void insertTab(int offset, const QString& label) = 0;
    virtual void removeTab(int offset) = 0;
    virtual void setTabLabel(int offset, const QString& label) = 0;
    virtual void setTabEnabled(int offset, bool enabled) = 0;
    virtual void selectTab(int offset) = 0;
};

// One object of a tab; the form manager owns it.
struct TabPaneFORM_Holder {
    std::weak_ptr<FormObj> hFormObj;
    bool stayHidden = false; // kept hidden when its tab is shown
};

class TFTabViewItem {
public:
    TFTabViewItem(int16_t id, const QString& lTitle, const QString& cTitle, const QString& rTitle,
                  int16_t color, FOTabProcFn proc, bool firstTab);

    // The present titles, left to right, joined by " - ".
    QString label() const;
    void addObjToTab(FormObj* object, bool addingToCurrent);
    void removeObjFromTab(FormObj* object);
    void activateTab(bool selectFirst);
    void selectFirstTabObj();
    void hideAll();
    int16_t getTabAcceleratorKey() const;
    // The holders of the tab's live objects with that id.
    std::vector<TabPaneFORM_Holder*> holdersOf(int16_t objID);

    int16_t m_id = 0;
    QString lTitle, cTitle, rTitle;
    QColor color, textColor;
    std::vector<TabPaneFORM_Holder> formObjects;
    FOTabProcFn proc;
    bool ownColor = false;
    bool ownTextColor = false;
    bool enabled = true;
    bool firstTab = false;
    bool pageVisible = false; // a new page starts hidden
};

class FOTabSet : public FOControlCommon, public FormTabSetTarget {
public:
    static std::shared_ptr<FOTabSet> make(const FormObjInit& init, const FOTabSetParams& params);
    explicit FOTabSet(const FormObjInit& init);

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;
    QRectF borders() const override { return {6, 6, 0, 0}; }

    // ---- Building
    void addTab(int16_t tabID, int16_t color, const QString& lTitle, const QString& cTitle,
                const QString& rTitle, const std::any& proc) override;
    void addTab(int16_t tabID, int16_t color, const QString& lTitle, const QString& cTitle,
                const QString& rTitle, FOTabProcFn proc);
    void addObjToTab(int16_t tabID, FormObj* object) override;
    void endSet() override {}
    void removeTab(int16_t tabID);
    // -1 takes it off every tab.
    void removeObjFromTab(int16_t tabID, FormObj* object);

    // ---- Clients
    void showObj(int16_t tabID, int16_t objID);
    void hideObj(int16_t tabID, int16_t objID);
    // `which`: 0 left, 1 centre, 2 right.
    void setTitle(int16_t tabID, int16_t which, const QString& title);
    void setTextColor(int16_t tabID, int16_t color);
    void setTabEnabled(int16_t tabID, bool enabled);
    int16_t activeTab() const;
    bool setActiveTab(int16_t tabID, bool initTab);
    TFTabViewItem* currentTab() const;
    int16_t tabCount() const { return int16_t(tabs_.size()); }
    int16_t enabledTabCount() const;
    int16_t indexOfSelectedTabViewItem() const { return selected_; }
    int16_t indexOfLastSelectedTabViewItem() const;
    int16_t IDToOffset(int16_t tabID) const;
    int16_t offsetToID(int16_t offset) const;
    TFTabViewItem* tabAt(int16_t offset) const;

    // The switch to the tab at `offset`.
    bool setActiveTab(int16_t offset, bool selectFirstObj, bool initTab, bool wasGotoTab);
    bool deactivateTab(TFTabViewItem& tab, bool needToExit);
    bool exitTabSet();
    bool processKey(uint16_t key, uint32_t modifiers);
    // Switches to the tab of the accelerator; the command (message 5 with the tab's id) follows a switch
    // that took place.
    void doAccelerator(int16_t key);
    int16_t mapAcceleratorToTabOffset(int16_t key) const;
    // A click on a tab: answers whether the bar may show it (the switch took place); the command carries the
    // tab's offset.
    bool clickTab(int16_t offset);

private:
    FOTabBarView* bar() const { return dynamic_cast<FOTabBarView*>(formViewer()); }
    FormWord send(int16_t message, FormWord d1 = 0, FormWord d2 = 0);

    std::vector<std::unique_ptr<TFTabViewItem>> tabs_;
    int16_t selected_ = -1;
    TFTabViewItem* lastSelectedTabViewItem_ = nullptr;
    bool wasInResponderChain_ = false;
};

// Makes tab-set objects through the form-object factory.
void RegisterTabSetFormObject();
