#pragma once

// Reads one OFX document from a file (a Direct Connect reply or a statement file the user opened) into the
// document model and answers questions about it; hands it to the download session for storage. The text
// is decoded, converted, parsed, mapped through the shipped mapping file and passed through the model's
// three passes. Nothing a bad file holds ends the program: any failure leaves no document, the reason in
// the log, and the failed document's status in the controller.

#include "banking/OFXModel.h"

#include <QByteArray>
#include <QString>

class OFXRootController {
public:
    // Files above this are refused unread.
    static constexpr qint64 kMaximumFileSize = 32 * 1024 * 1024;

    void openOFXFile(const QString& path, bool isDirectConnect);
    void openWebConnectFile(const QString& path, OFXStatementStore* session);
    // The same for text already in memory (the reader's steps after the file is read).
    void openOFXData(const QByteArray& bytes, bool isDirectConnect);

    bool isOfxRootValid() const { return bool(m_root); }
    const OFXRootPtr& root() const { return m_root; }
    int statusResult() const;
    QString statusSeverity() const;
    QString statusMessage() const;
    int store() const;

    void setOnlineSessionObject(OFXStatementStore* session) { m_session = session; }
    const std::vector<OFXStatementPtr>& statements() const;
    QString userID() const;
    std::shared_ptr<FIProfile> profile() const;
    void setBID(const QString& bid);
    QString statementEndDateString() const;
    QString bid() const;
    QString org() const;
    int fid() const;
    int statementCount() const { return m_root ? m_root->statementCount() : 0; }
    int brandCount() const { return m_root ? m_root->brandCount() : 0; }
    const std::vector<std::shared_ptr<BrandData>>& brands() const;
    const std::vector<OFXAccountsPtr>& accounts() const;
    int numberOfStatements() const { return statementCount(); }
    int totalNumberOfTransactions() const { return m_root ? m_root->totalNumberOfTransactions() : 0; }
    int numberOfTransactionsInStatementIndex(int index) const {
        return m_root ? m_root->numberOfTransactionsInStatementIndex(index) : 0;
    }
    // Per statement (bank statements first, then card statements); empty past the list.
    QString accountID(int index) const;
    QString acctType(int index) const;
    QDate ledgerDate(int index) const;
    QString ledgerBalance(int index) const;
    QString tfAccountName(int index) const;

    static QString restoreStandardXMLEntities(const QString& text);
    // The file's text: a byte-order mark or valid UTF-8 decides, else the byte fallback.
    static QString decodeText(const QByteArray& bytes);
    // The general byte-to-text conversion of bytes that are not UTF-8.
    static QString byteFallback(const QByteArray& bytes);
    // The shipped mapping file.
    static QByteArray mappingFileData();

private:
    void read(const QString& text, bool isDirectConnect);
    const OFXStatementPtr* statementAt(int index) const;

    OFXRootPtr m_root;
    int m_statusResult = 0;
    QString m_statusSeverity;
    QString m_statusMessage;
    OFXStatementStore* m_session = nullptr;
};
