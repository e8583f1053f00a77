// A stand-in for the payroll-forms program: opened with the exported chart of accounts (its one
// argument), it writes PAY<EIN>1.lxf beside it holding one check to the payroll agency, drawn on the first
// bank account of the chart and posted to the first liability account, and hands it back over the running
// program's socket ($XDG_RUNTIME_DIR/tallyfold/open) as a payroll import request. Exit 0 when taken.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringList>
#include <QtEndian>

namespace {

QByteArray u32(quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian(v, reinterpret_cast<uchar*>(b.data()));
    return b;
}

// The first account of the kind in the chart: the columns of its definition line name NAME and ACCTKIND.
QString accountOf(const QList<QByteArray>& lines, const QByteArray& kind) {
    QList<QByteArray> columns;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.trimmed().split('\t');
        if (f.value(0) == "!ACCOUNT")
            columns = f;
        else if (f.value(0) == "ACCOUNT" && f.value(int(columns.indexOf("ACCTKIND"))) == kind)
            return QString::fromUtf8(f.value(int(columns.indexOf("NAME"))));
    }
    return QString();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString exported = QString::fromLocal8Bit(argv[1]);
    QFile in(exported);
    if (!in.open(QIODevice::ReadOnly))
        return 3;
    const QList<QByteArray> lines = in.readAll().split('\n');
    const QString bank = accountOf(lines, "BANK");
    QString liability;
    for (const char* kind : {"OCLIAB", "LTLIAB", "AP"})
        if (liability.isEmpty())
            liability = accountOf(lines, kind);
    const QString name = QFileInfo(exported).fileName();
    if (bank.isEmpty() || liability.isEmpty() || !name.startsWith(QLatin1String("COA")))
        return 4;
    const QString ein = name.mid(3, name.size() - 3 - 4);
    const QString back = QFileInfo(exported).dir().filePath(QStringLiteral("PAY%1%2.lxf").arg(ein).arg(1));
    QFile out(back);
    if (!out.open(QIODevice::WriteOnly))
        return 5;
    out.write("!TXN\tTXNKIND\tDATE\tACCOUNT\tNAME\tAMOUNT\tDOCNUM\n!SPLIT\tACCOUNT\tAMOUNT\tMEMO\n!ENDTXN\n");
    out.write(QStringLiteral("TXN\tCHECK\t6/30/26\t%1\tPayroll Agency\t-250.00\t\n").arg(bank).toUtf8());
    out.write(QStringLiteral("SPLIT\t%1\t250.00\tSecond quarter\nENDTXN\n").arg(liability).toUtf8());
    out.close();

    QByteArray message = "TFPY" + u32(1);
    const QByteArray path = back.toUtf8();
    message += u32(quint32(path.size())) + path;
    QLocalSocket socket;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    socket.connectToServer(QDir(runtime).filePath(QStringLiteral("tallyfold/open")));
    if (!socket.waitForConnected(5000))
        return 6;
    socket.write(u32(quint32(message.size())) + message);
    if (!socket.waitForBytesWritten(5000) || !socket.waitForReadyRead(5000))
        return 7;
    return socket.read(1) == "1" ? 0 : 8;
}
