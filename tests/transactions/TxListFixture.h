/*
 * Extends the recording company with what tests of transaction criteria need: a sub-account,
 * another bank account and lists that report a fixed number of filter choices. Since the base
 * setup has already loaded its lists, the new accounts are saved and the lists are then freed and
 * made again from the same store. Tests write transactions with put, which sets more line fields
 * than the base's helper, and join them with writeLink inside a transaction they open themselves.
 */
#pragma once
// The recording company with the criteria's own facts added: account 11 a sub-account of the bank
// account 1, account 12 a second bank account, and lists that answer their number of built-in filter
// choices (accounts 40, names 7, items 11).

#include "RecordingFixture.h"

#include "transactions/engine/Links.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TCrit.h"

namespace txntest {

template <class Base, int Choices>
class WithChoices : public Base {
public:
    // Intercepts one message and answers the same number whatever the view; other messages go on
    // to the wrapped list with their arguments unchanged, so it otherwise behaves like the plain
    // small list.
    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override {
        if (message == kEdProcCritChoiceCount) {
            return Choices;
        }
        return Base::proc(view, message, p1, p2, p3);
    }
};

class CritTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        store::Context& c = *doc->managedObjectContext();
        // A parent of 0 means a top-level account: 11 gets a link to account 1 and subLevel 1,
        // while 12 gets neither.
        for (auto [recNum, type, parent] : {std::tuple{11, 0, 1}, {12, 0, 0}}) {
            store::ObjectPtr o = c.insert(QStringLiteral("accounts"));
            o->setValue(u"recNum", recNum);
            o->setValue(u"type", type);
            o->setValue(u"name", QStringLiteral("A%1").arg(recNum));
            if (parent) {
                o->setToOne(u"parentMO", RecNumToObject(QStringLiteral("accounts"), c, parent));
                o->setValue(u"subLevel", 1);
            }
        }
        // The save has to precede the reload, because the lists are built from the stored records
        // and would otherwise lack accounts 11 and 12.
        ASSERT_TRUE(c.save());
        reloadLists();
    }
    // The old lists are freed before the makers are replaced and new lists made. The list store
    // stays the same, so a test can call this again after saving further records.
    void reloadLists() {
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListForgetMakers();
        EdListRegisterMaker(kAccntsListID,
                            [] { return std::make_unique<WithChoices<MiniAccountList, 40>>(); });
        EdListRegisterMaker(kNamesListID, [] { return std::make_unique<WithChoices<MiniNameList, 7>>(); });
        EdListRegisterMaker(kItemsListID, [] { return std::make_unique<WithChoices<MiniItemList, 11>>(); });
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
    }

    // Fields are filled in order, so a test can stop after the last one it cares about: {2, 2000,
    // 1} is 20.00 on account 2 for name 1, with no item, cost, document, payment method or memo.
    struct LineShape {
        int16_t accnt;
        int64_t cents;
        int16_t name = 0;
        int16_t item = 0;
        int64_t cogs = 0;
        QString document = EmptyText();
        int16_t payMeth = 0;
        QString memo = EmptyText();
    };
    // Stores a transaction (line 0 the source line) as recording chains it, without balance effects;
    // answers the header number and the lines' numbers.
    uint32_t put(int16_t view, DateType date, const std::vector<LineShape>& lines,
                 std::vector<uint32_t>* numbers = nullptr, int32_t transNum = 0,
                 DateType headerDate = DateType()) {
        // The line numbers must exist before the writing starts, as each line stores its
        // successor's; at least one line is required.
        const uint32_t master = GetNextRecNum();
        std::vector<uint32_t> nums;
        for (size_t i = 0; i < lines.size(); ++i) {
            nums.push_back(GetNextRecNum());
        }
        EXPECT_TRUE(store::BeginTransaction(*edit));
        for (size_t i = 0; i < lines.size(); ++i) {
            Target line;
            line.view = view;
            line.date = date;
            line.isSource = i == 0;
            line.accnt = lines[i].accnt;
            line.name = lines[i].name;
            line.item = lines[i].item;
            line.siblingAccnt = i == 0 ? (lines.size() > 1 ? lines[1].accnt : int16_t(0)) : lines[0].accnt;
            // The name is carried one way only: the source line gets 0, the others get the source
            // line's name.
            line.siblingName = i == 0 ? int16_t(0) : lines[0].name;
            line.amount = Money(lines[i].cents);
            line.cogsAmount = Money(lines[i].cogs);
            line.document = lines[i].document;
            line.payMeth = lines[i].payMeth;
            line.memo = lines[i].memo;
            line.master = int32_t(master);
            line.nextTarg = i + 1 < lines.size() ? int32_t(nums[i + 1]) : 0;
            EXPECT_EQ(TargWrite(*edit, nums[i], line, false), nums[i]);
        }
        Master m;
        // A header date whose Get() is 0 counts as not given, and the header takes the lines'
        // date. Passing one lets a test store a header dated differently from its lines.
        m.date = headerDate.Get() != 0 ? headerDate : date;
        m.transNum = transNum;
        m.firstTarg = int32_t(nums[0]);
        EXPECT_TRUE(MasterWrite(*edit, master, m));
        EXPECT_FALSE(store::EndTransaction(*edit, true).isSet());
        if (numbers) {
            *numbers = nums;
        }
        return master;
    }

    // A link as recording stores it: the record and its mirror, each the other's sibling. The caller
    // holds the store transaction.
    void writeLink(uint32_t one, uint32_t two, int16_t type, int64_t cents, DateType date) {
        const uint32_t first = GetNextRecNum(), second = GetNextRecNum();
        Link l;
        l.type = type;
        l.amount = RecordAmounts::make(Money(cents));
        l.date = date.ToNormalizedNSDate();
        l.mOne = one;
        l.mTwo = two;
        l.sibling = second;
        l.tOneIsSource = true;
        EXPECT_TRUE(LinkWrite(*edit, first, l));
        // The same object is reused for the mirror: type, amount and date stay, while the ends,
        // the sibling and the source flag are turned round.
        l.mOne = two;
        l.mTwo = one;
        l.sibling = first;
        l.tOneIsSource = false;
        EXPECT_TRUE(LinkWrite(*edit, second, l));
    }
};

} // namespace txntest
