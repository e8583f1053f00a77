// Feeds arbitrary bytes to the company snapshot's readers: as a property list through the layout planner,
// the default-layout loader and the widget info readers of every entry, and as the rectangle and size
// strings of a widget frame and a window frame, as a stored note pad entry, and as the trend page's report
// request. Nothing is applied by halves: an entry is either made, carried unchanged or dropped.

#include "FuzzSupport.h"

#include "core/base/DateType.h"
#include "home/NoteStoredForm.h"
#include "home/SnapshotDateRange.h"
#include "home/SnapshotLayoutStore.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/WebGraphProtocol.h"
#include "platform/PropertyList.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitialiseOnce();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const QVariant top = ReadAnyPropertyList(bytes);
    const auto allowed = [](int type) { return type % 3 != 0; };
    const auto registered = [](int type) { return type % 2 == 0; };
    const home::SnapshotLayoutPlan plan = home::PlanSnapshotLayout(top, allowed, registered);
    for (const QVariantMap& info : plan.widgets) {
        const std::optional<int> type = home::ReadWidgetType(info.value(home::kWidgetTypeKey));
        if (!type || !allowed(*type) || !registered(*type))
            __builtin_trap();
        (void)home::ReadWidgetFrame(info.value(home::kWidgetFrameKey));
        (void)home::ReadWidgetID(info);
        (void)home::ReadSavedSelectedIndex(info.value(home::kSavedSelectedIndexKey), 28);
        QDate start;
        QDate end;
        if (home::ReadCustomDateSaveInfo(info.value(home::kCustomDateSaveInfoKey).toMap(), start, end) &&
            end < start)
            __builtin_trap();
    }
    const QVariantMap saved = home::SnapshotLayoutToSave(plan.widgets, plan.carried);
    if (saved.size() > qsizetype(plan.widgets.size()) + plan.carried.size())
        __builtin_trap();

    const home::SnapshotDefaults defaults =
        home::LoadSnapshotDefaults(home::ScreenClass::Small, QStringLiteral("None"),
                                   [&](const QString&) { return std::optional<QByteArray>(bytes); });
    if (defaults.size.width() <= 0 || defaults.size.height() <= 0)
        __builtin_trap();

    const QString text = QString::fromUtf8(bytes);
    if (const std::optional<QRectF> r = home::ReadWidgetFrame(text);
        r && !(r->width() > 0 && r->height() > 0))
        __builtin_trap();
    (void)home::ReadSnapshotFrame(text);
    (void)home::ReadSizeString(text);

    // A stored note: its text is never longer than the note; a date shows exactly when one reads.
    const home::DecodedNote note = home::DecodeNoteString(text);
    if (note.text.size() > text.size() || (note.dateText.isEmpty() != !home::NoteDate(text).has_value()))
        __builtin_trap();
    // Stamping again keeps the text of a note with at most one marker.
    const QString stamped = home::EncodeNoteString(text, QDate(2011, 6, 20));
    if (text.count(home::kNoteSeparator) < 2 && home::DecodeNoteString(stamped).text != note.text)
        __builtin_trap();

    // A report request from the trend page: the input's numbers as the two arguments; a period it
    // accepts never ends before it starts and lies within the years reports show.
    double seconds[2] = {0, 0};
    std::memcpy(seconds, bytes.constData(), std::min(sizeof(seconds), size_t(bytes.size())));
    if (const auto days = home::ReportDaysFromScript({seconds[0], seconds[1]});
        days && (days->second < days->first || days->first.year() < kLowDateFullYear ||
                 days->second.year() > kHighDateFullYear))
        __builtin_trap();
    (void)home::ReportDaysFromScript({text, seconds[1]});
    return 0;
}
