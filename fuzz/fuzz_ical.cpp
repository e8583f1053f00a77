// Feeds arbitrary bytes to the calendar store as a calendar file another program wrote: the folder's
// comparison with what was seen before, the calendars and their items read, and an item saved back and read
// again. A file the store cannot read is left out; one it reads keeps every item it wrote, so a save never
// turns a readable calendar into one that is lost.

#include "FuzzSupport.h"

#include "platform/CalendarStore.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace {

const QString kId = QStringLiteral("F");

platform::CalendarStore& store() {
    static platform::CalendarStore s(QString::fromUtf8(fuzz::ScratchFolder()) + QStringLiteral("/Calendars"));
    return s;
}

void writeFile(const uint8_t* data, size_t size) {
    QFile f(QDir(store().folder()).filePath(kId + QStringLiteral(".ics")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    (void)store();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::CalendarStore& s = store();
    writeFile(data, size);
    s.checkForChanges();
    (void)s.calendars();
    if (s.calendarWithId(kId)) {
        const QList<platform::CalendarItem> items = s.items(kId);
        for (const platform::CalendarItem& i : items)
            if (!s.item(kId, i.uid))
                __builtin_trap();
        // Our own write of what was read: the calendar stays readable with the saved item in it.
        platform::CalendarItem changed = items.isEmpty() ? platform::CalendarItem() : items.front();
        changed.title += QStringLiteral(" (changed)");
        if (!s.saveItem(kId, changed))
            __builtin_trap();
        const std::optional<platform::CalendarItem> back = s.item(kId, changed.uid);
        if (!back || back->isTask != changed.isTask || s.items(kId).size() < items.size())
            __builtin_trap();
        s.checkForChanges();
        (void)s.removeItem(kId, changed.uid);
    }
    QFile::remove(QDir(s.folder()).filePath(kId + QStringLiteral(".ics")));
    s.checkForChanges();
    return 0;
}
