#pragma once

// The interchange reader: reads one file line by line into the open company under the caller's criteria,
// hands each record to the storing (lists, transactions, budgets) and reports every problem by code,
// severity and line number, letting the user stop or go on.

#include "exchange/InterchangeFormat.h"
#include "lists/engine/EdListWrite.h"

#include <QString>

#include <cstdint>
#include <memory>

class EdListConnection;

namespace exchange {

class MapTable;
class ImportStorage;

// Result codes of an import.
inline constexpr int kImportRead = 0;
inline constexpr int kImportCannotOpen = 1;
inline constexpr int kImportNothingRead = 2;
inline constexpr int kImportStopped = 3;

// Severities of an error.
inline constexpr int16_t kSeverityNone = 1;
inline constexpr int16_t kSeverityAskWithWarning = 2;
inline constexpr int16_t kSeverityWarn = 3;
inline constexpr int16_t kSeverityAsk = 4;
inline constexpr int16_t kSeverityFatal = 5;

// Message group of the reader's errors.
inline constexpr int16_t kImportErrorGroup = 6000;
// Error codes the reader adds.
inline constexpr int16_t kErrDateOutOfRange = 23;
inline constexpr int16_t kErrTooManyColumns = 24;
inline constexpr int16_t kErrPayrollListFull = 25;
inline constexpr int16_t kErrLineCut = 26;
inline constexpr int16_t kErrTextsCut = 27;

// The error of one line.
struct LxfError {
    int16_t code = 1;
    int16_t severity = kSeverityNone;
    bool showLineNumber = false;
    uint32_t lineNumber = 0;
    QString texts[3];

    // Only an error more severe than the one recorded for the line replaces it.
    void raise(int16_t code, int16_t severity, bool showLine, const QString& t1 = {}, const QString& t2 = {},
               const QString& t3 = {});
    void reset(uint32_t nextLine);
    // "Error on Line n: " (when shown) and the message with its texts.
    QString message() const;
};

// Shows an error and answers whether to go on.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual bool report(const LxfError& error) = 0;
};
// The program's alerts, by severity.
ErrorReporter& AlertErrorReporter();
// Tests and the fuzz target answer in place of the user (nullptr: the alerts again).
void SetErrorReporter(ErrorReporter* reporter);
ErrorReporter& CurrentErrorReporter();

class CImportLXF : public EdListImporter {
public:
    CImportLXF();
    CImportLXF(const CImportLXF&) = default;
    CImportLXF& operator=(const CImportLXF&) = default;
    ~CImportLXF() override;

    virtual void SetIFDEFCrit(const char* selector);
    virtual void SetLineTypeCrit(uint16_t lineType);
    virtual void SetNameCrit(const char* name);
    // Chooses the file (a bundle resource when a file name is set, else the open panel) and reads it.
    virtual bool Import(EdListConnection* connection, int* result);
    // True exactly when the result is 0.
    virtual bool ImportFromFile(EdListConnection* connection, const QString& path, int* result);
    virtual void SetFileName(const QString& name) { resourceName_ = name; }
    virtual void SetMessage(const QString& key) { titleKey_ = key; }
    virtual bool ProcessRecord(EdListConnection* connection, const LxfRecord& record, LxfError& error);

    // The list engine's import of one new entry.
    void SetEdListInfo(const EdListImportInfo* info) override;
    bool Import(EdListConnection* connection) override;
    static const EdListImportInfo* GetEdListInfo();

    // The keyword tables (the program's by default).
    void SetTables(const KeywordTables* tables) { tables_ = tables; }
    // Whether a progress window is shown while reading (the fuzz target and bulk tests go without).
    void SetShowProgress(bool show) { showProgress_ = show; }
    // Whether an import is running now.
    static bool ImportRunning();
    // The record-number map of the running import; null between imports.
    static MapTable* RunningMap();

private:
    bool readAll(EdListConnection* connection, class QIODevice& file, qint64 size, int* result);
    bool selected(const LxfRecord& record) const;

    QString titleKey_;
    QString resourceName_;
    QByteArray selector_;
    QByteArray nameCrit_;
    uint16_t lineTypeCrit_ = 1;
    const KeywordTables* tables_ = nullptr;
    bool showProgress_ = true;
    ImportStorage* storage_ = nullptr;
};

} // namespace exchange
