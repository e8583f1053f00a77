// Reading statement files through the OFX reader: 1,000 and 10,000 lines, SGML and XML, against ofxdump
// on the same files (when installed); and an SGML file whose elements have no end tags at all, the end-tag
// search's worst case. Aim: 10 times the lines cost at most 12 times the time, within 3 times of ofxdump.

#include "banking/OFXRootController.h"
#include "core/base/DebugLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

// The values travel as benchmark arguments and in the file names, so their order matters to anyone
// who reads the output.
enum Form { Sgml, Xml, SgmlNoEndTags };

// Builds the whole file as one string. The forms share the same elements and values and differ in
// the header and the end tags, so their times can be compared.
QString statement(int lines, Form form) {
    const bool xml = form == Xml;
    // One element with a value: <CODE>0</CODE> in XML, <CODE>0 and a line break in SGML. The value
    // is not escaped, so it must not contain & or <.
    auto e = [&](const char* name, const QString& value) {
        return xml ? QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), value)
                   : QStringLiteral("<%1>%2\r\n").arg(QLatin1String(name), value);
    };
    // End tag of an aggregate, which SGML normally writes even though its value elements go
    // without. The third form leaves it out as well.
    auto close = [&](const char* name) {
        return form == SgmlNoEndTags ? QString() : QStringLiteral("</%1>\r\n").arg(QLatin1String(name));
    };
    // The empty line closes the SGML header; the XML form has its processing instruction instead.
    QString s = xml ? QStringLiteral("<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\" "
                                     "SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n")
                    : QStringLiteral("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n");
    s += QStringLiteral("<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n") +
         e("CODE", QStringLiteral("0")) + e("SEVERITY", QStringLiteral("INFO")) + close("STATUS") +
         e("DTSERVER", QStringLiteral("20240131")) + QStringLiteral("<FI>\r\n") +
         e("ORG", QStringLiteral("Harbor")) + e("FID", QStringLiteral("1")) + close("FI") +
         e("NRVN.BID", QStringLiteral("1234")) + close("SONRS") + close("SIGNONMSGSRSV1");
    s += QStringLiteral("<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n") + e("TRNUID", QStringLiteral("1")) +
         QStringLiteral("<STATUS>\r\n") + e("CODE", QStringLiteral("0")) +
         e("SEVERITY", QStringLiteral("INFO")) + close("STATUS") + QStringLiteral("<STMTRS>\r\n") +
         e("CURDEF", QStringLiteral("USD")) + QStringLiteral("<BANKACCTFROM>\r\n") +
         e("BANKID", QStringLiteral("121000358")) + e("ACCTID", QStringLiteral("111")) +
         e("ACCTTYPE", QStringLiteral("CHECKING")) + close("BANKACCTFROM") +
         QStringLiteral("<BANKTRANLIST>\r\n") + e("DTSTART", QStringLiteral("20240101")) +
         e("DTEND", QStringLiteral("20241231"));
    for (int i = 0; i < lines; ++i) {
        const QString day = QDate(2024, 1, 1).addDays(i % 365).toString(QStringLiteral("yyyyMMdd"));
        s += QStringLiteral("<STMTTRN>\r\n") + e("TRNTYPE", QStringLiteral("DEBIT")) + e("DTPOSTED", day) +
             e("TRNAMT", QStringLiteral("-%1.%2").arg(i % 500).arg(i % 100, 2, 10, QLatin1Char('0'))) +
             e("FITID", QStringLiteral("FIT%1").arg(i)) +
             e("NAME", QStringLiteral("Payee number %1").arg(i % 97)) +
             e("MEMO", QStringLiteral("Memo %1").arg(i)) + close("STMTTRN");
    }
    // The aggregates close from the inside out, in the reverse order of their opening.
    s += close("BANKTRANLIST") + QStringLiteral("<LEDGERBAL>\r\n") + e("BALAMT", QStringLiteral("10.00")) +
         e("DTASOF", QStringLiteral("20241231")) + close("LEDGERBAL") + close("STMTRS") + close("STMTTRNRS") +
         close("BANKMSGSRSV1") + close("OFX");
    return s;
}

// Writes each file on its first request and hands out the same path afterwards. The reference
// stays valid while other files are added, since a std::map does not move its entries.
const QString& fileFor(int lines, Form form) {
    static QTemporaryDir dir;
    static std::map<std::pair<int, int>, QString> files;
    // A new entry starts as an empty path, which marks a file still to be written.
    QString& path = files[{lines, int(form)}];
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("statement-%1-%2.ofx").arg(lines).arg(int(form)));
        // The QFile closes at the end of this block, so the content is on file before the path is
        // returned to a reader.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(statement(lines, form).toUtf8());
    }
    return path;
}

void BM_Reader(benchmark::State& state) {
    // Fetched before the loop, so that writing the file is not timed.
    const QString& path = fileFor(int(state.range(0)), Form(state.range(1)));
    for (auto _ : state) {
        // A new controller for each run, so the count checked below comes from one reading of the
        // file.
        OFXRootController controller;
        controller.openOFXFile(path, false);
        // Without end tags the aggregates close at once, empty, and the document is refused: only its cost
        // is of interest.
        if (state.range(1) != SgmlNoEndTags && controller.totalNumberOfTransactions() != state.range(0))
            state.SkipWithError("the statement did not read");
    }
    // Gives a rate in lines per second. It stays level from 1,000 to 10,000 lines if the cost
    // grows in step with the lines.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Ofxdump(benchmark::State& state) {
    // Without the tool this benchmark reports an error and returns before its loop; the others
    // still run.
    if (QStandardPaths::findExecutable(QStringLiteral("ofxdump")).isEmpty()) {
        state.SkipWithError("ofxdump is not installed");
        return;
    }
    const QString& path = fileFor(int(state.range(0)), Form(state.range(1)));
    for (auto _ : state) {
        // Each run starts a new process, so the time includes the launch, which weighs more on the
        // small file.
        QProcess dump;
        // The output is discarded by the system and does not pass through a pipe that this process
        // would have to read.
        dump.setStandardOutputFile(QProcess::nullDevice());
        dump.setStandardErrorFile(QProcess::nullDevice());
        dump.start(QStringLiteral("ofxdump"), {path});
        // -1 waits without a limit; the default would give up after 30 seconds.
        dump.waitForFinished(-1);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Arguments: lines, form (0 SGML, 1 XML, 2 SGML without end tags).
BENCHMARK(BM_Reader)->ArgsProduct({{1000, 10000}, {Sgml, Xml}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reader)->Args({10000, SgmlNoEndTags})->Unit(benchmark::kMillisecond);
// The work is done in a child process, whose processor time is not counted in this one, so the
// wall clock is what measures it.
BENCHMARK(BM_Ofxdump)
    ->ArgsProduct({{1000, 10000}, {Sgml, Xml}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir logs;
    // The logs go to a temporary folder that is removed when main returns.
    DebugSetLogsFolder(logs.filePath(QStringLiteral("Logs")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
