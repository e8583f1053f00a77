#pragma once

// The elements of the home page scene: an icon with caption, highlight, badge and optional placard, an
// arrow, or a bare clickable area (AssetLayer); the hit area of a clickable element (EventLayer), which
// reacts to the mouse and carries a click out by the click contract; the scene's root with its gradient
// and depth parameters, and the background with its two arrow planes; and the scene's effects (the
// intro, the fly-away, spins and the bounce). Delayed steps run on the scene clock.

#include "home/Animation.h"
#include "home/SceneLayers.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

class TFMenuItem;

namespace home {

class AnimationController;
class BackgroundLayer;
class EventLayer;

// What an element asks of its placard (the home page window's).
class AssetPlacard {
public:
    virtual ~AssetPlacard() = default;
    // The enlarge effect has ended: the placard shows itself.
    virtual void doShowAnimation() = 0;
    // The picture of the placard's icon button.
    virtual QString iconImageName() const = 0;
    // The mouse left the element: the placard's delayed requests are dropped.
    virtual void cancelPendingRequests() = 0;
};

class AssetLayer : public Layer {
public:
    AssetLayer();

    // Builds an icon at location p and depth z (the planar point and the frame's origin are not used).
    void setIconAtLocation(const QPointF& p, qreal z, const QPointF& planarPoint, const QRectF& frame);
    void setArrowWithFrame(const QRectF& frame, const QColor& color, bool highlight);
    // A clickable area when the element has a tag (invisible with the picture "None"), else a picture.
    void setMouseRectWithFrame(const QRectF& frame);

    // The transform becomes a scale of 1 + s; 0 restores the normal size.
    void scaleAsset(qreal s);
    // The placard's enlarge and shrink.
    void zoomUp();
    void zoomBack();
    void animationDidStop(Animation& animation, bool finished) override;
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setOff(bool off);
    bool isOff() const { return m_off; }
    void loadHiRezImage();
    // The element takes the hidden state of the layer whenever it changes.
    void registerAsObserverFor(Layer& layer);
    void unregisterForChangeNotification(Layer& layer);
    void observedHiddenChanged(Layer& observed, bool hidden) override;
    // An arrow: follows the highlights of the scene's elements named in controllerNames.
    void followControllers(const Layer& scene);

    // A copy with the background colour and the six settings, without sublayers or observations.
    std::unique_ptr<Layer> copyLayer() const override;

    ImageLayer* theImageLayer() const { return m_image; }
    Layer* theSelectionLayer() const { return m_selection; }
    EventLayer* theEventLayer() const { return m_event; }
    BadgeLayer* theBadgeLayer() const { return m_badge; }
    TextLayer* theTextLayer() const { return m_text; }
    ImageLayer* hiRezImgLayer() const { return m_hiRez; }
    AnimationController* theAnimationController() const { return m_controller; }
    void setTheAnimationController(AnimationController* controller) { m_controller = controller; }
    std::shared_ptr<AssetPlacard> thePlacard() const { return m_placard.lock(); }
    void setThePlacard(const std::shared_ptr<AssetPlacard>& placard) { m_placard = placard; }

    // The six archived settings.
    QString iconText;
    QString imageName;
    QString objectName;
    QString iconType;
    QString controllerNames;
    QString TFTag;

private:
    std::unique_ptr<Animation> zoomAnimation(const char* id, qreal scale, Timing timing);
    void applyUsability();

    ImageLayer* m_image = nullptr;
    Layer* m_selection = nullptr;
    EventLayer* m_event = nullptr;
    BadgeLayer* m_badge = nullptr;
    TextLayer* m_text = nullptr;
    ImageLayer* m_hiRez = nullptr;
    AnimationController* m_controller = nullptr;
    std::weak_ptr<AssetPlacard> m_placard;
    bool m_active = true;
    bool m_off = false;
};

// The placeholder from which the scene's layout builds an element: the element's settings as laid out, its
// badge value, its placard's name, whether it is active, and the permission and multi-user dictionaries
// the scene copies onto the element. Archived under "theAssetLayer" (the six settings), "badgeVal",
// "thePlacard" and "active".
struct AssetContainer {
    QString iconText, imageName, objectName, iconType, controllerNames, TFTag;
    QString badgeVal;
    QString thePlacard;
    bool active = true;
    QVariantMap tfPermissions;
    QVariantMap tfMultiUser;

    QVariantMap archive() const;
    // Missing keys keep their defaults; values of the wrong kind are ignored.
    static AssetContainer fromArchive(const QVariantMap& archive);
    // A fresh element with the container's six settings.
    std::unique_ptr<AssetLayer> makeElement() const;
};

// A tagged box of the scene's layout; loaded, it takes the tag 110373.
struct ProxyBox {
    int32_t tag = 0;
    static ProxyBox loaded() { return ProxyBox{110373}; }
};

// Orderings of the scene's effects: by depth, then x, then y (highest first); negative, 0 or positive.
int CompareZPosition(const Layer& a, const Layer& b);
int CompareXPosition(const Layer& a, const Layer& b);
int CompareYPosition(const Layer& a, const Layer& b);

class EventLayer : public Layer {
public:
    static std::unique_ptr<EventLayer> withRect(const QRectF& rect, const QString& name);

    bool ignoringMouseMoved() const { return m_ignoringMouseMoved; }
    void setIgnoringMouseMoved(bool on) { m_ignoringMouseMoved = on; }
    bool ignoringClicks() const { return m_ignoringClicks; }
    void setIgnoringClicks(bool on) { m_ignoringClicks = on; }
    bool entered() const { return m_entered; }
    void setEntered(bool on) { m_entered = on; }

    AssetLayer* rootLayer() const;
    void mouseEntered();
    void mouseExited();
    // Carries the click out by the element's tag.
    void mouseDown();

private:
    bool m_ignoringMouseMoved = false;
    bool m_ignoringClicks = false;
    bool m_entered = false;
};

// The hit layer that a click's sender names (777888 is sent so); nullptr for any other sender.
EventLayer* HitLayerOfSender(const TFMenuItem* sender);

class BackgroundLayer : public Layer {
public:
    static std::unique_ptr<BackgroundLayer> withRect(const QRectF& rect, const QString& imageName);
    ImageLayer* theBGImageLayer() const { return m_image; }
    Layer* theArrowLayer() const { return m_arrows; }
    Layer* theGrayArrowLayer() const { return m_grayArrows; }

private:
    ImageLayer* m_image = nullptr;
    Layer* m_arrows = nullptr;
    Layer* m_grayArrows = nullptr;
};

// The root of the projected scene.
class MainViewRootLayer : public Layer {
public:
    static std::unique_ptr<MainViewRootLayer> withRect(const QRectF& rect);
    BackgroundLayer* theBackgroundLayer() const { return m_background; }
    void drawInContext(QPainter& painter) override;

    qreal zPad = 0;
    qreal tx = 0, ty = 0, tz = 0;
    qreal rx = 0, ry = 0, rz = 0;
    qreal gprx = 0, gpry = 0, gprz = 0;
    qreal minZ;
    qreal maxZ;

private:
    BackgroundLayer* m_background = nullptr;
};

// The scene's projection: m34 of the root's sublayer transform.
inline constexpr qreal kScenePerspective = -0.0004;

// The named effects of the scene.
class AnimationController {
public:
    BackgroundLayer* theBG() const { return static_cast<BackgroundLayer*>(m_background.get()); }
    void setTheBG(BackgroundLayer* background) { m_background = LayerRef(background); }

    // Shows the icons one after another, 0.01 s apart in the order of depth, then the arrow planes.
    void doIntro(std::vector<AssetLayer*> icons);
    // Hides the arrows now and flies the icons away in the order of x, interval apart, then hides the
    // background; answers the delay of the last step.
    double flyAwayObjects(double interval, std::vector<AssetLayer*> icons);
    void rotateObjectAboutX(Layer& layer);
    void rotateObjectAboutY(Layer& layer);
    void rotateObjectAboutZ(Layer& layer);
    void bounceObject(Layer& layer);
    // A damped bounce from p: p, then 12 points at heights 100 |cos(1.5 i)| / e^(0.4 i) times dir.
    static std::vector<QPointF> buildBouncePath(const QPointF& p, float direction);

private:
    void spin(Layer& layer, const char* keyPath, const char* id, const char* key);

    LayerRef m_background;
};

} // namespace home
