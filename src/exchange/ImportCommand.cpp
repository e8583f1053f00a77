/*
 * Runs imports for the program and holds the number containers that go with them. DoImport refuses
 * a second import, offers a backup when asked to, turns password prompts off, opens an edit
 * connection on the current store, lets a CImportLXF read and turns the result code into a
 * message. DoSelectiveImport does the same for a resource file and a selector, without the backup
 * and the closing messages. Backup and open panel are reached through hooks.
 */
#include "exchange/ImportCommand.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "exchange/CImportLXF.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListStore.h"
#include "lists/kinds/EdListAccnt.h"
#include "users/UsersMgr.h"

#include <algorithm>
#include <memory>
#include <new>

namespace exchange {

// A key that is there also answers true: adding (5, 12) and then (5, 20) succeeds twice and leaves
// 12.
bool MapTable::AddToTableH(uint32_t key, uint32_t value) {
    try {
        map_.emplace(key, value);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// An absent key gives 0, which could also be a stored value, so callers must look at found.
uint32_t MapTable::MapKey2ValueH(uint32_t key, bool& found) const {
    const auto it = map_.find(key);
    found = it != map_.end();
    return found ? it->second : 0;
}

void MapTable::UpdateTableH(uint32_t key, uint32_t value) {
    if (const auto it = map_.find(key); it != map_.end())
        it->second = value;
}

bool Array::AddToArrayH(uint32_t value) {
    try {
        values_.push_back(value);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool Array::IsInArrayH(uint32_t value) const {
    return std::find(values_.begin(), values_.end(), value) != values_.end();
}

ImportCommandHooks& importCommandHooks() {
    static ImportCommandHooks hooks;
    return hooks;
}

QString GetImportFileName() {
    // Without a hook the answer is the same as a cancelled panel.
    const auto choose = importCommandHooks().chooseFile;
    return choose ? choose() : QString();
}

namespace {

// Password prompts stay off while the import runs, on every path.
struct PromptsOff {
    PromptsOff() { PasswordDisable(); }
    ~PromptsOff() { PasswordEnable(); }
    PromptsOff(const PromptsOff&) = delete;
    PromptsOff& operator=(const PromptsOff&) = delete;
};

// The backup offered before an import; false when the user chose not to go on after a failed one.
bool backUpFirst() {
    InfoMsg(5100, 56);
    const auto backup = importCommandHooks().doBackup;
    const int made = backup ? backup() : 0;
    // Only a failed backup asks the user; after one that was made or cancelled, or without a hook,
    // the import goes on.
    if (made == 1)
        return YesNoMsg(4900, 136, 70, true);
    return true;
}

} // namespace

int DoImport(const QString& file, bool silentSuccess, bool forceBackup) {
    if (CImportLXF::ImportRunning()) {
        // A second start while an import runs reads nothing and says so.
        WarnMsg(2000, 279);
        return kImportStopped;
    }
    if (forceBackup && !backUpFirst())
        return kImportNothingRead;
    // Set after the backup, so prompts still work there; the destructor turns them on again at
    // each return below.
    const PromptsOff promptsOff;
    EdListDocumentStore* store = EdListCurrentStore();
    if (!store)
        return kImportNothingRead;
    std::unique_ptr<EdListConnection> connection = store->newEditConnection();
    CImportLXF reader;
    int result = kImportRead;
    if (file.isEmpty())
        reader.Import(connection.get(), &result);
    else
        reader.ImportFromFile(connection.get(), file, &result);
    switch (result) {
    case kImportNothingRead:
        break;
    case kImportCannotOpen:
        ErrorHandler("Code/convert/mimport", 296, 240, 0, 1);
        break;
    case kImportRead:
        if (!silentSuccess)
            InfoMsg(5100, 7);
        break;
    // A stopped import is announced even with silentSuccess, which quiets nothing but the success
    // message.
    default:
        WarnMsg(2000, 276);
        break;
    }
    return result;
}

bool DoSelectiveImport(const QString& resourceName, const QString& selector) {
    EdListDocumentStore* store = EdListCurrentStore();
    if (!store)
        return false;
    const PromptsOff promptsOff;
    std::unique_ptr<EdListConnection> connection = store->newEditConnection();
    CImportLXF reader;
    reader.SetMessage(QStringLiteral("WS_IMPORTSETUP"));
    reader.SetFileName(resourceName);
    // Held in a variable because the pointer passed on must stay valid during the call; the reader
    // makes its own copy.
    const QByteArray sel = selector.toUtf8();
    reader.SetIFDEFCrit(sel.constData());
    int result = kImportRead;
    return reader.Import(connection.get(), &result) && result == kImportRead;
}

} // namespace exchange
