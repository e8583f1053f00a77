// Keeping open transaction lists current: line changes, link changes and the program notices.

#include "../TxListFixture.h"

#include "core/base/NotificationBus.h"
#include "lists/engine/EdListTypes.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListNotices.h"
#include "transactions/txlist/TxListSort.h"
#include "transactions/txlist/TxListUpkeep.h"

#include <gtest/gtest.h>

using namespace txntest;

namespace {

// What the owners heard: the list (by tag), the message, the line and both indexes.
struct Heard {
    int tag;
    int16_t message;
    int32_t recNum;
    int32_t oldIndex;
    int32_t newIndex;
    bool operator==(const Heard&) const = default;
};

class UpkeepTest : public CritTest {
protected:
    void SetUp() override {
        CritTest::SetUp();
        TxListInit();
        ASSERT_TRUE(TxListInitMod());
    }
    void TearDown() override {
        lists.clear();
        SetTxListFormDirtyHook({});
        TxListTermMod();
        TxListFini();
        CritTest::TearDown();
    }
    TxListProc recorder(int tag) {
        return [this, tag](TxList&, int16_t message, TxUpdate* n, int32_t) {
            heard.push_back({tag, message, n ? n->targRecNum : 0, n ? n->oldIndex : 0, n ? n->newIndex : 0});
            return 1;
        };
    }
    // The register of the bank account: by date, with running balances.
    TxList& open(int tag, TCritType crit = registerCrit(), TxListProc filter = {},
                 TxListFilterKind kind = TxListFilterKind::Plain) {
        lists.push_back(CreateTxList(*edit, crit, recorder(tag), std::move(filter), {}, nullptr, 32, 0,
                                     nullptr, {}, kind));
        EXPECT_TRUE(lists.back());
        heard.clear(); // what the search told
        return *lists.back();
    }
    static TCritType registerCrit() {
        TCritType crit;
        crit.accntCrit.crit = 1;
        crit.sortBy = 10;
        crit.registerMode = true;
        return crit;
    }
    static TCritType plainCrit() {
        TCritType crit;
        crit.accntCrit.crit = 1;
        return crit;
    }
    Target stored(uint32_t recNum) {
        Target t;
        EXPECT_TRUE(TargetForRecNum(*edit, recNum, t, true));
        TargOwnRecNum(t) = int32_t(recNum);
        return t;
    }
    store::ObjectId idOf(uint32_t recNum) { return TargetMOForRecNum(*edit, recNum, true)->objectId(); }
    // A check of the bank account; answers its bank line.
    uint32_t check(int day, int64_t cents, std::vector<uint32_t>* numbers = nullptr, int16_t item = 0) {
        std::vector<uint32_t> n;
        put(3, DateType(day, 4, 124), {{1, -cents, 0, item}, {5, cents}}, &n);
        if (numbers) {
            *numbers = n;
        }
        return n[0];
    }
    std::vector<uint32_t> order(const TxList& list) const {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < list.count; ++i) {
            uint32_t r;
            std::memcpy(&r, list.itemBytes(i), 4);
            out.push_back(r);
        }
        return out;
    }
    static void post(QStringView name, NoticeValue dat1 = {}, NoticeValue dat2 = {}) {
        NotifyAll(true, name, NoticeValue(kNotificationSourceLocal), std::move(dat1), std::move(dat2));
    }

    std::vector<Heard> heard;
    std::vector<std::unique_ptr<TxList>> lists;
};

TEST_F(UpkeepTest, ARegisterFollowsAnAddADateChangeAndARemoval) {
    const uint32_t a = check(5, 100);
    const uint32_t b = check(10, 200);
    TxList& reg = open(1);
    ASSERT_EQ(order(reg), (std::vector<uint32_t>{a, b}));

    const uint32_t c = check(7, 300);
    TargAdded(stored(c), int32_t(c), idOf(c), kNotificationSourceLocal);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].message, kTxListMsgAdd);
    EXPECT_EQ(heard[0].recNum, int32_t(c));
    EXPECT_EQ(heard[0].newIndex, 1);
    EXPECT_EQ(order(reg), (std::vector<uint32_t>{a, c, b}));
    EXPECT_EQ(reg.changeObjectID, idOf(c));
    EXPECT_EQ(reg.changeText, QStringLiteral("local"));

    // Re-dated past the last check: one update, taken out at 0 and placed at 2; balances follow.
    heard.clear();
    const Target was = stored(a);
    Target now = was;
    now.date = DateType(20, 4, 124);
    TargUpdated(was, now, int32_t(a), idOf(a), nullptr, nullptr, kNotificationSourceLocal, nullptr);
    EXPECT_EQ(heard, (std::vector<Heard>{{1, kTxListMsgUpdate, int32_t(a), 0, 2}}));
    EXPECT_EQ(order(reg), (std::vector<uint32_t>{c, b, a}));
    EXPECT_EQ(reg.item(2).amount(), Money(-600));

    // A line moved to another account leaves the register.
    heard.clear();
    Target moved = stored(b);
    moved.accnt = 12;
    TargUpdated(stored(b), moved, int32_t(b), idOf(b), nullptr, nullptr, kNotificationSourceLocal, nullptr);
    EXPECT_EQ(heard, (std::vector<Heard>{{1, kTxListMsgRemove, int32_t(b), 1, 0}}));

    heard.clear();
    Master header;
    ASSERT_TRUE(MasterForRecNum(*edit, uint32_t(stored(c).master), header, true));
    TargRemoved(stored(c), int32_t(c), idOf(c), header, kNotificationSourceLocal);
    EXPECT_EQ(heard, (std::vector<Heard>{{1, kTxListMsgRemove, int32_t(c), 0, 0}}));
    EXPECT_EQ(order(reg), (std::vector<uint32_t>{a}));
    EXPECT_EQ(reg.item(0).amount(), Money(-100));

    // A line of another account is not the register's business.
    heard.clear();
    std::vector<uint32_t> other;
    put(3, DateType(3, 4, 124), {{12, -50}, {5, 50}}, &other);
    TargAdded(stored(other[0]), int32_t(other[0]), idOf(other[0]), kNotificationSourceLocal);
    EXPECT_TRUE(heard.empty());
}

// A changed line that keeps its place is rewritten where it is, in lists of each order: the elements,
// their key records, the indexes told and the order are those that taking it out and placing it again
// give, for marks, a new memo and amount, a new date (which moves it), a new account (which moves it in
// one order), and a print mark and a document (which move it in the document order).
TEST_F(UpkeepTest, ALineThatKeepsItsPlaceIsRewrittenAsPlacingItAgainWould) {
    std::vector<uint32_t> lines;
    for (auto [day, cents] : {std::pair{5, 100}, {5, 200}, {5, 300}, {7, 400}, {10, 500}})
        lines.push_back(check(day, cents));
    struct Step {
        std::vector<Heard> heard;
        std::vector<QByteArray> elements;
    };
    auto run = [&](bool inPlace) {
        TxListUpdatesInPlace() = inPlace;
        int tag = 0;
        for (uint8_t sortBy : {uint8_t(1), uint8_t(2), uint8_t(4), uint8_t(10), uint8_t(23), uint8_t(26)}) {
            TCritType crit = sortBy == 10 ? registerCrit() : plainCrit();
            crit.sortBy = sortBy;
            open(++tag, crit);
        }
        std::vector<Step> steps;
        auto change = [&](size_t i, const std::function<void(Target&)>& how) {
            const Target was = stored(lines[i]);
            Target now = was;
            how(now);
            heard.clear();
            TargUpdated(was, now, int32_t(lines[i]), idOf(lines[i]), nullptr, nullptr,
                        kNotificationSourceLocal, nullptr);
            Step& s = steps.emplace_back();
            s.heard = heard;
            for (const auto& list : lists) {
                QByteArray bytes;
                for (uint32_t e = 0; e < list->count; ++e) {
                    bytes.append(reinterpret_cast<const char*>(list->itemBytes(e)), list->itemSize);
                    if (const uint8_t* key =
                            list->keyed() ? list->keyRecord(list->item(e).sortKey()) : nullptr)
                        bytes.append(reinterpret_cast<const char*>(key), list->keySize);
                }
                s.elements.push_back(bytes);
            }
        };
        change(1, [](Target& t) { t.cleared = 1; });
        change(2, [](Target& t) { t.memo = QStringLiteral("changed"); });
        change(0, [](Target& t) { t.amount = Money(-150); });
        change(3, [](Target& t) { t.date = DateType(5, 4, 124); });
        change(4, [](Target& t) { t.accnt = 11; });
        change(1, [](Target& t) { t.cleared = 0; });
        change(2, [](Target& t) { t.cleared = 2; });
        change(0, [](Target& t) { t.toPrint = true; });
        change(2, [](Target& t) { t.document = QStringLiteral("1001"); });
        change(0, [](Target& t) { t.cleared = 1; });
        lists.clear();
        return steps;
    };
    const std::vector<Step> taken = run(false);
    const std::vector<Step> kept = run(true);
    ASSERT_EQ(taken.size(), kept.size());
    for (size_t i = 0; i < taken.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(taken[i].heard, kept[i].heard);
        EXPECT_EQ(taken[i].elements, kept[i].elements);
        EXPECT_FALSE(kept[i].heard.empty());
    }
}

// The document order's key record holds the document as at most 11 bytes of UTF-8, never cut inside a
// character; plain ASCII takes the short way and must give the bytes the character-by-character way does.
TEST_F(UpkeepTest, TheDocumentKeyHoldsTheDocumentAsTheCharacterWayDoes) {
    auto characterWay = [](const QString& document) {
        QByteArray bytes;
        for (QChar c : document.left(11)) {
            const QByteArray next = bytes + QString(c).toUtf8();
            if (next.size() > 11)
                break;
            bytes = next;
        }
        bytes.resize(12, '\0');
        return bytes;
    };
    TCritType crit = plainCrit();
    crit.sortBy = 4;
    TxList& list = open(1, crit);
    const QString cases[] = {QString(),
                             QStringLiteral("1001"),
                             QStringLiteral("ABCDEFGHIJK"),
                             QStringLiteral("ABCDEFGHIJKLMNOP"),
                             QString(QChar(0)) + QStringLiteral("7"),
                             QStringLiteral("\u00e9t\u00e9 2024"),
                             QStringLiteral("ABCDEFGHIJ\u00e9"),
                             QStringLiteral("\U0001F600\U0001F600\U0001F600"),
                             QString(QChar(0xD800)) + QStringLiteral("12")};
    for (const QString& document : cases) {
        SCOPED_TRACE(document.toStdString());
        Target line;
        line.document = document;
        uint32_t key = 0;
        ASSERT_TRUE(BuildTSortKey(key, line, nullptr, list, -1));
        const QByteArray held(reinterpret_cast<const char*>(list.keyRecord(key)) + 1, 12);
        EXPECT_EQ(held, characterWay(document));
    }
}

TEST_F(UpkeepTest, RegistryOrderLocksAndUnsavedFormsAgainstRemoteChanges) {
    check(5, 100);
    TxList& first = open(1);
    TxList& locked = open(2);
    TxList& second = open(3);
    TxListLock(&locked);
    const uint32_t c = check(7, 300);
    TargAdded(stored(c), int32_t(c), idOf(c), kNotificationSourceLocal);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].tag, 1);
    EXPECT_EQ(heard[1].tag, 3);
    EXPECT_EQ(locked.count, 1u);
    EXPECT_EQ(first.count, 2u);

    // The second list's window has unsaved edits: another user's change passes it by, not ours.
    const int window = 0;
    second.window = &window;
    SetTxListFormDirtyHook([&](const void* w) { return w == &window; });
    heard.clear();
    const uint32_t d = check(8, 400);
    TargAdded(stored(d), int32_t(d), idOf(d), kNotificationSourceRemote);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].tag, 1);
    EXPECT_EQ(second.count, 2u);
    heard.clear();
    const uint32_t e = check(9, 500);
    TargAdded(stored(e), int32_t(e), idOf(e), kNotificationSourceLocal);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(second.count, 3u);

    // Only the list named is told.
    heard.clear();
    Target now = stored(e);
    now.date = DateType(1, 4, 124);
    TargUpdated(stored(e), now, int32_t(e), idOf(e), nullptr, nullptr, kNotificationSourceLocal, &second);
    EXPECT_EQ(heard, (std::vector<Heard>{{3, kTxListMsgUpdate, int32_t(e), 2, 0}}));
}

TEST_F(UpkeepTest, AnOwnerClosingListsWhileToldStopsNothing) {
    TxList& a = open(1);
    TxList& b = open(2);
    a.notifyProc = [&](TxList&, int16_t message, TxUpdate*, int32_t) {
        heard.push_back({1, message, 0, 0, 0});
        lists.erase(lists.begin() + 1); // b
        lists.erase(lists.begin());     // a itself
        return 1;
    };
    (void)b;
    const uint32_t c = check(7, 300);
    TargAdded(stored(c), int32_t(c), idOf(c), kNotificationSourceLocal);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_TRUE(TxListRegistry().empty());
}

TEST_F(UpkeepTest, OpenAsOfListsWaitForTheEndOfALinkBatch) {
    check(5, 100);
    TxList& open1 = open(1);
    open1.tcrit->paidFilter = 1;
    open1.tcrit->hasOpenAsOf = true;
    TxList& plain = open(2);
    auto countOf = [](const TxList* l) {
        for (const TxListHolder& h : TxListRegistry()) {
            if (h.hTxList == l) {
                return h.linkRegenMsgCount;
            }
        }
        return int16_t(-99);
    };

    post(u"NOTIFY_TRANSLINKCHANGESTART");
    post(u"NOTIFY_TRANSLINKCHANGESTART");
    EXPECT_EQ(countOf(&open1), 2);
    EXPECT_EQ(countOf(&plain), 0);
    const uint32_t c = check(7, 300);
    TargAdded(stored(c), int32_t(c), idOf(c), kNotificationSourceLocal);
    EXPECT_EQ(heard, (std::vector<Heard>{{2, kTxListMsgAdd, int32_t(c), 0, 1}}));
    EXPECT_TRUE(open1.needsRegen);
    heard.clear();
    post(u"NOTIFY_TRANSLINKCHANGESTOP");
    EXPECT_TRUE(heard.empty());
    post(u"NOTIFY_TRANSLINKCHANGESTOP");
    EXPECT_EQ(heard, (std::vector<Heard>{{1, kTxListMsgRegen, 0, 0, 0}}));
    EXPECT_FALSE(open1.needsRegen);
    EXPECT_FALSE(open1.inLinkChange);

    // A STOP without a START leaves the count at 0.
    heard.clear();
    post(u"NOTIFY_TRANSLINKCHANGESTOP");
    EXPECT_EQ(countOf(&open1), 0);
    EXPECT_TRUE(heard.empty());

    // A transaction's links changed: the rebuild comes then, and not again at the STOP.
    post(u"NOTIFY_TRANSLINKCHANGESTART");
    const uint32_t d = check(8, 300);
    TargAdded(stored(d), int32_t(d), idOf(d), kNotificationSourceLocal);
    heard.clear();
    post(u"NOTIFY_TRANSLINKCHANGED");
    EXPECT_EQ(heard, (std::vector<Heard>{{1, kTxListMsgRegen, 0, 0, 0}}));
    post(u"NOTIFY_TRANSLINKCHANGESTOP");
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(UpkeepTest, ListsThatRebuildInsteadOfFollowing) {
    check(5, 100);
    // A cash-basis list keeps its lines through its filter: every line change asks for a rebuild.
    int filtered = 0;
    TxList& cash = open(
        1, plainCrit(),
        [&](TxList&, int16_t message, TxUpdate*, int32_t) {
            filtered += message == kTxListMsgRegen;
            return 0;
        },
        TxListFilterKind::CashBasis);
    // A list whose criteria depend on the kind of an item.
    TCritType byKind = plainCrit();
    byKind.itemCrit.crit = 1;
    TxList& kinds = open(2, byKind);
    // A report filtered by tax line, and one by 1099 category.
    TCritType byTaxLine = plainCrit();
    byTaxLine.taxLine = 120;
    open(3, byTaxLine);
    TCritType by1099 = plainCrit();
    by1099.category1099 = 4;
    open(4, by1099);

    const uint32_t c = check(7, 300);
    TargAdded(stored(c), int32_t(c), idOf(c), kNotificationSourceLocal);
    Target now = stored(c);
    now.date = DateType(9, 4, 124);
    TargUpdated(stored(c), now, int32_t(c), idOf(c), nullptr, nullptr, kNotificationSourceLocal, &cash);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), Heard{1, kTxListMsgRegen, 0, 0, 0}), 2);

    // An item became of the kind the criteria test: the list is not followed again, only rebuilt once
    // the transaction is told.
    auto change = std::make_shared<EdListChangeNotify>();
    change->oldView = 1;
    change->newView = 2;
    post(u"NOTIFY_EDLISTCHANGED", NoticeValue(EdListNoticeValue(2, kItemsListID)),
         NoticeValue::holding(change));
    EXPECT_EQ(kinds.itemKindChanged, 1);
    heard.clear();
    const uint32_t d = check(8, 300, nullptr, 1);
    TargAdded(stored(d), int32_t(d), idOf(d), kNotificationSourceLocal);
    EXPECT_TRUE(std::none_of(heard.begin(), heard.end(), [](const Heard& h) { return h.tag == 2; }));
    EXPECT_TRUE(kinds.needsRegen);
    heard.clear();
    post(u"NOTIFY_TRANSADDED");
    EXPECT_EQ(heard, (std::vector<Heard>{{2, kTxListMsgRegen, 0, 0, 0}}));

    heard.clear();
    post(u"NOTIFY_SCDTABLECHANGED");
    post(u"NOTIFY_1099CATEGORYCHANGED");
    EXPECT_EQ(heard, (std::vector<Heard>{{3, kTxListMsgRegen, 0, 0, 0}, {4, kTxListMsgRegen, 0, 0, 0}}));
    EXPECT_EQ(filtered, 0);
}

TEST_F(UpkeepTest, ALinkBringsItsLineIntoAListOfLinkedLines) {
    std::vector<uint32_t> invoice, payment;
    const uint32_t invoiceMaster = put(4, DateType(5, 4, 124), {{2, 1000, 1}, {3, -1000, 1}}, &invoice);
    const uint32_t paymentMaster = put(6, DateType(9, 4, 124), {{8, 400, 1}, {2, -400, 1}}, &payment);
    TCritType crit;
    crit.accntCrit.crit = 12; // no line passes by itself
    crit.linkMaster = invoiceMaster;
    crit.linkTypes = kAllLinkTypes;
    TxList& linked = open(1, crit);
    EXPECT_EQ(linked.count, 0u);

    Link link;
    link.tOne = payment[1];
    link.tTwo = invoice[0];
    link.mOne = paymentMaster;
    link.mTwo = invoiceMaster;
    link.type = 1;
    link.direct = true;
    link.isDirty = true;
    LinkList stored = {std::make_shared<Link>(link)};
    ASSERT_TRUE(RecordLinks(*edit, stored));
    link = *stored[0];
    LinkAdded(link, kNotificationSourceLocal);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].message, kTxListMsgAdd);
    EXPECT_EQ(heard[0].recNum, int32_t(payment[1]));
    EXPECT_EQ(order(linked), (std::vector<uint32_t>{payment[1]}));
    EXPECT_TRUE(TargInCritByLinks(*edit, payment[1], crit, &link, nullptr));
    EXPECT_FALSE(TargInCritByLinks(*edit, invoice[1], crit, &link, nullptr));

    // Removed again: the line leaves.
    heard.clear();
    RemoveLink(*edit, *stored[0]);
    LinkRemoved(link, kNotificationSourceLocal);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].message, kTxListMsgRemove);
    EXPECT_EQ(linked.count, 0u);

    // A link whose line is gone is not followed: the owner rebuilds the list.
    heard.clear();
    Link lost = link;
    lost.tOne = 987654;
    LinkAdded(lost, kNotificationSourceLocal);
    EXPECT_EQ(heard, (std::vector<Heard>{{1, kTxListMsgRegen, 0, 0, 0}}));
}

} // namespace
