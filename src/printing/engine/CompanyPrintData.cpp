/*
 * Looks up a print record in three places in turn: the current user's entry in the user defaults,
 * the company table callback, then the defaults stored under a section name. What an older place
 * yields goes back through write(), so that user's next read stops at the first place. read, write
 * and remove share one dictionary per record key and touch only the current user's entry in it.
 * Both callbacks are asked again on each call, so a change of company or user takes effect without
 * a new store.
 */
#include "printing/engine/CompanyPrintData.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/UserDefaults.h"
#include "platform/PropertyList.h"
#include "prefs/PrefUserDefaults.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

#include <QVariantMap>

namespace {

const QString kBytes = QStringLiteral("bytes");
const QString kByteOrder = QStringLiteral("byteOrder");

// Section 2 with code 5 gives 2 x 4096 + 5 = 8197. Numbers are unique only while codes stay below
// 4096: section 0 with code 4096 gives the same number as section 1 with code 0.
uint32_t recordNumber(int16_t section, uint16_t code) {
    return uint32_t(uint16_t(section)) * 4096u + code;
}

QByteArray archive(const BLOB& blob) {
    QVariantMap root;
    // unarchive insists on a byte array under this key, so a null one is stored as an empty one.
    root.insert(kBytes, blob.data().isNull() ? QByteArray("") : blob.data());
    root.insert(kByteOrder, QString(QChar::fromLatin1(blob.byteOrderAsCode())));
    return ArchivedData(root);
}

// An entry that is not our archive of a blob reads as none.
std::optional<BLOB> unarchive(const QVariant& entry) {
    if (entry.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QVariant root = UnarchivedObject(entry.toByteArray());
    if (root.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = root.toMap();
    const QVariant bytes = map.value(kBytes);
    const QString order = map.value(kByteOrder).toString();
    // The order must be exactly one character, as archive writes it, because order.at(0) is read
    // below.
    if (bytes.typeId() != QMetaType::QByteArray || order.size() != 1)
        return std::nullopt;
    BLOB blob(0, bytes.toByteArray());
    blob.setByteOrderFromCode(order.at(0).toLatin1());
    return blob;
}

UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

} // namespace

CompanyPrintDataStore::CompanyPrintDataStore(CompanyTable companyTable, CurrentUser currentUser)
    : companyTable_(std::move(companyTable)), currentUser_(std::move(currentUser)) {}

QString CompanyPrintDataStore::user() const {
    const QString uuid = currentUser_ ? currentUser_() : QString();
    return uuid.isEmpty() ? QStringLiteral("local") : uuid;
}

QString CompanyPrintDataStore::defaultsKey(int16_t section, uint16_t code) {
    return QStringLiteral("PrintDataKey:%1").arg(recordNumber(section, code));
}

QString CompanyPrintDataStore::sectionName(int16_t section) {
    static const char* const names[] = {"WPR_GENERAL_INFO", "WPR_PRINTER_DESCR", "WPR_FONT_DESCR",
                                        "WPR_ART_PICTSIZE", "WPR_ART_PICT",      "WPR_PRINTER_DEVMODE"};
    return section >= 0 && section < 6 ? QString::fromLatin1(names[section]) : QString();
}

std::optional<BLOB> CompanyPrintDataStore::infoFromClientCFG(int16_t section, uint16_t code) {
    const QString name = sectionName(section);
    if (name.isEmpty())
        return std::nullopt;
    return ReadBLOB(name, QString::number(code));
}

std::optional<BLOB> CompanyPrintDataStore::read(int16_t section, uint16_t code) {
    const QVariantMap users = defaults().objectForKey(defaultsKey(section, code)).toMap();
    // A missing or unreadable entry comes back as none, so both cases fall through to the older
    // places.
    if (std::optional<BLOB> mine = unarchive(users.value(user())))
        return mine;
    std::optional<BLOB> found = companyTable_ ? companyTable_(recordNumber(section, code)) : std::nullopt;
    if (!found)
        found = infoFromClientCFG(section, code);
    // Only a hit is copied. A miss leaves no trace, and the next read searches every place again.
    if (found)
        write(section, code, *found);
    return found;
}

bool CompanyPrintDataStore::write(int16_t section, uint16_t code, const BLOB& blob) {
    const QString key = defaultsKey(section, code);
    // All users of a record share one value, so the dictionary is read, changed and stored whole;
    // storing just this entry would drop the other users' setups.
    QVariantMap users = defaults().objectForKey(key).toMap();
    users.insert(user(), archive(blob));
    defaults().setObject(key, users);
    return true;
}

void CompanyPrintDataStore::remove(int16_t section, uint16_t code) {
    const QString key = defaultsKey(section, code);
    QVariantMap users = defaults().objectForKey(key).toMap();
    // Nothing was removed, so the defaults need no write. The older places are left alone in any
    // case, and a later read may find the record there and copy it back.
    if (users.remove(user()) == 0)
        return;
    // The last user's entry takes the key with it, so no empty dictionary stays behind.
    if (users.isEmpty())
        defaults().removeObjectForKey(key);
    else
        defaults().setObject(key, users);
}

std::unique_ptr<PrintDataStore> MakeCompanyPrintDataStore() {
    auto table = [](uint32_t recNum) -> std::optional<BLOB> {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        if (!doc)
            return std::nullopt;
        return ReadBLOB(doc->connection(), cPrintInfoblobsTableID, recNum, QStringLiteral("recNum"),
                        QStringLiteral("blobData"));
    };
    auto user = [] {
        const auto current = UsersMgr::sharedInstance().currentUser();
        // Without a current user this is empty, which user() turns into "local".
        return current ? current->userUUID : QString();
    };
    return std::make_unique<CompanyPrintDataStore>(table, user);
}
