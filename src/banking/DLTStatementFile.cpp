/*
 * Takes a downloaded statement file from being opened to the verdict on whether it may be stored.
 * A document keeps its path only while a company file is open, then passes it to the installed
 * opener; the queue ignores a repeated path until it is cleared. Once a reader has parsed the
 * file, one function works out an institution number and another checks the file against the
 * directory. That check reads the reader's own bid, so a worked-out number counts only once the
 * reader carries it.
 */
#include "banking/DLTStatementFile.h"

#include "app/document/TFCompanyFileDoc.h"
#include "banking/FidirModel.h"
#include "banking/OFXRootController.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/RunLoop.h"

#include <QFileInfo>

namespace banking {

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromUtf8(key));
}

} // namespace

bool IsStatementFilePath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("tfo"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("ofx"), Qt::CaseInsensitive) == 0;
}

bool DLTDocument::readFromURL(const QString& path) {
    if (TFCompanyFileDoc::currentCompanyDoc()) {
        m_url = path;
        return true;
    }
    AlertRequest alert;
    alert.kind = 0;
    alert.message = loc("We cannot proceed until you open a company file.");
    alert.informativeText = loc("Please Open a Company File");
    alert.hasInformativeText = true;
    alert.buttons = {loc("OK")};
    TFAlertPresenter().present(alert);
    return false;
}

void DLTDocument::makeWindowControllers() {
    if (!m_url.isEmpty() && windowOpener())
        windowOpener()(m_url);
}

// One opener serves all documents and is empty until installed, which is why makeWindowControllers
// tests it before the call.
std::function<bool(const QString&)>& DLTDocument::windowOpener() {
    static std::function<bool(const QString&)> opener;
    return opener;
}

bool DLTDocument::openDocument(const QString& path) {
    DLTDocument document;
    if (!document.readFromURL(path))
        return false;
    document.makeWindowControllers();
    return true;
}

void StatementFileQueue::setTfoFileName(const QString& path) {
    if (path.isEmpty()) {
        m_waiting.clear();
        m_opened.clear();
        return;
    }
    if (m_opened.contains(path))
        return;
    m_opened.insert(path);
    m_waiting = path;
}

QString StatementFileInstitution(const OFXRootController& reader, const FidirModel& directory) {
    if (!reader.isOfxRootValid())
        return QString();
    if (!reader.bid().isNull())
        return reader.bid();
    const QString org = reader.org().trimmed();
    // Without this test a file lacking ORG would match a directory row with a blank name.
    if (!org.isEmpty())
        for (const FiDirRecordPtr& row : directory.myCompleteList())
            if (row && row->active && row->name.compare(org, Qt::CaseInsensitive) == 0)
                return row->bid;
    // FNV-1a over ORG and FID: the same institution gets the same number in every file.
    const QByteArray key = (org + QLatin1Char('\n') + reader.root()->fid.trimmed()).toUtf8();
    // The newline in the key keeps ORG "AB" with FID "C" apart from ORG "A" with FID "BC". The
    // hash relies on unsigned wrap-around.
    quint32 hash = 2166136261u;
    for (const char c : key)
        hash = (hash ^ quint8(c)) * 16777619u;
    // The remainder is at most 99999999, so results run from 900000000 to 999999999, the range
    // IsOutsideInstitution accepts.
    return QString::number(kOutsideInstitutionBase + int(hash % 100000000u));
}

bool IsOutsideInstitution(const QString& bid) {
    bool number = false;
    const qlonglong value = bid.toLongLong(&number);
    return number && value >= kOutsideInstitutionBase && value < kOutsideInstitutionBase + 100000000LL;
}

StatementFileVerdict CheckStatementFile(const OFXRootController& reader, const FidirModel& directory) {
    if (!reader.isOfxRootValid())
        return StatementFileVerdict::Unreadable;
    // Must precede the services lookup, which would refuse an institution the directory does not
    // list.
    if (IsOutsideInstitution(reader.bid()) && !directory.containsBID(reader.bid()))
        return StatementFileVerdict::Accepted;
    const QString services = directory.getServiceOfBankByBID(reader.bid());
    if (services.isNull())
        return StatementFileVerdict::MissingInstitution;
    for (int i = 0; i < reader.statementCount(); ++i) {
        // Anything but a card statement, whatever its type, needs "BANKING".
        const bool card = reader.acctType(i).compare(QLatin1String("Creditcard"), Qt::CaseInsensitive) == 0;
        if (!services.contains(QLatin1String(card ? "CREDIT" : "BANKING")))
            return StatementFileVerdict::MissingInstitution;
    }
    return StatementFileVerdict::Accepted;
}

} // namespace banking
