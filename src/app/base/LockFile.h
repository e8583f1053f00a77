#pragma once

#include <QString>

#include <memory>

struct TFError;

// The claim on a company file: a hidden lock file beside it (".<name>.lock"), held open with an exclusive
// advisory lock while the company is open and naming its holder as "user@host". The lock belongs to the
// open descriptor, so it goes by itself when the holding process ends, also after a crash; a lock file
// left behind is taken over by the next holder.
class TFExclusiveFileOpener {
public:
    // Claims the company file. On success the opener is open and transient (closing it removes the lock
    // file). On failure answers nullptr and, when error is given, an error for the user naming the holder.
    static std::unique_ptr<TFExclusiveFileOpener> openTokenLockFile(const QString& companyFilePath,
                                                                    const QString& user, TFError* error);
    // Creates the lock file when needed and tries to take the lock.
    static std::unique_ptr<TFExclusiveFileOpener> openerWithURLCreate(const QString& lockFilePath,
                                                                      const QString& user);
    // Opens an existing file read-only, without a lock and without creating anything.
    static std::unique_ptr<TFExclusiveFileOpener> openerWithURL(const QString& path, const QString& user);

    TFExclusiveFileOpener(const QString& path, const QString& user, bool create);
    ~TFExclusiveFileOpener();
    TFExclusiveFileOpener(const TFExclusiveFileOpener&) = delete;
    TFExclusiveFileOpener& operator=(const TFExclusiveFileOpener&) = delete;

    bool isOpen() const { return fileDescriptor_ >= 0; }
    // The file's content as it is on disk now, or a null text when it cannot be read.
    QString contents() const;
    // Releases the descriptor; a transient opener that holds the lock first removes the lock file.
    // May be called any number of times.
    void close();

    // File path of the lock file.
    const QString& url() const { return url_; }
    const QString& user() const { return user_; }
    void setUser(const QString& user) { user_ = user; }
    bool transient() const { return transient_; }
    void setTransient(bool transient) { transient_ = transient; }
    int fileDescriptor() const { return fileDescriptor_; }

    // The lock file of a company file: ".<file name>.lock" in the same folder.
    static QString lockFilePathFor(const QString& companyFilePath);
    // The host name written into the lock file, as the multi-user client gives it.
    static QString holderHostName();
    // The user's full name from the system's user database, or the login name.
    static QString systemUserFullName();

private:
    bool descriptorNamesPath() const;

    QString url_;
    QString user_;
    int fileDescriptor_ = -1;
    bool transient_ = false;
    bool locked_ = false;
};
