/*
 * Tests form objects without a form manager: their state changes and reports, the binders that
 * move values between an object and a record, and the factory that turns creation arguments into
 * objects. Messages go to an object through objProc, where a nonzero answer refuses a show or a
 * validation; its reports go out through init.proc, which the fixture records. A binder works on
 * the record it was last given or on one passed with the call. Creators are registered outside the
 * fixture, so a test that replaces one puts the old one back.
 */
#include "FormTestSupport.h"

#include "forms/FODataBinder.h"
#include "forms/FormObj.h"
#include "printing/engine/DrawingObjects.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Records the messages it gets and answers from a function (0 when none).
class ProbeObj : public FormObj {
public:
    using FormObj::FormObj;
    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override {
        // Recorded first, so that a message is counted even when its answer throws or calls the
        // object again. FormObj's own objProc is not asked: without an answer function 0 goes
        // back, which lets a show or a validation pass.
        received.push_back(message);
        return answer ? answer(message, d1, d2, d3) : 0;
    }
    int count(int16_t message) const {
        return static_cast<int>(std::count(received.begin(), received.end(), message));
    }
    std::function<FormWord(int16_t, FormWord, FormWord, FormWord)> answer;
    std::vector<int16_t> received;
};

class FormObjTest : public ::testing::Test {
protected:
    // Prepares the engine and an init that the tests pass on or copy. Its procedure captures this
    // fixture, so an object must not report anything once the fixture is gone.
    FormObjTest() {
        InitFormEngineOnce();
        init.window = &window;
        init.rect = QRectF(10, 10, 50, 20);
        init.proc = [this](FormObj*, int16_t message, FormWord d1, FormWord d2, FormWord) -> FormWord {
            // The region words point at the object's stack: read them during the call.
            const bool region = message == 10 || message == 13 || message == 26 || message == 29;
            // For other messages, or when d1 is 0, the region stays an empty rectangle and d1 is
            // not used as an address.
            notifications.push_back(
                {message, d1, d2, region && d1 ? *reinterpret_cast<const QRectF*>(d1) : QRectF()});
            return 0;
        };
    }
    struct Notification {
        int16_t message;
        FormWord d1, d2;
        QRectF region;
    };
    QObject window;
    FormObjInit init;
    std::vector<Notification> notifications;
    ScriptedFormWindowHost host;
    // Declared after host and therefore destroyed before it, so the registration ends while the
    // host still exists.
    ScopedFormWindowHost scopedHost{&host};
};

TEST_F(FormObjTest, BaseAnswers) {
    auto object = std::make_shared<FormObj>(init);
    EXPECT_TRUE(object->isHidden()); // a new object starts hidden
    object->show();
    EXPECT_FALSE(object->isSelectable());
    EXPECT_TRUE(object->isEditable());
    EXPECT_TRUE(object->wantsAccelFocus());
    EXPECT_TRUE(object->validate(true, true));
    EXPECT_TRUE(object->exit(true, 0));
    EXPECT_FALSE(object->refresh());
    EXPECT_EQ(object->accelerator(1361), 0);
    EXPECT_TRUE(object->select(kSelectForward, kFocusTypeMove));
    EXPECT_TRUE(object->isSizeable() == false); // min and max are its size
    // Locking refuses selection and takes the object out of a hit test made with false. With true
    // the test still finds it, but only inside its rectangle, which starts at (10, 10) and so
    // leaves out (5, 5).
    object->setIsLocked(true);
    EXPECT_FALSE(object->select(kSelectForward, kFocusTypeMove));
    EXPECT_FALSE(object->formObjAtPoint(QPointF(20, 20), false));
    EXPECT_TRUE(object->formObjAtPoint(QPointF(20, 20), true));
    EXPECT_FALSE(object->formObjAtPoint(QPointF(5, 5), true));
    EXPECT_EQ(object->borders(), QRectF());
    EXPECT_FALSE(object->cursorRgn(nullptr).has_value());
}

TEST_F(FormObjTest, CreatedHiddenGetsNoHideMessage) {
    std::shared_ptr<ProbeObj> made;
    // The replacement creator keeps its latest object in made, so the test can look into what
    // FormObjCreate built. The creator it replaces is held in previous until the end.
    FormObjCreator previous = SetFormObjCreator(kFOLabel, [&](const FormObjInit& i, const FormObjParams&) {
        made = std::make_shared<ProbeObj>(i);
        return made;
    });
    FormObjCreateArgs args;
    args.kind = kFOLabel;
    args.statusFlags = kFormStatusHidden;
    EXPECT_NE(FormObjCreate(args), nullptr);
    EXPECT_TRUE(made->isHidden());
    // An object starts hidden, so the flag only means that no kObjShow is sent; there is no change
    // that a kObjHide could announce.
    EXPECT_EQ(made->count(kObjHide), 0);
    EXPECT_EQ(made->count(kObjShow), 0);

    args.statusFlags = kFormStatusDisabled | kFormStatusLocked;
    EXPECT_NE(FormObjCreate(args), nullptr);
    EXPECT_FALSE(made->isHidden());
    EXPECT_EQ(made->count(kObjShow), 1);
    EXPECT_FALSE(made->isEnabled());
    EXPECT_TRUE(made->isLocked());
    SetFormObjCreator(kFOLabel, std::move(previous));
}

TEST_F(FormObjTest, VetoedStateChangesAndCursorRegionReports) {
    class CursorObj : public ProbeObj {
    public:
        using ProbeObj::ProbeObj;
        std::optional<QRectF> cursorRgn(const QPointF*) override { return rect(); }
    };
    auto object = std::make_shared<CursorObj>(init);
    object->setSpecialCursor(true);
    object->answer = [](int16_t message, FormWord, FormWord, FormWord) -> FormWord {
        return message == kObjShow;
    };
    // The nonzero answer leaves the object hidden and nothing is reported, which is why the list
    // checked below starts with the reveal.
    object->show(); // vetoed
    EXPECT_TRUE(object->isHidden());
    object->answer = nullptr;
    object->reveal();
    EXPECT_FALSE(object->isHidden());
    object->disable();
    object->enable();
    object->hide();
    std::vector<int16_t> reports;
    for (const auto& n : notifications)
        reports.push_back(n.message);
    // One report for each call that took effect: reveal 29, disable 10, enable 13, hide 26.
    EXPECT_EQ(reports, (std::vector<int16_t>{29, 10, 13, 26}));
    EXPECT_EQ(notifications[0].region, QRectF(10, 10, 50, 20));
}

TEST_F(FormObjTest, SecondValidationDuringTheFirstIsNotSent) {
    auto object = std::make_shared<ProbeObj>(init);
    int nested = 0;
    object->answer = [&](int16_t message, FormWord, FormWord, FormWord) -> FormWord {
        // The counter keeps a failure from recursing without end: were the inner validate sent,
        // this would run again with nested at 1, stop there, and leave a count of 2 instead of 1.
        if (message == kObjValidate && nested++ == 0) {
            EXPECT_TRUE(object->validate(true, true)); // answers valid at once
        }
        return 0;
    };
    EXPECT_TRUE(object->validate(true, true));
    EXPECT_EQ(object->count(kObjValidate), 1);

    // An unstable object is taken as valid without being asked, so the count does not move.
    object->setIsUnstable(true);
    EXPECT_TRUE(object->validate(true, true));
    EXPECT_EQ(object->count(kObjValidate), 1);
}

TEST_F(FormObjTest, ExceptionsClearTheLockouts) {
    auto object = std::make_shared<ProbeObj>(init);
    object->answer = [](int16_t message, FormWord, FormWord, FormWord) -> FormWord {
        if (message == kObjValidate || message == kObjExit)
            throw std::runtime_error("object failed");
        return 0;
    };
    // The lockout has to be lifted while the exception passes through. If it stayed set, later
    // validations would be answered valid at once, without the object being asked.
    EXPECT_THROW(object->validate(true, true), std::runtime_error);
    EXPECT_FALSE(object->beingValidatedLockout());
    EXPECT_THROW(object->exit(true, 0), std::runtime_error);
    EXPECT_FALSE(object->beingExitedLockout());
}

TEST_F(FormObjTest, TableFieldValidationReachesItsGrid) {
    class Grid : public ProbeObj {
    public:
        using ProbeObj::ProbeObj;
    };
    // A cell names its grid through tableFieldOwner; leaving the cell with validation then asks
    // the grid as well.
    class Cell : public ProbeObj {
    public:
        using ProbeObj::ProbeObj;
        bool isTableField() const override { return true; }
        FormObj* tableFieldOwner() const override { return grid; }
        FormObj* grid = nullptr;
    };
    auto grid = std::make_shared<Grid>(init);
    auto cell = std::make_shared<Cell>(init);
    cell->grid = grid.get();
    EXPECT_TRUE(cell->exit(true, 9));
    EXPECT_EQ(grid->received, (std::vector<int16_t>{kObjValidate}));
    EXPECT_TRUE(cell->exit(false, 9)); // no validation of the grid without the exit flag
    EXPECT_EQ(grid->count(kObjValidate), 1);
    // The grid now refuses whatever it is asked, and that becomes the cell's result although the
    // cell itself answers 0.
    grid->answer = [](int16_t, FormWord, FormWord, FormWord) -> FormWord { return 1; };
    EXPECT_FALSE(cell->validate(true, false));
}

TEST_F(FormObjTest, SetPositionWithTheSameRectangle) {
    auto object = std::make_shared<ProbeObj>(init);
    object->setPosition(init.rect); // hidden: always told
    EXPECT_EQ(object->count(kObjSetPosition), 1);
    object->show();
    object->setPosition(init.rect); // visible and unchanged: nothing
    EXPECT_EQ(object->count(kObjSetPosition), 1);
    object->setPosition(QRectF(0, 0, 5, 5));
    EXPECT_EQ(object->count(kObjSetPosition), 2);
    EXPECT_EQ(object->rect(), QRectF(0, 0, 5, 5));
    // Ignoring the layout drops the move altogether: no message is sent and the stored rectangle
    // stays at (0, 0, 5, 5).
    object->setIgnoreLayout(true);
    object->setPosition(QRectF(1, 1, 5, 5));
    EXPECT_EQ(object->count(kObjSetPosition), 2);
    EXPECT_EQ(object->rect(), QRectF(0, 0, 5, 5));
}

TEST_F(FormObjTest, SetColorWithNoColoursInGreyUse) {
    FormObjInit grey = init;
    grey.color = FOColor{{}, 1, -1, -1};
    auto object = std::make_shared<FormObj>(grey);
    object->setColor(std::nullopt, 0, std::nullopt, 0);
    EXPECT_EQ(object->color().use, 3);
    EXPECT_EQ(object->color().fgID, 7);
    EXPECT_EQ(object->color().bkID, 3);

    // Given colours become colours of the object's own, released when it closes.
    auto own = std::make_shared<FormObj>(init);
    own->setColor(QColor(Qt::red), 1, QColor(Qt::blue), 0);
    // The id is kept because it is needed after the close, to look up the colour element and see
    // that it was given back.
    const int16_t fg = own->color().fgID;
    EXPECT_GT(fg, kLastFixedColor);
    EXPECT_EQ(CQ_colorWithPeloraColor(fg), QColor(Qt::red));
    own->close();
    EXPECT_FALSE(CQ_ColorElement(fg)->used);
}

// ---- Binders -------------------------------------------------------------------------------------------

struct DialogRecord {
    int16_t count = 0;
    uint8_t flags = 0;
    bool on = false;
    QString name;
    BalType amount;
};

TEST_F(FormObjTest, RecordBinderReadsAndWritesItsField) {
    DialogRecord record;
    auto count = FODataBinder::dataBinderWithData(&DialogRecord::count, QStringLiteral("count"));
    // The 5 is a limit in bytes, not characters. Four are taken by the first four letters and the
    // next one would make six, so the text is cut there; the last letter is dropped too, although
    // one byte is free.
    auto name = FODataBinder::dataBinderWithData(&DialogRecord::name, QStringLiteral("name"), 5);
    auto flags = FODataBinder::dataBinderWithData(&DialogRecord::flags, QStringLiteral("flags"));
    EXPECT_EQ(count->dataSize(), 2);
    EXPECT_EQ(name->dataSize(), 5);
    EXPECT_FALSE(count->hasField()); // no base yet
    const FormDataRef base = FormDataRef::of(&record);
    count->setData(base);
    name->setData(base);
    flags->setData(base);
    EXPECT_TRUE(count->setValue(int32_t(-7)));
    EXPECT_EQ(record.count, -7);
    EXPECT_TRUE(flags->setValue(int32_t(0x1FF))); // the field's own width
    // 0x1FF is 511; the 8-bit field keeps the low byte, 255.
    EXPECT_EQ(record.flags, 0xFF);
    EXPECT_TRUE(name->setValue(QStringLiteral("abcd\u00e9f"))); // "é" takes two bytes and does not fit
    EXPECT_EQ(record.name, QStringLiteral("abcd"));
    EXPECT_FALSE(count->setValue(QStringLiteral("text"))); // another kind
    // The refused text left the field as it was. The 16-bit field is read back as int32_t, the
    // type the binder uses for integers.
    EXPECT_EQ(std::get<int32_t>(*count->value()), -7);
}

TEST_F(FormObjTest, TransactionBindersReachTheRecordAndItsSourceLine) {
    TransType trans;
    trans.SetTotTargets(0);
    auto header = FODataBinder::dataBinderWithData(&Master::transNum, QStringLiteral("transNum"));
    auto line = FODataBinder::sourceLineBinder(&TargetFields::memo, QStringLiteral("memo"), 20);
    const FormDataRef base = FormDataRef::of(&trans);
    // A binder of the header record reads a transaction only as the record type it names.
    EXPECT_FALSE(header->hasField(base));
    auto transHeader = FODataBinder::dataBinderWithData(&TransType::lastTarg, QStringLiteral("lastTarg"));
    EXPECT_EQ(std::get<int32_t>(*transHeader->value(base)), 0);
    EXPECT_TRUE(line->isSourceLine());
    EXPECT_TRUE(line->setValue(QStringLiteral("Office chairs"), base));
    EXPECT_EQ(trans.targs[0].memo, QStringLiteral("Office chairs"));

    TransType empty; // no line 0
    empty.targs.clear();
    empty.lastTarg = -1;
    EXPECT_FALSE(line->hasField(FormDataRef::of(&empty)));
    EXPECT_FALSE(line->setValue(QStringLiteral("x"), FormDataRef::of(&empty)));
    DialogRecord other; // another record type
    EXPECT_FALSE(line->value(FormDataRef::of(&other)).has_value());
    EXPECT_FALSE(transHeader->value(FormDataRef::of(&other)).has_value());
}

TEST_F(FormObjTest, ObjectBindingUsesKeyValueAccess) {
    // An object reached by key instead of by member pointer. setValue refuses an unknown key, and
    // value gives an invalid QVariant for one, so a binder with such a key finds no field.
    struct Settings {
        QVariantMap values{{QStringLiteral("crIsTab"), false}};
        QVariant value(QStringView key) const { return values.value(key.toString()); }
        bool setValue(QStringView key, const QVariant& v) {
            if (!values.contains(key.toString()))
                return false;
            values[key.toString()] = v;
            return true;
        }
    } settings;
    auto binder = FODataBinder::dataBinderWithDataSize(1, QStringLiteral("crIsTab"));
    EXPECT_TRUE(binder->isObject());
    binder->setData(FormDataRef::of(&settings));
    EXPECT_TRUE(binder->setValue(QVariant(true)));
    EXPECT_TRUE(settings.values.value(QStringLiteral("crIsTab")).toBool());
    auto missing = FODataBinder::dataBinderWithDataSize(1, QStringLiteral("noSuchKey"));
    EXPECT_FALSE(missing->hasField(FormDataRef::of(&settings)));
}

TEST_F(FormObjTest, SetDataRebindsTheObjectsBinder) {
    DialogRecord a, b;
    FormObjInit bound = init;
    bound.dataBinder = FODataBinder::dataBinderWithData(&DialogRecord::on, QStringLiteral("on"));
    auto object = std::make_shared<FormObj>(bound);
    object->setData(FormDataRef::of(&a), {});
    object->dataBinder()->setValue(true);
    // The binder has to move to b here. If it still pointed at a, the next line would clear the
    // a.on that was just set.
    object->setData(FormDataRef::of(&b), FormDataRef::of(&a));
    object->dataBinder()->setValue(false);
    EXPECT_TRUE(a.on);
    EXPECT_FALSE(b.on);
}

// ---- The factory ---------------------------------------------------------------------------------------

TEST_F(FormObjTest, FactoryDecodesTheKindsArguments) {
    struct Case {
        const char* what;
        uint32_t style;
        bool typefill;
        int16_t controlType;
    };
    const Case cases[] = {
        {"plain text", 2, false, 4},
        {"criteria choice", 37, true, 4},
        {"entry of a named list", 73, true, 4},
        {"account list", 5, true, 4},
        {"date", 7, false, 3},
        {"date object", 91, false, 3},
    };
    for (const Case& c : cases) {
        FormObjCreateArgs args;
        args.kind = kFOEdit;
        args.style = c.style;
        args.statusFlags = kFormStatusExpands;
        // The same list is decoded for each style: place 0 is the character limit, 30, place 4 the
        // border style, 5, and place 7 the list view, 3.
        args.args = {int32_t(30), int32_t(2), int32_t(1), std::monostate{},
                     int32_t(5),  int32_t(1), int32_t(6), int32_t(3)};
        const auto params = FormObjDecodeParams(args);
        ASSERT_TRUE(params.has_value()) << c.what;
        const auto& edit = std::get<FOEditParams>(*params);
        EXPECT_EQ(edit.typefill, c.typefill) << c.what;
        EXPECT_EQ(edit.maxChars, 30) << c.what;
        EXPECT_EQ(edit.borderStyle, 5) << c.what;
        EXPECT_EQ(edit.listView, 3) << c.what;
        // The style decides which results matter: a typefill field is checked for its drop button,
        // the others for their control type and for the vertical growth that kFormStatusExpands
        // asks for.
        if (c.typefill) {
            EXPECT_TRUE(edit.dropButtonInBorder) << c.what;
        } else {
            EXPECT_EQ(edit.controlType, c.controlType) << c.what;
            EXPECT_TRUE(edit.verticallyExpanding) << c.what;
        }
    }
    FormObjCreateArgs border;
    border.kind = kFOBorder;
    border.args = {int32_t(3), QStringLiteral("Bill To"), int32_t(1)};
    const auto decoded = FormObjDecodeParams(border);
    const auto& b = std::get<FOBorderParams>(*decoded);
    EXPECT_EQ(b.title, QStringLiteral("Bill To"));
    EXPECT_EQ(b.borderStyle, 3);
    EXPECT_TRUE(b.background);
}

TEST_F(FormObjTest, FactoryMakesNothingForUnknownKindsAndClosedTabSets) {
    int made = 0;
    FormObjCreator previous = SetFormObjCreator(kFOTabSet, [&](const FormObjInit& i, const FormObjParams&) {
        ++made;
        return std::make_shared<FormObj>(i);
    });
    FormObjCreateArgs args;
    args.kind = kFOTabSet;
    // A first argument of 1 yields no tab set, a 0 yields one. The counter ends at 1 after both
    // tries, so the creator was not even called for the first.
    args.args = {int32_t(1)};
    EXPECT_EQ(FormObjCreate(args), nullptr);
    args.args = {int32_t(0), int32_t(1)};
    EXPECT_NE(FormObjCreate(args), nullptr);
    EXPECT_EQ(made, 1);
    // A kind the factory does not know and a known kind without a creator end the same way, with a
    // null result.
    args.kind = 15;
    EXPECT_EQ(FormObjCreate(args), nullptr);
    args.kind = kFOIcon; // no creator registered
    EXPECT_EQ(FormObjCreate(args), nullptr);
    SetFormObjCreator(kFOTabSet, std::move(previous));
}

} // namespace
