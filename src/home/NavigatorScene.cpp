/*
 * Builds the home page's layer tree from a description and then keeps it in step with the window.
 * loadWorld sorts the containers into icons, mouse rectangles, the guide switch and arrows, and
 * records their bindings as key paths. refreshBindings puts those key paths to the host callbacks,
 * validate narrows the result by the user's roles, and handlePRChange shows the payroll sets by
 * opacity, where 0 takes an element out of use. Pointer events find their layer by hit test and
 * schedule placards on the scene clock. The host's callbacks must be set before loadWorld, which
 * already consults them.
 */
#include "home/NavigatorScene.h"

#include "home/SceneClock.h"
#include "users/TFUserMO.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace home {

namespace {

const QString kBadgeVal = QStringLiteral("badgeVal");
const QString kActive = QStringLiteral("active");
const QString kHidden = QStringLiteral("hidden");
const QString kThePlacard = QStringLiteral("thePlacard");
// Not a name that copyBindings takes from a container: placeIcon makes these entries itself, with
// a negate flag.
const QString kOff = QStringLiteral("off");
const QString kMerchantActive = QStringLiteral("document.preferences.MASActive");
// The delay between the pointer entering an icon and its placard showing.
constexpr double kPlacardRest = 1.3;
// The delay added for each icon that takes part in a key effect, so the third one starts at 0.4.
constexpr double kKeyStep = 0.2;

// The whole name must match, and the caller picks the case rule. eatContainers accepts "icon" as
// an icon, while setArrowStateControllers, matching case, would observe that element itself and
// not its selection layer.
bool isIconType(const QString& type, Qt::CaseSensitivity cs) {
    for (const char* t : {"Icon", "Icon_ATRIX", "Icon_WAGELOOP"})
        if (type.compare(QLatin1String(t), cs) == 0)
            return true;
    return false;
}

} // namespace

const QString& NavigatorPlacard::showKey() {
    // Scheduling in mouseMoved and cancelling below share this key; with different keys a cancel
    // would miss the pending request.
    static const QString key = QStringLiteral("doShowPlacardWithAsset:");
    return key;
}

void NavigatorPlacard::cancelPendingRequests() {
    // Requests are filed under the icon, so a placard without one has nothing to cancel.
    if (AssetLayer* i = icon())
        SceneClock::shared().cancelPreviousRequests(i, showKey());
}

NavigatorScene::NavigatorScene() = default;

NavigatorScene::~NavigatorScene() {
    removeArrowStateControllers();
}

GuideMeOverlayLayer* NavigatorScene::guideMeOverlayLayer() const {
    // The reference holds a plain Layer, and the cast is sound because loadWorld stores nothing
    // but the overlay here. A layer that is gone gives nullptr.
    return static_cast<GuideMeOverlayLayer*>(m_overlay.get());
}

GuideMeRootLayer* NavigatorScene::guideMeSwitch() const {
    return static_cast<GuideMeRootLayer*>(m_switch.get());
}

GuideMeLabel* NavigatorScene::guideMeLabel() const {
    return static_cast<GuideMeLabel*>(m_label.get());
}

AssetLayer* NavigatorScene::asset(const QString& objectName) const {
    // An unknown name and a layer that is gone both give nullptr, and so does the switch's name,
    // which eatContainers stores with an empty reference.
    return static_cast<AssetLayer*>(m_assetDict.value(objectName).get());
}

EventLayer* NavigatorScene::prevLayer() const {
    return static_cast<EventLayer*>(m_prevLayer.get());
}

std::vector<AssetLayer*> NavigatorScene::iconsNotHiddenByBindings() const {
    std::vector<AssetLayer*> out;
    for (AssetLayer* icon : m_iconAssets) {
        // Asks the host afresh and ignores the layer's own hidden flag. An icon without the
        // binding, or a host without the callback, counts as not hidden.
        const QString* hidden = binding(*icon, kHidden);
        if (!hidden || !m_host.boolValue || !m_host.boolValue(*hidden, *icon))
            out.push_back(icon);
    }
    return out;
}

std::vector<AssetLayer*> NavigatorScene::payrollSet(bool wageloop, bool arrows) const {
    return arrows ? (wageloop ? m_arrowsWAGELOOP : m_arrowsATRIX)
                  : (wageloop ? m_iconsWAGELOOP : m_iconsATRIX);
}

// ---- Building ------------------------------------------------------------------------------------------

void NavigatorScene::loadWorld(const SuperNavDescription& description) {
    m_homeRect = QRectF(QPointF(0, 0), description.size);
    auto content = std::make_unique<Layer>();
    content->setName(QStringLiteral("contentLayer"));
    content->setFrame(m_homeRect);
    // References are taken before each move, since the unique_ptr is empty afterwards. The layer
    // itself stays where it is, so they remain good.
    m_content = LayerRef(content.get());
    auto root = MainViewRootLayer::withRect(m_homeRect);
    root->setSublayerTransform(PerspectiveTransform(kScenePerspective));
    root->tx = root->ty = root->tz = 0;
    root->zPad = 0;
    m_root = LayerRef(root.get());
    m_prevLayer = LayerRef();
    // The root goes in first, so that the overlay and the switch lie over the scene.
    content->addSublayer(std::move(root));
    eatContainers(description);
    // Runs after all containers are in, because an arrow may name a controller that comes later in
    // the description.
    setArrowStateControllers();
    for (AssetLayer* icon : m_iconAssets)
        icon->setTheAnimationController(&m_animations);
    m_animations.setTheBG(rootLayer()->theBackgroundLayer());
    auto overlay = GuideMeOverlayLayer::withRect(rootLayer()->bounds());
    // Without the callback guide mode counts as off, so the overlay starts hidden.
    overlay->setHidden(!(m_host.guideMeState && m_host.guideMeState()));
    // Its picture is a banner, not a backdrop: drawn at three quarters of its size over the upper band,
    // clear of the switch, so that the icons stay in sight.
    if (const QImage banner = overlay->contents(); !banner.isNull()) {
        // The picture moves to a sublayer of its own; left here as well, it would also be drawn
        // over the whole overlay.
        overlay->setContents(QImage());
        const QSizeF size = QSizeF(banner.size()) * 0.75;
        auto note = std::make_unique<Layer>();
        note->setName(QStringLiteral("guideMeBanner"));
        note->setContents(banner);
        // Centred on x = 296 but never starting left of 0, and 2 points below the upper edge, as y
        // runs up. A 400 x 100 picture becomes 300 x 75 and starts at x = 146.
        note->setFrame(QRectF(std::max(0.0, 296 - size.width() / 2), m_homeRect.height() - size.height() - 2,
                              size.width(), size.height()));
        overlay->addSublayer(std::move(note));
    }
    m_overlay = LayerRef(content->addSublayer(std::move(overlay)));
    if (GuideMeRootLayer* sw = guideMeSwitch()) {
        // The switch was built inside the root. Added to the content after the overlay, it lies
        // above it, and sw stays valid because just the ownership changes hands.
        std::unique_ptr<Layer> owned = sw->removeFromSuperlayer();
        content->addSublayer(std::move(owned));
        sw->setGuideMeState(m_host.guideMeState && m_host.guideMeState());
        auto label = std::make_unique<GuideMeLabel>();
        label->setString(QStringLiteral("Guide Me"));
        label->setFont(SceneFont(QStringLiteral("Lucida-Grande"), 11));
        label->setForegroundColor(SceneColor::white());
        // The caption is centred in its frame, which ends 4 points into the switch: a font that draws it
        // wider than the authored one moves it left, so that it ends clear of the switch.
        const qreal text = label->preferredSize().width();
        const qreal width = std::max<qreal>(60, text + 4);
        // Up to a text width of 44 the centre stays 26 points left of the switch. A text of 70
        // gets a frame 74 wide centred 39 points left, so its right end stays 4 points clear.
        const qreal centre = std::min(sw->frame().x() - 26, sw->frame().x() - 4 - text / 2);
        label->setFrame(QRectF(centre - width / 2, sw->frame().y(), width, 14));
        m_label = LayerRef(content->addSublayer(std::move(label)));
    }
    content->layoutSublayers();
    // The tree belongs to the scene from here on; until now the local pointer kept it alive for
    // the references used above.
    m_ownedContent = std::move(content);
    refreshBindings();
}

void NavigatorScene::eatContainers(const SuperNavDescription& description) {
    MainViewRootLayer* root = rootLayer();
    // The cosine of the root's tilt, by which placeIcon shortens the icons' y coordinates.
    const qreal cosine = std::cos(root->gprx);
    for (const SuperNavContainer& c : description.containers) {
        std::unique_ptr<AssetLayer> layer = c.asset.makeElement();
        AssetLayer* raw = layer.get();
        // Rights are keyed by the layer's address, and validate looks them up that way.
        m_permissions.insert(raw, c.asset.tfPermissions);
        m_multiUser.insert(raw, c.asset.tfMultiUser);
        const QString& type = c.asset.iconType;
        if (isIconType(type, Qt::CaseInsensitive)) {
            // Each icon goes in directly above the background, so in the sublayer list later icons
            // lie below earlier ones.
            root->insertSublayerAbove(std::move(layer), root->theBackgroundLayer());
            placeIcon(c, raw, cosine);
        } else if (type.compare(QLatin1String("MouseRect"), Qt::CaseInsensitive) == 0) {
            raw->setMouseRectWithFrame(c.frame);
            root->theBackgroundLayer()->addSublayer(std::move(layer));
        } else if (type.compare(QLatin1String("GuideMeSwitch"), Qt::CaseInsensitive) == 0) {
            // The switch stands in for the element; it moves to the content layer once built.
            auto sw = GuideMeRootLayer::withFrame(c.frame);
            m_switch = LayerRef(root->addSublayer(std::move(sw)));
            // The unused element is destroyed at the end of this pass, so its address must not
            // stay behind as a key.
            m_permissions.remove(raw);
            m_multiUser.remove(raw);
            // The empty reference keeps the name known while asset() and validate pass over it.
            m_assetDict.insert(c.asset.objectName, LayerRef());
            continue;
        } else {
            // Whatever type matched none of the above is taken for an arrow.
            placeArrow(c, std::move(layer));
        }
        m_assetDict.insert(c.asset.objectName, LayerRef(raw));
    }
}

void NavigatorScene::placeIcon(const SuperNavContainer& c, AssetLayer* icon, qreal cosine) {
    MainViewRootLayer* root = rootLayer();
    // QRectF's topLeft is its (x, y), which with y running up is the lower left corner.
    const QPointF origin = c.frame.topLeft();
    // The y coordinate is shortened by the tilt: at a cosine of 0.5, y = 200 becomes 100. The
    // unshortened origin and frame are passed along too.
    icon->setIconAtLocation(QPointF(origin.x(), origin.y() * cosine), root->zPad, origin, c.frame);
    // Must come before the placard lookup below, which searches the bindings recorded here.
    copyBindings(c, *icon);
    if (BadgeLayer* badge = icon->theBadgeLayer())
        badge->setHidden(!placardsOn());
    if (const QString* name = binding(*icon, kThePlacard); name && m_host.placard) {
        if (std::shared_ptr<NavigatorPlacard> placard = m_host.placard(*name)) {
            icon->setThePlacard(placard);
            placard->setIcon(icon);
            m_placards.insert(icon, placard);
            icon->loadHiRezImage();
            placard->initAnimations();
            placard->setTFTag(icon->TFTag);
        }
    }
    const qreal z = icon->zPosition();
    if (root->minZ > z)
        root->minZ = z;
    else if (z > root->maxZ)
        root->maxZ = z;
    if (icon->iconType.compare(QLatin1String("Icon_ATRIX"), Qt::CaseInsensitive) == 0) {
        m_iconsATRIX.push_back(icon);
        // Payroll icons start out of use: at opacity 0, refreshBindings leaves their active state
        // alone and validate and keyDown skip them until handlePRChange shows them.
        icon->setOpacity(0);
    } else if (icon->iconType.compare(QLatin1String("Icon_WAGELOOP"), Qt::CaseInsensitive) == 0) {
        m_iconsWAGELOOP.push_back(icon);
        icon->setOpacity(0);
    } else if (const int32_t tag = icon->TFTag.toInt(); tag == 750905 || tag == 750906) {
        // The merchant service's setup icon goes off once the service is active, its centre until it is.
        m_bindings.push_back({LayerRef(icon), kOff, kMerchantActive, tag == 750906});
        // The comparison with the tag flips the value for 750906. With the service active, 750905
        // gets true and goes off, while 750906 gets true != true and stays on.
        if (m_host.boolValue)
            icon->setOff(m_host.boolValue(kMerchantActive, *icon) != (tag == 750906));
    }
    m_iconAssets.push_back(icon);
}

void NavigatorScene::placeArrow(const SuperNavContainer& c, std::unique_ptr<AssetLayer> arrow) {
    BackgroundLayer* bg = rootLayer()->theBackgroundLayer();
    AssetLayer* blue = arrow.get();
    // An arrow is built as three layers: blue, a white highlight inside it, and a gray twin in a
    // layer of its own.
    blue->setArrowWithFrame(c.frame, SceneColor::arrowBlue(), false);
    // Starts hidden, with the gray twin showing. A hidden binding copied on the next line can
    // change this at once.
    blue->setHidden(true);
    copyBindings(c, *blue);
    auto highlight = std::unique_ptr<AssetLayer>(static_cast<AssetLayer*>(blue->copyLayer().release()));
    // The highlight is a sublayer of the blue arrow, so its frame is in that arrow's own
    // coordinates and starts at (0, 0).
    highlight->setArrowWithFrame(QRectF(QPointF(0, 0), c.frame.size()), SceneColor::white(), true);
    highlight->setHidden(false);
    blue->addSublayer(std::move(highlight));
    // Copied after the highlight was added, yet without it, because copyLayer takes no sublayers.
    auto gray = std::unique_ptr<AssetLayer>(static_cast<AssetLayer*>(blue->copyLayer().release()));
    gray->setArrowWithFrame(c.frame, SceneColor::arrowGray(), false);
    gray->setHidden(false);
    AssetLayer* grayRaw = gray.get();
    const int32_t tag = c.asset.TFTag.toInt();
    // Both colours join the same payroll set, so that they appear and vanish together.
    for (AssetLayer* a : {blue, grayRaw}) {
        if (tag == 777)
            m_arrowsATRIX.push_back(a);
        else if (tag == 888)
            m_arrowsWAGELOOP.push_back(a);
        if (tag == 777 || tag == 888)
            a->setOpacity(0);
    }
    // The blue arrow alone is listed here, so it and not its gray twin is registered as an
    // observer of its controllers.
    m_arrowAssets.push_back(blue);
    bg->theArrowLayer()->addSublayer(std::move(arrow));
    bg->theGrayArrowLayer()->addSublayer(std::move(gray));
}

void NavigatorScene::copyBindings(const SuperNavContainer& c, AssetLayer& layer) {
    for (const QString& name : {kBadgeVal, kThePlacard, kActive, kHidden})
        if (const auto it = c.bindings.constFind(name); it != c.bindings.cend())
            m_bindings.push_back({LayerRef(&layer), name, *it});
    // Applied right away, so the layer has its state before the refresh that ends loadWorld.
    if (const QString* hidden = binding(layer, kHidden); hidden && m_host.boolValue)
        layer.setHidden(m_host.boolValue(*hidden, layer));
}

const QString* NavigatorScene::binding(const AssetLayer& layer, const QString& name) const {
    // Returns the first match, or nullptr when the layer has no such binding. The pointer leads
    // into m_bindings, so don't keep it across anything that adds to or clears that list.
    for (const Binding& b : m_bindings)
        if (b.element.get() == &layer && b.name == name)
            return &b.keyPath;
    return nullptr;
}

void NavigatorScene::setArrowStateControllers() {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (AssetLayer* arrow : m_arrowAssets) {
        // The names are separated by white space, and one that matches no element is skipped.
        for (const QString& name : arrow->controllerNames.split(space, Qt::SkipEmptyParts)) {
            AssetLayer* named = asset(name);
            if (!named)
                continue;
            // For an icon with a selection layer the arrow follows that layer's hidden state, so
            // it reacts to the selection and not to the icon being hidden. Other elements are
            // observed themselves.
            Layer* observed = named;
            if (isIconType(named->iconType, Qt::CaseSensitive) && named->theSelectionLayer())
                observed = named->theSelectionLayer();
            arrow->registerAsObserverFor(*observed);
            m_arrowObservations.emplace_back(LayerRef(arrow), LayerRef(observed));
        }
    }
}

void NavigatorScene::removeArrowStateControllers() {
    // Either end may already be gone, so both are checked. Clearing the list makes a second call
    // harmless, as when unregisterAll is followed by the destructor.
    for (auto& [arrow, observed] : m_arrowObservations)
        if (AssetLayer* a = static_cast<AssetLayer*>(arrow.get()))
            if (Layer* o = observed.get())
                a->unregisterForChangeNotification(*o);
    m_arrowObservations.clear();
}

// ---- Values from the window ----------------------------------------------------------------------------

void NavigatorScene::setBadgeValue(const QString& keyPath, int value) {
    // Several elements may share a key path, so the search goes on after a match. Elements without
    // a badge are passed over.
    for (const Binding& b : m_bindings)
        if (b.name == kBadgeVal && b.keyPath == keyPath)
            if (auto* element = static_cast<AssetLayer*>(b.element.get());
                element && element->theBadgeLayer())
                element->theBadgeLayer()->setBadgeVal(value);
}

void NavigatorScene::setGuideMeState(bool on) {
    // Changes what is shown and doesn't call the host back. Before loadWorld both references are
    // empty and nothing happens.
    if (Layer* overlay = m_overlay.get())
        overlay->setHidden(!on);
    if (GuideMeRootLayer* sw = guideMeSwitch())
        sw->setGuideMeState(on);
}

void NavigatorScene::refreshBindings() {
    // Sets the active state from the binding alone, replacing what validate worked out from the
    // rights, so validate has to run after this to narrow it again.
    if (!m_host.boolValue)
        return;
    for (const Binding& b : m_bindings) {
        auto* element = static_cast<AssetLayer*>(b.element.get());
        if (!element)
            continue;
        if (b.name == kHidden) {
            element->setHidden(m_host.boolValue(b.keyPath, *element));
        } else if (b.name == kActive && element->opacity() != 0 && !element->isOff()) {
            // The binding holds for every user; rights narrow it further (validate).
            const bool active = m_host.boolValue(b.keyPath, *element);
            element->setActive(active);
            if (BadgeLayer* badge = element->theBadgeLayer())
                badge->setHidden(!active || !placardsOn());
        } else if (b.name == kOff)
            element->setOff(m_host.boolValue(b.keyPath, *element) != b.negate);
    }
}

bool NavigatorScene::placardsOn() const {
    // A missing callback means on, the reverse of the guide mode callback, where missing means
    // off.
    return !m_host.placardsAndBadgingActive || m_host.placardsAndBadgingActive();
}

// ---- Rights, the shared file and payroll ---------------------------------------------------------------

void NavigatorScene::validate(const TFUserMO* user, bool sharedFile) {
    // Without a real user the states stay as they are; nothing is switched off.
    if (!user || user->isAutoGenerated)
        return;
    for (auto it = m_assetDict.cbegin(); it != m_assetDict.cend(); ++it) {
        auto* layer = static_cast<AssetLayer*>(it.value().get());
        if (!layer || layer->opacity() == 0 || layer->isOff())
            continue;
        // An element without an active binding is limited by the rights alone.
        bool boundActive = true;
        if (const QString* keyPath = binding(*layer, kActive); keyPath && m_host.boolValue)
            boundActive = m_host.boolValue(*keyPath, *layer);
        const QVariantMap permissions = m_permissions.value(layer);
        // No permissions listed means open to everybody; otherwise one role marked true is enough.
        // With A true and B false, a user holding both gets in and one holding just B does not. A
        // role that isn't listed reads as false.
        bool allowed = permissions.isEmpty();
        for (const TFRoleMO& role : user->roles)
            if (permissions.value(role.roleType).toBool())
                allowed = true;
        const QVariantMap multiUser = m_multiUser.value(layer);
        // Comes after the roles so that it overrides them: in a shared file such an element is off
        // whatever the user's role.
        if (!multiUser.isEmpty() && sharedFile && multiUser.value(QStringLiteral("muDisabled")).toBool())
            allowed = false;
        const bool active = allowed && boundActive;
        layer->setActive(active);
        if (BadgeLayer* badge = layer->theBadgeLayer())
            badge->setHidden(!active);
    }
}

void NavigatorScene::handlePRChange(int payrollSetting) {
    // All four sets are cleared first, so a setting other than 2 or 3 leaves both kinds out of
    // sight. Setting 3 shows the ATRIX sets, and 2 shows those and the WAGELOOP ones. Elements
    // shown here were passed over while at 0, so their active state needs a later refreshBindings
    // and validate.
    for (const auto* set : {&m_iconsATRIX, &m_iconsWAGELOOP, &m_arrowsATRIX, &m_arrowsWAGELOOP})
        for (AssetLayer* a : *set)
            a->setOpacity(0);
    auto show = [](const std::vector<AssetLayer*>& set) {
        for (AssetLayer* a : set)
            a->setOpacity(1.0);
    };
    if (payrollSetting == 3 || payrollSetting == 2) {
        show(m_iconsATRIX);
        show(m_arrowsATRIX);
    }
    if (payrollSetting == 2) {
        show(m_iconsWAGELOOP);
        show(m_arrowsWAGELOOP);
    }
}

void NavigatorScene::unregisterAll() {
    m_host.guideMeState = nullptr;
    // From here refreshBindings and setBadgeValue find nothing to change.
    m_bindings.clear();
    removeArrowStateControllers();
    // Cancelled before the map is cleared, since the map is how the placards are reached.
    for (auto it = m_placards.cbegin(); it != m_placards.cend(); ++it)
        it.value()->cancelPendingRequests();
    m_placards.clear();
}

// ---- The pointer and keys ------------------------------------------------------------------------------

std::shared_ptr<NavigatorPlacard> NavigatorScene::placardOf(const AssetLayer& icon) const {
    // Gives a null pointer for an icon that has no placard.
    return m_placards.value(&icon);
}

void NavigatorScene::mouseMoved(const QPointF& p) {
    if (m_ignoreMouse || !rootLayer())
        return;
    // A hit on a layer that takes no events fails the cast and is treated like no hit at all.
    auto* hit = dynamic_cast<EventLayer*>(rootLayer()->hitTest(p));
    EventLayer* prev = prevLayer();
    if (!hit) {
        if (prev)
            prev->mouseExited();
        m_prevLayer = LayerRef();
        return;
    }
    AssetLayer* icon = hit->rootLayer();
    if (!icon || !icon->isActive())
        return;
    // Further moves within the same layer stop here, so they neither repeat the entry nor restart
    // the wait for the placard.
    if (hit->entered())
        return;
    if (prev && prev != hit)
        prev->mouseExited();
    hit->mouseEntered();
    const bool guideMe = m_host.guideMeState && m_host.guideMeState();
    if (placardsOn() && !guideMe && icon->isActive())
        if (std::shared_ptr<NavigatorPlacard> placard = placardOf(*icon)) {
            // Drops a request left from an earlier entry, so that one at most is waiting for this
            // icon.
            placard->cancelPendingRequests();
            // The request outlives this call, and the placard or icon may be gone when it runs. It
            // holds neither alive and checks both.
            const std::weak_ptr<NavigatorPlacard> weak = placard;
            const LayerRef iconRef(icon);
            SceneClock::shared().performAfterDelay(icon, NavigatorPlacard::showKey(), kPlacardRest,
                                                   [weak, iconRef] {
                                                       const auto shown = weak.lock();
                                                       auto* target = static_cast<AssetLayer*>(iconRef.get());
                                                       if (shown && target)
                                                           shown->doShowPlacardWithAsset(*target);
                                                   });
        }
    m_prevLayer = LayerRef(hit);
    hit->setEntered(true);
}

void NavigatorScene::mouseDown(const QPointF& p, int clickCount) {
    // The second press of a double click is ignored, so the command runs once.
    if (clickCount > 1 || !rootLayer())
        return;
    if (auto* hit = dynamic_cast<EventLayer*>(rootLayer()->hitTest(p))) {
        AssetLayer* icon = hit->rootLayer();
        if (icon && !icon->isActive())
            return;
        if (!hit->ignoringClicks()) {
            // A click ends the wait, or the placard could still open after the command has run.
            if (icon)
                if (std::shared_ptr<NavigatorPlacard> placard = placardOf(*icon))
                    placard->cancelPendingRequests();
            // The next move over this layer then counts as a new entry.
            hit->setEntered(false);
            // A local reference, taken before the command: it can still be read afterwards even if
            // the scene and its members went with the page.
            const LayerRef content(m_content.get());
            hit->mouseDown();
            // The command may have closed the home page.
            if (!content)
                return;
        }
    }
    Layer* content = m_content.get();
    if (!content)
        return;
    // A second hit test, from the content layer, because the switch lies outside the root that was
    // searched above. A hit on a direct sublayer of the switch counts as well.
    Layer* top = content->hitTest(p);
    GuideMeRootLayer* sw = guideMeSwitch();
    if (top && sw && (top == sw || top->superlayer() == sw) && m_host.toggleGuideMe)
        m_host.toggleGuideMe();
}

void NavigatorScene::mouseExited() {
    if (EventLayer* prev = prevLayer())
        if (Layer* selection = prev->layerForKey(QStringLiteral("theSelectionLayer"));
            selection && !selection->isHidden())
            selection->setHidden(true);
}

bool NavigatorScene::keyDown(const QString& characters) {
    using Compare = int (*)(const Layer&, const Layer&);
    using Effect = void (AnimationController::*)(Layer&);
    // Each key picks an order for the icons and an effect to run through them in that order.
    Compare compare = nullptr;
    Effect effect = nullptr;
    if (characters == QLatin1String("!")) {
        compare = &CompareYPosition;
        effect = &AnimationController::bounceObject;
    } else if (characters == QLatin1String("*")) {
        compare = &CompareXPosition;
        effect = &AnimationController::rotateObjectAboutY;
    } else if (characters == QLatin1String("&")) {
        compare = &CompareZPosition;
        effect = &AnimationController::rotateObjectAboutZ;
    } else if (characters == QLatin1String("^")) {
        compare = &CompareZPosition;
        effect = &AnimationController::rotateObjectAboutX;
    } else {
        // Tells the caller the key was not used here.
        return false;
    }
    // Sorts a copy, so the scene's own list keeps its building order, which the stable sort also
    // keeps between icons that compare equal.
    std::vector<AssetLayer*> icons = m_iconAssets;
    std::stable_sort(icons.begin(), icons.end(),
                     [compare](const AssetLayer* a, const AssetLayer* b) { return compare(*a, *b) < 0; });
    double delay = 0;
    for (AssetLayer* icon : icons) {
        // A skipped icon uses up no delay: with the second of four icons inactive, the others
        // start at 0, 0.2 and 0.4.
        if (icon->opacity() == 0.0 || !icon->isActive())
            continue;
        // The effect runs later, so the icon is held by a reference that reads null if it is gone
        // by then.
        const LayerRef ref(icon);
        AnimationController* controller = &m_animations;
        SceneClock::shared().performAfterDelay(icon, QStringLiteral("keyEffect"), delay,
                                               [ref, controller, effect] {
                                                   if (Layer* l = ref.get())
                                                       (controller->*effect)(*l);
                                               });
        delay += kKeyStep;
    }
    return true;
}

} // namespace home
