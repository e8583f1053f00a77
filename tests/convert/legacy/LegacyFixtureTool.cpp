// Writes a company file of the Mac 2005 edition (or, with --other-platform, of the other edition), to open
// in the program by hand: a chart of accounts, customers with their addresses, items, a memorized Profit &
// Loss and the preference records, and in the Mac file invoices, payments and open balances; with
// --admin-password the other edition's Admin has that password.
//   convert_legacy_fixture ~/Books/Acme
//   convert_legacy_fixture --other-platform --admin-password secret ~/Books/Acme

#include "support/LegacyCompanyBuilder.h"
#include "support/LegacyFileBuilder.h"

#include "dict/gen/OldfilesLayouts.h"
#include "dict/gen/OthereditionLayouts.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstring>

namespace {

using namespace convert;

template <class Record>
bool write(std::unique_ptr<DataListInfo> layout, Record& record, int32_t key, uint32_t recNum, bool other) {
    LegacyDataList list(std::move(layout));
    CEDCallback scramble;
    CompressedRecordBuffer out(list, &record, PDataFile());
    DBRecord at(PDataFile(), 1, key, recNum);
    if (other)
        at.InstallCallbacks(&scramble);
    return at.Write(out);
}

struct Account {
    uint32_t recNum;
    const char* name;
    int16_t type;
};
constexpr Account kAccounts[] = {
    {1, "Checking", 0}, {2, "Accounts Receivable", 1}, {3, "Sales", 10}, {4, "Rent", 12}};
constexpr const char* kCustomers[][3] = {{"Abe's Diner", "12 Main Street", "Springfield, IL 62701"},
                                         {"Blue Kiln Pottery", "400 Clay Road", "Shelbyville, IL 62565"}};

bool macRecords(legacytest::LegacyFileBuilder& b) {
    // The builder's company: chart, customers with addresses, invoices and payments on some of them.
    if (!legacytest::putMacCompany())
        return false;
    OldItem item;
    item.name = QStringLiteral("Consulting");
    if (!write(ItemDataListInfo40(), item, 3, 1, false))
        return false;
    OldMemRptDataType40 report;
    report.version = 2;
    report.name = QStringLiteral("Monthly figures");
    report.size = 96 + 6;
    std::vector<uint8_t> disk = MemRptDataType40_DD()->MemToDiskBytes(kHostByteOrder, 2, &report);
    disk.resize(96, 0);
    disk.insert(disk.end(), {0x57, 0x44, 0, 0, 0, 0});
    return b.put({1, 12, {}, 1, disk});
}

bool otherRecords(const QByteArray& adminPassword) {
    for (const Account& a : kAccounts) {
        OtherAccntType account;
        std::strncpy(account.name, a.name, sizeof account.name - 1);
        account.type = a.type;
        if (!write(AccntDataListInfo(), account, 2, a.recNum, true))
            return false;
    }
    uint32_t n = 0;
    for (const auto& c : kCustomers) {
        OtherNameType name;
        std::strncpy(name.name, c[0], sizeof name.name - 1);
        if (!write(NameDataListInfo(), name, 1, ++n, true))
            return false;
    }
    return legacytest::putWinUser(1, "Admin", adminPassword, 0, 1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    const bool other = args.removeAll(QStringLiteral("--other-platform")) > 0;
    QByteArray password;
    if (const qsizetype at = args.indexOf(QStringLiteral("--admin-password"));
        at >= 0 && at + 1 < args.size()) {
        password = args[at + 1].toUtf8();
        args.remove(at, 2);
    }
    if (args.size() != 1) {
        err << "usage: convert_legacy_fixture [--other-platform [--admin-password PASSWORD]] PATH\n";
        return 2;
    }
    InitDiskIO();
    const int version = other ? 469 : 43;
    const int order = other ? 1 : 2;
    legacytest::LegacyFileBuilder b(args[0], version, order);
    if (other)
        b.setWriter(15, 7, 101);
    const bool ok = b.begin() && legacytest::putDefaultPrefs(version, order) &&
                    (other ? otherRecords(password) : macRecords(b)) && b.end();
    if (!ok) {
        err << "convert_legacy_fixture: the file could not be written\n";
        return 1;
    }
    return 0;
}
