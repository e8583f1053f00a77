#pragma once

// Automatic import: other programs drop interchange files with a manifest (an XML property list) into
// Documents/Tallyfold/AutoImport; while a single-user company with the preference on is open, the folder
// and its subfolders are watched, new manifests are listed and announced, and the user has them imported.
// A manifest is marked processed (its date written back, every other key kept) only when each of its
// files imported; a manifest that cannot be read, or names a file outside the folder, is listed with its
// error and never written.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class kQueueWatcher;

namespace exchange {

// The watched folder: "AutoImport" in the program's folder in Documents; empty when it has no place.
QString AutoImportFolder();
// Manifests are the files whose names end in "xml", as written.
bool IsManifestName(const QString& fileName);
inline constexpr int kMaxManifestFiles = 1000;

class ImportManifest {
public:
    // Reads the manifest; `root` is the watched folder its files must stay inside.
    ImportManifest(QString path, QString root);

    const QString& url() const { return path_; }
    const QVariantMap& info() const { return info_; }
    // Why it cannot be processed (unreadable, a file leading out ...); empty when it can.
    const QString& error() const { return error_; }
    QString title() const;
    QDateTime creationDateUTC() const;
    bool isProcessed() const { return info_.contains(QStringLiteral("processedDateUTC")); }
    // The interchange files, each resolved inside the root.
    const QStringList& files() const { return files_; }

    // Writes or removes the processed date, atomically; false when the file could not be replaced (the
    // mark then holds in memory only).
    bool setIsProcessed(bool flag);

    enum class Outcome { AlreadyProcessed, Refused, ImportFailed, Marked, MarkFailed };
    // Imports each file through `importFile` (true when it imported), then marks the manifest when all did.
    Outcome process(const std::function<bool(const QString& file)>& importFile);

    bool operator==(const ImportManifest& other) const { return path_ == other.path_; }

private:
    void resolveFiles();
    QString path_;
    QString root_;
    QVariantMap info_;
    QString error_;
    QStringList files_;
};

// The manifests below the watched folders, kept current by a scan whenever the watcher reports a change.
class ImportList : public QObject {
    Q_OBJECT
public:
    explicit ImportList(QStringList folders, QObject* parent = nullptr);
    ~ImportList() override;

    // The first scan, then watching.
    void open();
    void close();
    void scanFolders();
    const std::vector<std::shared_ptr<ImportManifest>>& manifests() const { return manifests_; }
    const QStringList& watchedFolders() const { return folders_; }
    // The paths watched now: the folders and, after a scan, their subfolders (ten at most in all).
    QStringList watchedPaths() const;
    std::vector<ImportManifest::Outcome>
    processManifests(const std::vector<std::shared_ptr<ImportManifest>>& chosen,
                     const std::function<bool(const QString& file)>& importFile);

    // Shown when a folder cannot be made.
    std::function<void(const QString& error)> folderError;

Q_SIGNALS:
    void grew();
    void changed();

private:
    void watch();
    QStringList folders_;
    std::vector<std::shared_ptr<ImportManifest>> manifests_;
    std::unique_ptr<kQueueWatcher> watcher_;
    QStringList watched_;
    bool open_ = false;
};

// One per open company: the list, and what an announcement does (the window, the sound).
class AutoImportController : public QObject {
    Q_OBJECT
public:
    explicit AutoImportController(const QString& folder, QObject* parent = nullptr);
    ~AutoImportController() override;
    ImportList& model() { return *model_; }
    void close();

private:
    std::unique_ptr<ImportList> model_;
    uint64_t token_ = 0;
};

struct AutoImportHooks {
    // Brings the list window up (made on first need) for the controller.
    std::function<void(AutoImportController& controller)> showWindow;
    std::function<void(AutoImportController& controller)> closeWindow;
    // The announcement's sound.
    std::function<void()> playSound;
};
AutoImportHooks& autoImportHooks();

// The open company's controller; null when none runs.
AutoImportController* CurrentAutoImport();
// Starts it (when not running) or stops it.
void StartAutoImport();
void StopAutoImport();
// Wires the open and the close of a company and the preference to the controller.
void InstallAutoImport();

} // namespace exchange
