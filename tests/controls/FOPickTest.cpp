// The pop-up object against a recording owner and a fake menu: rows and separators, choices with the
// mouse (stored, re-chosen, refused, invalid, reported), typed choices stored on leaving, read-only pop-ups
// and the widths.

#include "FormTestSupport.h"

#include "controls/FOPick.h"
#include "forms/PickList.h"

#include <gtest/gtest.h>

namespace {

class FakeMenu : public FormViewer, public PickViewer {
public:
    QRectF frame() const override { return frame_; }
    void setFrame(const QRectF& f) override { frame_ = f; }
    bool isHidden() const override { return false; }
    void setHidden(bool) override {}
    void setEnabled(bool) override {}
    int intValue() const override { return shown; }
    void setIntValue(int v) override { shown = v; }
    QString title() const override { return {}; }
    void setTitle(const QString&) override {}
    void setStringValue(const QString&) override {}
    void setKeyEquivalent(const QString&) override {}
    QString keyEquivalent() const override { return {}; }
    void setNeedsDisplay() override {}

    void removeAllRows() override { rows.clear(); }
    void appendRow(const QString& title, bool separator) override {
        rows.push_back({separator ? QStringLiteral("---") : title, true});
    }
    int rowCount() const override { return int(rows.size()); }
    void selectRow(int row) override { shown = row; }
    int selectedRow() const override { return shown; }
    void setRowEnabled(int row, bool enabled) override { rows[size_t(row)].enabled = enabled; }

    struct Row {
        QString title;
        bool enabled;
    };
    std::vector<Row> rows;
    int shown = -1;
    QRectF frame_;
};

struct Entry {
    int16_t method = 0;
    int8_t tiny = 0;
};

class FOPickTest : public ::testing::Test {
protected:
    FOPickTest() {
        InitFormEngineOnce();
        previous_ = SetFormViewerFactory([this](FormObj&, const FormViewerRequest& r, bool*) {
            auto menu = std::make_unique<FakeMenu>();
            menu->frame_ = r.rect;
            this->menu = menu.get();
            requests.push_back(r);
            return menu;
        });
    }
    ~FOPickTest() override { SetFormViewerFactory(previous_); }

    // Rows: Cash 10, a separator, Check 30, Card 40.
    std::shared_ptr<FOPick> make(int16_t id = 31, uint32_t style = 0) {
        FormObjInit init;
        init.id = id;
        init.style = style;
        init.rect = {0, 0, 120, 18};
        init.proc = [this](FormObj*, int16_t message, FormWord d1, FormWord d2, FormWord) -> FormWord {
            notices.push_back({message, d1, d2});
            if (message == 0)
                return refuseFocus;
            if (message == 31) {
                validated = d2 ? *reinterpret_cast<const int32_t*>(d2) : -999;
                return invalid;
            }
            return 0;
        };
        init.dataBinder = FODataBinder::dataBinderWithData(&Entry::method, QStringLiteral("method"), 0,
                                                           FormDataRef::of(&entry));
        pick = std::make_shared<PickList>();
        pick->AddItem(10, QStringLiteral("Cash"));
        pick->AddItem(20, QStringLiteral("(-"));
        pick->AddItem(30, QStringLiteral("Check"));
        pick->AddItem(40, QStringLiteral("Card"));
        auto object = FOPick::make(init, pick);
        object->show();
        notices.clear();
        return object;
    }
    // The user picks a row of the menu.
    static void choose(FOPick& object, FakeMenu& menu, int row) {
        menu.selectRow(row);
        object.action();
    }
    std::vector<FormWord> sent(int16_t message, bool second = true) const {
        std::vector<FormWord> out;
        for (const Notice& n : notices)
            if (n.message == message)
                out.push_back(second ? n.d2 : n.d1);
        return out;
    }

    struct Notice {
        int16_t message;
        FormWord d1, d2;
    };
    std::vector<Notice> notices;
    std::vector<FormViewerRequest> requests;
    FakeMenu* menu = nullptr;
    std::shared_ptr<PickList> pick;
    FormWord refuseFocus = 0;
    FormWord invalid = 0;
    int32_t validated = -1;
    Entry entry;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};

private:
    FormViewerFactory previous_;
};

} // namespace

TEST_F(FOPickTest, TheMenuHasARowPerItemAndASeparatorKeepsTheNumbering) {
    entry.method = 30;
    auto object = make();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].controlType, kControlPopupButton);
    EXPECT_EQ(requests[0].rect, QRectF(0, 0, 120, 21)); // 3 points taller than the object
    ASSERT_EQ(menu->rowCount(), 4);
    EXPECT_EQ(menu->rows[1].title, QStringLiteral("---"));
    EXPECT_EQ(menu->shown, 2);
    EXPECT_EQ(object->curValue(), 30);
    EXPECT_FALSE(object->isActionPopup());

    // The row after the separator stores its own item's id.
    choose(*object, *menu, 3);
    EXPECT_EQ(entry.method, 40);
    QString title;
    object->objProc(kObjTitle, reinterpret_cast<FormWord>(&title), 0, 0);
    EXPECT_EQ(title, QStringLiteral("Card"));

    // A stored value without a row shows none, titles nothing and is no error.
    entry.method = 77;
    object->refresh();
    EXPECT_EQ(menu->shown, -1);
    object->objProc(kObjTitle, reinterpret_cast<FormWord>(&title), 0, 0);
    EXPECT_TRUE(title.isEmpty());
    EXPECT_TRUE(alerts.shown.empty());

    // Enabling by number skips a title row: number 1 is the third row.
    object->enableMenuItem(1, false);
    EXPECT_FALSE(menu->rows[2].enabled);
    EXPECT_TRUE(menu->rows[1].enabled);
}

TEST_F(FOPickTest, ChoicesWithTheMouse) {
    struct Case {
        const char* what;
        int16_t id;
        int16_t stored;
        int row;
        FormWord refuseFocus, invalid;
        int16_t after;
        std::vector<FormWord> changed; // message 9, second word
        size_t commands;               // message 5
        int shown;
    };
    const std::vector<Case> cases = {
        {"a new row", 31, 10, 2, 0, 0, 30, {0}, 0, 2},
        {"the stored row again", 31, 30, 2, 0, 0, 30, {}, 1, 2},
        {"a refused focus", 31, 10, 3, 1, 0, 10, {}, 0, 0},
        {"a failed validation", 31, 10, 3, 0, 1, 10, {}, 0, 0},
        {"reported, not stored", 105, 10, 3, 0, 0, 10, {40}, 0, 3},
        {"id 0 stored by the reporting pop-up", 105, 10, -1, 0, 0, 0, {0}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        entry.method = c.stored;
        refuseFocus = 0;
        invalid = 0;
        auto object = make(c.id);
        if (c.row == -1) {
            // A list whose first item has the id 0.
            auto withZero = std::make_shared<PickList>();
            withZero->AddItem(0, QStringLiteral("None"));
            withZero->AddItem(10, QStringLiteral("Cash"));
            object->setPickList(withZero);
            notices.clear();
        }
        refuseFocus = c.refuseFocus;
        invalid = c.invalid;
        choose(*object, *menu, c.row == -1 ? 0 : c.row);
        EXPECT_EQ(entry.method, c.after);
        EXPECT_EQ(sent(9), c.changed);
        EXPECT_EQ(sent(5).size(), c.commands);
        EXPECT_EQ(menu->shown, c.row == -1 ? 0 : c.shown);
    }
}

TEST_F(FOPickTest, TheReportingPopupNeverStoresANonZeroChoice) {
    entry.method = 10;
    auto object = make(kPickReportingObjID);
    choose(*object, *menu, 3);
    choose(*object, *menu, 3);
    EXPECT_EQ(entry.method, 10);
    EXPECT_EQ(sent(9), (std::vector<FormWord>{40, 40}));
    EXPECT_EQ(sent(9, false), (std::vector<FormWord>{kPickReportingObjID, kPickReportingObjID}));
    object->sneakySetPickValue(30);
    EXPECT_EQ(entry.method, 30);
    EXPECT_EQ(sent(9).size(), 2u);
}

TEST_F(FOPickTest, ATypedChoiceIsStoredWhenTheObjectIsLeft) {
    entry.method = 10;
    auto object = make();
    EXPECT_EQ(object->key('k', 0), false); // nothing starts with k: the form may use the key
    EXPECT_EQ(object->key('c', 0), true);  // Cash is current: the next C is Check
    EXPECT_EQ(object->curValue(), 30);
    EXPECT_EQ(menu->shown, 2);
    EXPECT_EQ(entry.method, 10);
    EXPECT_TRUE(sent(9).empty());
    // Tab leaves: the choice is stored and the form moves on by the key.
    EXPECT_TRUE(object->key(FormKey::kTab, 0));
    EXPECT_EQ(entry.method, 30);
    EXPECT_EQ(sent(9), (std::vector<FormWord>{0}));
    EXPECT_EQ(sent(15), (std::vector<FormWord>{FormKey::kTab}));

    // A refused validation on leaving keeps the stored value and shows its row.
    object->key('c', 0); // Card
    invalid = 1;
    object->exit(true, FormKey::kTab);
    EXPECT_EQ(entry.method, 30);
    EXPECT_EQ(menu->shown, 2);
    EXPECT_EQ(object->curValue(), 30);
    // The form's validation message answers 1 when not valid.
    EXPECT_FALSE(object->validate(true, true));
}

TEST_F(FOPickTest, AReadOnlyPopupNeitherValidatesNorStoresOnExit) {
    entry.method = 10;
    auto object = make(31, kPickReadOnly);
    EXPECT_TRUE(object->isLocked());
    EXPECT_EQ(object->objProc(kObjIsEditable, 0, 0, 0), 1);
    object->setCurValue(40);
    invalid = 1;
    EXPECT_TRUE(object->validate(true, true));
    object->exit(true, FormKey::kTab);
    EXPECT_EQ(entry.method, 10);
    EXPECT_TRUE(sent(31, false).empty());
    EXPECT_TRUE(sent(15).empty());
    EXPECT_TRUE(object->setPickValue(40));
    EXPECT_EQ(entry.method, 40);
}

TEST_F(FOPickTest, ValidationSeesTheNewChoiceAndARefusalPutsTheOldOneBack) {
    struct Case {
        const char* what;
        bool typed; // typed and left by Tab, else chosen with the mouse
        FormWord invalid;
        int16_t after;
        int shown;
    };
    const std::vector<Case> cases = {
        {"a mouse choice taken", false, 0, 40, 3},
        {"a mouse choice refused", false, 1, 10, 0},
        {"a typed choice taken", true, 0, 30, 2},
        {"a typed choice refused", true, 1, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        entry.method = 10;
        invalid = 0;
        auto object = make();
        invalid = c.invalid;
        if (c.typed) {
            object->key('c', 0); // Check, validated at once without storing
        } else {
            choose(*object, *menu, 3);
        }
        EXPECT_EQ(validated, c.typed ? 30 : 40);
        // Bit 16 marks a choice other than the stored value; bit 0 asks for warnings.
        ASSERT_EQ(sent(31, false).size(), 1u);
        EXPECT_EQ(sent(31, false)[0], 0x10001);
        if (c.typed) {
            EXPECT_EQ(entry.method, 10);
            object->key(FormKey::kTab, 0); // leaving judges the choice still pending
            EXPECT_EQ(validated, c.invalid ? 10 : 30);
        }
        EXPECT_EQ(entry.method, c.after);
        EXPECT_EQ(menu->shown, c.shown);
        EXPECT_EQ(object->curValue(), c.after);
    }
    // With no choice pending the stored value is the one judged.
    entry.method = 30;
    invalid = 0;
    auto object = make();
    EXPECT_TRUE(object->validatePick(true, true));
    EXPECT_EQ(sent(31, false).back(), 0x1);
    EXPECT_EQ(validated, 30);
    EXPECT_EQ(entry.method, 30);
}

TEST_F(FOPickTest, WidthsForSizingPopups) {
    PickList empty;
    EXPECT_EQ(FOPick::calcProperWidth(nullptr), 0);
    EXPECT_EQ(FOPick::calcProperWidth(&empty), 0);
    PickList two;
    two.AddItem(1, QStringLiteral("Net 30"));
    two.AddItem(2, QStringLiteral("Due on receipt"));
    const int32_t first = FOPick::calcProperWidth(&two, 1);
    const int32_t widest = FOPick::calcProperWidth(&two);
    EXPECT_GT(first, 0);
    EXPECT_GT(widest, first);
    EXPECT_EQ(FOPick::calcProperWidth(&two, 0), 0);
    // The last item is measured too; a number past the items is not.
    EXPECT_EQ(FOPick::calcProperWidth(&two, 2), widest);
    EXPECT_EQ(FOPick::calcProperWidth(&two, 3), 0);
}
