#pragma once

// The files of one conversion run: a private folder for its temporary files on the volume of the result,
// fresh names made in it, and moves that land whole (falling back to a copy across volumes).

#include <QString>

namespace convert {

// A folder only this user can enter (0700), made for one run and removed with everything in it when the
// object ends, on every path.
class PrivateFolder {
public:
    // Inside `near` (made there when it can be written), else in the user's cache folder.
    explicit PrivateFolder(const QString& near, bool nearIsWritable);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; }
    // A new empty file of a name no one else had (O_EXCL, no link followed); empty when none could be made.
    QString makeTemporaryFile(const QString& stem);

private:
    QString m_path;
};

// Moves a file to `to`. Without `replace`, an existing file at `to` makes the move fail and stays as it
// was; with it, the move is replaceStoreFile's. Across volumes the file is copied beside `to`, synced and
// renamed there, then the original removed. The moved file and its folder are synced.
bool moveFileDurably(const QString& from, const QString& to, bool replace, QString* reason = nullptr);
// Puts the store file `from` at `to`, in place of any file there: the old file and its journal files are
// first kept aside under another name, so that no journal of the old file is ever beside the new one,
// and removed once the new file is in place; on a failure they go back. The new file takes the mode of
// the file it replaces, or this user's default mode for a new file.
bool replaceStoreFile(const QString& from, const QString& to, QString* reason = nullptr);
// Renames the store file `from` with its journal files to the free name `to` on the same volume (a file at
// `to` makes the move fail and stays as it was), so that no journal of it stays under its old name.
bool moveStoreFileAside(const QString& from, const QString& to, QString* reason = nullptr);
// Syncs a file's data, or a folder's entries.
bool syncPath(const QString& path);

// The renames the moves above make: the system's unless another is set (a test's, to see what a move
// that fails leaves).
class FileRenames {
public:
    virtual ~FileRenames() = default;
    // rename(2), or with `replace` false one that fails on an existing `to`: 0, or -1 with errno set.
    virtual int rename(const QByteArray& from, const QByteArray& to, bool replace);
};
// Null puts the system's back.
void setFileRenames(FileRenames* renames);
FileRenames& fileRenames();

} // namespace convert
