#pragma once

// The conversion driver: an older company file becomes a current store through a chain of converters, one
// per step, each writing a fresh temporary file; the result is put in place, the old file moved aside under
// a name that carries its version, and the new company opened with the upgrade notice. The legacy document
// is the document kind that exists only to run it.

#include "core/base/Exceptions.h"

#include <QString>

#include <functional>
#include <memory>

class TFDocUpgradeNotice;

namespace convert {

class TFLegacyDoc;

// What the driver needs of windows it cannot make itself; filled by the program's interface.
struct ConversionServices {
    // A save panel: the chosen path (with the required extension), or empty when cancelled.
    std::function<QString(const QString& title, const QString& message, const QString& defaultPath,
                          const QString& requiredExtension)>
        chooseSavePath;
};
ConversionServices& conversionServices();

// The driver's ways into the program and the file system, replaceable by tests.
struct ConversionHooks {
    // Whether a file or folder may be written (the default asks the file system).
    std::function<bool(const QString& path)> isWritable;
    // The final move of the result (the default moves it durably).
    std::function<bool(const QString& from, const QString& to, bool replace)> placeResult;
    // Opens the converted company; false with the error.
    std::function<bool(const QString& path, TFError* error)> openResult;
    // Asks the open company to close, with its backups; false when the user cancelled.
    std::function<bool()> closeOpenCompany;
    // Hands the notice to the company that was opened.
    std::function<void(std::unique_ptr<TFDocUpgradeNotice> notice)> attachNotice;
    // The folder of model versions the chain classifies with (empty: the program's).
    QString modelFolder;
};
ConversionHooks& conversionHooks();

inline constexpr int kMaxConversionSteps = 6;

class TFDocConversion {
public:
    TFDocConversion(TFLegacyDoc* inputDoc, bool silent) : m_inputDoc(inputDoc), m_silent(silent) {}
    static std::unique_ptr<TFDocConversion> docConversionWithCocoaDoc(TFLegacyDoc* doc, bool silent) {
        return std::make_unique<TFDocConversion>(doc, silent);
    }

    // The converted file's path, or empty; cancelled is set when the user declined a question or panel.
    QString SHAREDreadFromFile(const QString& path, bool* userDidCancel, TFError* error);
    // The upgrade or restore question; false when the user declined.
    bool queryConvertFile(const QString& path);
    // The final path of the result, or empty.
    QString getFileDestination(const QString& path, bool isWritable);
    // The place chosen for a restored file, or empty.
    QString queryUserForRestoredFileName(const QString& path);
    // Moves the file aside under a name with the version; its new path, or empty when it was not moved.
    static QString renameForVersion(const QString& path, const QString& versionName);
    // The first of base.ext, "base 2.ext" ... "base n.ext" at which nothing exists (`free` counts as free);
    // empty after n tries.
    static QString untitledStyleFileName(const QString& base, const QString& extension, int maxTries,
                                         const QString& free = QString());
    void initiateDelayedClose();

    TFLegacyDoc* inputDoc() const { return m_inputDoc; }
    void setInputDoc(TFLegacyDoc* doc) { m_inputDoc = doc; }
    bool silent() const { return m_silent; }
    void setSilent(bool on) { m_silent = on; }
    bool justConvert() const { return m_justConvert; }
    void setJustConvert(bool on) { m_justConvert = on; }
    const QString& presuppliedDestination() const { return m_presuppliedDestination; }
    void setPresuppliedDestination(const QString& path) { m_presuppliedDestination = path; }

private:
    struct Run;
    bool runChain(Run& run, TFError* error);
    bool runStep(Run& run, TFError* error);
    bool placeAndMoveAside(Run& run, TFError* error);
    void openAndNotify(Run& run, TFError* error);

    TFLegacyDoc* m_inputDoc = nullptr;
    bool m_silent = false;
    bool m_justConvert = false;
    QString m_presuppliedDestination;
};

// Converts an older company file, a backup archive among them, into exactly the destination (replacing what
// is there) through the whole chain, without a question, without moving the source and without opening the
// result: the restore's way in once it has asked its own questions. False with the error.
bool ConvertFileTo(const QString& source, const QString& destination, TFError* error);

// The document of an older company file: it never shows a window, converts in its read and closes itself
// on the next turn of the event loop after a conversion.
class TFLegacyDoc {
public:
    bool readFromURL(const QString& path, const QString& type, TFError* error);
    const QString& presuppliedDestination() const { return m_presuppliedDestination; }
    void setPresuppliedDestination(const QString& path) { m_presuppliedDestination = path; }
    bool silent() const { return m_silent; }
    void setSilent(bool on) { m_silent = on; }

    // A new document reads the file (the open paths' way in); true when it was converted and opened.
    static bool openDocument(const QString& path, TFError* error);
    // Restores a backup archive to exactly the destination; true when it was restored and opened.
    static bool restoreDocument(const QString& archive, const QString& destination, TFError* error);
    // How many legacy documents are held (until their delayed close).
    static int heldCount();

private:
    friend class TFDocConversion;
    friend void releaseLegacyDoc(TFLegacyDoc* doc);
    // Reads the file and lets the document go once nothing waits for it.
    static bool readHeld(TFLegacyDoc* doc, const QString& path, const QString& type, TFError* error);
    QString m_presuppliedDestination;
    bool m_silent = false;
    // While its read runs the document stays, even when its delayed close comes in a nested event loop
    // (a window the opened company shows); the close is then done when the read returns.
    bool m_reading = false;
    bool m_closeAsked = false;
    std::unique_ptr<TFDocConversion> m_conversion;
};

} // namespace convert
