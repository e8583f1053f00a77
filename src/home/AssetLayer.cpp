/*
 * Builds the clickable icons, arrows and areas of a layered scene, carries out their mouse
 * reactions, and runs the scene's timed effects. An element is created bare, by makeElement or
 * copyLayer, and gets its sublayers only from one of the set...Frame or setIconAtLocation calls,
 * so steps that need those parts must come after. The sublayer tree owns the parts; the element
 * holds plain pointers to them, and its hit area finds them by key. A mouse event goes to the hit
 * area, which scales the element and shows or hides its highlight, and arrows observing that
 * highlight follow it. Enlarging and shrinking run in two halves: an animation is started, and
 * animationDidStop then settles the lasting state and calls the placard.
 */
#include "home/AssetLayer.h"

#include "app/document/MenuCommands.h"
#include "home/Animation.h"
#include "home/SceneClock.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace home {

namespace {

// The keys under which an element hands its parts to its hit area. A part the element does not
// have is not registered, so lookups by these keys have to allow for null.
const QString kRootKey = QStringLiteral("theRootLayer");
const QString kImageKey = QStringLiteral("theImageLayer");
const QString kSelectionKey = QStringLiteral("theSelectionLayer");
const QString kTextKey = QStringLiteral("theTextLayer");
const QString kBadgeKey = QStringLiteral("theBadgeLayer");

// 4 pi in radians, so a spin ends at the angle where it began.
constexpr float kTwoTurns = 12.566371f;

// The message of 777888: the hit layer as the sender.
class HitLayerSender : public SuperNavMsg {
public:
    HitLayerSender(EventLayer& layer, int32_t tag) : SuperNavMsg(tag), m_layer(&layer) {}
    // Null once the layer is gone. The cast down holds because the constructor takes an EventLayer
    // and nothing else sets the reference.
    EventLayer* layer() const { return static_cast<EventLayer*>(m_layer.get()); }

private:
    LayerRef m_layer;
};

} // namespace

// ---- AssetLayer ----------------------------------------------------------------------------------------

AssetLayer::AssetLayer() {
    setName(QStringLiteral("theAssetLayer"));
}

// The scale sits in a group that carries the id and has this element as delegate, so
// animationDidStop can tell which half ended. Both the group and its part keep their end value
// shown after completion; otherwise the element would jump back to its model scale before
// animationDidStop has set the new one.
std::unique_ptr<Animation> AssetLayer::zoomAnimation(const char* id, qreal scale, Timing timing) {
    std::vector<std::unique_ptr<Animation>> parts;
    // The from value is left invalid, so the model transform stands in for it: zooming up starts
    // from the current scale, and zooming back from the 2.67 that animationDidStop stored.
    std::unique_ptr<Animation> grow = Animation::basic(QStringLiteral("transform"), QVariant(),
                                                       QVariant::fromValue(ScaleTransform(scale, scale)));
    grow->setDuration(0.3);
    grow->setTiming(timing);
    grow->setFillMode(Animation::FillMode::Forwards);
    grow->setRemovedOnCompletion(false);
    parts.push_back(std::move(grow));
    std::unique_ptr<Animation> group = Animation::group(std::move(parts));
    group->setDuration(0.3);
    group->setTiming(timing);
    group->setFillMode(Animation::FillMode::Forwards);
    group->setRemovedOnCompletion(false);
    group->setDelegate(this);
    group->setValue(QStringLiteral("animationId"), QString::fromLatin1(id));
    return group;
}

// The element starts hidden and is shown later, by the intro for instance. Only the size of f is
// used. The parts are stacked by the order of the inserts, from the bottom: highlight, picture,
// badge, caption, hit area.
void AssetLayer::setIconAtLocation(const QPointF& p, qreal z, const QPointF&, const QRectF& f) {
    setHidden(true);
    setName(objectName);
    setFrame(QRectF(p.x(), p.y(), f.width(), f.height()));
    const QRectF b = bounds();
    // The hit area reaches 5 beyond the icon on each side: a 64 by 64 icon gets one of 74 by 74,
    // starting at (-5, -5).
    m_event = add(EventLayer::withRect(b.adjusted(-5, -5, 5, 5), objectName));
    m_image =
        static_cast<ImageLayer*>(insertSublayerBelow(ImageLayer::withImageNamed(imageName, b), m_event));
    m_selection = insertSublayerBelow(SelectionLayer::withRect(b), m_image);
    m_text = add(TextLayer::withText(iconText, b));
    m_badge = static_cast<BadgeLayer*>(insertSublayerAbove(BadgeLayer::withRect(b), m_image));
    // From here on the hit area can reach the element and its parts; without these entries
    // mouseEntered and mouseExited would find nothing to change.
    m_event->setLayerForKey(kRootKey, this);
    m_event->setLayerForKey(kImageKey, m_image);
    m_event->setLayerForKey(kSelectionKey, m_selection);
    m_event->setLayerForKey(kTextKey, m_text);
    m_event->setLayerForKey(kBadgeKey, m_badge);
    // Added once more, so that it lies on top.
    bringSublayerToFront(m_event);
    setZPosition(z);
    layoutSublayers();
}

// An arrow gets a picture but no hit area, so applyUsability changes only its opacity.
void AssetLayer::setArrowWithFrame(const QRectF& frame, const QColor& color, bool highlight) {
    setFrame(frame);
    m_image = add(ImageLayer::arrow(bounds(), iconType, color, highlight));
}

void AssetLayer::setMouseRectWithFrame(const QRectF& frame) {
    setFrame(frame);
    const QRectF b = bounds();
    // Without a tag there is nothing to carry out on a click, so the element is just a picture and
    // has no hit area.
    if (TFTag.isEmpty()) {
        m_image = add(ImageLayer::withImageNamed(imageName, b));
        setName(objectName);
        return;
    }
    m_event = add(EventLayer::withRect(b, objectName));
    // The comparison ignores case, so "none" counts too. Such an area has no picture or highlight,
    // and it keeps the name from the constructor instead of objectName.
    if (imageName.compare(QLatin1String("None"), Qt::CaseInsensitive) != 0) {
        m_image =
            static_cast<ImageLayer*>(insertSublayerBelow(ImageLayer::withImageNamed(imageName, b), m_event));
        setName(objectName);
        // The highlight is a second picture, "Mail_sImg" for the picture "Mail". It lies over the
        // normal one and stays hidden until the mouse enters.
        auto highlight = ImageLayer::withImageNamed(QStringLiteral("%1_sImg").arg(imageName), b);
        highlight->setHidden(true);
        m_selection = insertSublayerAbove(std::move(highlight), m_image);
        m_event->setLayerForKey(kImageKey, m_image);
        m_event->setLayerForKey(kSelectionKey, m_selection);
    }
    m_event->setLayerForKey(kRootKey, this);
    layoutSublayers();
}

// The value is set, not multiplied in: 0.1 gives a scale of 1.1 however large the element was
// before.
void AssetLayer::scaleAsset(qreal s) {
    setTransform(ScaleTransform(1 + s, 1 + s));
}

// Clicks are ignored from here until the shrink has finished, so a second click cannot reach the
// element in between.
void AssetLayer::zoomUp() {
    if (m_event)
        m_event->setIgnoringClicks(true);
    {
        // With actions disabled the parts vanish at once instead of fading while the element
        // grows. The high-resolution picture is left as it is.
        LayerTransaction quiet;
        quiet.setDisableActions(true);
        for (Layer* l : {static_cast<Layer*>(m_text), m_selection, static_cast<Layer*>(m_image)})
            if (l)
                l->setHidden(true);
        if (m_badge)
            m_badge->setOpacity(0);
    }
    addAnimation(zoomAnimation("AssetZoomUp", 2.67, Timing::EaseIn), QStringLiteral("AssetZoomUp"));
}

void AssetLayer::zoomBack() {
    addAnimation(zoomAnimation("AssetZoomBack", 1, Timing::EaseOut), QStringLiteral("AssetZoomBack"));
}

void AssetLayer::animationDidStop(Animation& animation, bool finished) {
    // An interrupted animation changes nothing here: the model transform, the hidden parts and the
    // click lock stay as they were.
    if (!finished)
        return;
    const QString id = animation.animationId();
    if (id == QLatin1String("AssetZoomUp")) {
        {
            LayerTransaction quiet;
            quiet.setDisableActions(true);
            // The model takes the end scale before the animation is removed. In the reverse order
            // the element would fall back to its old scale as soon as the held end value went.
            // Disabled actions keep the change from being animated a second time.
            setTransform(ScaleTransform(2.67, 2.67));
            removeAnimation(QStringLiteral("AssetZoomUp"));
        }
        // The placard is held weakly and may be gone; the shared pointer keeps it alive for the
        // length of the call.
        if (const std::shared_ptr<AssetPlacard> placard = thePlacard())
            placard->doShowAnimation();
    } else if (id == QLatin1String("AssetZoomBack")) {
        {
            LayerTransaction quiet;
            quiet.setDisableActions(true);
            setTransform(ScaleTransform(1, 1));
            // The normal picture returns before the high-resolution one above it is hidden, so the
            // element is not left without a picture in between.
            if (m_image)
                m_image->setHidden(false);
            removeAnimation(QStringLiteral("AssetZoomBack"));
        }
        if (m_hiRez)
            m_hiRez->setHidden(true);
        if (m_text)
            m_text->setHidden(false);
        if (m_badge)
            m_badge->setOpacity(1);
        if (m_event)
            m_event->setIgnoringClicks(false);
    }
}

void AssetLayer::setActive(bool active) {
    m_active = active;
    applyUsability();
}

void AssetLayer::setOff(bool off) {
    m_off = off;
    applyUsability();
}

// Works from both flags each time, so the order of setActive and setOff does not matter. An
// inactive element shows at 0.4, goes to 0 when switched off, and returns to 0.4 when switched on.
// It uses opacity and leaves the hidden state to the intro and to observed layers. Opacity alone
// would not stop the mouse, hence the two ignore flags.
void AssetLayer::applyUsability() {
    // Switching an inactive element back on leaves it inactive, and the reverse.
    setOpacity(m_off ? 0 : (m_active ? 1.0 : 0.4));
    if (m_event) {
        m_event->setIgnoringClicks(!m_active || m_off);
        m_event->setIgnoringMouseMoved(!m_active || m_off);
    }
}

// Without a placard nothing changes. A second call replaces the earlier picture, which must leave
// the tree before m_hiRez is overwritten, or it would stay there with nothing pointing to it. The
// new one is hidden until mouseEntered shows it.
void AssetLayer::loadHiRezImage() {
    const std::shared_ptr<AssetPlacard> placard = thePlacard();
    if (!placard)
        return;
    if (m_hiRez)
        m_hiRez->removeFromSuperlayer();
    auto hiRez = ImageLayer::withImageNamed(placard->iconImageName(), bounds());
    hiRez->setHidden(true);
    m_hiRez = static_cast<ImageLayer*>(m_image ? insertSublayerAbove(std::move(hiRez), m_image)
                                               : addSublayer(std::move(hiRez)));
}

void AssetLayer::registerAsObserverFor(Layer& layer) {
    layer.addHiddenObserver(this);
}

void AssetLayer::unregisterForChangeNotification(Layer& layer) {
    layer.removeHiddenObserver(this);
}

void AssetLayer::observedHiddenChanged(Layer&, bool hidden) {
    setHidden(hidden);
}

// Names are separated by any run of white space. A name is skipped if the scene has no such layer,
// if it is not an element, or if it has no highlight yet, so the controlling elements must be
// built before this is called. With several controllers the latest change decides the arrow's
// state.
void AssetLayer::followControllers(const Layer& scene) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString& name : controllerNames.split(space, Qt::SkipEmptyParts))
        if (auto* element = dynamic_cast<AssetLayer*>(scene.sublayerNamed(name)))
            if (Layer* highlight = element->theSelectionLayer())
                registerAsObserverFor(*highlight);
}

// The parts, placard, controller and the active and off flags are not carried over. The copy has
// null part pointers until it is built by one of the set calls.
std::unique_ptr<Layer> AssetLayer::copyLayer() const {
    auto copy = std::make_unique<AssetLayer>();
    copySettingsTo(*copy);
    copy->iconText = iconText;
    copy->imageName = imageName;
    copy->objectName = objectName;
    copy->iconType = iconType;
    copy->controllerNames = controllerNames;
    copy->TFTag = TFTag;
    return copy;
}

// ---- The layout's placeholders -------------------------------------------------------------------------

namespace {
// The order must match the pointer arrays in archive and fromArchive, which are walked by the same
// index. The loops count these keys, so a key added here without a pointer in both arrays would
// read past their end.
constexpr const char* kSettingKeys[] = {"iconText", "imageName",       "objectName",
                                        "iconType", "controllerNames", "TFTag"};
} // namespace

QVariantMap AssetContainer::archive() const {
    const QString* values[] = {&iconText, &imageName, &objectName, &iconType, &controllerNames, &TFTag};
    QVariantMap layer;
    for (std::size_t i = 0; i < std::size(kSettingKeys); ++i)
        layer.insert(QString::fromLatin1(kSettingKeys[i]), *values[i]);
    return {{QStringLiteral("theAssetLayer"), layer},         {QStringLiteral("badgeVal"), badgeVal},
            {QStringLiteral("thePlacard"), thePlacard},       {QStringLiteral("active"), active},
            {QStringLiteral("tfPermissions"), tfPermissions}, {QStringLiteral("tfMultiUser"), tfMultiUser}};
}

AssetContainer AssetContainer::fromArchive(const QVariantMap& archive) {
    AssetContainer c;
    QString* values[] = {&c.iconText, &c.imageName, &c.objectName, &c.iconType, &c.controllerNames, &c.TFTag};
    const QVariantMap layer = archive.value(QStringLiteral("theAssetLayer")).toMap();
    for (std::size_t i = 0; i < std::size(kSettingKeys); ++i) {
        const QVariant v = layer.value(QString::fromLatin1(kSettingKeys[i]));
        // The stored type must be a string, with no conversion: a number 5 under "iconType" is
        // ignored and the default stays. If "theAssetLayer" is missing or is no map, layer is
        // empty and all six keep their defaults.
        if (v.typeId() == QMetaType::QString)
            *values[i] = v.toString();
    }
    auto text = [&archive](const char* key, QString& into) {
        const QVariant v = archive.value(QString::fromLatin1(key));
        if (v.typeId() == QMetaType::QString)
            into = v.toString();
    };
    text("badgeVal", c.badgeVal);
    text("thePlacard", c.thePlacard);
    // Only a real boolean counts; an integer 0 leaves the element active.
    if (const QVariant a = archive.value(QStringLiteral("active")); a.typeId() == QMetaType::Bool)
        c.active = a.toBool();
    // A missing or unsuitable value gives an empty map.
    c.tfPermissions = archive.value(QStringLiteral("tfPermissions")).toMap();
    c.tfMultiUser = archive.value(QStringLiteral("tfMultiUser")).toMap();
    return c;
}

// The badge value, placard name, active flag and dictionaries are not passed on; the caller has to
// apply them. The element still has no frame or sublayers.
std::unique_ptr<AssetLayer> AssetContainer::makeElement() const {
    auto element = std::make_unique<AssetLayer>();
    element->iconText = iconText;
    element->imageName = imageName;
    element->objectName = objectName;
    element->iconType = iconType;
    element->controllerNames = controllerNames;
    element->TFTag = TFTag;
    return element;
}

// ---- Orderings -----------------------------------------------------------------------------------------

int CompareYPosition(const Layer& a, const Layer& b) {
    // The highest on screen first.
    if (a.position().y() > b.position().y())
        return -1;
    if (a.position().y() < b.position().y())
        return 1;
    return 0;
}

// Leftmost first; at equal x the y order decides.
int CompareXPosition(const Layer& a, const Layer& b) {
    if (a.position().x() < b.position().x())
        return -1;
    if (a.position().x() > b.position().x())
        return 1;
    return CompareYPosition(a, b);
}

// Smallest z first, with ties passed on to x and then y. Two layers at z 0 and x 10 with y 80 and
// 20 come out with the y 80 one first.
int CompareZPosition(const Layer& a, const Layer& b) {
    if (a.zPosition() < b.zPosition())
        return -1;
    if (a.zPosition() > b.zPosition())
        return 1;
    return CompareXPosition(a, b);
}

// ---- EventLayer ----------------------------------------------------------------------------------------

std::unique_ptr<EventLayer> EventLayer::withRect(const QRectF& rect, const QString& name) {
    auto layer = std::make_unique<EventLayer>();
    layer->setFrame(rect);
    using C = LayerConstraint;
    // The constraints tie the centre and not the size, so a hit area larger than its icon keeps
    // its margin even on all sides.
    layer->addConstraint({C::MidY, QString(), C::MidY});
    layer->addConstraint({C::MidX, QString(), C::MidX});
    layer->setName(QStringLiteral("EventLayer for %1").arg(name));
    return layer;
}

// Null if no element was registered under the key, so callers check it.
AssetLayer* EventLayer::rootLayer() const {
    return dynamic_cast<AssetLayer*>(layerForKey(kRootKey));
}

void EventLayer::mouseEntered() {
    if (m_ignoringMouseMoved)
        return;
    AssetLayer* element = rootLayer();
    {
        // The growth to 1.1 and the appearance of the high-resolution picture fall inside the 1.2
        // s transaction; the highlight below is switched after it has closed.
        LayerTransaction grow;
        grow.setAnimationDuration(1.2);
        if (element) {
            element->setTransform(ScaleTransform(1.1, 1.1));
            if (element->hiRezImgLayer())
                element->hiRezImgLayer()->setHidden(false);
        }
    }
    if (Layer* highlight = layerForKey(kSelectionKey))
        highlight->setHidden(false);
}

// This does not test m_ignoringMouseMoved, so an element that became inactive under the mouse
// still loses its highlight and returns to normal size.
void EventLayer::mouseExited() {
    if (Layer* highlight = layerForKey(kSelectionKey))
        highlight->setHidden(true);
    if (Layer* caption = layerForKey(kTextKey))
        caption->setBackgroundColor(SceneColor::clear());
    AssetLayer* element = rootLayer();
    if (element)
        element->scaleAsset(0);
    m_entered = false;
    if (element)
        if (const std::shared_ptr<AssetPlacard> placard = element->thePlacard())
            placard->cancelPendingRequests();
}

void EventLayer::mouseDown() {
    if (m_ignoringClicks)
        return;
    AssetLayer* element = rootLayer();
    // The command can destroy this layer while it runs, so a reference that notices this is taken
    // first; no member may be touched afterwards until it has been checked.
    const LayerRef self(this);
    const int32_t tag = SuperNavTagFromText(element ? element->TFTag : QString());
    SuperNavMsg msg(tag);
    // The sender carries the same tag as the message and adds the hit layer. It lives on the
    // stack, so a command may use it only during the call.
    HitLayerSender hit(*this, tag);
    HandleSuperNavMsg(msg, &hit);
    // The command may have closed the scene.
    if (!self)
        return;
    if (Layer* highlight = layerForKey(kSelectionKey))
        highlight->setHidden(true);
    // The element is looked up again, because the pointer fetched before the command may no longer
    // be valid.
    if (AssetLayer* still = rootLayer())
        still->scaleAsset(0);
}

// The dynamic cast also turns a null sender into a null result.
EventLayer* HitLayerOfSender(const TFMenuItem* sender) {
    const auto* hit = dynamic_cast<const HitLayerSender*>(sender);
    return hit ? hit->layer() : nullptr;
}

// ---- Background and root -------------------------------------------------------------------------------

std::unique_ptr<BackgroundLayer> BackgroundLayer::withRect(const QRectF& rect, const QString& imageName) {
    auto layer = std::make_unique<BackgroundLayer>();
    layer->setName(QStringLiteral("theBackgroundLayer"));
    layer->setBounds(rect);
    // With the anchor in the corner, position (0, 0) puts the corner of the layer, not its centre,
    // at the origin of its parent.
    layer->setAnchorPoint(QPointF(0, 0));
    layer->setPosition(QPointF(0, 0));
    auto image = ImageLayer::withImageNamed(imageName, rect);
    image->setOpacity(1.0);
    layer->m_image = static_cast<ImageLayer*>(layer->addConstrainedSublayer(std::move(image)));
    auto plane = [&layer, &rect](const char* name) {
        auto l = std::make_unique<Layer>();
        l->setName(QString::fromLatin1(name));
        l->setFrame(rect);
        // Both planes start hidden and are shown at the end of doIntro. The grey one is added
        // first.
        l->setHidden(true);
        return layer->addConstrainedSublayer(std::move(l));
    };
    layer->m_grayArrows = plane("grayArrowLayer");
    layer->m_arrows = plane("arrowLayer");
    layer->layoutSublayers();
    return layer;
}

std::unique_ptr<MainViewRootLayer> MainViewRootLayer::withRect(const QRectF& rect) {
    auto layer = std::make_unique<MainViewRootLayer>();
    layer->setName(QStringLiteral("rootLayer"));
    layer->setFrame(rect);
    layer->setMasksToBounds(true);
    // The depth range starts out empty, the wrong way round, so that the first depth taken in by
    // minimum and maximum sets both ends: 5 gives 5 and 5.
    layer->minZ = std::numeric_limits<qreal>::infinity();
    layer->maxZ = -std::numeric_limits<qreal>::infinity();
    // With m34 at -0.0004 a layer at depth z appears 1 / (1 - 0.0004 z) times its size: at 1250
    // twice as large, while 2500 is the distance of the eye itself.
    layer->setSublayerTransform(PerspectiveTransform(kScenePerspective));
    layer->m_background = layer->add(BackgroundLayer::withRect(rect, QStringLiteral("Background")));
    return layer;
}

// The gradient runs straight up the layer, from 0.9 grey at y = 0 to white at y = h.
void MainViewRootLayer::drawInContext(QPainter& painter) {
    const qreal h = frame().height();
    QLinearGradient gradient(QPointF(0, h), QPointF(0, 0));
    gradient.setColorAt(0, QColor::fromRgbF(1, 1, 1, 1));
    gradient.setColorAt(1, QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1));
    gradient.setSpread(QGradient::PadSpread);
    painter.fillRect(bounds(), gradient);
}

// ---- Effects -------------------------------------------------------------------------------------------

void AnimationController::doIntro(std::vector<AssetLayer*> icons) {
    // The vector is the function's own copy, so sorting leaves the caller's order alone. Icons
    // equal in z, x and y keep the order they were passed in.
    std::stable_sort(icons.begin(), icons.end(),
                     [](const AssetLayer* a, const AssetLayer* b) { return CompareZPosition(*a, *b) < 0; });
    SceneClock& clock = SceneClock::shared();
    double delay = 0.0;
    for (AssetLayer* icon : icons) {
        const LayerRef ref(icon);
        clock.performAfterDelay(icon, QStringLiteral("hideLayer:"), delay,
                                [ref] { HideLayer(*ref.get(), false); });
        delay += 0.01;
    }
    // The delay now lies one step past the last icon: with three icons at 0, 0.01 and 0.02 s, both
    // planes appear at 0.03 s.
    if (BackgroundLayer* bg = theBG()) {
        for (Layer* plane : {bg->theGrayArrowLayer(), bg->theArrowLayer()}) {
            const LayerRef ref(plane);
            clock.performAfterDelay(plane, QStringLiteral("hideLayer:"), delay,
                                    [ref] { HideLayer(*ref.get(), false); });
        }
    }
}

// With an interval of 0.1 and four icons, they leave at 0, 0.1, 0.2 and 0.3 s from left to right,
// and the background is hidden at 0.4 s, which is the answer. With no icons the answer is 0. It is
// the same without a background, and it tells when the last step starts, not when the movements
// have ended.
double AnimationController::flyAwayObjects(double interval, std::vector<AssetLayer*> icons) {
    std::stable_sort(icons.begin(), icons.end(),
                     [](const AssetLayer* a, const AssetLayer* b) { return CompareXPosition(*a, *b) < 0; });
    BackgroundLayer* bg = theBG();
    if (bg) {
        bg->theArrowLayer()->setHidden(true);
        bg->theGrayArrowLayer()->setHidden(true);
    }
    SceneClock& clock = SceneClock::shared();
    double delay = 0.0;
    for (AssetLayer* icon : icons) {
        const LayerRef ref(icon);
        // Depth 2500 is the eye distance set by kScenePerspective, so an icon grows without limit
        // as it nears it.
        clock.performAfterDelay(icon, QStringLiteral("moveZPosition:"), delay,
                                [ref] { MoveZPosition(*ref.get(), 2500); });
        delay += interval;
    }
    if (bg) {
        const LayerRef ref(bg);
        clock.performAfterDelay(bg, QStringLiteral("hideLayer:"), delay,
                                [ref] { HideLayer(*ref.get(), true); });
    }
    return delay;
}

// The animation is removed on completion by default and the model is not touched. As the end angle
// is two full turns, a layer with no rotation of its own does not jump when it stops.
void AnimationController::spin(Layer& layer, const char* keyPath, const char* id, const char* key) {
    std::unique_ptr<Animation> a = Animation::basic(QString::fromLatin1(keyPath), 0.0, double(kTwoTurns));
    a->setTiming(Timing::EaseOut);
    a->setDuration(0.5);
    a->setDelegate(&layer);
    a->setValue(QStringLiteral("animationId"), QString::fromLatin1(id));
    layer.addAnimation(std::move(a), QString::fromLatin1(key));
}

void AnimationController::rotateObjectAboutX(Layer& layer) {
    spin(layer, "transform.rotation.x", "SpinX", "spinXAnimation");
}

void AnimationController::rotateObjectAboutY(Layer& layer) {
    spin(layer, "transform.rotation.y", "SpinY", "spinYAnimation");
}

void AnimationController::rotateObjectAboutZ(Layer& layer) {
    spin(layer, "transform.rotation.z", "SpinZ", "spinZAnimation");
}

// Only the shown position moves. The path ends less than 1 from its start, so the return to the
// model position at the end is hardly visible.
void AnimationController::bounceObject(Layer& layer) {
    std::unique_ptr<Animation> a =
        Animation::keyFrame(QStringLiteral("position"), buildBouncePath(layer.position(), 1.0f));
    a->setDuration(1.0);
    a->setDelegate(&layer);
    a->setValue(QStringLiteral("animationId"), QStringLiteral("Bounce"));
    layer.addAnimation(std::move(a), QStringLiteral("assetImageBounceAnimation"));
}

// The offsets at direction 1 begin 100, 4.7, 44.5, 6.4 and 19.4, and reach about 0.9 at the last
// point. The absolute cosine keeps them on one side of p, and a direction of -1 mirrors them to
// the other. x stays constant.
std::vector<QPointF> AnimationController::buildBouncePath(const QPointF& p, float direction) {
    std::vector<QPointF> path{p};
    for (int i = 0; i < 12; ++i) {
        const float fi = float(i);
        const float height = direction * 100.0f * std::fabs(std::cos(1.5f * fi)) / std::exp(0.4f * fi);
        path.emplace_back(p.x(), float(p.y()) + height);
    }
    return path;
}

} // namespace home
