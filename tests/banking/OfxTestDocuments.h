#pragma once
// Small OFX documents for the reader's tests: an SGML 1.02 reply built from its parts, and the shipped
// fixtures, read from the test's resources.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable texts in failure messages (found by the test framework in Qt's namespace).
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}

namespace ofxtest {

inline QString sgmlHeader() {
    return QStringLiteral(
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
        "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n");
}

// The sign-on reply; an empty bid leaves NRVN.BID out.
inline QString signOn(const QString& bid = QStringLiteral("01234"),
                      const QString& org = QStringLiteral("Harbor"),
                      const QString& code = QStringLiteral("0")) {
    QString s = QStringLiteral("<SIGNONMSGSRSV1><SONRS><STATUS><CODE>%1<SEVERITY>INFO</STATUS>"
                               "<DTSERVER>20240131<LANGUAGE>ENG<FI><ORG>%2<FID>10421</FI>")
                    .arg(code, org);
    if (!bid.isEmpty())
        s += QStringLiteral("<NRVN.BID>") + bid;
    return s + QStringLiteral("</SONRS></SIGNONMSGSRSV1>");
}

inline QString line(const QString& fitid, const QString& amount = QStringLiteral("-1.00"),
                    const QString& name = QStringLiteral("Payee"),
                    const QString& posted = QStringLiteral("20240105"), const QString& extra = QString()) {
    return QStringLiteral("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>%1<TRNAMT>%2<FITID>%3<NAME>%4%5</STMTTRN>")
        .arg(posted, amount, fitid, name, extra);
}

// A bank statement; fields is what goes into BANKACCTFROM after the bank id.
inline QString bankStatement(const QString& lines,
                             const QString& account = QStringLiteral("<ACCTID>111<ACCTTYPE>CHECKING"),
                             const QString& code = QStringLiteral("0")) {
    return QStringLiteral(
               "<STMTTRNRS><TRNUID>1<STATUS><CODE>%1<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD"
               "<BANKACCTFROM><BANKID>121000358%2</BANKACCTFROM><BANKTRANLIST><DTSTART>20240101"
               "<DTEND>20240131%3</BANKTRANLIST><LEDGERBAL><BALAMT>10.00<DTASOF>20240131</LEDGERBAL>"
               "</STMTRS></STMTTRNRS>")
        .arg(code, account, lines);
}

inline QString cardStatement(const QString& lines, const QString& account = QStringLiteral("4000")) {
    return QStringLiteral(
               "<CCSTMTTRNRS><TRNUID>2<STATUS><CODE>0<SEVERITY>INFO</STATUS><CCSTMTRS><CURDEF>USD"
               "<CCACCTFROM><ACCTID>%1</CCACCTFROM><BANKTRANLIST><DTSTART>20240101<DTEND>20240131%2"
               "</BANKTRANLIST><LEDGERBAL><BALAMT>-5.00<DTASOF>20240130</LEDGERBAL></CCSTMTRS>"
               "</CCSTMTTRNRS>")
        .arg(account, lines);
}

inline QString bankMessages(const QString& statements) {
    return QStringLiteral("<BANKMSGSRSV1>") + statements + QStringLiteral("</BANKMSGSRSV1>");
}

inline QString cardMessages(const QString& statements) {
    return QStringLiteral("<CREDITCARDMSGSRSV1>") + statements + QStringLiteral("</CREDITCARDMSGSRSV1>");
}

inline QString document(const QString& body) {
    return sgmlHeader() + QStringLiteral("<OFX>") + body + QStringLiteral("</OFX>\r\n");
}

// One bank statement with one line: the usual document of a test that varies one value.
inline QString withLine(const QString& oneLine, const QString& bid = QStringLiteral("01234")) {
    return document(signOn(bid) + bankMessages(bankStatement(oneLine)));
}

inline QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(":/fixtures/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ofxtest
