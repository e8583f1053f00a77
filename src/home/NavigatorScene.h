#pragma once

// The home page's navigator as a scene: it turns the authored containers into the projected scene (icons
// above the background, arrows on the background's two arrow planes, hit areas, the Guide Me switch and
// its caption), ties each arrow to the icons it leads to, follows the pointer over the hit layers (a
// placard is asked for after the pointer has rested 1.3 s on an active icon), applies the user's rights
// and the shared-file state to every element, switches the payroll sets by the payroll preference and
// plays the key effects. Points are the scene's (y-up). Delayed steps run on the scene clock. Main
// thread only.

#include "home/AssetLayer.h"
#include "home/SceneLayers.h"
#include "home/SuperNavDescription.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct TFUserMO;

namespace home {

// A placard as the navigator sees it: it shows itself over an icon and hears the icon's tag. The pending
// request to show it is keyed on its icon, so that the icon's exit drops it.
class NavigatorPlacard : public AssetPlacard {
public:
    // The delayed-call key of the request to show a placard.
    static const QString& showKey();

    virtual void doShowPlacardWithAsset(AssetLayer& icon) = 0;
    virtual void initAnimations() {}
    virtual void setTFTag(const QString& tag) { m_tag = tag; }
    const QString& TFTag() const { return m_tag; }

    void setIcon(AssetLayer* icon) { m_icon = LayerRef(icon); }
    AssetLayer* icon() const { return static_cast<AssetLayer*>(m_icon.get()); }
    // Drops the pending request to show this placard.
    void cancelPendingRequests() override;

private:
    QString m_tag;
    LayerRef m_icon;
};

// What the navigator asks of its window.
struct NavigatorHost {
    // The boolean at a binding's key path ("active", "hidden"); the element whose binding it is.
    std::function<bool(const QString& keyPath, const AssetLayer& element)> boolValue;
    // The placard of that name; none when the window has none.
    std::function<std::shared_ptr<NavigatorPlacard>(const QString& name)> placard;
    // Whether placards and badges are on (the window answers true).
    std::function<bool()> placardsAndBadgingActive;
    std::function<bool()> guideMeState;
    std::function<void()> toggleGuideMe;
};

class NavigatorScene {
public:
    NavigatorScene();
    ~NavigatorScene();
    NavigatorScene(const NavigatorScene&) = delete;
    NavigatorScene& operator=(const NavigatorScene&) = delete;

    void setHost(NavigatorHost host) { m_host = std::move(host); }

    // Builds the scene of the description's size; the content layer is handed to whoever shows it.
    void loadWorld(const SuperNavDescription& description);
    std::unique_ptr<Layer> takeContentLayer() { return std::move(m_ownedContent); }
    Layer* contentLayer() const { return m_content.get(); }
    MainViewRootLayer* rootLayer() const { return static_cast<MainViewRootLayer*>(m_root.get()); }
    GuideMeOverlayLayer* guideMeOverlayLayer() const;
    GuideMeRootLayer* guideMeSwitch() const;
    GuideMeLabel* guideMeLabel() const;
    QRectF homeRect() const { return m_homeRect; }

    const std::vector<AssetLayer*>& iconAssets() const { return m_iconAssets; }
    // The icons their "hidden" bindings let show (those the intro shows).
    std::vector<AssetLayer*> iconsNotHiddenByBindings() const;
    const std::vector<AssetLayer*>& arrowAssets() const { return m_arrowAssets; }
    // The element of that name; nullptr when none.
    AssetLayer* asset(const QString& objectName) const;
    AnimationController& theAnimationController() { return m_animations; }
    // The icons and arrows of a payroll set, blue and gray arrows both.
    std::vector<AssetLayer*> payrollSet(bool wageloop, bool arrows) const;

    // ---- Values from the window
    // The badges bound to the key path show the value.
    void setBadgeValue(const QString& keyPath, int value);
    // The overlay shows while Guide Me is on; the switch follows.
    void setGuideMeState(bool on);
    // Re-reads the "hidden" and "active" bindings and the merchant icons' "off".
    void refreshBindings();

    // ---- The steps the window runs
    void validate(const TFUserMO* user, bool sharedFile);
    void handlePRChange(int payrollSetting);
    void unregisterAll();

    // ---- The pointer and keys (scene points)
    bool ignoreMouse() const { return m_ignoreMouse; }
    void setIgnoreMouse(bool on) { m_ignoreMouse = on; }
    void mouseMoved(const QPointF& p);
    void mouseDown(const QPointF& p, int clickCount);
    void mouseExited();
    // "!", "*", "&", "^"; false for any other text.
    bool keyDown(const QString& characters);
    EventLayer* prevLayer() const;

private:
    struct Binding {
        LayerRef element;
        QString name;
        QString keyPath;
        bool negate = false;
    };
    void eatContainers(const SuperNavDescription& description);
    void placeIcon(const SuperNavContainer& c, AssetLayer* icon, qreal cosine);
    void placeArrow(const SuperNavContainer& c, std::unique_ptr<AssetLayer> arrow);
    void copyBindings(const SuperNavContainer& c, AssetLayer& layer);
    void setArrowStateControllers();
    void removeArrowStateControllers();
    std::shared_ptr<NavigatorPlacard> placardOf(const AssetLayer& icon) const;
    bool placardsOn() const;
    const QString* binding(const AssetLayer& layer, const QString& name) const;

    NavigatorHost m_host;
    std::unique_ptr<Layer> m_ownedContent;
    LayerRef m_content;
    LayerRef m_root;
    LayerRef m_overlay;
    LayerRef m_switch;
    LayerRef m_label;
    LayerRef m_prevLayer;
    QRectF m_homeRect;
    std::vector<AssetLayer*> m_iconAssets;
    std::vector<AssetLayer*> m_arrowAssets;
    std::vector<AssetLayer*> m_iconsATRIX, m_iconsWAGELOOP, m_arrowsATRIX, m_arrowsWAGELOOP;
    QHash<QString, LayerRef> m_assetDict;
    QHash<const Layer*, QVariantMap> m_permissions;
    QHash<const Layer*, QVariantMap> m_multiUser;
    QHash<const Layer*, std::shared_ptr<NavigatorPlacard>> m_placards;
    std::vector<Binding> m_bindings;
    std::vector<std::pair<LayerRef, LayerRef>> m_arrowObservations; // arrow, observed layer
    AnimationController m_animations;
    bool m_ignoreMouse = false;
};

} // namespace home
