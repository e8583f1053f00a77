/*
 * Collects accounts, categories and transactions in a Builder, then lays them out as big-endian
 * bytes at offsets that depend on the file version. The adding calls hand out the numbers that
 * later calls and records refer to, so an account must be added before a transaction names it.
 * save() asks for both forks: dataFork() places account records first, then transactions, and
 * lastly the index that points back at them, while resources() packs the lists into index and
 * block resources. Building is const and works from the collected lists, so one builder can be
 * saved again after more additions.
 */
#pragma once

// Writes a personal-finance data file: the data fork (header, account directory, index header, account
// index, records, transfer index) and its resource fork as an AppleDouble companion, inside a
// "<name>.ZWPK/Contents/Data File" package; and the program's preferences file. Each account gets its
// transfer category; transfers are written on both sides; the running balance of each account is kept
// so tests can compare what the import stored.

#include "core/ResourceForkFixture.h"
#include "exchange/PersonalFinanceFile.h"
#include "exchange/PersonalFinanceSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pfbuilder {

using Bytes = std::vector<uint8_t>;

// Grows the buffer with zeros up to the byte, so a record can start empty and take its size from
// the highest offset written. Only the low eight bits of v are kept.
inline void put8(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 1)
        b.resize(at + 1, 0);
    b[at] = uint8_t(v);
}
// The high byte goes first, and the wider writers build on this: 0x1234 at 6 puts 0x12 in byte 6
// and 0x34 in byte 7.
inline void put16(Bytes& b, size_t at, uint32_t v) {
    put8(b, at, v >> 8);
    put8(b, at + 1, v);
}
// Drops the top eight bits, so a value has to fit 24 bits to survive; -1 is stored as FF FF FF.
inline void put24(Bytes& b, size_t at, uint32_t v) {
    put8(b, at, v >> 16);
    put16(b, at + 1, v);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v >> 16);
    put16(b, at + 2, v);
}
// Cuts the text to width bytes and adds a zero only when there is room left. A text that fills its
// field has no terminator, so the next field may follow directly: in the older memorized record a
// 55-byte memo at 65 ends at 119 and the split count starts at 120.
inline void putText(Bytes& b, size_t at, const std::string& s, size_t width) {
    const size_t n = std::min(s.size(), width);
    for (size_t i = 0; i < n; ++i)
        put8(b, at + i, uint8_t(s[i]));
    if (n < width)
        put8(b, at + n, 0);
}
// Year, month and day sit from high to low bits, so comparing two packed values as numbers
// compares the dates; dataFork() sorts by that. date(2026, 1, 15) gives 0x07EA010F.
inline uint32_t date(int y, int m, int d) {
    return uint32_t(y) << 16 | uint32_t(m) << 8 | uint32_t(d);
}

// One category line of a transaction. The memo is a 16-bit number, not text, and a memorized
// transaction does not write it.
struct Split {
    uint16_t category = 0;
    uint16_t clas = 0;
    uint16_t memo = 0;
    int32_t amount = 0;
};

// Type and number together are the key by which transactions find their account; the number alone
// repeats across types. An empty slot holds a place in the directory but gets no record.
struct Account {
    uint8_t type = 0;
    uint8_t number = 0;
    std::string name;
    uint16_t desc = 0;
    int32_t nextHand = 0;
    int32_t nextPrint = 0;
    uint16_t category = 0; // the transfer category, given by the builder
    int64_t balance = 0;   // cents, running
    bool emptySlot = false;
};

// The amount is not checked against the splits here; Builder::split() sums them first, and a
// hand-made transaction for raw() must bring matching values itself if it needs them.
struct Tx {
    uint8_t acctType = 0, acctNum = 0;
    uint8_t flags = 0;
    int32_t checkNum = 0;
    uint32_t date = pfbuilder::date(2026, 1, 15);
    int32_t amount = 0;
    std::string checkText;
    std::string payee;
    std::string memo;
    std::vector<Split> splits; // the first is the transaction's category
    uint8_t tag = 0;
    uint8_t action = 0;
    int32_t buySell = 0, xferAmt = 0, incAmt = 0;
    uint16_t xferCat = 0, xferClass = 0, incCat = 0, incClass = 0;
    std::array<uint16_t, 5> addr{};
    std::string invMemo;
    bool inIndex = true; // listed in its account's transfer index
};

// The number is overwritten by Builder::category(), so callers may pass 0. The account fields are
// filled by Builder::account() and stay 0 for income and expense categories.
struct Category {
    uint16_t number = 0;
    uint16_t parent = 0;
    uint8_t kind = 1; // 1 income, 2 expense, other: an account's transfer category
    std::string name, desc;
    uint8_t acctNum = 0, acctType = 0;
    uint16_t tax = 0;
};

struct Class {
    uint16_t number = 0, parent = 0;
    std::string name, desc;
};

struct Budget {
    uint8_t kind = 3;
    uint8_t flag13 = 1;
    uint16_t category = 0;
    std::array<int32_t, 12> months{};
};

struct MemTx {
    uint16_t number = 0; // given by the builder
    uint16_t sourceCat = 0;
    int32_t checkNum = 0;
    uint8_t flags = 1;
    uint16_t address = 0;
    std::string checkText, payee, memo;
    std::vector<Split> splits;
    int16_t lengthCut = 0; // bytes left off the record's end
    // Lays out the record for either layout. Scheduled transactions embed the same bytes, so a
    // change here alters both lists.
    Bytes bytes(bool older) const {
        Bytes b;
        // Where the splits begin, 64 bytes each. The newer layout starts them 4 bytes later: its
        // check text is 3 bytes longer, and the count sits at 124 instead of 120.
        const size_t base = older ? 122 : 126;
        put16(b, 2, number);
        put8(b, 5, 0xB5);
        put16(b, 6, sourceCat);
        put32(b, 8, uint32_t(checkNum));
        put8(b, 16, flags);
        put16(b, 18, address);
        putText(b, 20, checkText, older ? 5 : 8);
        putText(b, older ? 25 : 28, payee, 40);
        putText(b, older ? 65 : 68, memo, 55);
        put16(b, older ? 120 : 124, uint16_t(splits.size()));
        for (size_t i = 0; i < splits.size(); ++i) {
            const size_t at = base + 64 * i;
            put16(b, at, splits[i].category);
            put16(b, at + 2, splits[i].clas);
            put32(b, at + 60, uint32_t(splits[i].amount));
        }
        // The record is padded to at least 190 bytes before the cut. In the newer layout one split
        // gives 126 + 64 = 190 exactly; in the older one 122 + 64 = 186 is padded by 4; two splits
        // in the newer one give 254.
        b.resize(std::max<size_t>(base + 64 * splits.size(), 190) - size_t(lengthCut), 0);
        // Written after the resize, so the length word agrees with the shortened record when
        // lengthCut is set.
        put16(b, 0, uint16_t(b.size()));
        return b;
    }
};

struct Group {
    std::string name;
    uint16_t freqWord = 0;
    uint32_t next = 0;
    uint8_t day = 0, day2 = 0;
    std::vector<uint16_t> members;
};

// Holds its transaction by value. That copy is not entered in the memorized list, and its number
// stays as set here, 0 by default.
struct Scheduled {
    uint16_t freq = 0;
    uint32_t next = 0;
    uint16_t remaining = 0;
    uint16_t days = 0;
    uint8_t day = 0, day2 = 0;
    MemTx tx;
};

class Builder {
public:
    // Set this before building a fork: 12262 selects the older layout, and any other value the
    // newer one.
    uint16_t version = 12264;
    uint32_t modtime = 0x5A5A0101;
    std::string password;
    // Works as a minimum. With two accounts and a value of 5 the directory has five slots, the
    // last three unused; a value below the number of accounts has no effect.
    uint16_t maxaccts = 0; // 0: as many as the accounts
    // Keyed by resource type and id. An entry replaces the built resource with the same key, or is
    // added if there is none.
    std::map<std::pair<uint32_t, int16_t>, Bytes> extraResources;

    bool older() const { return version == 12262; }

    // An account with its transfer category; answers the category number.
    uint16_t account(uint8_t type, const std::string& name, int32_t nextHand = 0, int32_t nextPrint = 0) {
        // Numbers run from 1 within a type, one above the highest in use, so the first account of
        // another type is number 1 again.
        uint8_t number = 1;
        for (const Account& a : accounts_)
            if (a.type == type && !a.emptySlot)
                number = uint8_t(std::max<int>(number, a.number + 1));
        Account a;
        a.type = type;
        a.number = number;
        a.name = name;
        a.nextHand = nextHand;
        a.nextPrint = nextPrint;
        // The category carries the account's number and type while the account keeps the
        // category's number, so the two point at each other. Kind 0 marks it as neither income nor
        // expense.
        a.category = category({0, 0, 0, name, "", number, type, 0});
        accounts_.push_back(a);
        return a.category;
    }
    void emptySlot() {
        // Accounts added later move one slot down in the directory and the account index, but
        // their numbers do not change.
        Account a;
        a.emptySlot = true;
        accounts_.push_back(a);
    }
    uint16_t category(Category c) {
        // Numbers start at 4096 and follow the order of adding. addList() subtracts the same 4096
        // to choose a block, so the start must agree in both places.
        c.number = uint16_t(4096 + categories_.size());
        categories_.push_back(c);
        return c.number;
    }
    uint16_t income(const std::string& name, uint16_t parent = 0) {
        return category({0, parent, 1, name, "", 0, 0, 0});
    }
    uint16_t expense(const std::string& name, uint16_t parent = 0) {
        return category({0, parent, 2, name, "", 0, 0, 0});
    }
    // Places a category's record before another's in the list (numbers stay).
    void moveCategoryFirst(uint16_t number) {
        // The rotation keeps the order of the other categories. The number has to be one that
        // category() gave out. Index order then differs from number order, which the written list
        // shows.
        auto it = std::find_if(categories_.begin(), categories_.end(),
                               [&](const Category& c) { return c.number == number; });
        std::rotate(categories_.begin(), it, it + 1);
    }
    uint16_t addClass(const std::string& name, const std::string& desc = "", uint16_t parent = 0) {
        const auto n = uint16_t(4096 + classes_.size());
        classes_.push_back({n, parent, name, desc});
        return n;
    }
    void budget(const Budget& b) { budgets_.push_back(b); }
    uint16_t dict(const std::string& text) {
        // Strings follow one another; one never crosses into the next resource.
        const size_t len = std::min<size_t>(text.size(), 53) + 1;
        // The length counts the closing zero. With 280 as the next position and a length of 20,
        // 280 + 20 = 300 passes 292, so the text moves to position 292, the start of the second
        // resource.
        if (dictNext_ % 292 + len > 292)
            dictNext_ = (dictNext_ / 292 + 1) * 292;
        // Position 0 is never given out: the first text gets 1. Memo and description fields
        // default to 0, so that value stays free for no text.
        const uint16_t d = dictNext_ == 0 ? (dictNext_ = 1, uint16_t(1)) : uint16_t(dictNext_);
        // Cut to 53 bytes as in the length above, which leaves at least one zero byte before the
        // next text.
        dictTexts_[d] = text.substr(0, 53);
        dictNext_ = d + len;
        return d;
    }
    // The account's key and transfer category by name.
    const Account& acct(const std::string& name) const {
        // The name must belong to an account already added, since the result of the search is used
        // unchecked. Of two accounts with the same name the earlier one is found.
        return *std::find_if(accounts_.begin(), accounts_.end(),
                             [&](const Account& a) { return a.name == name; });
    }
    Account& acct(const std::string& name) {
        return *std::find_if(accounts_.begin(), accounts_.end(),
                             [&](const Account& a) { return a.name == name; });
    }
    int64_t balance(const std::string& name) const { return acct(name).balance; }

    // A register transaction of the account to a category (an income or expense one, or none).
    Tx& tx(const std::string& account, int32_t amount, uint16_t category, const std::string& payee = "",
           uint32_t day = pfbuilder::date(2026, 1, 15)) {
        // The returned reference points into the transaction list and may dangle once another
        // transaction is added, so finish editing it first. The balance takes the amount passed
        // here; changing the amount on the returned transaction later does not move it.
        const Account& a = acct(account);
        Tx t;
        t.acctType = a.type;
        t.acctNum = a.number;
        t.amount = amount;
        t.date = day;
        t.payee = payee;
        t.flags = 4; // cleared
        t.splits.push_back({category, 0, 0, amount});
        txs_.push_back(t);
        acct(account).balance += amount;
        return txs_.back();
    }
    // A transfer written on both sides; the first side moves `amount` into `from`.
    void transfer(const std::string& from, const std::string& to, int32_t amount,
                  uint32_t day = pfbuilder::date(2026, 1, 20), const std::string& payee = "Transfer") {
        // Each side carries the other account's transfer category. transfer("A", "B", -5000)
        // lowers A's balance by 5000 and raises B's by 5000, so the sum over both stays the same.
        tx(from, amount, acct(to).category, payee, day);
        tx(to, -amount, acct(from).category, payee, day);
    }
    // A split transaction: the splits give the amount.
    Tx& split(const std::string& account, const std::vector<Split>& splits, const std::string& payee = "",
              uint32_t day = pfbuilder::date(2026, 2, 1)) {
        // The list must not be empty, because its first category is used. Splits of -3000 and
        // -1500 give a transaction of -4500, and the flags become 4 | 0x20 = 0x24.
        int32_t sum = 0;
        for (const Split& s : splits)
            sum += s.amount;
        Tx& t = tx(account, sum, splits.front().category, payee, day);
        // Replaces the single split that tx() made from the total; keeping both would count the
        // amount twice.
        t.splits = splits;
        t.flags |= 0x20;
        return t;
    }
    // Adds a transaction to the file without changing the running balance (hand-made cases).
    Tx& raw(const Tx& t) {
        txs_.push_back(t);
        return txs_.back();
    }
    // Changes the expected balance without writing a transaction, the counterpart of raw().
    void balanceChange(const std::string& account, int64_t cents) { acct(account).balance += cents; }
    MemTx& memorized(MemTx m) {
        // Any number the caller set is replaced. The returned reference holds until the next
        // memorized transaction is added.
        m.number = uint16_t(4096 + memtx_.size());
        memtx_.push_back(m);
        return memtx_.back();
    }
    void group(const Group& g) { groups_.push_back(g); }
    void scheduled(const Scheduled& s) { scheduled_.push_back(s); }
    uint16_t address(const std::array<std::string, 5>& lines) {
        const auto n = uint16_t(4096 + addresses_.size());
        addresses_.push_back(lines);
        return n;
    }

    Bytes dataFork() const;
    Bytes resourceFork() const;
    std::vector<forkfixture::Res> resources() const;
    // Writes the package into the folder; answers its path.
    QString save(const QString& folder, const QString& name) const {
        const QString package = QDir(folder).filePath(name + QStringLiteral(".ZWPK"));
        const QString contents = package + QStringLiteral("/Contents");
        QDir().mkpath(contents);
        // The companion is written only if the data fork was, and a failure of either gives an
        // empty path, so a caller can test the result before using it.
        return write(contents + QStringLiteral("/Data File"), dataFork()) &&
                       write(contents + QStringLiteral("/._Data File"),
                             forkfixture::appleDouble(resourceFork()))
                   ? package
                   : QString();
    }
    static bool write(const QString& path, const Bytes& bytes) {
        QFile f(path);
        // A short write counts as a failure, not only a failed open. An existing file is replaced.
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) ==
                   qint64(bytes.size());
    }
    // The preferences file: 'GOPT' 128 and 'GROP' 128 as given.
    static bool savePreferences(const QString& path, const Bytes& gopt, const Bytes& grop) {
        std::vector<forkfixture::Res> res;
        // An empty argument leaves its resource out altogether instead of writing one of zero
        // length.
        if (!gopt.empty())
            res.push_back({exchange::PFType("GOPT"), 128, "", gopt});
        if (!grop.empty())
            res.push_back({exchange::PFType("GROP"), 128, "", grop});
        return write(path, forkfixture::fork(res));
    }

private:
    // Both sizes feed the offsets in dataFork(), and the type, serial and next fields sit near the
    // end of the record, so size and offsets have to change together.
    size_t recordSize() const { return older() ? 360 : 320; }
    size_t entrySize() const { return older() ? 30 : 32; }
    Bytes txRecord(const Tx& t, uint16_t serial, uint16_t next) const;
    Bytes list(uint32_t type, const std::vector<Bytes>& records, int perBlock) const;
    void addList(std::vector<forkfixture::Res>& res, uint32_t type, const std::vector<Bytes>& records) const;

    std::vector<Account> accounts_;
    std::vector<Tx> txs_;
    std::vector<Category> categories_;
    std::vector<Class> classes_;
    std::vector<Budget> budgets_;
    std::vector<MemTx> memtx_;
    std::vector<Group> groups_;
    std::vector<Scheduled> scheduled_;
    std::vector<std::array<std::string, 5>> addresses_;
    // Keyed by the position dict() returned; resources() derives the resource and the offset in it
    // from that key.
    std::map<uint16_t, std::string> dictTexts_;
    // The next free position, with 0 meaning that no text was stored yet.
    size_t dictNext_ = 0;
};

// Builds a main transaction record, with room for two splits only. The serial is the record's own
// number, and next names its first continuation or is 0xFFFF when there is none.
inline Bytes Builder::txRecord(const Tx& t, uint16_t serial, uint16_t next) const {
    Bytes r(recordSize(), 0);
    const bool o = older();
    put8(r, 0, t.flags);
    if (o)
        put24(r, 1, uint32_t(t.checkNum));
    else
        put32(r, 2, uint32_t(t.checkNum));
    // A transaction without splits is written with category, class, memo and amount 0.
    const Split first = t.splits.empty() ? Split{} : t.splits[0];
    put16(r, o ? 4 : 6, first.category);
    put16(r, o ? 6 : 8, first.clas);
    put32(r, o ? 16 : 18, t.date);
    put32(r, o ? 20 : 22, uint32_t(t.amount));
    put8(r, o ? 30 : 32, t.acctType);
    put8(r, o ? 31 : 33, t.acctNum);
    for (size_t i = 0; i < 5; ++i)
        put16(r, (o ? 32 : 34) + 2 * i, t.addr[i]);
    put16(r, o ? 44 : 46, first.memo);
    // A missing check text is filled with spaces over the full field, 5 or 8 of them, so no zero
    // is written.
    putText(r, o ? 46 : 48, t.checkText.empty() ? std::string(o ? 5 : 8, ' ') : t.checkText, o ? 5 : 8);
    putText(r, o ? 51 : 56, t.payee, 40);
    putText(r, o ? 91 : 96, t.memo, 55);
    put32(r, o ? 146 : 152, uint32_t(first.amount));
    if (t.splits.size() > 1) {
        put16(r, o ? 150 : 156, t.splits[1].category);
        put16(r, o ? 152 : 158, t.splits[1].clas);
        put16(r, o ? 154 : 160, t.splits[1].memo);
        put32(r, o ? 156 : 162, uint32_t(t.splits[1].amount));
    }
    put32(r, o ? 178 : 182, uint32_t(t.buySell));
    put32(r, o ? 182 : 186, uint32_t(t.xferAmt));
    put32(r, o ? 186 : 190, uint32_t(t.incAmt));
    put16(r, o ? 190 : 194, t.xferCat);
    put16(r, o ? 192 : 196, t.xferClass);
    put16(r, o ? 194 : 198, t.incCat);
    put16(r, o ? 196 : 200, t.incClass);
    put8(r, o ? 216 : 220, t.action);
    putText(r, o ? 217 : 221, t.invMemo, 55);
    put8(r, o ? 354 : 304, t.tag);
    // The record type: 1 for a transaction, against 3 for a split continuation and 4 for an
    // account in dataFork().
    put8(r, o ? 355 : 314, 1);
    put16(r, o ? 356 : 316, serial);
    put16(r, o ? 358 : 318, next);
    return r;
}

inline Bytes Builder::dataFork() const {
    const bool o = older();
    // The slot count, never below the number of accounts. Every offset between the header and the
    // records depends on it.
    const size_t m = std::max<size_t>(maxaccts, accounts_.size());
    const size_t R = recordSize(), E = entrySize();
    // Records: the account records, then each transaction followed by its split continuations.
    std::vector<Bytes> records;
    std::vector<uint16_t> accountRecord(accounts_.size(), 0);
    for (size_t i = 0; i < accounts_.size(); ++i) {
        const Account& a = accounts_[i];
        if (a.emptySlot)
            continue;
        // A record's number is its position in the list, so it is taken just before the record is
        // appended. The directory below looks it up by slot; empty slots keep 0.
        accountRecord[i] = uint16_t(records.size());
        Bytes r(R, 0);
        put8(r, o ? 30 : 32, a.type);
        put8(r, o ? 31 : 33, a.number);
        putText(r, o ? 32 : 34, a.name, 30);
        if (o) {
            put24(r, 72, uint32_t(a.nextHand));
            put24(r, 75, uint32_t(a.nextPrint));
        } else {
            put32(r, 74, uint32_t(a.nextHand));
            put32(r, 78, uint32_t(a.nextPrint));
        }
        put16(r, o ? 80 : 84, a.desc);
        put16(r, o ? 96 : 100, a.category);
        put8(r, o ? 355 : 314, 4);
        put16(r, o ? 356 : 316, uint16_t(records.size()));
        put16(r, o ? 358 : 318, 0xFFFF);
        records.push_back(std::move(r));
    }
    std::vector<size_t> txRecordNumber;
    for (const Tx& t : txs_) {
        // The splits beyond the second go into continuations of 11, rounded up: 3 splits give (1 +
        // 10) / 11 = 1, 13 give 21 / 11 = 1, and 14 give 22 / 11 = 2.
        const size_t extra = t.splits.size() > 2 ? (t.splits.size() - 2 + 10) / 11 : 0;
        const auto n = uint16_t(records.size());
        txRecordNumber.push_back(n);
        // The continuations are appended right after this record, so the first one's number is
        // known in advance as n + 1.
        records.push_back(txRecord(t, n, extra ? uint16_t(n + 1) : uint16_t(0xFFFF)));
        for (size_t c = 0; c < extra; ++c) {
            Bytes r(R, 0);
            for (size_t k = 0; k < 11; ++k) {
                // Skips the two splits in the main record and those of earlier continuations: the
                // second continuation starts at split 2 + 11 = 13, counted from 0.
                const size_t s = 2 + c * 11 + k;
                if (s >= t.splits.size())
                    break;
                const size_t at = (o ? 18 : 4) + 10 * k;
                put16(r, at, t.splits[s].category);
                put16(r, at + 2, t.splits[s].clas);
                put16(r, at + 4, t.splits[s].memo);
                put32(r, at + 6, uint32_t(t.splits[s].amount));
            }
            const auto cn = uint16_t(records.size());
            put8(r, o ? 355 : 314, 3);
            put16(r, o ? 356 : 316, cn);
            // Links to the following continuation; the last one ends the chain with 0xFFFF.
            put16(r, o ? 358 : 318, c + 1 < extra ? uint16_t(cn + 1) : uint16_t(0xFFFF));
            records.push_back(std::move(r));
        }
    }
    // The transfer index: each account's transactions by date.
    std::vector<Bytes> entries;
    // For each slot, where its run of index entries starts and how long it is. The runs follow one
    // another in slot order.
    std::vector<std::pair<uint16_t, uint16_t>> firstCount(accounts_.size(), {0, 0});
    for (size_t i = 0; i < accounts_.size(); ++i) {
        const Account& a = accounts_[i];
        std::vector<size_t> mine;
        for (size_t t = 0; t < txs_.size(); ++t)
            if (!a.emptySlot && txs_[t].acctType == a.type && txs_[t].acctNum == a.number && txs_[t].inIndex)
                mine.push_back(t);
        // Stable, so transactions of the same day stay in the order they were added.
        std::stable_sort(mine.begin(), mine.end(),
                         [&](size_t x, size_t y) { return txs_[x].date < txs_[y].date; });
        firstCount[i] = {uint16_t(entries.size()), uint16_t(mine.size())};
        for (size_t t : mine) {
            const Tx& x = txs_[t];
            Bytes e(E, 0);
            put8(e, 0, x.flags);
            if (o)
                put24(e, 1, uint32_t(x.checkNum));
            else
                put32(e, 2, uint32_t(x.checkNum));
            put16(e, o ? 4 : 6, x.splits.empty() ? 0 : x.splits[0].category);
            put16(e, o ? 6 : 8, x.splits.empty() ? 0 : x.splits[0].clas);
            put8(e, o ? 8 : 10, x.action);
            put32(e, o ? 16 : 18, x.date);
            put32(e, o ? 20 : 22, uint32_t(x.amount));
            // Points back at the main record. Continuations are not indexed; they are reached
            // through the record's next field.
            put16(e, o ? 24 : 26, uint16_t(txRecordNumber[t]));
            entries.push_back(std::move(e));
        }
    }
    Bytes f(202, 0);
    put32(f, 0, modtime);
    put16(f, 4, version);
    put16(f, 12, uint16_t(m));
    put32(f, 14, exchange::EncodePwd(QString::fromStdString(password)));
    put16(f, 190, uint16_t(records.size()));
    put32(f, 192, uint32_t(records.size()));
    for (size_t i = 0; i < m; ++i) {
        const bool filled = i < accounts_.size() && !accounts_[i].emptySlot;
        // A slot without an account has type 0xFF and zeros for its number and record.
        put8(f, 202 + 6 * i, filled ? accounts_[i].type : 0xFF);
        put8(f, 202 + 6 * i + 1, filled ? accounts_[i].number : 0);
        put16(f, 202 + 6 * i + 4, filled ? accountRecord[i] : 0);
    }
    // The index header follows the directory of 6 bytes per slot and is as long as one index
    // entry.
    const size_t ih = 202 + 6 * m;
    put32(f, ih, modtime);
    put8(f, ih + 4, 0x2F);
    put8(f, ih + 5, 0x53);
    const size_t ai = ih + E;
    // One entry more than there are slots: the last is never filled and closes the index with type
    // 0xFF.
    for (size_t i = 0; i < m + 1; ++i) {
        const bool filled = i < accounts_.size() && !accounts_[i].emptySlot;
        put8(f, ai + 6 * i, filled ? accounts_[i].type : 0xFF);
        put8(f, ai + 6 * i + 1, filled ? accounts_[i].number : 0);
        put16(f, ai + 6 * i + 2, filled ? firstCount[i].first : 0);
        put16(f, ai + 6 * i + 4, filled ? firstCount[i].second : 0);
    }
    // Equals 202 + 6m for header and directory, the index header, and 6(m + 1) for the account
    // index. With three slots that is 274 bytes in the older layout and 276 in the newer; the
    // records must start exactly there.
    f.resize(12 * m + (o ? 238 : 240), 0);
    for (const Bytes& r : records)
        f.insert(f.end(), r.begin(), r.end());
    for (const Bytes& e : entries)
        f.insert(f.end(), e.begin(), e.end());
    return f;
}

// Writes resource 128 as an index of the record numbers in list order, and the records themselves
// in blocks from 129 on. Each record must already hold its number, 4096 or higher, at byte 2.
inline void Builder::addList(std::vector<forkfixture::Res>& res, uint32_t type,
                             const std::vector<Bytes>& records) const {
    const int perBlock = exchange::PFLists::recordsPerBlock(type);
    Bytes index;
    put16(index, 0, uint16_t(records.size()));
    index.resize(8, 0);
    std::map<int, Bytes> blocks;
    for (const Bytes& r : records) {
        const uint16_t n = exchange::PFGet16(r, 2);
        // The current size is the write position, so each number is appended behind the 8-byte
        // head.
        put16(index, index.size(), n);
        // The block follows from the number, not the list position, so a category moved to the
        // front stays in its block. If a block held 10 records, number 4106 would go to block 1,
        // resource 130.
        Bytes& block = blocks[(n - 4096) / perBlock];
        block.insert(block.end(), r.begin(), r.end());
    }
    res.push_back({type, 128, "", index});
    for (auto& [b, bytes] : blocks)
        res.push_back({type, int16_t(129 + b), "", bytes});
}

inline std::vector<forkfixture::Res> Builder::resources() const {
    using exchange::PFType;
    std::vector<forkfixture::Res> res;
    Bytes dhdr(8, 0);
    put16(dhdr, 4, 0x2B88);
    res.push_back({PFType("DHDR"), 128, "", dhdr});
    std::map<int, Bytes> ditm;
    for (const auto& [d, text] : dictTexts_) {
        // Each resource holds 292 text bytes behind 2 leading ones. Position 300 falls in the
        // second, id 129, at byte 300 - 292 + 2 = 10.
        Bytes& r = ditm[d / 292];
        r.resize(294, 0);
        putText(r, size_t(d % 292) + 2, text, 53);
    }
    for (auto& [i, bytes] : ditm)
        res.push_back({PFType("DITM"), int16_t(128 + i), "", bytes});
    std::vector<Bytes> cats;
    for (const Category& c : categories_) {
        Bytes r;
        put16(r, 2, c.number);
        put8(r, 5, 0xB5);
        put16(r, 6, c.parent);
        put8(r, 8, c.kind);
        putText(r, 9, c.name, 32);
        putText(r, 42, c.desc, 30);
        put8(r, 97, c.acctNum);
        put8(r, 98, c.acctType);
        // The tax number takes the upper 12 bits: 5 is stored as 0x0050. This last write also
        // brings each category record to 102 bytes.
        put16(r, 100, uint32_t(c.tax) << 4);
        put16(r, 0, uint16_t(r.size()));
        cats.push_back(r);
    }
    // Written even when there are no categories, as an index with count 0; the lists below are
    // left out when empty.
    addList(res, PFType("MCAT"), cats);
    std::vector<Bytes> classes;
    for (const Class& c : classes_) {
        Bytes r;
        put16(r, 2, c.number);
        put8(r, 5, 0xB5);
        put16(r, 6, c.parent);
        putText(r, 9, c.name, 32);
        putText(r, 42, c.desc, 30);
        // The length varies with the description: an empty one ends the record at 43 bytes, one of
        // three letters at 46.
        put16(r, 0, uint16_t(r.size()));
        classes.push_back(r);
    }
    if (!classes.empty())
        addList(res, PFType("MCLS"), classes);
    std::vector<Bytes> budgets;
    for (size_t i = 0; i < budgets_.size(); ++i) {
        const Budget& b = budgets_[i];
        Bytes r(114, 0);
        put16(r, 0, 114);
        put16(r, 2, uint16_t(4096 + i));
        put8(r, 5, 0xB5);
        put8(r, 9, b.kind);
        put8(r, 13, b.flag13);
        put16(r, 56, b.category);
        for (size_t m = 0; m < 12; ++m)
            put32(r, 58 + 4 * m, uint32_t(b.months[m]));
        budgets.push_back(r);
    }
    if (!budgets.empty())
        addList(res, PFType("MHBD"), budgets);
    std::vector<Bytes> mem;
    for (const MemTx& m : memtx_)
        mem.push_back(m.bytes(older()));
    if (!mem.empty())
        addList(res, PFType("MMTX"), mem);
    std::vector<Bytes> groups;
    for (size_t i = 0; i < groups_.size(); ++i) {
        const Group& g = groups_[i];
        Bytes r(40, 0);
        put16(r, 2, uint16_t(4096 + i));
        put8(r, 5, 0xB5);
        putText(r, 6, g.name, 21);
        put16(r, 28, uint16_t(g.members.size()));
        put16(r, 30, g.freqWord);
        put32(r, 32, g.next);
        put8(r, 36, g.day);
        put8(r, 37, g.day2);
        // Members extend the record by 2 bytes each, so three of them give a length of 46.
        for (size_t k = 0; k < g.members.size(); ++k)
            put16(r, 40 + 2 * k, g.members[k]);
        put16(r, 0, uint16_t(r.size()));
        groups.push_back(r);
    }
    if (!groups.empty())
        addList(res, PFType("MGRP"), groups);
    std::vector<Bytes> sched;
    for (size_t i = 0; i < scheduled_.size(); ++i) {
        const Scheduled& s = scheduled_[i];
        // The fixed part before the embedded transaction. The older layout keeps the two day bytes
        // at 12 and 13, the newer one at 38 and 39, which makes it 4 bytes longer.
        const size_t at = older() ? 38 : 42;
        Bytes r(at, 0);
        put16(r, 2, uint16_t(4096 + i));
        put8(r, 5, 0xB5);
        put16(r, 6, s.freq);
        put32(r, 8, s.next);
        put16(r, 14, s.remaining);
        put16(r, 18, s.days);
        put8(r, older() ? 12 : 38, s.day);
        put8(r, older() ? 13 : 39, s.day2);
        // The embedded transaction keeps its own length word; the outer one, set after the
        // insertion, covers both parts.
        const Bytes inner = s.tx.bytes(older());
        r.insert(r.end(), inner.begin(), inner.end());
        put16(r, 0, uint16_t(r.size()));
        sched.push_back(r);
    }
    if (!sched.empty())
        addList(res, PFType("MSCD"), sched);
    std::vector<Bytes> addrs;
    for (size_t i = 0; i < addresses_.size(); ++i) {
        // Five lines of 55 bytes, 285 in all with the head. Text is cut at 54, so each line keeps
        // a closing zero.
        Bytes r(10 + 5 * 55, 0);
        put16(r, 0, uint16_t(r.size()));
        put16(r, 2, uint16_t(4096 + i));
        put8(r, 5, 0xB5);
        for (size_t k = 0; k < 5; ++k)
            putText(r, 10 + 55 * k, addresses_[i][k], 54);
        addrs.push_back(r);
    }
    if (!addrs.empty())
        addList(res, PFType("MADR"), addrs);
    // Runs after the regular lists are built, so a test can replace a finished index or block with
    // bytes of its own.
    for (const auto& extra : extraResources) {
        const auto& key = extra.first;
        auto it = std::find_if(res.begin(), res.end(), [&](const forkfixture::Res& r) {
            return r.type == key.first && r.id == key.second;
        });
        if (it != res.end())
            it->bytes = extra.second;
        else
            res.push_back({key.first, key.second, "", extra.second});
    }
    // The fork fixture wants each type's resources together.
    std::stable_sort(res.begin(), res.end(),
                     [](const forkfixture::Res& a, const forkfixture::Res& b) { return a.type < b.type; });
    return res;
}

inline Bytes Builder::resourceFork() const {
    return forkfixture::fork(resources());
}

} // namespace pfbuilder
