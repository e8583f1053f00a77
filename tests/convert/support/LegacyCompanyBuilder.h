#pragma once

// The company-wide records of an older file for the conversion tests, written on the program-wide handle
// the layer's builder leaves open: the four preference groups of a Mac file, the preference records of an
// other-platform file, its enciphered user records, and a whole small Mac company with its books.

#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyRecords.h"
#include "convert/legacy/LegacyUserRecords.h"
#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "core/values/BalValue.h"
#include "dict/gen/OldfilesLayouts.h"
#include "dict/gen/OtherprefsLayouts.h"
#include "dict/gen/PrefsLayouts.h"
#include "records/ByteOrder.h"
#include "records/DBBuf.h"

#include <QByteArray>

#include <QString>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace legacytest {

// A record's disk image of the layout, in the byte order, as record n of index 6.
template <class Record>
bool putSingleRecord(const DataDictInfo& layout, const Record& record, uint32_t recNum, int order) {
    std::vector<uint8_t> disk = layout.MemToDiskBytes(kHostByteOrder, order, &record);
    if (disk.empty())
        return false;
    NoFlipRecordBuffer buffer(disk.data(), uint16_t(disk.size()));
    return convert::DBRecord(convert::PDataFile(), 6, 0, recNum).Write(buffer);
}

struct MacPrefs {
    Pref1DiskType40 general{};
    Pref2DiskType40 reports{};
    Pref3DiskType40 payroll{};
    TEJDiskType40 time{};
};

inline bool putMacPrefs(const MacPrefs& p, int order) {
    return putSingleRecord(*Pref1DiskType40_DD(), p.general, 3, order) &&
           putSingleRecord(*Pref2DiskType40_DD(), p.reports, 4, order) &&
           putSingleRecord(*Pref3DiskType40_DD(), p.payroll, 7, order) &&
           putSingleRecord(*TEJDiskType40_DD(), p.time, 9, order);
}

struct WinPrefs {
    OtherPref1DiskType general{};
    OtherPref1DiskType32001 general32001{};
    OtherDynamicPrefsDiskType dynamic{};
    OtherPref2DiskType reports{};
    OtherPref3DiskType payroll{};
    OtherTEJDiskType time{};
    std::optional<OtherPref1UserDiskType> user;
};

inline bool putWinPrefs(const WinPrefs& p, int version, int order) {
    const bool general = version == 32001
                             ? putSingleRecord(*Pref1DiskType32001_DD(), p.general32001, 3, order)
                             : putSingleRecord(*Pref1DiskType_DD(), p.general, 3, order);
    if (!general || !putSingleRecord(*DynPrefsDataInfo_DD(), p.dynamic, 62, order) ||
        !putSingleRecord(*Pref2DiskType_DD(), p.reports, 4, order) ||
        !putSingleRecord(*Pref3DiskType_DD(), p.payroll, 7, order) ||
        !putSingleRecord(*TEJDiskType_DD(), p.time, 9, order))
        return false;
    if (!p.user)
        return true;
    std::vector<uint8_t> disk = Pref1UserDiskType_DD()->MemToDiskBytes(kHostByteOrder, order, &*p.user);
    NoFlipRecordBuffer buffer(disk.data(), uint16_t(disk.size()));
    return convert::DBRecord(convert::PDataFile(), 1, 33, 0).Write(buffer);
}

// A user record as the other edition keeps it: the digest of name and password, all rights, enciphered
// under the file's creation time. `obsolete` marks a record the edition no longer lists.
inline bool putWinUser(uint32_t recNum, const char* name, const QByteArray& password, uint32_t createTime,
                       int order, bool obsolete = false) {
    std::array<uint8_t, 20> hash{};
    if (!convert::HashTallyfoldPassword(QByteArray(name), password.left(16), &hash))
        return false;
    QByteArray bytes(98, '\0');
    bytes[0] = 7;
    std::memcpy(bytes.data() + 2, name, std::min<size_t>(std::strlen(name), 30));
    std::memcpy(bytes.data() + 32, hash.data(), hash.size());
    std::memset(bytes.data() + 62, 1, 34);
    bytes[96] = char(obsolete ? 1 : 0);
    bytes[97] = 1;
    uint8_t sum = 0;
    for (int k = 2; k < 98; ++k)
        sum = uint8_t(sum + uint8_t(bytes[k]));
    bytes[1] = char(sum);
    convert::SetCreateTime(createTime, order);
    if (!convert::PrepareToEncryptOrDecrypt(0))
        return false;
    convert::APrefUserCallback scramble;
    NoFlipRecordBuffer buffer(bytes.data(), uint16_t(bytes.size()));
    convert::DBRecord out(convert::PDataFile(), 1, 30, recNum);
    out.InstallCallbacks(&scramble);
    return out.Write(buffer);
}

// The preference records every converted file needs: a Mac file's four groups or an other-platform
// file's records, all as new.
inline bool putDefaultPrefs(int version, int order) {
    return version > 43 ? putWinPrefs(WinPrefs{}, version, order) : putMacPrefs(MacPrefs{}, order);
}

// ---- A whole Mac company: chart, customers with addresses, invoices and the payments made on them

// The chart's record numbers.
inline constexpr uint32_t kBookChecking = 1, kBookReceivables = 2, kBookUndeposited = 3, kBookSales = 4;

struct MacInvoice {
    uint32_t customer;
    int64_t cents;
    int64_t paidCents; // paid by one payment into undeposited funds; 0 for none
};

struct MacCompany {
    // Customer record numbers count from 1 in this order: name, street, town.
    std::vector<std::array<QString, 3>> customers = {
        {QStringLiteral("Abe's Diner"), QStringLiteral("12 Main Street"),
         QStringLiteral("Springfield, IL 62701")},
        {QStringLiteral("Blue Kiln Pottery"), QStringLiteral("400 Clay Road"),
         QStringLiteral("Shelbyville, IL 62565")},
        {QStringLiteral("Cedar Books"), QStringLiteral("9 Elm Court"), QStringLiteral("Ogden, IL 61859")}};
    std::vector<MacInvoice> invoices = {{1, 125000, 50000}, {2, 40000, 40000}, {3, 7525, 0}, {1, 2050, 0}};
};

// What the builder wrote, as the books should show it after a conversion.
struct MacBooks {
    std::map<uint32_t, int64_t> accountCents; // account record number -> balance
    std::map<uint32_t, int64_t> openCents;    // customer record number -> open invoices' balance
    std::map<uint32_t, int64_t> invoiceOpen;  // invoice document number -> its open balance
    int lines = 0;
    int transactions = 0;
    int links = 0;
    size_t customers() const { return openCents.size(); }
};

inline DollarType bookMoney(int64_t cents) {
    const int64_t a = std::llabs(cents);
    return DollarType(uint32_t(a / 100), uint8_t(a % 100), cents >= 0);
}

template <class Record>
bool putBookRecord(std::unique_ptr<DataListInfo> layout, Record& record, convert::DBRecord&& at) {
    convert::LegacyDataList list(std::move(layout));
    convert::CompressedRecordBuffer out(list, &record, convert::PDataFile());
    return at.Write(out);
}

// One transaction: its header, then its lines chained in order; the lines' record numbers follow *nextLine.
struct BookLine {
    uint32_t account;
    uint32_t customer;
    int64_t cents;
    int64_t openCents;
    bool source;
};
inline bool putBookTransaction(uint32_t master, int16_t view, const QString& document, const DateType& date,
                               const std::vector<BookLine>& lines, uint32_t* nextLine, MacBooks* books) {
    OldMaster header;
    header.transNum = master;
    header.date = date;
    header.firstTarg = *nextLine;
    if (!putBookRecord(MasterDataListInfo40(), header, convert::DBRecord(convert::PDataFile(), 8, 0, master)))
        return false;
    for (size_t k = 0; k < lines.size(); ++k) {
        const BookLine& l = lines[k];
        const uint32_t recNum = (*nextLine)++;
        OldTarget line;
        line.master = master;
        line.thisTarg = recNum;
        line.nextTarg = k + 1 < lines.size() ? recNum + 1 : 0;
        line.date = date;
        line.dueDate = date;
        line.view = view;
        line.isSource = l.source;
        line.isSale = view == 4;
        line.transIsArOrAp = l.account == kBookReceivables;
        line.accnt = int16_t(l.account);
        line.name = int16_t(l.customer);
        line.amount = bookMoney(l.cents);
        line.openBalance = bookMoney(l.openCents);
        line.document = document;
        if (!putBookRecord(TargDataListInfo40(), line,
                           convert::DBRecord(convert::PDataFile(), 49, "", recNum)))
            return false;
        books->accountCents[l.account] += l.cents;
        ++books->lines;
    }
    ++books->transactions;
    return true;
}

// Writes the company's lists and transactions; each invoice is a receivables line (the source) and a
// sales line, each payment a receivables line and an undeposited-funds line, linked to its invoice.
inline std::optional<MacBooks> putMacCompany(const MacCompany& company = {}) {
    MacBooks books;
    for (const uint32_t a : {kBookChecking, kBookReceivables, kBookUndeposited, kBookSales})
        books.accountCents[a] = 0;
    uint32_t nextLine = 1, nextMaster = 1, nextLink = 1;
    std::vector<std::pair<uint32_t, uint32_t>> invoiceLines; // the receivables line and master of each
    const DateType invoiced(10, 2, 104), paid(20, 3, 104);
    for (size_t i = 0; i < company.invoices.size(); ++i) {
        const MacInvoice& v = company.invoices[i];
        const int64_t open = v.cents - v.paidCents;
        const uint32_t master = nextMaster++;
        invoiceLines.emplace_back(nextLine, master);
        const QString doc = QString::number(1001 + i);
        if (!putBookTransaction(master, 4, doc, invoiced,
                                {{kBookReceivables, v.customer, v.cents, open, true},
                                 {kBookSales, v.customer, -v.cents, 0, false}},
                                &nextLine, &books))
            return std::nullopt;
        books.openCents[v.customer] += open;
        books.invoiceOpen[1001 + uint32_t(i)] = open;
    }
    for (size_t i = 0; i < company.invoices.size(); ++i) {
        const MacInvoice& v = company.invoices[i];
        if (v.paidCents == 0)
            continue;
        const uint32_t master = nextMaster++;
        const uint32_t paymentLine = nextLine;
        if (!putBookTransaction(master, 7, QString::number(5001 + i), paid,
                                {{kBookReceivables, v.customer, -v.paidCents, 0, true},
                                 {kBookUndeposited, v.customer, v.paidCents, 0, false}},
                                &nextLine, &books))
            return std::nullopt;
        OldLinkFType40 link;
        link.tOne = invoiceLines[i].first;
        link.tTwo = paymentLine;
        link.mTwo = master;
        link.amount = std::make_shared<const TFBalType>(bookMoney(v.paidCents));
        link.type = 4;
        link.tOneIsSource = 1;
        const std::vector<uint8_t> disk = LinkFType40_DD()->MemToDiskBytes(kHostByteOrder, 2, &link);
        const int32_t invoiceMaster = int32_t(invoiceLines[i].second);
        if (convert::csave(convert::PDataFile(), 7, &invoiceMaster, nextLink++, disk.data(),
                           int(disk.size())) != convert::kCiFound)
            return std::nullopt;
        ++books.links;
    }
    const struct {
        uint32_t recNum;
        const char* name;
        int16_t type;
        uint8_t special;
    } chart[] = {{kBookChecking, "Checking", 0, 0},
                 {kBookReceivables, "Accounts Receivable", 1, 2},
                 {kBookUndeposited, "Undeposited Funds", 2, 5},
                 {kBookSales, "Sales", 10, 0}};
    for (const auto& a : chart) {
        OldAccnt account;
        account.name = QString::fromLatin1(a.name);
        account.type = a.type;
        account.special = a.special;
        account.endingBal = std::make_shared<const TFBalType>(bookMoney(books.accountCents[a.recNum]));
        if (!putBookRecord(AccntDataListInfo40(), account,
                           convert::DBRecord(convert::PDataFile(), 1, 2, a.recNum)))
            return std::nullopt;
    }
    uint32_t n = 0;
    for (const auto& c : company.customers) {
        OldName name;
        name.type = 0;
        name.name = c[0];
        for (int k = 0; k < 3; ++k)
            name.addr[k] = c[size_t(k)];
        if (!putBookRecord(NameDataListInfo40(), name, convert::DBRecord(convert::PDataFile(), 1, 1, ++n)))
            return std::nullopt;
    }
    return books;
}

} // namespace legacytest
