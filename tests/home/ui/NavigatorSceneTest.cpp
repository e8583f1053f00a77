// The navigator's scene built from a small description, stepped on the scene clock without a window
// (its captions need a GUI application's fonts): the payroll sets by the payroll setting, rights and the
// shared-file state, the pointer's rest that asks for a placard, clicks, the key effects, arrows that
// follow their icons, the merchant icons' switch, and the description reader's tolerance of bad entries.
// The authored description holds the click contract's tags.

#include "home/NavigatorScene.h"
#include "home/SceneClock.h"
#include "home/SuperNavDescription.h"
#include "users/TFUserMO.h"

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <set>

using namespace home;

namespace {

// A frame in the form the description reader takes: x, y, width, height. The scene's y grows
// upward, so an icon at y 300 stands above one at y 100; the key test's order rests on that.
QVariantList rect(double x, double y, double w, double h) {
    return {x, y, w, h};
}

// Fills in a picture and a two-line caption that most tests don't look at, so an entry in
// testScene states only what matters to it. The caption holds a backslash and an n, not a line
// break.
QVariantMap container(const char* type, const char* name, const QVariant& tag, QVariantList frame,
                      QVariantMap extra = {}) {
    QVariantMap m{{"iconType", QString::fromLatin1(type)},
                  {"objectName", QString::fromLatin1(name)},
                  {"imageName", QStringLiteral("nav_Invoices")},
                  {"iconText", QStringLiteral("A\\nB")},
                  {"frame", frame}};
    // An invalid QVariant means "no tag": the key is then left out altogether instead of being
    // stored with an empty value.
    if (tag.isValid())
        m.insert("TFTag", tag);
    // The extras go in last because insert replaces the value under a key already present. That is
    // how vendorBand turns the common imageName into None.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

// The frames are chosen for the tests: checks and bills share the height 300 and setupMerchant
// lies lower at 100, which fixes the order of the key effects, and no frame reaches the point
// (790, 10), where the tests park the pointer. Tags come both as numbers and, for checks, as text.
QVariantMap testScene() {
    // These values are names to look up, not the values themselves: the host finds the placard by
    // its name, "available" is a key path answered from the fixture's values, and "invoices" is
    // the name under which setBadgeValue delivers a number.
    const QVariantMap placard{{"thePlacard", QStringLiteral("invoicePlacard")},
                              {"badgeVal", QStringLiteral("invoices")},
                              {"active", QStringLiteral("available")}};
    QVariantList c = {
        container("Icon", "invoices", 132, rect(100, 300, 64, 64),
                  {{"bindings", placard}, {"tfPermissions", QVariantMap{{"ar", true}, {"admin", true}}}}),
        container("Icon", "checks", QStringLiteral("138"), rect(300, 300, 64, 64)),
        container("Icon", "bills", 137, rect(500, 300, 64, 64),
                  {{"tfMultiUser", QVariantMap{{"muDisabled", true}}},
                   {"bindings", QVariantMap{{"badgeVal", QStringLiteral("payBills")}}}}),
        container("Icon_ATRIX", "forms", 111222, rect(100, 100, 64, 64)),
        container("Icon_WAGELOOP", "payday", 555666, rect(300, 100, 64, 64)),
        container("Icon", "setupMerchant", 750905, rect(500, 100, 64, 64)),
        container("Icon", "merchantCentre", 750906, rect(600, 100, 64, 64)),
        container("horizontalArrowBlackHeadRight", "formsArrow", 777, rect(170, 120, 120, 12)),
        container("horizontalArrowBlackHeadRight", "paydayArrow", 888, rect(370, 120, 120, 12)),
        container("horizontalArrowBlackHeadRight", "toChecks", QVariant(), rect(170, 320, 120, 12),
                  {{"controllerNames", QStringLiteral("invoices nothing\nchecks")}}),
        container("MouseRect", "vendorBand", 740923, rect(10, 450, 200, 40),
                  {{"imageName", QStringLiteral("None")}}),
        container("GuideMeSwitch", "guideMe", QVariant(), rect(700, 500, 64, 24)),
    };
    return {{"frame", rect(0, 0, 800, 540)}, {"containers", c}};
}

// Takes the place of a placard with a window: it draws nothing and keeps the names of the icons it
// was asked to show for, in order, so a test can check both that it was asked and for which icon.
class RecordingPlacard : public NavigatorPlacard {
public:
    void doShowPlacardWithAsset(AssetLayer& icon) override { shownFor << icon.objectName; }
    void doShowAnimation() override {}
    QString iconImageName() const override { return QStringLiteral("nav_Invoices"); }
    void initAnimations() override { ++animationsMade; }
    QStringList shownFor;
    int animationsMade = 0;
};

// The host's callbacks read the fixture's own fields, so a test changes the scene's surroundings
// by setting values or guideMe and then acting on the scene. Nothing has to be handed to the scene
// again.
class NavigatorSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One clock serves the whole process. A call left pending by an earlier test would
        // otherwise run as soon as this one advances the time.
        SceneClock::shared().reset();
        NavigatorHost host;
        // QHash::value gives false for a key path that was never inserted, so each setting a test
        // doesn't name counts as off, the merchant service included.
        host.boolValue = [this](const QString& keyPath, const AssetLayer&) { return values.value(keyPath); };
        host.placard = [this](const QString& name) {
            return name == QLatin1String("invoicePlacard") ? placard : nullptr;
        };
        host.placardsAndBadgingActive = [] { return true; };
        host.guideMeState = [this] { return guideMe; };
        host.toggleGuideMe = [this] { ++toggles; };
        // The invoices icon's active binding reads this path. With the value missing, the icon
        // would be inactive whatever the user's roles.
        values.insert("available", true);
        scene.setHost(std::move(host));
        QStringList problems;
        // Loaded after setHost, so the callbacks are in place while the scene is built. A
        // complaint by the reader fails here by its text, not later as an icon that can't be
        // found.
        scene.loadWorld(SuperNavDescriptionFromValue(testScene(), &problems));
        EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
        // Ownership of the layer tree passes to the fixture, which must hold it for the whole test
        // while the scene goes on working.
        content = scene.takeContentLayer();
        // The icons shown, as the intro leaves them.
        for (AssetLayer* icon : scene.iconAssets())
            icon->setHidden(false);
    }
    void TearDown() override { SceneClock::shared().reset(); }
    // For names in testScene only, since the pointer is dereferenced as it comes.
    AssetLayer& icon(const char* name) { return *scene.asset(QString::fromLatin1(name)); }
    static QPointF centre(AssetLayer& a) { return a.frame().center(); }
    // Users made here share one userUUID and differ only in their roles. An empty list gives a
    // user without any role.
    static TFUserMO user(QStringList roles) {
        TFUserMO u;
        u.userUUID = QStringLiteral("u1");
        for (const QString& r : roles)
            u.roles << TFRoleMO{r, r};
        return u;
    }

    std::shared_ptr<RecordingPlacard> placard = std::make_shared<RecordingPlacard>();
    QHash<QString, bool> values;
    bool guideMe = false;
    int toggles = 0;
    NavigatorScene scene;
    // Declared after the scene, so it is destroyed before it.
    std::unique_ptr<Layer> content;
};

// The setting is neither a count nor a bit mask: 3 shows the first set alone, 2 shows both, 1 and
// 0 show none. The cases run on one scene, so going from 2 to 0 also proves that sets once shown
// are taken away again.
TEST_F(NavigatorSceneTest, ThePayrollSettingShowsNoneOneOrBothPayrollSets) {
    struct Case {
        int setting;
        bool atrix, wageloop;
    } cases[] = {{1, false, false}, {3, true, false}, {2, true, true}, {0, false, false}};
    for (const Case& c : cases) {
        scene.handlePRChange(c.setting);
        for (bool wageloop : {false, true})
            for (bool arrows : {false, true}) {
                // A set is one icon, or two arrow elements although testScene describes a single
                // arrow for each set. Being shown is read from the opacity, because SetUp has
                // already cleared the icons' hidden flag. With setting 3, wageloop false must give
                // 1.0 and wageloop true 0.0.
                const auto set = scene.payrollSet(wageloop, arrows);
                ASSERT_EQ(set.size(), arrows ? 2u : 1u) << "blue and gray arrows both";
                for (AssetLayer* a : set)
                    EXPECT_EQ(a->opacity(), (wageloop ? c.wageloop : c.atrix) ? 1.0 : 0.0)
                        << "setting " << c.setting << " " << a->objectName.toStdString();
            }
    }
    EXPECT_EQ(icon("checks").opacity(), 1.0) << "other icons are not payroll's";
}

// The stages share one scene and build on each other: each call of validate must also undo what
// the one before it narrowed, and the last stage is judged by the state the third one left.
TEST_F(NavigatorSceneTest, RightsAndTheSharedFileNarrowTheIconsAndTheAutomaticUserChangesNothing) {
    // The badge gets a value first, so that finding it hidden below is the work of the rights and
    // not of a missing number.
    scene.setBadgeValue("invoices", 2);
    TFUserMO payrollOnly = user({"payroll"});
    scene.validate(&payrollOnly, false);
    EXPECT_FALSE(icon("invoices").isActive()) << "no permitted role";
    EXPECT_DOUBLE_EQ(icon("invoices").opacity(), 0.4);
    EXPECT_TRUE(icon("invoices").theBadgeLayer()->isHidden());
    EXPECT_TRUE(icon("checks").isActive()) << "no permissions: everyone";
    EXPECT_TRUE(icon("bills").isActive()) << "muDisabled counts only while shared";

    // This role is among the invoices' permitted ones, so the icon and its badge must come back.
    // The second argument now says the file is shared, which switches off bills through
    // muDisabled.
    TFUserMO ar = user({"ar"});
    scene.validate(&ar, true);
    EXPECT_TRUE(icon("invoices").isActive());
    EXPECT_FALSE(icon("invoices").theBadgeLayer()->isHidden());
    EXPECT_FALSE(icon("bills").isActive()) << "shared";
    EXPECT_TRUE(icon("bills").theBadgeLayer()->isHidden());

    // The user still holds the right role, so the binding is the only thing left that can make the
    // icon inactive. The new value is picked up by validate itself.
    values.insert("available", false);
    scene.validate(&ar, false);
    EXPECT_FALSE(icon("invoices").isActive()) << "its command cannot run now";
    EXPECT_TRUE(icon("bills").isActive());

    // Bills is the telling icon here: a full validation of a shared file would switch it off, as
    // the second stage did. That it stays active shows that the call left the icons alone.
    TFUserMO automatic = user({});
    automatic.isAutoGenerated = true;
    values.insert("available", true);
    scene.validate(&automatic, true);
    EXPECT_FALSE(icon("invoices").isActive()) << "left as it was, though its command could run";
    EXPECT_TRUE(icon("bills").isActive()) << "left as it was, though the file is shared";
}

TEST_F(NavigatorSceneTest, APlacardIsAskedForAfterARestOnAnActiveIconOnly) {
    EXPECT_EQ(placard->animationsMade, 1);
    // The description gives this tag as the number 132, and the placard receives it as text.
    EXPECT_EQ(placard->TFTag(), QStringLiteral("132"));
    SceneClock& clock = SceneClock::shared();
    // Leaves the pointer on the icon when it returns. The wait begins on entering, so the blocks
    // below move the pointer elsewhere before they rest on the same icon again.
    auto rest = [&](AssetLayer& a, double seconds) {
        scene.mouseMoved(centre(a));
        clock.advance(seconds);
    };
    // 1.29 s and then 0.02 s more bracket the limit of 1.3 s from both sides.
    rest(icon("invoices"), 1.29);
    EXPECT_TRUE(placard->shownFor.isEmpty());
    clock.advance(0.02);
    EXPECT_EQ(placard->shownFor, QStringList{"invoices"}) << "after 1.3 s";
    scene.mouseMoved(QPointF(790, 10));

    placard->shownFor.clear();
    // Two seconds pass in all, but only one of them on the invoices. A wait that was not cancelled
    // on leaving would end during the second one and be recorded.
    rest(icon("invoices"), 1.0);
    scene.mouseMoved(centre(icon("checks")));
    clock.advance(1.0);
    EXPECT_TRUE(placard->shownFor.isEmpty()) << "left earlier";

    // 0.5 s before the click and 2 s after it are well beyond 1.3 s, so only the cancelled wait
    // explains the empty list.
    rest(icon("invoices"), 0.5);
    scene.mouseDown(centre(icon("invoices")), 1);
    clock.advance(2.0);
    EXPECT_TRUE(placard->shownFor.isEmpty()) << "a click cancels it";
    scene.mouseMoved(QPointF(790, 10));

    guideMe = true;
    rest(icon("invoices"), 2.0);
    EXPECT_TRUE(placard->shownFor.isEmpty()) << "never with Guide Me on";
    guideMe = false;
    scene.mouseMoved(QPointF(790, 10));

    scene.setIgnoreMouse(true);
    rest(icon("invoices"), 2.0);
    EXPECT_TRUE(placard->shownFor.isEmpty()) << "moves ignored while a placard is up or going";
    scene.setIgnoreMouse(false);

    TFUserMO payrollOnly = user({"payroll"});
    scene.validate(&payrollOnly, false);
    rest(icon("invoices"), 2.0);
    EXPECT_TRUE(placard->shownFor.isEmpty()) << "an inactive icon";
}

TEST_F(NavigatorSceneTest, ClicksSkipTheSecondPressAndInactiveIconsAndTheSwitchToggles) {
    // The middle of the switch, whose frame is 64 by 24 at (700, 500).
    const QPointF onSwitch(700 + 32, 500 + 12);
    // The press with count 2 is sent first, so a count of 0 means it was ignored and not that one
    // toggle undid another. A real double click sends counts 1 and 2 and so toggles once.
    scene.mouseDown(onSwitch, 2);
    EXPECT_EQ(toggles, 0) << "the second press of a double click";
    scene.mouseDown(onSwitch, 1);
    EXPECT_EQ(toggles, 1);
    TFUserMO payrollOnly = user({"payroll"});
    scene.validate(&payrollOnly, false);
    ASSERT_FALSE(icon("invoices").isActive());
    EXPECT_TRUE(icon("invoices").theEventLayer()->ignoringClicks());
    EXPECT_TRUE(icon("vendorBand").theEventLayer()) << "a tagged mouse rect is clickable";
}

// Of the seven icons, invoices lacks the right, two belong to payroll sets hidden by setting 1 and
// the merchant centre is off, which leaves three to animate.
TEST_F(NavigatorSceneTest, KeysAnimateVisibleActiveIconsInTheirOrderFifthsOfASecondApart) {
    scene.handlePRChange(1);
    TFUserMO payrollOnly = user({"payroll"});
    scene.validate(&payrollOnly, false);
    SceneClock& clock = SceneClock::shared();
    // A key without an effect reports that it was not handled and must schedule nothing.
    EXPECT_FALSE(scene.keyDown(QStringLiteral("a")));
    EXPECT_EQ(clock.pendingCalls(), 0u);
    ASSERT_TRUE(scene.keyDown(QStringLiteral("!")));
    // checks, bills and the merchant setup icon are active and shown; invoices is inactive, the payroll
    // sets and the merchant centre are hidden.
    const std::vector<double> times = clock.pendingCallTimes();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_DOUBLE_EQ(times[0], 0.0);
    EXPECT_DOUBLE_EQ(times[1], 0.2);
    EXPECT_DOUBLE_EQ(times[2], 0.4);
    // Advancing by nothing still runs the calls due at this very moment, here the first icon's.
    clock.advance(0.0);
    EXPECT_TRUE(icon("checks").animationForKey("assetImageBounceAnimation")) << "equal heights: by order";
    clock.advance(0.2);
    EXPECT_TRUE(icon("bills").animationForKey("assetImageBounceAnimation"));
    EXPECT_FALSE(icon("setupMerchant").animationForKey("assetImageBounceAnimation")) << "the lowest last";
    clock.advance(0.2);
    EXPECT_TRUE(icon("setupMerchant").animationForKey("assetImageBounceAnimation"));
    EXPECT_FALSE(icon("invoices").animationForKey("assetImageBounceAnimation"));
    for (const char* key : {"*", "&", "^"}) {
        // Without the reset, calls still pending from the previous key would be added to this
        // one's three.
        clock.reset();
        EXPECT_TRUE(scene.keyDown(QString::fromLatin1(key)));
        EXPECT_EQ(clock.pendingCalls(), 3u) << key;
    }
}

TEST_F(NavigatorSceneTest, ArrowsFollowTheirIconsAndTheMerchantIconsFollowTheService) {
    AssetLayer* toChecks = nullptr;
    // This arrow has no tag, so it is found by name; if several elements bear the name, the last
    // is kept. One word in its controllerNames, "nothing", matches no icon and must not disturb
    // the others.
    for (AssetLayer* a : scene.arrowAssets())
        if (a->objectName == QLatin1String("toChecks"))
            toChecks = a;
    ASSERT_TRUE(toChecks);
    EXPECT_TRUE(toChecks->isHidden());
    // Only the highlight's hidden flag changes, with no step of the clock: the arrow answers the
    // change at once.
    icon("checks").theSelectionLayer()->setHidden(false);
    EXPECT_FALSE(toChecks->isHidden()) << "the arrow lights with the icon it leads to";
    icon("checks").theSelectionLayer()->setHidden(true);
    EXPECT_TRUE(toChecks->isHidden());

    EXPECT_FALSE(icon("setupMerchant").isOff()) << "no merchant service: the setup icon shows";
    EXPECT_TRUE(icon("merchantCentre").isOff());
    // The two merchant icons stand in for each other, so after the bindings are read again exactly
    // one of them is off, as before.
    values.insert("document.preferences.MASActive", true);
    scene.refreshBindings();
    EXPECT_TRUE(icon("setupMerchant").isOff());
    EXPECT_FALSE(icon("merchantCentre").isOff());

    // The arrow is hidden at this point and no badge number was set in this test. So an arrow that
    // lights up or a badge with a value below could only come from an observer still connected.
    scene.unregisterAll();
    icon("checks").theSelectionLayer()->setHidden(false);
    EXPECT_TRUE(toChecks->isHidden()) << "no observation outlives the teardown";
    scene.setBadgeValue("invoices", 5);
    EXPECT_FALSE(icon("invoices").theBadgeLayer()->badgeVal().has_value());
}

TEST(SuperNavDescriptionTest, BadEntriesAreSkippedAndANonNumericTagIsZero) {
    // The first four entries each fail a different demand: being a dictionary, having a frame, a
    // frame of numbers only, having a type. The last is sound as a whole but has bad parts, which
    // must cost it those parts only.
    QVariantList c = {
        QStringLiteral("not a dictionary"),
        QVariantMap{{"iconType", "Icon"}, {"objectName", "noFrame"}},
        QVariantMap{{"iconType", "Icon"}, {"objectName", "badFrame"}, {"frame", QVariantList{1, 2, "x", 4}}},
        QVariantMap{{"objectName", "noType"}, {"frame", rect(0, 0, 1, 1)}},
        QVariantMap{{"iconType", "Icon"},
                    {"objectName", "ok"},
                    {"TFTag", "twelve"},
                    {"frame", rect(0, 0, 64, 64)},
                    {"tfPermissions", "not a dictionary"},
                    {"bindings", QVariantMap{{"active", 3}, {"unknown", "x"}, {"badgeVal", "invoices"}}}},
    };
    QStringList problems;
    const SuperNavDescription d = SuperNavDescriptionFromValue(
        QVariantMap{{"containers", c}, {"placards", QVariantList{7}}}, &problems);
    ASSERT_EQ(d.containers.size(), 1u);
    EXPECT_EQ(d.containers[0].asset.objectName, QStringLiteral("ok"));
    // Of the three bindings only badgeVal stays: active is given a number where a key path
    // belongs, and "unknown" is no binding the reader takes.
    EXPECT_EQ(d.containers[0].bindings.size(), 1);
    EXPECT_TRUE(d.placards.empty());
    // Eight fits one problem for each of the four dropped entries, the permissions, the two
    // refused bindings and the bad placard. The tag "twelve" then adds none.
    EXPECT_EQ(problems.size(), 8) << problems.join("; ").toStdString();
    EXPECT_EQ(d.size, QSizeF(800, 540)) << "the authored size by default";

    SceneClock::shared().reset();
    NavigatorScene scene;
    // No host is set, so loading has to cope without any of the callbacks.
    scene.loadWorld(d);
    ASSERT_EQ(scene.iconAssets().size(), 1u);
    // The tag is kept as the text it was. It becomes zero only where it is read as a number, since
    // QString::toInt gives 0 for text it can't convert.
    EXPECT_EQ(scene.iconAssets()[0]->TFTag, QStringLiteral("twelve"));
    EXPECT_TRUE(SuperNavDescriptionFromValue(QStringLiteral("x")).containers.empty())
        << "an empty scene at worst";
}

TEST(SuperNavDescriptionTest, TheProgramsSceneHoldsTheClickContractsTagsAndSixPlacards) {
    QStringList problems;
    const SuperNavDescription d = LoadSuperNavDescription();
    EXPECT_EQ(d.size, QSizeF(800, 540));
    // Sets, because containers may share a tag or a placard: the counts below are of different
    // names, not of containers.
    std::set<int> tags;
    std::set<QString> placards;
    for (const SuperNavContainer& c : d.containers) {
        // Containers without a numeric tag all fall on 0, a value that is not among those asked
        // for.
        tags.insert(c.asset.TFTag.toInt());
        if (c.bindings.contains("thePlacard"))
            placards.insert(c.bindings.value("thePlacard"));
    }
    for (int tag :
         {680914, 740923, 480624, 910818, 930409, 777888, 730311, 555666, 333444, 111222, 132, 133, 134,
          135,    136,    137,    138,    139,    254,    260,    265,    126,    122,    777, 888})
        EXPECT_TRUE(tags.count(tag)) << tag;
    EXPECT_FALSE(tags.count(750905)) << "no merchant-service icons";
    EXPECT_FALSE(tags.count(750906));
    EXPECT_EQ(placards.size(), 6u);
    EXPECT_EQ(d.placards.size(), 6u);
    // Every name used must lead to a description. With six different names and six placards
    // described, none is left over.
    for (const QString& name : placards)
        EXPECT_TRUE(d.placard(name)) << name.toStdString();
}

} // namespace
