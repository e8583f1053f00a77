/*
 * Names, counts and returns the feature locks of a company document. A lock is named after a
 * cleaned menu title, requested from the multi-user client and counted in the document; it goes
 * back to the client when the count runs out. Locks can also be recorded on an object such as a
 * window controller or print manager, and are returned when the window closes or the printing
 * ends.
 */
#include "app/document/FeatureLocks.h"

#include "app/document/MenuCommands.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "users/TFSharedFileClient.h"

#include <QHash>
#include <QStringList>

namespace {

// The locks recorded on an object (usually a window controller), returned when its window closes.
QHash<const void*, QStringList>& objectLocks() {
    // Keyed by address alone, and shared by the documents of the process. Entries must be taken
    // out when their holder ends, or a later object at the same address would inherit them.
    static QHash<const void*, QStringList> locks;
    return locks;
}

// Gives null for a null client and for one that doesn't grant locks; a request then fails with an
// empty name.
FeatureLockClient* lockClient(TFSharedFileClient* client) {
    return dynamic_cast<FeatureLockClient*>(client);
}

} // namespace

QString MenuTitleForTag(const MenuModel& menus, int32_t tag) {
    if (tag == 0)
        return QString(); // the tag of entries that carry none
    for (const MenuEntry& entry : menus) {
        if (entry.kind == MenuEntry::Kind::Item && entry.tag == tag)
            return entry.title;
        if (entry.kind == MenuEntry::Kind::Submenu) {
            // A submenu's own title is tried before its entries; an untitled one is still
            // searched.
            if (entry.tag == tag && !entry.title.isEmpty())
                return entry.title;
            if (QString title = MenuTitleForTag(entry.items, tag); !title.isEmpty())
                return title;
        }
    }
    return QString();
}

QString MainMenuTitleForTag(int32_t tag) {
    // Built on the first call and kept, so later calls don't build the menus again.
    static const MenuModel menus = MainMenuModel();
    return MenuTitleForTag(menus, tag);
}

QString CleanFeatureLockName(const QString& name) {
    QString cleaned = name;
    // Both spellings of the ellipsis go, so "Print…" and "Print..." give the same lock name,
    // "Print".
    cleaned.remove(QChar(0x2026));
    cleaned.remove(QStringLiteral("..."));
    return cleaned;
}

QString TFCompanyFileDoc::requestFeatureLockName(const QString& name) {
    // Without sharing, a fixed name stands for success and nothing is counted, so callers can test
    // for an empty name in both modes.
    if (!isMultiUser())
        return QString::fromLatin1(kSingleUserModeLock);
    const QString cleaned = CleanFeatureLockName(name);
    FeatureLockClient* client = lockClient(m_sharedFileClient);
    if (cleaned.isEmpty() || !client || !client->clientRequestLockWithName(cleaned, cleaned))
        return QString();
    m_heldLocks.insert(cleaned, m_heldLocks.value(cleaned, 0).toInt() + 1);
    return cleaned;
}

QString TFCompanyFileDoc::requestFeatureLock(int32_t commandId) {
    const auto& title = companyShellHooks().menuItemTitleForTag;
    return requestFeatureLockName(title ? title(commandId) : QString());
}

void TFCompanyFileDoc::returnFeatureLock(const QString& lock) {
    if (lock.isEmpty())
        return;
    // A lock requested twice has count 2: the first return lowers it to 1, and the second removes
    // it and tells the client.
    const int count = m_heldLocks.value(lock, 0).toInt();
    if (count < 2) {
        m_heldLocks.remove(lock);
        if (FeatureLockClient* client = lockClient(m_sharedFileClient))
            client->clientReturnLockWithName(lock);
        return;
    }
    m_heldLocks.insert(lock, count - 1);
}

void TFCompanyFileDoc::storeFeatureLock(const QString& lock, QObject* object) {
    if (lock.isEmpty() || !object)
        return;
    QStringList& locks = objectLocks()[object];
    if (!locks.contains(lock))
        locks.push_back(lock);
}

void TFCompanyFileDoc::windowWillClose(QObject* window) {
    if (!window)
        return;
    // The locks of the window's controller, and any recorded on the window itself.
    std::vector<const void*> holders{window};
    // The cast to QObject matters because locks are recorded under the QObject address, which can
    // differ from the address of the controller's WindowControllerInfo part.
    for (WindowControllerInfo* controller : m_windowControllers)
        if (controller->window() == window)
            if (auto* object = dynamic_cast<QObject*>(controller))
                holders.push_back(object);
    // A window a command opened is no longer reopened by that command.
    MenuItemWindowSaver::shared().windowWillClose(window);
    for (const void* holder : holders) {
        // Taking the list removes the entry, so a repeated close finds nothing to return.
        const QStringList locks = objectLocks().take(holder);
        for (const QString& lock : locks)
            returnFeatureLock(lock);
    }
}

void TFCompanyFileDoc::printingDidCompleteOrUserCancelled(QObject* printManager) {
    if (!printManager)
        return;
    const QStringList locks = objectLocks().take(printManager);
    for (const QString& lock : locks)
        returnFeatureLock(lock);
}
