// A company file with damaged pages, opened as the user opens it: the open stays quick, the damage is said
// once soon after it, and nothing is written to the file while the user decides.

#include "UserBooks.h"

#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "store/Store.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

QByteArray fileHash(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// One page of each table: the tables' names with their page numbers, from sqlite's page statistics.
QList<QPair<QString, int>> pagesOfTables(const QString& path, const QStringList& tables) {
    QList<QPair<QString, int>> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const QString& table : tables) {
        sqlite3_stmt* s = nullptr;
        const QByteArray name = table.toUtf8();
        if (sqlite3_prepare_v2(db, "SELECT max(pageno) FROM dbstat WHERE name = ?", -1, &s, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(s, 1, name.constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) > 1)
                out.push_back({table, sqlite3_column_int(s, 0)});
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

using programtest::turn;

class DamagedCompanyFileTest : public usertest::UserBooks {};

TEST_F(DamagedCompanyFileTest, DamageIsSaidSoonAfterTheOpenAndNothingIsWrittenToTheFile) {
    record(2, bank, vendor, {{expense, 0, 0, 4500}});
    const QString path = companyFile();
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    ASSERT_FALSE(TFCompanyFileDoc::currentCompanyDoc());

    // Tables the open reads none of: their damage shows only to a check of the whole file.
    const QStringList tables{QStringLiteral("ZRECONREPORTS"), QStringLiteral("ZVEHICLETRIPS"),
                             QStringLiteral("ZOLBTRANSACTIONS"), QStringLiteral("ZW2ADJUSTBLOBS"),
                             QStringLiteral("ZFORMTEMPLATE")};
    const auto pages = pagesOfTables(path, tables);
    ASSERT_EQ(pages.size(), tables.size());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        for (const auto& [table, page] : pages) {
            QByteArray noise(4096, Qt::Uninitialized);
            QRandomGenerator(uint32_t(page)).fillRange(reinterpret_cast<quint32*>(noise.data()), 1024);
            ASSERT_TRUE(f.seek(qint64(page - 1) * 4096));
            ASSERT_EQ(f.write(noise), noise.size());
        }
    }
    alerts.shown.clear();

    QElapsedTimer sinceOpen;
    sinceOpen.start();
    program.delegate().applicationOpenFile(path);
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc) << "the damaged file opens";
    auto damageSaid = [&] {
        int n = 0;
        for (const AlertRequest& a : alerts.shown)
            n += a.message == QStringLiteral("The company file \"Acme.tf2012\" is damaged.") ? 1 : 0;
        return n;
    };
    while (damageSaid() == 0 && sinceOpen.elapsed() < 2000)
        QTest::qWait(20);
    ASSERT_EQ(damageSaid(), 1) << "within two seconds of the open";
    const AlertRequest said =
        *std::find_if(alerts.shown.begin(), alerts.shown.end(),
                      [](const AlertRequest& a) { return a.message.contains(QStringLiteral("is damaged")); });
    EXPECT_TRUE(said.informativeText.contains(QStringLiteral("Rebuild Company Data")));
    EXPECT_TRUE(said.informativeText.contains(QStringLiteral("restore the company from a backup")));
    // The open's own writes went before the check ended; from the message on, nothing reaches the file.
    const QByteArray whenSaid = fileHash(path);

    // What the user does next writes nothing and says the damage no second time: a new account is refused,
    // Verify reads the file and finds the damage, and the company closes.
    EXPECT_EQ(addAccount("Petty Cash", 0), 0);
    ASSERT_TRUE(doc->store()->writesBlocked());
    ASSERT_TRUE(DoMenuCommand(408, nullptr));
    for (int i = 0; i < 5; ++i)
        turn();
    EXPECT_EQ(damageSaid(), 1);
    EXPECT_TRUE(std::any_of(alerts.shown.begin(), alerts.shown.end(), [](const AlertRequest& a) {
        return a.informativeText.contains(QStringLiteral("is damaged. Rebuild Company Data may mend it"));
    })) << "Verify reports the damage";
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    EXPECT_EQ(fileHash(path), whenSaid);
}

} // namespace
