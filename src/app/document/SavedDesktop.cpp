#include "app/document/SavedDesktop.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "core/base/SystemMetrics.h"
#include "core/base/UserDefaults.h"
#include "dict/BatchCommand.h"
#include "prefs/Prefs.h"
#include "records/ByteOrder.h"
#include "records/SettingsRecords.h"
#include "store/TFCoreDataAccessHelper.h"
#include "users/UsersMgr.h"

#include <QCborMap>
#include <QCborValue>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>

namespace {

bool gSaveDeskRec = false;
bool gInRestoreDesktop = false;

StoredCommandDecoder& storedCommandDecoder() {
    static StoredCommandDecoder decoder;
    return decoder;
}

FormsViewBoundsProvider& formsViewBounds() {
    static FormsViewBoundsProvider provider;
    return provider;
}

int16_t clampToInt16(int value) {
    return int16_t(std::clamp(value, int(INT16_MIN), int(INT16_MAX)));
}

std::map<QString, StoredCommandDecoder>& storedCommandClasses() {
    static std::map<QString, StoredCommandDecoder> classes;
    return classes;
}

} // namespace

std::unique_ptr<StoredCommand> DecodeStoredCommand(const QByteArray& archive) {
    const std::optional<QCborMap> map = DecodeStoredCborMap(archive, "command");
    if (!map)
        return nullptr;
    const QCborValue cls = map->value(QStringLiteral("$class"));
    if (cls.isString()) {
        const auto it = storedCommandClasses().find(cls.toString());
        if (it != storedCommandClasses().end() && it->second)
            return it->second(archive);
    }
    return storedCommandDecoder() ? storedCommandDecoder()(archive) : nullptr;
}

namespace {

QString userUUID() {
    const auto user = UsersMgr::sharedInstance().currentUser();
    return user ? user->userUUID : QString();
}

UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

// Stores the record under its position in the user's dictionary.
void storeRecord(TFWindowRef window, WinInfoSave record) {
    GlueWindowing* windowing = glueWindowing();
    if (!gSaveDeskRec || !window || !windowing ||
        !(windowing->isVisible(window) || windowing->isMiniaturized(window)))
        return;
    const int position = int(windowing->windowsFrontToBack().indexOf(window)) + 1;
    if (position < 1)
        return;
    record.recNum = uint32_t(position);
    record.memorizedType = 0;
    record.winState = windowing->isMiniaturized(window) ? RestoreWindowInfo::Minimized : 0;
    record.deskVersion = kDeskVersion;
    record.windowRect = windowing->frame(window);
    record.windowRectLeft = record.windowRectTop = record.windowRectRight = record.windowRectBottom = 0;
    if (formsViewBounds()) {
        if (const std::optional<QRect> view = formsViewBounds()(window)) {
            record.windowRectLeft = clampToInt16(view->left());
            record.windowRectTop = clampToInt16(view->top());
            record.windowRectRight = clampToInt16(view->left() + view->width());
            record.windowRectBottom = clampToInt16(view->top() + view->height());
        }
    }
    record.lData1 = record.lData2 = 0;
    record.additionalDataSize = 0;
    record.tipcardsOn = false;
    if (const WinExtra* extra = GetWinExtra(window)) {
        record.winType = extra->windowType;
        record.sWinNum = extra->num;
        record.lWinNum = extra->num;
        record.addOnID = extra->addOnID;
    }
    const QString key = DesktopDictionaryKey();
    QVariantMap desktop = defaults().objectForKey(key).toMap();
    desktop.insert(QString::number(position), QCborValue(record.encodeWithCoder()).toCbor());
    defaults().setObject(key, desktop);
}

// A record decoded from the user defaults, or none when it is damaged.
std::optional<WinInfoSave> decodeRecord(const QVariant& value) {
    const QByteArray bytes = value.toByteArray();
    if (bytes.isEmpty())
        return std::nullopt;
    const std::optional<QCborMap> archive = DecodeStoredCborMap(bytes, "desktop window");
    if (!archive)
        return std::nullopt;
    WinInfoSave record = WinInfoSave::initWithCoder(*archive);
    if (record.deskVersion < 5 || record.deskVersion > kDeskVersion)
        return std::nullopt;
    // A record never claims more extra data than its blob holds.
    const qsizetype held = record.commandBlob ? record.commandBlob->length() : 0;
    if (record.additionalDataSize < 0 || record.additionalDataSize > held)
        return std::nullopt;
    if (record.deskVersion <= 7)
        record.dataVersion = 0;
    return record;
}

void setReplayRecord(const WinInfoSave& record) {
    RestoreWindowInfo& info = gRestoreWindowInfo();
    info.windowType = record.winType;
    info.windowNum = record.sWinNum;
    info.state = record.winState;
    info.frame = record.windowRect.toRect();
}

// Reopens one saved window; true when a window was asked to reopen.
bool replayRecord(const WinInfoSave& record) {
    bool ran = false;
    const BLOB* blob = record.commandBlob ? &*record.commandBlob : nullptr;
    if (blob && blob->byteOrder() != kByteOrderUnknown) {
        if (std::unique_ptr<BatchCommand> command = BatchNewCommand(record.command)) {
            command->setDataVersion(record.dataVersion);
            uint16_t room = 0;
            void* buffer = command->GetReadBuffer(&room);
            bool ok = false;
            if (buffer) {
                command->setByteOrder(blob->byteOrder());
                const auto n = uint16_t(std::min<qsizetype>(room, blob->length()));
                if (n > 0) {
                    std::memcpy(buffer, blob->bytes(), n);
                    ok = command->ReleaseAndFlipReadBufferPtr(kByteOrderLittle, n);
                } else {
                    ok = true; // a command without data reopens by its kind alone
                }
            }
            if (ok) {
                setReplayRecord(record);
                if (command->CanExecute()) {
                    command->Execute();
                    ran = true;
                }
                command->Delete(nullptr);
                gRestoreWindowInfo().windowType = 0;
                gRestoreWindowInfo().windowNum = 0;
                return ran;
            }
            command->Delete(nullptr);
        }
    }
    if (record.command == -1 && blob) {
        if (std::unique_ptr<StoredCommand> stored = DecodeStoredCommand(blob->data())) {
            setReplayRecord(record);
            if (stored->canExecute()) {
                stored->execute();
                ran = true;
            }
        }
    }
    gRestoreWindowInfo().windowType = 0;
    gRestoreWindowInfo().windowNum = 0;
    return ran;
}

} // namespace

void SetFormsViewBoundsProvider(FormsViewBoundsProvider provider) {
    formsViewBounds() = std::move(provider);
}

void SetStoredCommandDecoder(StoredCommandDecoder decoder) {
    storedCommandDecoder() = std::move(decoder);
}

void RegisterStoredCommandClass(const QString& className, StoredCommandDecoder decoder) {
    if (decoder)
        storedCommandClasses()[className] = std::move(decoder);
    else
        storedCommandClasses().erase(className);
}

bool DesktopIsManual() {
    return defaults().boolForKey(QStringLiteral("TFDESKTOP_MANUAL_KEY_%1").arg(userUUID()));
}

QString DesktopDictionaryKey() {
    return (DesktopIsManual() ? QStringLiteral("TFDESKTOP_MANUAL_%1") : QStringLiteral("TFDESKTOP_AUTO_%1"))
        .arg(userUUID());
}

namespace {
// Has the open windows describe themselves into the user's desktop dictionary (unless the preference
// keeps no desktop and `always` is off).
bool recordDesktop(bool always) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    std::shared_ptr<store::TFCoreDataAccessHelper> pc = doc ? doc->prefConnection() : nullptr;
    if (!pc)
        return false;
    store::BeginTransaction(*pc);
    defaults().setObject(DesktopDictionaryKey(), QVariantMap());
    gSaveDeskRec = true;
    if (always || PrefGetPref()->saveDesktop() != 1)
        NotifyAll(true, NOTIFY_SAVEDESKTOP, NoticeValue::pointer(pc.get()));
    const store::Error error = store::EndTransaction(*pc, true);
    gSaveDeskRec = false;
    return !error.isSet();
}
} // namespace

bool SaveDesktop() {
    const bool saved = recordDesktop(false);
    defaults().synchronize();
    return saved;
}

QVariantMap CaptureDesktop() {
    const QString key = DesktopDictionaryKey();
    const QVariant kept = defaults().objectForKey(key);
    QVariantMap desktop;
    if (recordDesktop(true))
        desktop = defaults().objectForKey(key).toMap();
    if (kept.isValid())
        defaults().setObject(key, kept);
    else
        defaults().removeObjectForKey(key);
    return desktop;
}

void ReopenDesktop(const QVariantMap& desktop) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc || desktop.isEmpty())
        return;
    gInRestoreDesktop = true;
    store::BeginTransaction(doc->connection());
    try {
        ReplayDesktopRecords(desktop);
    } catch (...) {
        store::EndTransaction(doc->connection(), true);
        gInRestoreDesktop = false;
        throw;
    }
    store::EndTransaction(doc->connection(), true);
    gInRestoreDesktop = false;
}

void SaveWindowRestoreInfo(TFWindowRef window, int16_t commandId, BatchCommand* command) {
    if (!gSaveDeskRec)
        return;
    WinInfoSave record;
    record.command = commandId;
    if (command) {
        const StoredBatchCommand stored = BatchStoreCommand(*command, kByteOrderLittle);
        record.commandBlob = BLOB(kByteOrderLittle, stored.data.isNull() ? QByteArray("") : stored.data);
        record.dataVersion = stored.dataVersion;
    } else {
        record.commandBlob = BLOB(kByteOrderLittle, QByteArray(""));
    }
    storeRecord(window, std::move(record));
}

void SaveWindowRestoreInfoWithStoredCommand(TFWindowRef window, const StoredCommand& command) {
    if (!gSaveDeskRec)
        return;
    WinInfoSave record;
    record.command = -1;
    record.commandBlob = BLOB(kByteOrderUnknown, command.encodeWithCoder());
    storeRecord(window, std::move(record));
}

bool InRestoreDesktop() {
    return gInRestoreDesktop;
}

int ReplayDesktopRecords(const QVariantMap& desktop) {
    // By position, highest first: the front window (position 1) opens last and so ends in front.
    std::vector<std::pair<int, QVariant>> ordered;
    for (auto it = desktop.begin(); it != desktop.end(); ++it) {
        bool ok = false;
        const int position = it.key().toInt(&ok);
        ordered.emplace_back(ok ? position : 0, it.value());
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    int reopened = 0;
    for (const auto& [position, value] : ordered) {
        if (const std::optional<WinInfoSave> record = decodeRecord(value))
            reopened += replayRecord(*record) ? 1 : 0;
    }
    return reopened;
}

void RestoreDesktop(TFCompanyFileDoc* doc) {
    if (!doc)
        return;
    ShowCompanyToolbarOf(*doc);
    if (doc->dontRestoreDesktop() || PrefGetPref()->saveDesktop() == 1 || KeyboardOverride(1, true))
        return;
    ReopenDesktop(defaults().objectForKey(DesktopDictionaryKey()).toMap());
    if (doc->isSampleData())
        NotifyAll(false, u"TFIsSampleData");
}

void DecodeAndRunBatchCommand(const QVariantMap& dictionary) {
    std::unique_ptr<BatchCommand> command =
        BatchNewCommand(int16_t(dictionary.value(QStringLiteral("commandId")).toInt()));
    if (!command)
        return;
    command->setDataVersion(int16_t(std::max(1, dictionary.value(QStringLiteral("dataVersion")).toInt())));
    command->setByteOrder(dictionary.contains(QStringLiteral("dataByteOrder"))
                              ? dictionary.value(QStringLiteral("dataByteOrder")).toInt()
                              : kByteOrderBig);
    uint16_t room = 0;
    if (void* buffer = command->GetReadBuffer(&room)) {
        QByteArray data = dictionary.value(QStringLiteral("secondDataPointer")).toByteArray();
        if (data.isEmpty())
            data = dictionary.value(QStringLiteral("firstDataPointer")).toByteArray();
        const auto n = uint16_t(std::min<qsizetype>(room, data.size()));
        if (n > 0)
            std::memcpy(buffer, data.constData(), n);
        command->ReleaseAndFlipReadBufferPtr(kByteOrderLittle, n);
    }
    if (command->CanExecute()) {
        command->Execute();
        return;
    }
    TFStandardAlert alert(TFStandardAlert::kNote,
                          AppServices::localizedString(QStringLiteral("functionUnavail")),
                          AppServices::localizedString(QStringLiteral("functionUnavailInfo")));
    alert.SetOKButtonString(AppServices::localizedString(QStringLiteral("OK")));
    alert.DoDialog();
}
