#pragma once

// Statement files the user downloaded from an institution's web site (".tfo" and ".ofx", any case): the
// document that hands one to the downloaded-transactions window, the files waiting to be read, and the
// checks a read file must pass before any of it is stored.

#include <QSet>
#include <QString>

#include <functional>

class OFXRootController;
class FidirModel;

namespace banking {

bool IsStatementFilePath(const QString& path);

// A statement file opened as a document (from the desktop or File > Open). It never shows a window of its
// own: with an open company it hands the file to the downloaded-transactions window; without one it says
// so and does not open.
class DLTDocument {
public:
    // False, after the alert, when no company is open.
    bool readFromURL(const QString& path);
    // Hands the file to the window (through the opener the interface installs).
    void makeWindowControllers();
    const QString& url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }

    // Opens the file in the window; false when the window could not be had.
    static std::function<bool(const QString& path)>& windowOpener();
    // readFromURL then makeWindowControllers: what opening the file as a document does.
    static bool openDocument(const QString& path);

private:
    QString m_url;
};

// The file waiting to be read and the files handed over and not yet read: a file handed over again
// while it waits is read once.
class StatementFileQueue {
public:
    // None clears both; a path not handed over yet becomes the waiting one.
    void setTfoFileName(const QString& path);
    const QString& waiting() const { return m_waiting; }
    bool isHandedOver(const QString& path) const { return m_opened.contains(path); }

private:
    QString m_waiting;
    QSet<QString> m_opened;
};

// The institution of a statement file: the file's own institution tag; else the directory's institution
// named as the sign-on's ORG; else one outside the directory, known by a number made from ORG and FID in
// a range the directory does not use (kOutsideInstitutionBase and up), whose accounts the user chooses.
inline constexpr int kOutsideInstitutionBase = 900000000;
QString StatementFileInstitution(const OFXRootController& reader, const FidirModel& directory);
bool IsOutsideInstitution(const QString& bid);

enum class StatementFileVerdict {
    Accepted,
    Unreadable,         // no document was read
    MissingInstitution, // the directory lacks the institution or a service a statement needs
};
// Every statement needs "CREDIT" (a card statement) or "BANKING" among the institution's statement-file
// services; the first that does not find it refuses the whole file. An institution outside the directory
// offers what its file holds.
StatementFileVerdict CheckStatementFile(const OFXRootController& reader, const FidirModel& directory);

} // namespace banking
