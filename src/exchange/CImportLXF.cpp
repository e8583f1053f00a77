/*
 * Carries one import from the choice of a file to its result code. The Import overloads find a
 * path and lead to ImportFromFile, which opens the file and passes it to readAll. There a
 * FormatState turns each line into a record, the criteria and the required fields filter it, and
 * ProcessRecord hands it to an ImportStorage that lives as long as the call. A line's problems
 * meet in one LxfError, and the current reporter answers after the line whether reading goes on.
 * File-level pointers hold the running import, the reporter and the list engine's entry info,
 * shared by all readers.
 */
#include "exchange/CImportLXF.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "exchange/ImportCommand.h"
#include "exchange/ImportStorage.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"

#include <QFile>
#include <QFileInfo>

namespace exchange {

// ---- Errors

void LxfError::raise(int16_t c, int16_t s, bool showLine, const QString& t1, const QString& t2,
                     const QString& t3) {
    // Equal severity keeps the first error: a line that is too long (code 16, severity 4) and also
    // lacks a field (code 12, severity 4) is reported with 16.
    if (s <= severity)
        return;
    code = c;
    severity = s;
    showLineNumber = showLine;
    texts[0] = t1.left(31);
    texts[1] = t2.left(31);
    texts[2] = t3.left(31);
}

void LxfError::reset(uint32_t nextLine) {
    *this = LxfError();
    lineNumber = nextLine;
}

QString LxfError::message() const {
    QString text = showLineNumber ? QStringLiteral("Error on Line %1: ").arg(lineNumber) : QString();
    QString m = GetIndNSString(kImportErrorGroup, uint16_t(code));
    // Filling in the number turns "%%1" into the placeholder "%1", "%2" or "%3"; a text that was
    // not given is empty, so its placeholder disappears.
    for (int i = 0; i < 3; ++i)
        m.replace(QStringLiteral("%%1").arg(i + 1), texts[i]);
    return text + m;
}

namespace {

// Turns the severity into a dialog: the two asking severities let the user decide, a warning goes
// on, a fatal error stops.
class AlertReporter : public ErrorReporter {
public:
    bool report(const LxfError& error) override {
        QString text = error.message();
        switch (error.severity) {
        case kSeverityAskWithWarning:
            text += QLatin1Char(' ') + GetIndNSString(kImportErrorGroup, 21);
            return YesNoMsg(GetIndNSString(1600, 1), text, QString(), true);
        case kSeverityWarn:
            WarnMsg(text);
            return true;
        case kSeverityAsk:
            return YesNoMsg(GetIndNSString(1600, 1), text, QString(), true);
        case kSeverityFatal:
            WarnMsg(text);
            return false;
        default:
            return true;
        }
    }
};

ErrorReporter* gReporter = nullptr;

// One import at a time: the state of the running one.
struct Running {
    MapTable map;
};
// Points into the ImportRun that readAll holds, so non-null means an import is running and its map
// can be reached.
Running* gRunning = nullptr;
const EdListImportInfo* gEdListInfo = nullptr;

// Starts the one import; restores the preference and frees the map when it ends.
class ImportRun {
public:
    ImportRun() {
        // A second run leaves everything untouched and owns nothing; started() then answers false.
        if (gRunning)
            return;
        running_ = std::make_unique<Running>();
        gRunning = running_.get();
        prefs_ = PrefGetPref();
        savedLowestSub_ = prefs_->showLowestSub();
        prefs_->setShowLowestSub(false);
    }
    ~ImportRun() {
        // A run that never started must not clear the pointer or the preference of the one still
        // going.
        if (!running_)
            return;
        // The preference comes back on if it was on before and the import did not ask to keep it
        // off.
        prefs_->setShowLowestSub(savedLowestSub_ && !keepLowestSubOff);
        gRunning = nullptr;
    }
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;
    bool started() const { return running_ != nullptr; }
    bool keepLowestSubOff = false;

private:
    std::unique_ptr<Running> running_;
    Prefs* prefs_ = nullptr;
    bool savedLowestSub_ = false;
};

// The required fields of each stored line type.
std::vector<uint16_t> requiredFields(uint16_t lineType, bool splitIds) {
    switch (lineType) {
    case 5:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 17:
    case 18:
    case 19:
    case 20:
    case 60:
        return {9};
    case 6:
    case 21:
        return {23, 24};
    case 15:
        return {9, 58};
    case 22:
        // Field 88 is required of these lines only while the file uses split ids.
        return splitIds ? std::vector<uint16_t>{23, 24, 88} : std::vector<uint16_t>{23, 24};
    case 24:
        return {33, 34, 90, 7, 24};
    case 54:
        return {284, 9};
    case 59:
        return {9, 285};
    case 65:
        return {13};
    case 66:
        return {174};
    // Other line types have no required fields and count as complete.
    default:
        return {};
    }
}

// Dates the file gives that no day of the program's range is.
void checkDates(const LxfRecord& record, LxfError& error) {
    for (const LxfField& f : record.fields)
        if (f.type == kValueDate && f.date.outOfRange) {
            error.raise(kErrDateOutOfRange, kSeverityAsk, true, QString::fromLatin1(f.date.text.left(31)));
            return;
        }
}

} // namespace

ErrorReporter& AlertErrorReporter() {
    static AlertReporter reporter;
    return reporter;
}

void SetErrorReporter(ErrorReporter* reporter) {
    gReporter = reporter;
}

ErrorReporter& CurrentErrorReporter() {
    return gReporter ? *gReporter : AlertErrorReporter();
}

// ---- The reader

CImportLXF::CImportLXF() : titleKey_(QStringLiteral("WS_IMPORT")) {}

CImportLXF::~CImportLXF() = default;

void CImportLXF::SetIFDEFCrit(const char* selector) {
    selector_ = selector ? QByteArray(selector).left(41) : QByteArray();
}

void CImportLXF::SetLineTypeCrit(uint16_t lineType) {
    lineTypeCrit_ = lineType;
}

void CImportLXF::SetNameCrit(const char* name) {
    nameCrit_ = name ? QByteArray(name).left(41) : QByteArray();
}

bool CImportLXF::ImportRunning() {
    return gRunning != nullptr;
}

MapTable* CImportLXF::RunningMap() {
    return gRunning ? &gRunning->map : nullptr;
}

// Keeps the pointer, not a copy, for all readers together; the info must outlive its use through
// GetEdListInfo.
void CImportLXF::SetEdListInfo(const EdListImportInfo* info) {
    gEdListInfo = info;
}

const EdListImportInfo* CImportLXF::GetEdListInfo() {
    return gEdListInfo;
}

bool CImportLXF::Import(EdListConnection* connection) {
    int result = kImportRead;
    return Import(connection, &result);
}

bool CImportLXF::Import(EdListConnection* connection, int* result) {
    *result = kImportRead;
    QString path;
    // A file name that was set wins and is read from the program's built-in resources; otherwise
    // an empty answer from the open panel means nothing was chosen, which is a different result
    // from a file that cannot be opened.
    if (!resourceName_.isEmpty()) {
        path = QStringLiteral(":/bundle/") + resourceName_;
    } else {
        path = GetImportFileName();
        if (path.isEmpty()) {
            *result = kImportNothingRead;
            return false;
        }
    }
    return ImportFromFile(connection, path, result);
}

bool CImportLXF::ImportFromFile(EdListConnection* connection, const QString& path, int* result) {
    *result = kImportRead;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        WarnMsg(GetIndNSString(2000, 347).replace(QStringLiteral("%1"), QFileInfo(path).fileName()));
        *result = kImportCannotOpen;
        return false;
    }
    if (gRunning) {
        // The running import keeps the company; this one reads nothing.
        *result = kImportStopped;
        return false;
    }
    return readAll(connection, file, file.size(), result);
}

bool CImportLXF::selected(const LxfRecord& record) const {
    // The starting value 1 stands for no line type criterion.
    if (lineTypeCrit_ != 1 && lineTypeCrit_ != record.lineType)
        return false;
    if (nameCrit_.isEmpty())
        return true;
    const LxfField* name = FindField(record, 9, kValueText);
    // A record without a name text passes the name criterion; one with a name must match it
    // exactly, case included.
    return !name || name->text == QString::fromUtf8(nameCrit_);
}

bool CImportLXF::readAll(EdListConnection* connection, QIODevice& file, qint64 size, int* result) {
    // Declared before the storage so that it is destroyed after it: the map and the changed
    // preference last as long as the storage does.
    ImportRun run;
    if (!run.started()) {
        *result = kImportStopped;
        return false;
    }
    const KeywordTables& tables = tables_ ? *tables_ : ProgramKeywordTables();
    FormatState format(tables);
    format.setSectionSelector(selector_);
    ImportStorage storage(connection, tables);
    // ProcessRecord reaches the storage through this member, which points to a local and is
    // therefore cleared before the return.
    storage_ = &storage;
    TFWorking* progress = showProgress_ ? &TFWorking::sharedInstance() : nullptr;
    // The total is at least 1, so an empty file does not give the progress window a total of zero.
    if (progress)
        progress->doWorkingWithTotalIn(std::max<qint64>(size, 1), kWorkingCanAbort,
                                       AppServices::localizedString(QStringLiteral("WS_IMPORTING")));
    ErrorReporter& reporter = CurrentErrorReporter();
    LineReader lines(file);
    QByteArray line;
    bool tooLong = false;
    uint32_t number = 1;
    LxfError error;
    error.reset(number);
    LxfRecord record;
    while (lines.next(&line, &tooLong)) {
        if (tooLong)
            error.raise(16, kSeverityAsk, true);
        const LineResult read = format.readLine(line, number, &record);
        // The record of such a line is not stored, whatever the reporter answers.
        if (read.splitIdsDropped)
            error.raise(11, kSeverityFatal, false);
        if (read.columnsCut)
            error.raise(kErrTooManyColumns, kSeverityWarn, true, QString::fromLatin1(read.definedKeyword));
        if (read.hasRecord && !read.splitIdsDropped && selected(record)) {
            checkDates(record, error);
            // With a date error recorded the line is left out, even if the user chooses to go on.
            if (error.code != kErrDateOutOfRange) {
                // The required fields first: a line without them is not used.
                bool complete = true;
                for (const uint16_t f : requiredFields(record.lineType, format.splitIdsInUse()))
                    if (!FindField(record, f)) {
                        error.raise(12, kSeverityAsk, true,
                                    QString::fromLatin1(tables.fieldKeyword(record.lineType, f)));
                        complete = false;
                        break;
                    }
                // A line of type 22 belongs to a transaction, so without an open one it is
                // reported and not stored.
                if (complete && record.lineType == 22 && !storage.transactionOpen())
                    error.raise(9, kSeverityAsk, false);
                else if (complete)
                    ProcessRecord(connection, record, error);
            }
        }
        // Code 1 means no error. Reporting comes after storing, so problems raised by the storage
        // are included.
        if (error.code != 1 && !reporter.report(error)) {
            *result = kImportStopped;
            break;
        }
        // The added 1 counts the line end that the reader took off; a false answer means the user
        // aborted.
        if (progress && !progress->percentWithInc(line.size() + 1, QString())) {
            *result = kImportStopped;
            break;
        }
        error.reset(++number);
    }
    if (progress)
        progress->endWorking();
    // What was cut to fit is said once, whether the import went to its end or not.
    if (const ImportStorage::TextCuts& cuts = storage.textCuts(); cuts.count > 0) {
        LxfError cut;
        cut.raise(kErrTextsCut, kSeverityWarn, false, QString::number(cuts.count), cuts.field,
                  QString::number(cuts.firstLine));
        // The answer is ignored, as reading is already over.
        reporter.report(cut);
    }
    // An account added without a number keeps the lowest-subaccount preference off after the
    // import as well.
    run.keepLowestSubOff = storage.addedAccountWithoutNumber();
    storage_ = nullptr;
    return *result == kImportRead;
}

// Stores nothing outside readAll, where storage_ is null. Problems travel in the error, not in the
// return value, which is true either way.
bool CImportLXF::ProcessRecord(EdListConnection*, const LxfRecord& record, LxfError& error) {
    if (storage_)
        storage_->store(record, error);
    return true;
}

} // namespace exchange
