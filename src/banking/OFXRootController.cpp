/*
 * Turns the bytes of one OFX document into a checked OFXRoot and then answers questions about it.
 * A path or a byte array ends in openOFXData, which decodes the text and passes it to read; read
 * publishes the document in m_root only after its last pass succeeds. The accessors below
 * therefore see a complete document or none, and without one they give empty values, zeros or the
 * status saved from a failed read. Storing also needs a session, set separately from the document.
 */
#include "banking/OFXRootController.h"

#include "banking/FIProfile.h"
#include "banking/OBFLogger.h"
#include "banking/OfxConvert.h"
#include "banking/XKMMarshaller.h"
#include "core/base/DebugLog.h"
#include "core/base/StringExt.h"

#include <QFile>
#include <QStringDecoder>

namespace {

void logLine(const QString& text) {
    DebugPrint(text + QLatin1Char('\n'));
}

} // namespace

QString OFXRootController::decodeText(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return QString();
    // Only a byte-order mark gives an encoding here. If the bytes then don't fit the marked
    // encoding, the mark is ignored and the UTF-8 attempt below still gets its turn.
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked);
        QString text = decoder.decode(bytes);
        if (!decoder.hasError())
            return text;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    // For example, "caf" followed by the byte 0x8E is not valid UTF-8, so the fallback reads it as
    // Mac Roman "café".
    if (!utf8.hasError())
        return text;
    return byteFallback(bytes);
}

// Empty input, or input starting with a zero byte, gives an empty string that is not null, whereas
// decodeText answers empty input with a null one.
QString OFXRootController::byteFallback(const QByteArray& bytes) {
    // The general byte conversion once UTF-8 has failed: Mac Roman, which reads every byte (so ASCII and
    // Latin-1 never come to it); without its interning, which would keep every document read.
    if (bytes.isEmpty() || bytes.front() == '\0')
        return QStringLiteral("");
    return StringExt::fromMacRoman(bytes.constData(), size_t(bytes.size()));
}

QByteArray OFXRootController::mappingFileData() {
    QFile file(QStringLiteral(":/bundle/ofxXMLMapping.xml"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString OFXRootController::restoreStandardXMLEntities(const QString& text) {
    return OfxConvert::restoreStandardXMLEntities(text);
}

// The session is borrowed: this class never deletes it, so it must outlive later calls to store
// and tfAccountName. Opening another document leaves it in place.
void OFXRootController::openWebConnectFile(const QString& path, OFXStatementStore* session) {
    m_session = session;
    openOFXFile(path, false);
}

void OFXRootController::openOFXFile(const QString& path, bool isDirectConnect) {
    m_root.reset();
    QFile file(path);
    if (file.size() > kMaximumFileSize) {
        logLine(
            QStringLiteral("OFX parsing failed %1 is larger than %2 bytes").arg(path).arg(kMaximumFileSize));
        return;
    }
    QByteArray bytes;
    // The size reported before opening can be wrong, for a pipe or a growing file, so the limit is
    // tested again on what was read. Asking for one byte over the limit, 33554433, is enough to
    // detect an excess without loading the rest. A file that can't be opened goes on as empty
    // bytes.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(kMaximumFileSize + 1);
    if (bytes.size() > kMaximumFileSize) {
        logLine(
            QStringLiteral("OFX parsing failed %1 is larger than %2 bytes").arg(path).arg(kMaximumFileSize));
        return;
    }
    openOFXData(bytes, isDirectConnect);
}

void OFXRootController::openOFXData(const QByteArray& bytes, bool isDirectConnect) {
    m_root.reset();
    if (bytes.size() > kMaximumFileSize) {
        logLine(QStringLiteral("OFX parsing failed: the text is larger than %1 bytes").arg(kMaximumFileSize));
        return;
    }
    read(decodeText(bytes), isDirectConnect);
}

void OFXRootController::read(const QString& text, bool isDirectConnect) {
    // Kept outside the try block so that the code after the handlers can still read the status of
    // a document that was mapped but failed a later pass.
    OFXRootPtr made;
    QString failure;
    try {
        if (!isDirectConnect)
            OBFLogger::sharedInstance().DCLog(QStringLiteral("\tWEBCONNECT import:\n%1").arg(text));
        const QString converted = OfxConvert::convertOFXToXML(text);
        OFXRegisterModelClasses();
        const auto mappings = XKMMappingList::mappingListWithData(mappingFileData());
        const XKMMarshaller marshaller(mappings->mappingWithRootName(QStringLiteral("OFX")));
        QString error;
        const XMLElementPtr element = XMLKeyValueElement::elementWithData(converted.toUtf8(), &error);
        if (!element) {
            logLine(QStringLiteral("Error parsing XML : %1").arg(error));
            return;
        }
        // Null when the mapped root object is not an OFXRoot.
        made = std::dynamic_pointer_cast<OFXRoot>(marshaller.unmarshal(element));
        if (!made)
            return;
        made->directConnect = isDirectConnect;
        made->combineCCandBankingArrays();
        made->removeFakeXMLEntities();
        // Must come before validation, because a line's amount is empty until this pass converts
        // its text.
        made->fixDates();
        made->postImportValidate();
        m_root = std::move(made);
        return;
    } catch (const InvalidOFX& e) {
        failure = e.reason();
    } catch (const XKMException& e) {
        failure = e.reason();
    } catch (const std::exception& e) {
        // The regular-expression library's errors, and memory running out on a hostile text.
        failure = QString::fromLocal8Bit(e.what());
    }
    logLine(QStringLiteral("OFX parsing failed %1").arg(failure));
    // If the failure came before mapping finished there is no document to ask, and the status
    // becomes 0 with null texts.
    m_statusResult = made ? OFXText::intValue(made->statusCode) : 0;
    m_statusSeverity = made ? made->severity : QString();
    m_statusMessage = made ? made->statusMessage : QString();
}

int OFXRootController::statusResult() const {
    return m_root ? m_root->statusResult() : m_statusResult;
}

QString OFXRootController::statusSeverity() const {
    return m_root ? m_root->severity : m_statusSeverity;
}

QString OFXRootController::statusMessage() const {
    return m_root ? m_root->statusMessage : m_statusMessage;
}

// 0 can mean no document, no session or nothing stored; -1 comes from the document when a
// statement could not be stored.
int OFXRootController::store() const {
    return m_root && m_session ? m_root->storeStatementUsingOnlineSessionObject(*m_session) : 0;
}

const std::vector<OFXStatementPtr>& OFXRootController::statements() const {
    // A static empty list lets the method return a reference even without a document. A reference
    // into a real document should not be kept across the next open, which releases m_root.
    static const std::vector<OFXStatementPtr> none;
    return m_root ? m_root->statements : none;
}

const std::vector<std::shared_ptr<BrandData>>& OFXRootController::brands() const {
    static const std::vector<std::shared_ptr<BrandData>> none;
    return m_root ? m_root->brands : none;
}

const std::vector<OFXAccountsPtr>& OFXRootController::accounts() const {
    static const std::vector<OFXAccountsPtr> none;
    return m_root ? m_root->accounts : none;
}

QString OFXRootController::userID() const {
    return m_root ? m_root->userID : QString();
}

std::shared_ptr<FIProfile> OFXRootController::profile() const {
    return m_root ? m_root->FIProfileData : nullptr;
}

// The value lives in the document, so it must be set after a successful read and again after each
// new one. tfAccountName passes it to the session.
void OFXRootController::setBID(const QString& bid) {
    if (m_root)
        m_root->bid = bid;
}

QString OFXRootController::statementEndDateString() const {
    return m_root ? m_root->statementEndDateString() : QString();
}

QString OFXRootController::bid() const {
    return m_root ? m_root->bid : QString();
}

QString OFXRootController::org() const {
    return m_root ? m_root->org : QString();
}

int OFXRootController::fid() const {
    // The id is kept as text; one without a leading number gives 0, the same as no document.
    return m_root ? OFXText::intValue(m_root->fid) : 0;
}

const OFXStatementPtr* OFXRootController::statementAt(int index) const {
    const auto& list = statements();
    // With two statements, indexes 0 and 1 give an entry, while -1 and 2 give null, which the
    // per-statement accessors turn into empty values.
    return index >= 0 && index < int(list.size()) ? &list[size_t(index)] : nullptr;
}

QString OFXRootController::accountID(int index) const {
    const auto* statement = statementAt(index);
    return statement ? (*statement)->acctID : QString();
}

QString OFXRootController::acctType(int index) const {
    const auto* statement = statementAt(index);
    // Asks the method, not the field, so a statement read without a type answers CREDITCARD, its
    // class default.
    return statement ? (*statement)->acctType() : QString();
}

QDate OFXRootController::ledgerDate(int index) const {
    const auto* statement = statementAt(index);
    return statement ? (*statement)->ledgerDate : QDate();
}

QString OFXRootController::ledgerBalance(int index) const {
    const auto* statement = statementAt(index);
    return statement ? (*statement)->ledgerBalance : QString();
}

QString OFXRootController::tfAccountName(int index) const {
    const auto* statement = statementAt(index);
    if (!statement || !m_session)
        return QString();
    return m_session->tfAccountName(bid(), (*statement)->acctType(), (*statement)->acctID);
}
