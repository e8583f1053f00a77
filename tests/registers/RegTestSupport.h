/*
 * Runs a register grid against a real company file but with no real window, steering it through
 * one callback. open() creates the grid, and the callback answers its messages from the fixture's
 * fields, so a test sets newDate, numberText or readOnlyAnswer to steer it and reads messages and
 * ending to see what it sent. SetUp replaces process-wide state (services, user, defaults, object
 * creators) and TearDown puts it back after closing the register. The stored-line helpers read
 * over a fresh connection, so they show what reached the file, not what the edit buffer holds.
 */
#pragma once

// A bank register (account 1) on a recording company file, kept current by the store-save bridge as in
// the program, with a scripted window host and alert presenter. The edit objects are stand-ins that take
// the focus through the host; tests type into the edit buffer as the bound fields would.

#include "FormTestSupport.h"
#include "RegGridSupport.h"
#include "support/BridgeDocument.h"
#include "transactions/TxListFixture.h"

#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "forms/FormMgr.h"
#include "forms/ListObj.h"
#include "objects/DisplayOrder.h"
#include "objects/StoreSaveBridge.h"
#include "registers/RegEdit.h"
#include "registers/RegKeys.h"
#include "registers/RegObj.h"
#include "transactions/engine/TransRead.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

#include <QTemporaryDir>

#include <optional>

namespace regtest {

using testsupport::BridgeDocument;

// The recording neighbours with the record sound counted.
class SoundServices : public txntest::RecordingServices {
public:
    void playRecordSound() override { ++sounds; }
    int sounds = 0;
};

} // namespace regtest

using namespace txntest;

class RegFixture : public CritTest {
protected:
    void SetUp() override {
        CritTest::SetUp();
        InitFormEngineOnce();
        userBefore = UsersMgr::sharedInstance().currentUser();
        auto admin = std::make_shared<TFUserMO>();
        admin->isAdmin = true;
        admin->roles = {TFRoleMO{kAdminRoleType, QStringLiteral("Admin")}};
        UsersMgr::sharedInstance().setCurrentUser(admin);
        sound.accountTypes = {{1, 0}, {2, 1},  {3, 10}, {4, 5},  {5, 13},
                              {6, 2}, {7, 12}, {8, 2},  {9, 11}, {10, 1}};
        // From here sound answers in place of rec, so a test that changes account data must change
        // it on sound.
        sound.specialAccounts = rec.specialAccounts;
        sound.addresses = rec.addresses;
        SetTransServices(&sound);
        document = std::make_unique<regtest::BridgeDocument>(*doc);
        bridge = std::make_unique<objects::StoreSaveBridge>(*document);
        bridge->observeCoreDataContextNotifications();
        TxListInit();
        // A failed assertion leaves SetUp at once, yet gtest still runs TearDown; previousCreators
        // is then empty, so no creator is restored.
        ASSERT_TRUE(TxListInitMod());
        RegRegisterBuiltIns(&firstDict);
        defaults = std::make_unique<QTemporaryDir>();
        UserDefaults::standardUserDefaults().setStorageFile(
            defaults->filePath(QStringLiteral("defaults.ini")));
        // SetFormObjCreator hands back the creator it replaces, kept here for TearDown. The new
        // ones capture this and must not outlive the fixture.
        for (int16_t kind : {int16_t(kFOEdit), int16_t(kFOClr)})
            previousCreators[kind] =
                SetFormObjCreator(kind, [this](const FormObjInit& init, const FormObjParams&) {
                    auto object = std::make_shared<TestObj>(init, TestAnswers{});
                    // As a child of window, the viewer is deleted with it at the latest.
                    object->setViewer(new QObject(&window));
                    return object;
                });
        host.key = &window;
        host.main = &window;
    }
    void TearDown() override {
        // The register goes first, while the callback's fixture, services and creators are all
        // still in place.
        closeRegister();
        TFAction::processAllPending();
        for (auto& [kind, creator] : previousCreators)
            SetFormObjCreator(kind, std::move(creator));
        TxListTermMod();
        TxListFini();
        bridge.reset();
        RunLoop::drainDeferred();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        // sound dies with the fixture, so the services must stop pointing at it.
        SetTransServices(&rec);
        UsersMgr::sharedInstance().setCurrentUser(userBefore);
        CritTest::TearDown();
    }

    void open(bool blankLine = true) {
        // The fields are read at each message and can change while the register is open; blankLine
        // is captured by value and stays fixed.
        reg = regtest::OpenCheckingRegister(
            &doc->connection(),
            [this, blankLine](RegObj*, int16_t msg, FormWord a, FormWord b) -> FormWord {
                messages.push_back(msg);
                switch (msg) {
                case kRegMsgFieldDict:
                    return firstDict;
                case kRegMsgWantsBlankLine:
                    return blankLine ? 1 : 0;
                case kRegMsgEndingBal:
                    if (a)
                        ending = *reinterpret_cast<const BalType*>(a);
                    return 0;
                case kRegMsgNewTrans: {
                    auto* e = reinterpret_cast<TEditType*>(a);
                    if (!e->newT)
                        e->newT = NewTransType();
                    // 3 is also the kind putCheck stores, so a blank line starts as a check.
                    e->recMode = 0;
                    e->view = 3;
                    e->oldView = 3;
                    TransType& t = *e->newT;
                    t.date = newDate;
                    t.SetTotTargets(1);
                    t.targs[0].accnt = 1;
                    // A separate copy, taken after the defaults are filled in: both start equal,
                    // and typing into newT leaves oldT alone.
                    e->oldT = std::make_shared<TransType>(t);
                    return 0;
                }
                case kRegMsgNumberText: {
                    const auto* line = reinterpret_cast<const Target*>(a);
                    // Only a line without a number gets one: with numberText "1002", an empty
                    // document yields "1002" and answer 1, while a line already holding "1001"
                    // gets answer 0.
                    if (numberText.isEmpty() || !line || !line->document.isEmpty())
                        return 0;
                    *reinterpret_cast<QString*>(b) = numberText;
                    return 1;
                }
                case kRegMsgReadOnly:
                    return readOnlyAnswer;
                default:
                    return 0;
                }
            },
            QRectF(0, 0, 700, 600), &window);
        ASSERT_TRUE(reg);
    }
    void closeRegister() {
        // The null check lets a test close the register itself before TearDown does so again.
        if (reg)
            RegObjDestroy(reg.get());
        reg.reset();
    }
    // Selects a row as a click or a key would, and lets the deferred line set-up run.
    void selectRow(int row) {
        GotoRegLine(reg.get(), row, false);
        TFAction::processAllPending();
    }
    // A check from the bank account to the expense account; answers the bank line's number.
    uint32_t putCheck(DateType date, int64_t cents) {
        std::vector<uint32_t> lines;
        // The two lines balance: 3000 cents puts -3000 on account 1 and 3000 on account 5. The
        // bank line is given first, so its number is lines[0].
        put(3, date, {{1, -cents, 3}, {5, cents}}, &lines);
        return lines[0];
    }
    // What the buffer holds after typing a check of `cents` to the expense account for the name.
    static void typeCheck(TEditType& e, int64_t cents, int16_t name) {
        // The argument is the last index, not a count: 1 gives targs[0] and targs[1]. The second
        // line gets only its account here, not an amount.
        e.newT->SetTotTargets(1);
        e.newT->targs[0].amount = Money(-cents);
        e.newT->targs[0].name = name;
        e.newT->targs[1].accnt = 5;
    }
    Target storedLine(uint32_t recNum) {
        Target t;
        // ASSERT_TRUE cannot be used in a function that returns a value; after a failure the test
        // goes on with whatever t holds.
        EXPECT_TRUE(TargetForRecNum(*freshConnection(), recNum, t, true));
        return t;
    }
    // Every stored line of the transaction that holds the line.
    std::vector<Target> storedLinesOf(uint32_t lineRecNum) {
        auto fresh = freshConnection();
        TransType t;
        if (ReadTrans(*fresh, TargNumToMasterNum(*fresh, lineRecNum), t, false) != 1)
            return {};
        // lastTarg is an index, hence the + 1: a value of 1 means two lines.
        return std::vector<Target>(t.targs.begin(), t.targs.begin() + t.lastTarg + 1);
    }
    int64_t countOf(const QString& entity) { return count(entity); }

    // Declared first and so destroyed last, as host and the viewers refer to it.
    QObject window;
    ScriptedFormWindowHost host;
    ScopedFormWindowHost scopedHost{&host};
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    regtest::SoundServices sound;
    std::unique_ptr<regtest::BridgeDocument> document;
    std::unique_ptr<objects::StoreSaveBridge> bridge;
    std::unique_ptr<QTemporaryDir> defaults;
    std::map<int16_t, FormObjCreator> previousCreators;
    std::unique_ptr<RegObj> reg;
    TFUserRef userBefore;
    int32_t firstDict = 0;
    std::vector<int16_t> messages;
    BalType ending;
    // Day, month, and years since 1900: 20 April 2024.
    DateType newDate = DateType(20, 4, 124);
    QString numberText;
    FormWord readOnlyAnswer = 0;
};
