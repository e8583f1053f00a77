#pragma once

// The diagnostic logs of online banking, in the program's logs folder: the OFX log (whole request and
// reply texts, only while the user default "TFDoLogOFX" is a non-zero number), the connection log and the
// HTTP log. Secrets never reach them: the values of the user id, password, account number, new password,
// user key, access key, authentication token and multi-factor answer tags are masked first. The files are
// private to the user and cut back to their last 250,000 bytes when they pass 500,000. Main thread only.

#include <QFile>
#include <QString>

#include <array>
#include <memory>

class OBFLogger {
public:
    static OBFLogger& sharedInstance();

    void DCLog(const QString& message);
    void ConnLog(const QString& message);
    void connLog(const QString& message) { ConnLog(message); }
    void httpLog(const QString& message);

    static QString cleanStringForLog(const QString& text);
    // The text with every value of the tag (case ignored) up to the next "<" replaced by the mask.
    static QString replaceTaggedData(const QString& tag, const QString& mask, const QString& text);
    // Keeps the last 250,000 bytes of a file past 500,000; anything else, or a failure, leaves it alone.
    static void clipLogSize(const QString& path);
    // Opens the three files for appending (cutting oversized ones back first).
    void reopenLogFile();
    // Closes the files, so that the next entry opens them again (tests, a changed logs folder).
    void closeLogFiles();

    static QString logsFolder();
    static constexpr const char* kOFXLogName = "OFXLog.txt";
    static constexpr const char* kConnLogName = "ConnLog.txt";
    static constexpr const char* kHTTPLogName = "HTTPLog.txt";

private:
    enum Log { OFX, Conn, HTTP };
    void write(Log log, const QByteArray& bytes);
    std::array<std::unique_ptr<QFile>, 3> m_files;
};
