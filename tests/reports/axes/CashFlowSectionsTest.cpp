/*
 * Checks which cash-flow section an account belongs to and how that assignment is stored. Tests
 * write accounts to the store, rebuild the lists with loadLists() and only then let a manager read
 * its sections, since the manager works from the loaded lists. Stored forms are checked by writing
 * and rereading them and by feeding in buffers made by hand, some of them damaged. Section indexes
 * count from 0, while the default section ids run from 1 to 4.
 */
#include "reports/axes/CashFlowSections.h"
#include "../../lists/CompanyListFixture.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"

#include <gtest/gtest.h>

namespace {

// A tagged buffer written by hand: records of 16-bit values, little- or big-endian.
struct Buffer {
    // The fourth word is a placeholder: bytes() replaces it with the length of the whole buffer in
    // bytes.
    std::vector<uint16_t> words{261, 10, 1, 0, 0};
    // Each record is four header words and its data, with the data length given in bytes:
    // record(2, 1, {1, 0}) appends 1797, 2, 4, 1, 1, 0.
    void record(uint16_t tag, uint16_t version, std::vector<uint16_t> data) {
        words.insert(words.end(), {1797, tag, uint16_t(data.size() * 2), version});
        words.insert(words.end(), data.begin(), data.end());
    }
    std::vector<uint8_t> bytes(bool big) const {
        // The length is set in a copy, so one Buffer can be written out repeatedly and in either
        // order. A buffer with one single-value record has 5 + 5 words and gets length 20.
        std::vector<uint16_t> w = words;
        w[3] = uint16_t(w.size() * 2);
        std::vector<uint8_t> out;
        for (uint16_t v : w) {
            out.push_back(uint8_t(big ? v >> 8 : v & 0xFF));
            out.push_back(uint8_t(big ? v & 0xFF : v >> 8));
        }
        return out;
    }
};

class CashFlowSectionsTest : public CompanyListsFixture {
protected:
    void SetUp() override {
        CompanyListsFixture::SetUp();
        EdListRegisterMaker(kAccntsListID, [] { return std::make_unique<TestAccountList>(); });
        // The shared manager is dropped before and after each test, so that no sections carry over
        // from one company to the next.
        TCashFlowManagerType::DiscardManager();
    }
    void TearDown() override {
        TCashFlowManagerType::DiscardManager();
        CompanyListsFixture::TearDown();
    }
    // Writes one account in a transaction of its own. Using a record number again replaces that
    // account, which is how a test renames one. The loaded lists don't follow until loadLists() is
    // called.
    void writeAccount(int16_t recNum, int16_t type, const char* name, uint8_t special = 0) {
        Accnt r;
        r.recNum = recNum;
        r.type = type;
        r.name = QString::fromLatin1(name);
        r.special = special;
        TFConnection& c = doc->connection();
        ASSERT_TRUE(BeginTransaction(c));
        ASSERT_EQ(DBWriteRecord(c, cAccountsTableID, uint32_t(recNum), r, QStringLiteral("recNum")), 1);
        ASSERT_FALSE(EndTransaction(c, true).isSet());
    }
    // Account n has type n - 1 (0-15), named so that the list keeps that order; 17 is the undeposited
    // funds.
    void chart() {
        for (int16_t t = 0; t <= 15; ++t)
            writeAccount(int16_t(t + 1), t, qPrintable(QStringLiteral("M%1").arg(t)));
        writeAccount(17, 2, "Undeposited", 5);
    }
    // Drops the lists and builds them again from the store. Call it after accounts are written or
    // deleted and before fresh().
    void loadLists() {
        FreeEdlistsForDocument(EdListDocumentTable());
        ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
    }
    std::unique_ptr<TCashFlowManagerType> fresh() {
        auto m = std::make_unique<TCashFlowManagerType>();
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(m->m_ReadSectionList(&doc->connection(), true));
        return m;
    }
};

TEST_F(CashFlowSectionsTest, EveryAccountTypeHasItsDefaultSection) {
    chart();
    loadLists();
    auto m = fresh();
    // Indexed by account type, giving the section id: type 4, which is account 5, belongs to
    // section 2.
    const uint16_t byType[16] = {4, 1, 1, 2, 2, 1, 1, 1, 3, 3, 4, 4, 4, 4, 4, 4};
    for (int16_t t = 0; t <= 15; ++t)
        EXPECT_EQ(m->m_GetSectionIDByAccnt(int16_t(t + 1)), byType[t]) << t;
    EXPECT_EQ(m->m_GetSectionIDByAccnt(17), kCashFlowNoSection);
    EXPECT_TRUE(m->noIncomeAccntsInSections());
    EXPECT_FALSE(m->m_HaveSectionsChanged());
    EXPECT_EQ(m->m_GetSection(0).m_Name, QStringLiteral("Operating Activities"));
    // Sixteen accounts stored (the undeposited funds never): 68 + 12 each.
    EXPECT_EQ(m->m_SectionBytes().size(), 68u + 12u * 16u);
    // Account 11 has type 10 and was in section 4 by default. Once it moves to operating,
    // noIncomeAccntsInSections() no longer holds; an unknown section id such as 9 is refused.
    EXPECT_TRUE(m->m_AddAccountToSection(11, 0, kCashFlowOperating));
    EXPECT_FALSE(m->noIncomeAccntsInSections());
    EXPECT_FALSE(m->m_AddAccountToSection(11, 0, 9));
}

// The cash-flow lists' in-use flags answer as the sections do; none are made while no income or expense
// account is in a section, and a change of the assignment drops them.
TEST_F(CashFlowSectionsTest, InUseFlagsAnswerAsTheSections) {
    chart();
    loadLists();
    auto m = fresh();
    m->m_MakeAccntInUseList();
    EXPECT_FALSE(m->m_pAccntInUseList());
    ASSERT_TRUE(m->m_AddAccountToSection(11, 0, kCashFlowOperating));
    m->m_MakeAccntInUseList();
    const TCashFlowAccntListType* inUse = m->m_pAccntInUseList();
    ASSERT_TRUE(inUse);
    EXPECT_EQ(inUse->size(), 17);
    // The range goes past both ends of the 17 accounts, so numbers without an account must get the
    // same answer from both sides too.
    for (int16_t a = -1; a <= 20; ++a)
        EXPECT_EQ(inUse->GetCFAccntIsInUse(a) != 0, m->m_AccountIsInUse(a)) << a;
    EXPECT_TRUE(inUse->GetCFAccntIsInUse(11));
    EXPECT_FALSE(inUse->GetCFAccntIsInUse(1));
    // This drops the list that inUse points to, so inUse must not be read from here on.
    ASSERT_TRUE(m->m_AddAccountToSection(12, 0, kCashFlowOperating));
    EXPECT_FALSE(m->m_pAccntInUseList());
}

// Entries read by number and found by account, a stale one too (its account deleted); section names.
TEST_F(CashFlowSectionsTest, EntriesByNumberAndByAccount) {
    chart();
    loadLists();
    auto m = fresh();
    TCashFlowSectionAccountType e;
    // The result is the entry's position within section 0, or -1 when the account isn't there, as
    // for section 1 below.
    const int payables = m->m_GetSectionAccountByRecNum(&e, 0, 6);
    ASSERT_GE(payables, 0);
    EXPECT_EQ(e, (TCashFlowSectionAccountType{6, 0}));
    ASSERT_TRUE(m->m_GetSectionAccount(&e, 0, unsigned(payables)));
    EXPECT_EQ(e.recNum, 6);
    EXPECT_FALSE(m->m_GetSectionAccount(&e, 0, 99));
    // There are four sections, so index 4 is out of range.
    EXPECT_FALSE(m->m_GetSectionAccount(&e, 4, 0));
    EXPECT_EQ(m->m_GetSectionAccountByRecNum(&e, 1, 6), -1);
    ASSERT_FALSE(DBDeleteRecords(doc->connection(), cAccountsTableID,
                                 store::Predicate::format(QStringLiteral("recNum == %d"), {qint64(6)}))
                     .isSet());
    loadLists();
    // The manager hasn't reread its sections: the deleted account no longer has a section, yet its
    // entry keeps its place in the list. A null entry pointer is allowed when only the position is
    // wanted.
    EXPECT_EQ(m->m_GetSectionIDByAccnt(6), kCashFlowNoSection);
    EXPECT_EQ(m->m_GetSectionAccountByRecNum(nullptr, 0, 6), payables);

    EXPECT_TRUE(m->m_AddSection(9, QString(50, QLatin1Char('x')), 2));
    EXPECT_EQ(m->m_GetSection(2).m_id, 9);
    // The 50 characters are cut to 40. The second call, which repeats id 9, is refused.
    EXPECT_EQ(m->m_GetSection(2).m_Name.size(), 40);
    EXPECT_FALSE(m->m_AddSection(9, QStringLiteral("Excluded"), 3));
}

TEST_F(CashFlowSectionsTest, FourEmptyListsAre68Bytes) {
    ASSERT_FALSE(DBDeleteRecords(doc->connection(), cAccountsTableID,
                                 store::Predicate::format(QStringLiteral("recNum > %d"), {qint64(0)}))
                     .isSet());
    loadLists();
    TCashFlowManagerType m;
    ASSERT_TRUE(m.m_ReadSectionList(&doc->connection(), true));
    EXPECT_EQ(m.m_SectionBytes().size(), 68u);
}

TEST_F(CashFlowSectionsTest, StoredSectionsFollowAccountsByRecordNumber) {
    chart();
    writeAccount(20, 12, "Rent");
    loadLists();
    {
        auto m = fresh();
        // Rent moved to investing, stored.
        TCashFlowSectionType investing = m->m_GetSection(1);
        // This changes a copy; the manager sees the added account only after m_SetSection().
        investing.m_Accounts.push_back({20, 0});
        m->m_SetSection(investing, 1);
        ASSERT_TRUE(m->m_WriteSectionList(doc->connection()));
        EXPECT_FALSE(m->m_HaveSectionsChanged());
    }
    // An expense that sorts before Rent, and Rent renamed: every account stays where it was; the new one
    // is defaulted without the stored form changing.
    writeAccount(21, 12, "Advertising");
    writeAccount(20, 12, "Zoning fees");
    loadLists();
    // The stored bytes are taken before and after a manager reads them, to show that giving
    // account 21 a default section writes nothing back.
    const auto before = ReadBLOB(doc->connection(), QStringLiteral("blobs"), 75u, QStringLiteral("recNum"),
                                 QStringLiteral("blobData"));
    auto m = fresh();
    EXPECT_EQ(m->m_GetSectionIDByAccnt(20), kCashFlowInvesting);
    EXPECT_EQ(m->m_GetSectionIDByAccnt(21), kCashFlowExcluded);
    EXPECT_EQ(m->m_GetSectionIDByAccnt(9), kCashFlowFinancing);
    EXPECT_FALSE(m->m_HaveSectionsChanged());
    const auto after = ReadBLOB(doc->connection(), QStringLiteral("blobs"), 75u, QStringLiteral("recNum"),
                                QStringLiteral("blobData"));
    // Both blobs must exist before they are dereferenced in the comparison.
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->data(), after->data());
}

TEST_F(CashFlowSectionsTest, StoredFormsOfEitherOrderAndVersion) {
    chart();
    loadLists();
    // Version 1 keeps main-index positions: position 2 is account 2 (receivables) here, put in financing.
    for (bool big : {false, true}) {
        Buffer b;
        // The tag 1 record gives the number of lists. Each tag 2 record holds a section id and its
        // number of accounts, and is followed by one tag 3 record per account. Here only list 3
        // has an account, at position 2.
        b.record(1, 1, {4});
        b.record(2, 1, {1, 0});
        b.record(2, 1, {2, 0});
        b.record(2, 1, {3, 1});
        b.record(3, 1, {2, 0});
        b.record(2, 1, {4, 0});
        TCashFlowManagerType m;
        ASSERT_TRUE(m.m_ReadSectionResource());
        const std::vector<uint8_t> bytes = b.bytes(big);
        EXPECT_TRUE(m.m_ReadSectionsFrom(bytes.data(), bytes.size())) << big;
        EXPECT_EQ(m.m_GetSectionIDByAccnt(2), kCashFlowFinancing) << big;
    }
    // Our own form reads back the same.
    auto written = fresh();
    // Account 13 is moved away from its default section, so the comparison would fail if reading
    // back merely gave the defaults.
    ASSERT_TRUE(written->m_AddAccountToSection(13, 0, kCashFlowInvesting));
    const std::vector<uint8_t> own = written->m_SectionBytes();
    TCashFlowManagerType back;
    ASSERT_TRUE(back.m_ReadSectionResource());
    ASSERT_TRUE(back.m_ReadSectionsFrom(own.data(), own.size()));
    for (int16_t a = 1; a <= 17; ++a)
        EXPECT_EQ(back.m_GetSectionIDByAccnt(a), written->m_GetSectionIDByAccnt(a)) << a;

    // Damaged forms stop with what was read.
    const struct {
        const char* what;
        std::function<void(Buffer&)> make;
    } damaged[] = {
        {"wrong first tag", [](Buffer& b) { b.record(2, 1, {4}); }},
        {"version 0", [](Buffer& b) { b.record(1, 0, {4}); }},
        {"short",
         [](Buffer& b) {
             b.record(1, 1, {4});
             // List 1 claims two accounts, but only one account record follows.
             b.record(2, 1, {1, 2});
             b.record(3, 1, {2, 0});
         }},
        {"five lists",
         [](Buffer& b) {
             b.record(1, 1, {5});
             // Five lists are announced, and list 1 claims an account although the next record is
             // another list.
             for (uint16_t id = 1; id <= 5; ++id)
                 b.record(2, 1, {id, uint16_t(id == 1 ? 1 : 0)});
         }},
    };
    for (const auto& d : damaged) {
        Buffer b;
        d.make(b);
        const std::vector<uint8_t> bytes = b.bytes(false);
        TCashFlowManagerType m;
        ASSERT_TRUE(m.m_ReadSectionResource());
        EXPECT_FALSE(m.m_ReadSectionsFrom(bytes.data(), bytes.size())) << d.what;
    }
    Buffer shortOne;
    shortOne.record(1, 1, {4});
    shortOne.record(2, 1, {1, 2});
    shortOne.record(3, 1, {2, 0});
    TCashFlowManagerType kept;
    ASSERT_TRUE(kept.m_ReadSectionResource());
    const std::vector<uint8_t> bytes = shortOne.bytes(false);
    // The result was checked in the loop above. What counts here is that the account read before
    // the data ran out still has its section.
    kept.m_ReadSectionsFrom(bytes.data(), bytes.size());
    EXPECT_EQ(kept.m_GetSectionIDByAccnt(2), kCashFlowOperating);
}

} // namespace
