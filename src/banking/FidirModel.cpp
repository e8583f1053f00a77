/*
 * Loads the tab-separated institution directory into rows and answers searches and look-ups by
 * institution id from them. sharedInstance picks the downloaded file or the bundled one, asks for
 * an update when the file is due, and passes the bytes through decodeDirectory to loadDataStore,
 * which fills the rows and the indices into them. The shown list, the master list and the id table
 * hold positions in m_rows, so they are rebuilt together. When an update ends, the shared model is
 * dropped and listeners are notified; references to the model and row pointers taken from it must
 * not be kept across that.
 */
#include "banking/FidirModel.h"

#include "banking/FIDownloadController.h"
#include "banking/OFXModel.h"
#include "banking/OFXRootController.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Folders.h"
#include "core/base/NotificationBus.h"
#include "platform/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <unicode/ucnv.h>

namespace {

using OFXText::intValue;

// Stores an id in the one spelling its number gives, so that keys built from bid and keys built
// from a numeric cid match in the look-up tables.
QString numberText(const QString& text) {
    return QString::number(intValue(text));
}

// An empty pointer means that the model is not loaded; sharedInstance fills it and
// invalidateAndReload empties it.
std::unique_ptr<FidirModel>& shared() {
    static std::unique_ptr<FidirModel> model;
    return model;
}

// A file that is too large, missing or unreadable gives empty bytes, which loadDataStore takes as
// an empty directory. The limit is passed to read as well, so a file that grows after the size
// check is still cut off there.
QByteArray readLimited(const QString& path, qint64 limit) {
    QFile file(path);
    if (file.size() > limit) {
        DebugPrint(QStringLiteral("%1 is larger than %2 bytes and is not read.\n").arg(path).arg(limit));
        return QByteArray();
    }
    return file.open(QIODevice::ReadOnly) ? file.read(limit) : QByteArray();
}

// The completion call the updater makes on the model's behalf; the model it loaded may be gone by then.
void modelDownloadOk() {
    DebugPrint(QStringLiteral("-FiDirModel - got new fidir file!\n"));
    FidirModel::invalidateAndReload();
}

} // namespace

// ---- Rows ----

bool FiDirRecord::initWithArray(const QStringList& fields) {
    // The two exact counts must be tested before the open-ended one, which would take them too. A
    // row of 12 fields, or of 16, is read by the last layout from its first ten fields; a row of 9
    // is refused.
    if (fields.size() == 15)
        initTFWWithArray(fields);
    else if (fields.size() == 14)
        initCXTWithArray(fields);
    else if (fields.size() >= 10)
        initTFMWithArray(fields);
    else
        return false;
    return true;
}

void FiDirRecord::initTFWWithArray(const QStringList& f) {
    bid = numberText(f[0]);
    did = intValue(f[1]);
    mid = intValue(f[2]);
    cid = intValue(f[3]);
    name = f[4];
    infoURL = f[5];
    contactTel = f[6];
    enrollmentURL = f[7];
    active = f[8].compare(QLatin1String("ACTIVE"), Qt::CaseInsensitive) == 0;
    dcService = f[9];
    wcService = f[10];
    aowService = f[11];
    ewcService = f[12];
    coinsteadBillPay = f[13];
    enrollDuration = f[14];
}

// This layout has no cid column, so the row's own id stands in and everything from the name on
// sits one place earlier than in the 15-field layout. Such a row never gets a sibling, and it is a
// master as soon as its mid equals its id.
void FiDirRecord::initCXTWithArray(const QStringList& f) {
    bid = numberText(f[0]);
    did = intValue(f[1]);
    mid = intValue(f[2]);
    cid = intValue(bid);
    name = f[3];
    infoURL = f[4];
    contactTel = f[5];
    enrollmentURL = f[6];
    active = f[7].compare(QLatin1String("ACTIVE"), Qt::CaseInsensitive) == 0;
    dcService = f[8];
    wcService = f[9];
    aowService = f[10];
    ewcService = f[11];
    coinsteadBillPay = f[12];
    enrollDuration = f[13];
}

// Fills neither did, mid nor cid, which stay 0, and is the only layout that sets loginURL and
// marketingURL.
void FiDirRecord::initTFMWithArray(const QStringList& f) {
    bid = numberText(f[0]);
    name = f[1];
    infoURL = f[2];
    contactTel = f[3];
    enrollmentURL = f[4];
    active = f[5].compare(QLatin1String("ACTIVE"), Qt::CaseInsensitive) == 0;
    loginURL = f[6];
    marketingURL = f[7];
    wcService = f[8];
    coinsteadBillPay = f[9];
}

// A row with bid "3000", mid 3000 and cid 3000 is a master; with mid 3000 and cid 3101 it is not.
bool FiDirRecord::isMaster() const {
    const int32_t own = intValue(bid);
    return mid == own && cid == own;
}

bool FiDirRecord::supports(const QString& service, const char* token) {
    const QString trimmed = service.trimmed();
    return !trimmed.isEmpty() && trimmed.contains(QLatin1String(token));
}

// ---- Files ----

static QString& downloadFolderOverride() {
    static QString folder;
    return folder;
}

void FidirModel::setDownloadDirectory(const QString& folder) {
    downloadFolderOverride() = folder;
}

// Asking for the folder also prepares it: a plain file standing in its place is deleted and a
// missing folder is created. The path functions that build on this one have the same effect.
QString FidirModel::fiDownloadDirectory() {
    const QString folder = !downloadFolderOverride().isEmpty()
                               ? downloadFolderOverride()
                               : MainProgramDataSubfolder(QLatin1String(kFIDirDownloadFolderName));
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        QFile::remove(folder);
    // Looks again with a new object, because QFileInfo caches and info may still describe the file
    // just removed.
    if (!QFileInfo(folder).isDir())
        CreateDirectoryFullPath(folder);
    return folder;
}

QString FidirModel::fiDownloadFilePath() {
    return fiDownloadDirectory() + QLatin1Char('/') + QLatin1String(kFIDirFileName);
}

// When no file is found the standard name is returned all the same, so callers have to check that
// it exists.
QString FidirModel::fiBluePrintFilePath() {
    const QString folder = fiDownloadDirectory();
    const QStringList found = QDir(folder).entryList({QLatin1String(kFIBluePrintFileName)}, QDir::Files);
    // Name filters compare without regard to case, so "FIBlueprint.xml" is found too.
    return folder + QLatin1Char('/') +
           (found.isEmpty() ? QLatin1String(kFIBluePrintFileName) : found.first());
}

QString FidirModel::fiBundleFilePath() {
    return QStringLiteral(":/bundle/") + QLatin1String(kFIDirFileName);
}

QString FidirModel::fiBluePrintFileBundlePath() {
    return QStringLiteral(":/bundle/") + QLatin1String(kFIBluePrintFileName);
}

bool FidirModel::cachedFIFileExists() {
    return QFileInfo::exists(fiDownloadFilePath());
}

// Due from exactly 86400 seconds on: a file 86399 seconds old is still current. A modification
// time in the future gives a negative age and counts as current.
bool FidirModel::needNewFIFile() {
    const QFileInfo info(fiDownloadFilePath());
    if (!info.exists())
        return true;
    return info.lastModified().secsTo(AppServices::now()) >= 86400;
}

QDateTime FidirModel::lastUpdatedDate() {
    const QFileInfo downloaded(fiDownloadFilePath());
    return downloaded.exists() ? downloaded.lastModified() : QFileInfo(fiBundleFilePath()).lastModified();
}

void FidirModel::copyBundleFIDir() {
    const QString folder = fiDownloadDirectory();
    for (const auto& [from, name] :
         {std::pair{fiBundleFilePath(), QString::fromLatin1(kFIDirFileName)},
          std::pair{fiBluePrintFileBundlePath(), QStringLiteral("FIBlueprint.xml")}}) {
        const QString to = folder + QLatin1Char('/') + name;
        // An existing file is never replaced, so a downloaded one survives. Files copied out of
        // the resources are read-only, hence the owner's write permission, without which a later
        // update could not write to them.
        if (!QFileInfo::exists(to) && QFile::copy(from, to))
            QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// ---- The shared model ----

bool FidirModel::hasSharedInstance() {
    return bool(shared());
}

FidirModel& FidirModel::sharedInstance() {
    if (!shared()) {
        // Registered before loading, so that calls made while it loads see it.
        shared() = std::make_unique<FidirModel>();
        FidirModel& model = *shared();
        QString path = fiDownloadFilePath();
        if (needNewFIFile()) {
            DebugPrint(QStringLiteral("Requesting new bank list.\n"));
            requestNewFIDir();
            // A due file that exists is still loaded, so the caller gets the old rows at once
            // while the updater runs. The bundled copy serves only when there is no download at
            // all.
            if (!QFileInfo::exists(path))
                path = fiBundleFilePath();
        }
        model.loadDataStore(readLimited(path, kMaximumFileSize));
    }
    // Loads the blueprints along with the rows; once they exist this call costs next to nothing.
    shared()->bluePrints();
    return *shared();
}

// Passes a free function and not one bound to a model, since the model that asked may have been
// dropped before the updater ends.
void FidirModel::requestNewFIDir() {
    FIDownloadController::sharedInstance().forceFIDownload(&modelDownloadOk);
}

// The model goes first, so a listener that calls sharedInstance from the notification loads the
// new files instead of getting the old rows.
void FidirModel::invalidateAndReload() {
    shared().reset();
    NotificationCenter::defaultCenter().post(
        TFNotice{QString::fromLatin1(kFIDirUpdatedNotification), {}, {}});
}

bool FidirModel::fiDirDownloadOk() {
    DebugPrint(QStringLiteral("+FiDirModel - got new fidir file!\n"));
    // When called on the shared model this destroys the object itself, so no member may be used
    // after it.
    invalidateAndReload();
    return true;
}

// Parsed once per model and then kept, so new blueprints show up only after the model has been
// replaced. The members are mutable to let const look-ups trigger the load.
FIBluePrintModel& FidirModel::bluePrints() const {
    if (!m_bluePrints) {
        m_bluePrints = std::make_unique<FIBluePrintModel>();
        const QString downloaded = fiBluePrintFilePath();
        m_bluePrints->parseAFile(QFileInfo::exists(downloaded) ? downloaded : fiBluePrintFileBundlePath());
    }
    return *m_bluePrints;
}

// ---- Reading ----

namespace {

// The general byte-to-text conversion: UTF-8, else the byte conversion of the OFX reader.
QString fallback(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8);
    // The decoder works lazily: the conversion to QString does the decoding, so hasError means
    // something only after this line.
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? OFXRootController::byteFallback(bytes) : text;
}

} // namespace

// Tries Windows-1252 strictly and leaves anything doubtful to fallback. A UTF-8 closing quotation
// mark, for instance, is E2 80 9D; its last byte is one of the five tested, so that text goes to
// fallback.
QString FidirModel::decodeDirectory(const QByteArray& bytes) {
    // Bytes that Windows-1252 leaves undefined mean another encoding.
    for (const char undefined : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'})
        if (bytes.contains(undefined))
            return fallback(bytes);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-1252", &status);
    if (U_FAILURE(status))
        return fallback(bytes);
    // By default ICU puts a substitute character for a byte it cannot map and reports success;
    // stopping instead turns it into a failure that leads to fallback.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Windows-1252 has one byte per character and each fits one UTF-16 unit, so the byte count is
    // enough room. Filling the buffer to the last unit gives only a warning about the missing
    // terminator, which U_FAILURE does not count.
    QString text(bytes.size(), Qt::Uninitialized);
    const int32_t length =
        ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
                      bytes.constData(), int32_t(bytes.size()), &status);
    // Closed before the status is tested, so that the converter is released on the failing path
    // too.
    ucnv_close(converter);
    if (U_FAILURE(status))
        return fallback(bytes);
    text.truncate(length);
    return text;
}

void FidirModel::loadDataStore(const QByteArray& bytes) {
    // Everything is emptied before the input is judged, so empty or too short input leaves an
    // empty model and not the rows of the previous load.
    m_rows.clear();
    m_shown.clear();
    m_masters.clear();
    m_byBid.clear();
    m_siblings.clear();
    if (bytes.isEmpty()) {
        DebugPrint(QStringLiteral("FIList is empty!\n"));
        return;
    }
    const QString text = decodeDirectory(bytes);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Text with bare line feeds comes out of the first split as a single piece, so a result this
    // small is split again at the line feed.
    if (lines.size() <= 3)
        lines = text.split(QLatin1Char('\n'));
    if (lines.size() <= 2) {
        DebugPrint(QStringLiteral("FIList is too short!\n"));
        return;
    }
    DebugPrint(QStringLiteral("We received %1 records in the bank list.\n").arg(lines.size() - 2));
    // The first two lines are not institution rows. A blank line, such as the one after the final
    // line break, splits into one field and is skipped.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        if (fields.size() < 2)
            continue;
        auto row = std::make_shared<FiDirRecord>();
        if (!row->initWithArray(fields))
            continue;
        const int at = int(m_rows.size());
        m_rows.push_back(row);
        // If an id occurs twice, both rows stay in m_rows but the table points to the later one.
        m_byBid.insert(row->bid, at);
        if (row->isMaster())
            m_masters.push_back(at);
        // A cid other than the row's own id names its sibling: bid "3000" with cid 3101 stores
        // "3000" to "3101". The sibling's row may come later in the file, so it is looked up only
        // when asked for.
        if (row->cid != intValue(row->bid))
            m_siblings.insert(row->bid, QString::number(row->cid));
    }
    m_shown = m_masters;
}

// A word starts at a letter or digit that follows anything else: "FIRST-STATE bank" becomes
// "First-State Bank", and "1ST" becomes "1st", because the digit already used up the word start.
QString FidirModel::capitalized(const QString& text) {
    QString out = text.toLower();
    bool wordStart = true;
    for (QChar& c : out) {
        if (c.isLetterOrNumber()) {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return out;
}

// Both sides are capitalized alike, so case does not matter. Only the start of the whole name
// counts: "first n" finds "FIRST NATIONAL", "national" does not. Each search goes over all
// masters, not over the previous result.
void FidirModel::doSearch(const QString& text) {
    if (text.isEmpty()) {
        reloadAllMasterIndices();
        return;
    }
    const QString wanted = capitalized(text);
    m_shown.clear();
    for (const int at : m_masters)
        if (capitalized(m_rows[size_t(at)]->name).startsWith(wanted))
            m_shown.push_back(at);
}

void FidirModel::reloadAllMasterIndices() {
    m_shown = m_masters;
}

// ---- The shown rows ----

const FiDirRecord* FidirModel::shownRow(int index) const {
    return index >= 0 && index < numberOfRows() ? m_rows[size_t(m_shown[size_t(index)])].get() : nullptr;
}

QString FidirModel::bid(int index) const {
    const FiDirRecord* row = shownRow(index);
    return row ? row->bid : QString();
}

QString FidirModel::name(int index) const {
    const FiDirRecord* row = shownRow(index);
    return row ? row->name : QString();
}

QString FidirModel::infoURLStr(int index) const {
    const FiDirRecord* row = shownRow(index);
    return row ? row->infoURL : QString();
}

QString FidirModel::contactTel(int index) const {
    const FiDirRecord* row = shownRow(index);
    return row ? row->contactTel : QString();
}

QString FidirModel::service(int index) const {
    const FiDirRecord* row = shownRow(index);
    return row ? row->wcService : QString();
}

QUrl FidirModel::infoURL(int index) const {
    const FiDirRecord* row = shownRow(index);
    return row ? QUrl(row->infoURL) : QUrl();
}

QUrl FidirModel::loginURL(int index) const {
    const FiDirRecord* row = shownRow(index);
    return row ? QUrl(row->loginURL) : QUrl();
}

// ---- Look-ups ----

const FiDirRecord* FidirModel::FIWithBID(const QString& bid) const {
    if (const auto found = m_byBid.constFind(bid); found != m_byBid.constEnd())
        return m_rows[size_t(*found)].get();
    // The table finds only the stored spelling. An id written differently is compared by number
    // over all rows, which is slower and gives the first match in file order.
    const int32_t value = intValue(bid);
    for (const FiDirRecordPtr& row : m_rows)
        if (intValue(row->bid) == value)
            return row.get();
    return nullptr;
}

// Goes one step only and, unlike FIWithBID, needs the id in its stored spelling. It is null as
// well when the sibling's id has no row.
const FiDirRecord* FidirModel::siblingFIToBID(const QString& bid) const {
    const auto sibling = m_siblings.constFind(bid);
    return sibling == m_siblings.constEnd() ? nullptr : FIWithBID(*sibling);
}

QString FidirModel::nameForBankNum(const QString& bid) const {
    const FiDirRecord* row = FIWithBID(bid);
    return row ? row->name : QString(QLatin1String(""));
}

QUrl FidirModel::loginURLForBankNum(const QString& bid) const {
    const FiDirRecord* row = FIWithBID(bid);
    if (!row)
        return QUrl();
    // Takes the first address present: login, then enrollment, then information. Rows of the 14-
    // and 15-field layouts carry no login address and start at the second.
    if (!row->loginURL.isEmpty())
        return QUrl(row->loginURL);
    return QUrl(row->enrollmentURL.isEmpty() ? row->infoURL : row->enrollmentURL);
}

QUrl FidirModel::infoURLForBankNum(const QString& bid) const {
    const FiDirRecord* row = FIWithBID(bid);
    return row && !row->infoURL.isEmpty() ? QUrl(row->infoURL) : QUrl();
}

QString FidirModel::getServiceOfBankByBID(const QString& bid) const {
    const FiDirRecord* row = FIWithBID(bid);
    return row ? row->wcService : QString();
}

const FIBluePrint* FidirModel::bluePrintForBid(const QString& bid) const {
    return bluePrints().bluePrintWithBID(bid);
}

// The id's own row is asked first, then its sibling, so a service offered under either id counts.
// The token may stand anywhere in the field but must match in case.
bool FidirModel::serviceOf(const QString& bid, QString FiDirRecord::*field, const char* token) const {
    const FiDirRecord* row = FIWithBID(bid);
    if (row && (row->*field).contains(QLatin1String(token)))
        return true;
    const FiDirRecord* sibling = siblingFIToBID(bid);
    return sibling && (sibling->*field).contains(QLatin1String(token));
}

// Tells which id to use for the service. If row 3000 lacks the token and its sibling 3101 has it,
// "3000" gives "3101"; if neither has it the result is empty. When the own row matches, the id
// comes back as the caller wrote it.
QString FidirModel::bidFor(const QString& bid, QString FiDirRecord::*field, const char* token) const {
    const FiDirRecord* row = FIWithBID(bid);
    if (row && (row->*field).contains(QLatin1String(token)))
        return bid;
    const FiDirRecord* sibling = siblingFIToBID(bid);
    return sibling && (sibling->*field).contains(QLatin1String(token)) ? sibling->bid : QString();
}

bool FidirModel::hasDC(const QString& bid) const {
    return serviceOf(bid, &FiDirRecord::dcService, "DIRECT");
}

bool FidirModel::hasWC(const QString& bid) const {
    return serviceOf(bid, &FiDirRecord::wcService, "WEB-CONNECT");
}

bool FidirModel::hasEWC(const QString& bid) const {
    return serviceOf(bid, &FiDirRecord::ewcService, "EXP-WEB-CONNECT");
}

QString FidirModel::BIDforDC(const QString& bid) const {
    return bidFor(bid, &FiDirRecord::dcService, "DIRECT");
}

QString FidirModel::BIDforWC(const QString& bid) const {
    return bidFor(bid, &FiDirRecord::wcService, "WEB-CONNECT");
}

bool FidirModel::hasAccountInfo(const QString& bid) const {
    const FiDirRecord* row = FIWithBID(bid);
    if (!row)
        return false;
    // The ewcService text counts only when dcService is empty, and the sibling is not asked.
    return (row->dcService.isEmpty() ? row->ewcService : row->dcService)
        .contains(QLatin1String("ACCOUNTINFO"));
}

std::vector<const FiDirRecord*> FidirModel::children(const QString& bid) const {
    const int32_t master = intValue(bid);
    std::vector<const FiDirRecord*> out;
    // Picks rows under this master that stand for themselves: with master 3000, a row with bid
    // 3050, mid 3000, cid 3050 and did 7 is taken, but not one whose cid names another row or
    // whose did is 0. The last test keeps the master itself out.
    for (const FiDirRecordPtr& row : m_rows)
        if (row->mid == master && row->cid == intValue(row->bid) && row->did != 0 && !row->isMaster())
            out.push_back(row.get());
    return out;
}
