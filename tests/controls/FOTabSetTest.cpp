/*
 * Exercises a tab set with a fake tab bar in front and a fixture form behind, and checks which
 * requests change the page and who hears of it. The fixture installs its viewer factory before it
 * makes the tab set, so the set works on the fake bar, then builds three tabs with one edit object
 * each. Tests read the outcome from the bar, from the messages to the set's procedure and from the
 * calls to the tab procedures. They provoke refusals mostly through fields which those procedures
 * read at each call, so a field may change after the build.
 */
#include "FakeViewer.h"
#include "FormTestSupport.h"

#include "controls/FOTabSet.h"
#include "core/base/SystemMetrics.h"

#include <gtest/gtest.h>

namespace {

// One object is both the viewer the factory hands out and the tab bar. It does no bounds checks,
// so offsets must lie within the labels.
class FakeTabBar : public FakeViewer, public FOTabBarView {
public:
    void insertTab(int offset, const QString& label) override {
        labels.insert(labels.begin() + offset, label);
    }
    void removeTab(int offset) override { labels.erase(labels.begin() + offset); }
    void setTabLabel(int offset, const QString& label) override { labels[size_t(offset)] = label; }
    // The fake ignores enabling, so a disabled tab is refused by the tab set itself and not by the
    // bar.
    void setTabEnabled(int, bool) override {}
    void selectTab(int offset) override { selected = offset; }
    std::vector<QString> labels;
    int selected = -1;
};

class FOTabSetTest : public FormFixture {
protected:
    FOTabSetTest() {
        previousFactory = SetFormViewerFactory([this](FormObj&, const FormViewerRequest&, bool*) {
            auto viewer = std::make_unique<FakeTabBar>();
            // The pointer does not own the bar: the viewer goes to the caller, and bar is good
            // only while that owner keeps it.
            bar = viewer.get();
            return viewer;
        });
        FormObjInit init;
        init.id = 50;
        init.refCon = fm.get();
        init.rect = QRectF(10, 10, 300, 200);
        init.proc = [this](FormObj*, int16_t message, FormWord d1, FormWord d2, FormWord) -> FormWord {
            tabMessages.push_back({message, d1, d2});
            // Message 0 asks for the focus, and a non-zero focusAnswer refuses it.
            return message == 0 ? focusAnswer : 0;
        };
        tabs = FOTabSet::make(init, {});
        tabs->show();
        // Tab 0 "General" holds object 1, tab 1 "Memo" object 2, tab 2 "Other" (disabled) object 3.
        for (int16_t t = 0; t < 3; ++t) {
            const QString title = t == 0   ? QStringLiteral("General")
                                  : t == 1 ? QStringLiteral("Memo")
                                           : QStringLiteral("Other");
            tabs->addTab(t, 0, title, QString(), QString(),
                         FOTabProcFn([this, t](TFTabViewItem&, int16_t message, int16_t id, FormWord,
                                               FormWord gotoTab) {
                             asked.push_back({id, gotoTab});
                             // Only the tab whose number equals refuse answers 1, which refuses;
                             // the default -1 matches none.
                             return message == kTabMayActivate && refuse == t ? 1 : 0;
                         }));
            tabs->addObjToTab(t, add(kFOEdit, int16_t(t + 1), 2));
        }
        tabs->setTabEnabled(2, false);
        EXPECT_TRUE(tabs->setActiveTab(0, true)); // the build's first selection
        // Tests then see only the questions of their own switches. tabMessages is left as it is,
        // so the click test's single command also shows that the build sent none.
        asked.clear();
    }
    // Puts the old factory back, because the installed one captures this fixture.
    ~FOTabSetTest() override { SetFormViewerFactory(previousFactory); }

    struct Msg {
        int16_t message;
        FormWord d1, d2;
    };
    std::vector<int16_t> commands() const {
        std::vector<int16_t> out;
        for (const Msg& m : tabMessages)
            if (m.message == 5)
                out.push_back(int16_t(m.d2));
        return out;
    }
    // Which page shows: the tab whose object is visible.
    std::vector<bool> visible() const {
        return {!obj(1)->isHidden(), !obj(2)->isHidden(), !obj(3)->isHidden()};
    }

    FormViewerFactory previousFactory;
    FakeTabBar* bar = nullptr;
    std::shared_ptr<FOTabSet> tabs;
    std::vector<Msg> tabMessages;
    std::vector<std::pair<int16_t, FormWord>> asked;
    FormWord focusAnswer = 0;
    int refuse = -1;
};

TEST_F(FOTabSetTest, AClickSwitchesThePageAndSendsTheOffset) {
    EXPECT_EQ(bar->labels, (std::vector<QString>{"General", "Memo", "Other"}));
    EXPECT_EQ(visible(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(tabs->clickTab(1));
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(bar->selected, 1);
    EXPECT_EQ(tabs->activeTab(), 1);
    EXPECT_EQ(commands(), std::vector<int16_t>{1});
    EXPECT_EQ(tabs->indexOfLastSelectedTabViewItem(), 1);

    // Reselecting does nothing: no tab procedure, no command.
    asked.clear();
    EXPECT_TRUE(tabs->clickTab(1));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(commands(), std::vector<int16_t>{1});
}

TEST_F(FOTabSetTest, RefusalsLeaveBarPageAndCurrentObjectAndSendNoCommand) {
    // With object 1 current, a switch has to make it leave first, which the last case has it
    // refuse.
    FormMgrSelectObj(fm.get(), 1, kSelectForward, kFocusTypeMove);
    ASSERT_EQ(FormMgrGetCurObjID(fm.get()), 1);
    struct Case {
        const char* name;
        int16_t offset;
        std::function<void()> arrange;
    } cases[] = {
        {"focus request", 1, [this] { focusAnswer = 1; }},
        {"disabled tab", 2, [] {}},
        {"tab procedure", 1, [this] { refuse = 1; }},
        {"current object stays", 1, [this] { obj(1)->a.exitOk = false; }},
    };
    for (const Case& c : cases) {
        // Each case starts with all three refusals off, then arranges its own. Since no switch
        // succeeds, tab 0 is still active for the next case.
        focusAnswer = 0;
        refuse = -1;
        obj(1)->a.exitOk = true;
        c.arrange();
        tabMessages.clear();
        EXPECT_FALSE(tabs->clickTab(c.offset)) << c.name;
        EXPECT_EQ(bar->selected, 0) << c.name;
        EXPECT_EQ(visible(), (std::vector<bool>{true, false, false})) << c.name;
        EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 1) << c.name;
        EXPECT_TRUE(commands().empty()) << c.name;
    }
}

TEST_F(FOTabSetTest, AnAcceleratorSwitchesAndSendsTheTabsId) {
    const int16_t m = StringToAccelerator(QStringLiteral("M"));
    EXPECT_EQ(tabs->accelerator(uint16_t(m)), m);
    tabs->doAccelerator(uint16_t(m));
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(commands(), std::vector<int16_t>{1});
    // A disabled tab has no accelerator; a refused switch sends nothing.
    EXPECT_EQ(tabs->mapAcceleratorToTabOffset(StringToAccelerator(QStringLiteral("O"))), -1);
    // Tab 0 refuses now, so page 1 stays and the list of commands keeps its single entry.
    refuse = 0;
    tabs->doAccelerator(uint16_t(StringToAccelerator(QStringLiteral("G"))));
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(commands(), std::vector<int16_t>{1});
    // A program call says so to the tab procedure.
    refuse = -1;
    asked.clear();
    EXPECT_TRUE(tabs->setActiveTab(int16_t(0), false));
    EXPECT_EQ(asked, (std::vector<std::pair<int16_t, FormWord>>{{0, 1}}));
    EXPECT_FALSE(tabs->setActiveTab(int16_t(9), false)); // no such tab
}

TEST_F(FOTabSetTest, TitlesAndObjectsByTabId) {
    // The parts are joined by their number, not in the order they are set: part 2 is set before
    // part 1 here.
    tabs->setTitle(1, 2, QStringLiteral("Notes"));
    tabs->setTitle(1, 1, QStringLiteral("and"));
    EXPECT_EQ(bar->labels[1], QStringLiteral("Memo - and - Notes"));
    tabs->setTabEnabled(1, false); // the one enabled tab left still follows its titles (its total)
    tabs->setTitle(0, 0, QStringLiteral("Changed"));
    EXPECT_EQ(bar->labels[0], QStringLiteral("Changed"));
    tabs->setTitle(0, 0, QStringLiteral("General"));
    tabs->setTabEnabled(1, true);

    // Shown on a hidden page: visible only with its page; hidden: stays hidden.
    tabs->hideObj(1, 2);
    tabs->showObj(1, 2);
    EXPECT_TRUE(obj(2)->isHidden());
    // Object 1 is hidden on the page being shown; after switching away and back it must still be
    // hidden.
    tabs->hideObj(0, 1);
    EXPECT_TRUE(tabs->clickTab(1));
    EXPECT_FALSE(obj(2)->isHidden());
    EXPECT_TRUE(tabs->clickTab(0));
    EXPECT_TRUE(obj(1)->isHidden());
    // Added again: no second holder; on another tab it is hidden.
    tabs->addObjToTab(1, obj(2));
    EXPECT_EQ(tabs->tabAt(1)->formObjects.size(), 1u);
    EXPECT_TRUE(obj(2)->isHidden());
}

} // namespace
