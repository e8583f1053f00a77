// tfpfbuild <folder>: writes "Household.ZWPK" (password "hedge") into the folder, and "orders.lxf" with its
// manifest "orders.xml" into <folder>/AutoImport-sample, to copy into Documents/Tallyfold/AutoImport.

#include "exchange/KeywordTables.h"
#include "exchange/support/LxfBuilder.h"
#include "exchange/support/PersonalFinanceBuilder.h"
#include "platform/HelpOption.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <cstdio>

namespace {

// Builds one household in memory and saves it as a package, then writes a small orders file and
// the property-list manifest that names it. Accounts and categories come first, since transactions
// refer to accounts by name and to categories by the numbers the builder returned. The exit status
// is 2 for a wrong argument count and 1 when a checked save or open fails.
constexpr char kUsage[] = "usage: tfpfbuild <folder>\n";

} // namespace

int main(int argc, char** argv) {
    // A help request ends here, before the argument count is checked.
    if (AnswerHelp(argc, argv, kUsage))
        return 0;
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    using pfbuilder::date;
    pfbuilder::Builder b;
    b.password = "hedge";
    b.account(0, "Checking", 1001, 5001);
    b.account(0, "Savings");
    b.account(3, "Visa");
    const uint16_t salary = b.income("Salary");
    const uint16_t food = b.expense("Food");
    const uint16_t groceries = b.expense("Groceries", food);
    const uint16_t rent = b.expense("Rent");
    const uint16_t cls = b.addClass("Household", "Home");
    for (int m = 1; m <= 6; ++m) {
        b.tx("Checking", 320000, salary, "Employer", date(2026, m, 1));
        // The check text runs from 1001 for m = 1 to 1006 for m = 6.
        b.tx("Checking", -145000, rent, "Landlord", date(2026, m, 2)).checkText = std::to_string(1000 + m);
        b.tx("Visa", -8450, groceries, "Grocer", date(2026, m, 8));
        b.transfer("Savings", "Checking", 50000, date(2026, m, 15));
        // Same amount as the Visa purchase on the 8th of that month.
        b.transfer("Checking", "Visa", -8450, date(2026, m, 20), "Card payment");
        // The parts add up to -4000; only the food part carries the class.
        b.split("Checking", {{food, cls, 0, -2500}, {groceries, 0, 0, -1500}}, "Market", date(2026, m, 25));
    }
    // Six amounts, matching the six months of the loop above.
    b.budget({3, 1, salary, {320000, 320000, 320000, 320000, 320000, 320000}});
    b.budget({3, 1, food, {30000, 30000, 30000, 30000, 30000, 30000}});
    b.memorized({0, 0, 0, 1, 0, "", "Landlord", "rent", {{rent, 0, 0, -145000}}});
    const QString package = b.save(folder, QStringLiteral("Household"));
    if (package.isEmpty())
        return 1;
    const QString drop = QDir(folder).filePath(QStringLiteral("AutoImport-sample"));
    // mkpath also succeeds when the directory already exists, so the tool can run again on one
    // folder.
    QDir().mkpath(drop);
    exchangetest::LxfBuilder orders(exchange::ProgramKeywordTables());
    orders.line(9, {{9, "Web Shop Customer"}}).line(9, {{9, "Harbour Books"}});
    if (!orders.save(QDir(drop).filePath(QStringLiteral("orders.lxf"))))
        return 1;
    // The manifest lists the bare file name, which must match the one saved above.
    const QVariantMap manifest{{QStringLiteral("title"), QStringLiteral("Web shop orders")},
                               {QStringLiteral("creationDateUTC"), QDateTime::currentDateTimeUtc()},
                               {QStringLiteral("lxf-files"), QVariantList{QStringLiteral("orders.lxf")}}};
    QFile xml(QDir(drop).filePath(QStringLiteral("orders.xml")));
    if (!xml.open(QIODevice::WriteOnly))
        return 1;
    xml.write(WritePropertyList(manifest));
    std::printf("%s\n%s\n", qPrintable(package), qPrintable(drop));
    return 0;
}
