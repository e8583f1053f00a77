/*
 * Upgrades an older company file by copying it to the destination and changing the copy step by
 * step. convertContents makes the copy, opens one SchemaConnection on it and runs the entries of
 * updateSteps, each wrapped with progress, cancel and error checks. The steps return nothing: the
 * connection keeps its first error and fails every later call, and the caller reads that error
 * afterwards. runStepsInPlace drives the same steps on a file already in place. Both open
 * m_database before they call updateSteps, since the steps hold a reference to the connection, and
 * reset it when done.
 */
#include "convert/conversion/SchemaUpdater.h"

#include "convert/conversion/ConversionFiles.h"
#include "convert/conversion/FileClassification.h"
#include "core/base/AppServices.h"
#include "core/base/Progress.h"

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <sys/stat.h>

namespace convert {

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

} // namespace

SchemaUpdater::SchemaUpdater(const QString& source, const QString& destination)
    : TFFileConverter(source, destination), m_fromSchemaNumber(RetrieveSchemaVersion(source)) {}

std::unique_ptr<TFFileConverter> SchemaUpdater::converterWithDB(const QString& source,
                                                                const QString& destination) {
    return std::make_unique<SchemaUpdater>(source, destination);
}

QString SchemaUpdater::colloquialVersionName() const {
    return loc(m_fromSchemaNumber <= 60 ? "TF2006" : m_fromSchemaNumber <= 72 ? "TF2007" : "TF2009");
}

QString SchemaUpdater::colloquialFileName() const {
    return loc(m_fromSchemaNumber <= 60   ? "Tallyfold Mac 2006"
               : m_fromSchemaNumber <= 72 ? "Tallyfold Mac 2007"
                                          : "Tallyfold Mac 2009");
}

std::function<bool(const QString& path)>& SchemaUpdater::writableCheck() {
    static std::function<bool(const QString&)> check;
    return check;
}

bool SchemaUpdater::createDestinationFile() {
    // QFile::copy does not overwrite, so a file left at the destination would make the copy fail.
    QFile::remove(destination());
    if (!QFileInfo::exists(source()) || !QFile::copy(source(), destination()) || !syncPath(destination())) {
        TF_CONVERT_ERROR(*this, QStringLiteral("Could not create the upgraded file."));
        return false;
    }
    const auto writable = [this] {
        return writableCheck() ? writableCheck()(destination()) : QFileInfo(destination()).isWritable();
    };
    struct stat info {};
    // When stat fails the base is 0 and each try sets the mask's bits alone. A source of mode 0444
    // gives 0644, then 0464, then 0446.
    const mode_t own = ::stat(QFile::encodeName(source()).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    // Owner, then group, then others: each tried on the source's own bits, not on the one before.
    for (const mode_t mask : {mode_t(0600), mode_t(0060), mode_t(0006)}) {
        // Checked before each chmod, so a copy that is already writable keeps its mode; the check
        // after the loop judges the last mask.
        if (writable())
            return true;
        ::chmod(QFile::encodeName(destination()).constData(), own | mask);
    }
    if (writable())
        return true;
    TF_CONVERT_ERROR(*this, QStringLiteral("Could not create the upgraded file."));
    return false;
}

bool SchemaUpdater::updateSchemaVersion() {
    // ISO 8601 in UTC: text order is time order in every file this writes.
    const QString now = AppServices::now().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss+0000"));
    return m_database->exec(
        QStringLiteral("INSERT INTO schemaHistory (version, updateDate) VALUES (%1, '%2')")
            .arg(toSchemaNumber())
            .arg(now));
}

bool SchemaUpdater::runStepsInPlace(int first, int last, QString* error) {
    m_database = SchemaConnection::open(destination(), error);
    if (!m_database)
        return false;
    // The map iterates in ascending order, so the steps run by version. Gathering stays off on
    // this connection, so each change is written at once.
    for (auto& [n, step] : updateSteps())
        if (n >= first && n <= last && !m_database->failed())
            step();
    const bool ok = !m_database->failed();
    if (!ok && error)
        *error = m_database->error();
    // The error text belongs to the connection and is copied out before this.
    m_database.reset();
    return ok;
}

void SchemaUpdater::convertContents() {
    Percent(0, QStringLiteral("Making a copy"));
    if (!createDestinationFile())
        return;
    QString reason;
    m_database = SchemaConnection::open(destination(), &reason);
    if (!m_database) {
        TF_CONVERT_ERROR(*this, reason);
        return;
    }
    // Without syncs a system crash can damage the copy, but never the source, which this
    // connection does not open.
    m_database->exec(QStringLiteral("PRAGMA synchronous = OFF"));
    // The steps' changes to one table are written together where they can be: the rows are copied once.
    m_database->gatherChanges(true);
    Percent(0, QStringLiteral("Updating"));
    std::map<int, Step> steps;
    for (auto& [n, step] : updateSteps())
        steps.emplace(n, [this, n = n, step = std::move(step)] {
            Percent(0, QStringLiteral("Updating database to version %1").arg(n));
            // The window shows each step, and a cancel asked for in it stops before the next.
            if (UserAborted())
                cancel();
            if (isCancelled())
                return;
            step();
            if (m_database->failed())
                TF_CONVERT_ERROR(*this, m_database->error());
        });
    performUpdateSteps(steps, m_fromSchemaNumber + 1, toSchemaNumber());
    // The order matters: the changes still held back are written first, so the row for version 199
    // goes in only once they have succeeded. ANALYZE then gathers its statistics from the final
    // tables.
    if (!isCancelled() && (!m_database->writeGathered() || !updateSchemaVersion() ||
                           !m_database->execSchema(QStringLiteral("ANALYZE"))))
        TF_CONVERT_ERROR(*this, m_database->error());
    m_database->exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    m_database.reset();
}

} // namespace convert
