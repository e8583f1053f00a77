/*
 * Covers both ends of an export test: putting transactions into the books, and reading the cells
 * of an exported workbook. RecordBankTransaction builds a two-sided entry from Money amounts,
 * records it on a fresh edit connection, then calls turn so that queued work runs before the test
 * goes on. On the reading side, readSheet gets the XML parts through unzipPart, which needs the
 * unzip program on the path.
 */
#pragma once

// What the export and XML window tests share: turning the event loop and recording bank transactions as a
// register does, on an edit connection whose save reaches the open lists.

#include "core/base/AppServices.h"
#include "core/base/RunLoop.h"
#include "core/values/BalType.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace exporttest {

// Deferred work may post events and events may defer work, so several rounds let such chains
// settle, up to four deep.
inline void turn() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

// The sign travels apart from the magnitude: -12345 gives kBalNegative, 123 and 45.
inline BalType Money(int64_t cents) {
    const uint64_t magnitude = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(magnitude / 100),
                     unsigned(magnitude % 100));
}

// A check (view 3) or a deposit (view 2) of `bank` against one other account, dated the 1st of this month.
inline void RecordBankTransaction(int16_t view, int16_t bank, int16_t other, int64_t cents) {
    std::unique_ptr<TEditType> e = NewTEditType();
    e->recMode = 0;
    e->view = e->oldView = view;
    TransType& t = *e->newT;
    const QDate today = AppServices::now().toLocalTime().date();
    t.date = DateType(1, today.month(), today.year() - 1900);
    ASSERT_TRUE(t.SetTotTargets(1));
    // The two amounts cancel: a check of 5000 cents puts -5000 on the bank and 5000 on the other
    // account.
    const int64_t amount = view == 3 ? -cents : cents;
    t.targs[0].accnt = bank;
    t.targs[0].amount = Money(amount);
    t.targs[1].accnt = other;
    t.targs[1].amount = Money(-amount);
    t.numAccntTargs = 1;
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    ASSERT_TRUE(connection);
    ASSERT_GT(RecordTrans(*connection, *e, false), 0);
    turn();
}

inline QByteArray unzipPart(const QString& archive, const QString& part) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, part});
    EXPECT_TRUE(p.waitForFinished(30000));
    return p.readAllStandardOutput();
}

// For a shared cell, value holds the resolved text, not its index.
struct SheetCell {
    QString value, formula;
    bool shared = false;
};

// The worksheet's cells by A1 reference, shared strings resolved.
inline std::map<QString, SheetCell> readSheet(const QString& archive) {
    QStringList strings;
    QXmlStreamReader sst(unzipPart(archive, QStringLiteral("xl/sharedStrings.xml")));
    while (!sst.atEnd())
        if (sst.readNext() == QXmlStreamReader::StartElement && sst.name() == QLatin1String("t"))
            strings << sst.readElementText();
    std::map<QString, SheetCell> cells;
    QXmlStreamReader in(unzipPart(archive, QStringLiteral("xl/worksheets/sheet1.xml")));
    // Carries the reference from a cell's start tag to the v and f elements inside it.
    QString ref;
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (in.name() == QLatin1String("c")) {
            ref = in.attributes().value(QStringLiteral("r")).toString();
            // Indexing creates the entry, so a cell with neither value nor formula still appears
            // in the map.
            cells[ref].shared = in.attributes().value(QStringLiteral("t")) == QLatin1String("s");
        } else if (in.name() == QLatin1String("v")) {
            // With shared set, a v of 3 becomes the fourth collected string; an index out of range
            // gives an empty one.
            SheetCell& c = cells[ref];
            c.value = in.readElementText();
            if (c.shared)
                c.value = strings.value(c.value.toInt());
        } else if (in.name() == QLatin1String("f")) {
            cells[ref].formula = in.readElementText();
        }
    }
    EXPECT_FALSE(in.hasError()) << in.errorString().toStdString();
    return cells;
}

} // namespace exporttest
