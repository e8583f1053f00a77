#pragma once

// The program's exception and error objects, the checks that raise them, and the logging of caught ones.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

// Name of the exception that every internal check raises.
inline constexpr const char kNSInternalInconsistencyException[] = "NSInternalInconsistencyException";

// User-information keys shared with the error objects of the platform layer and of the multi-user server.
inline constexpr const char kNSLocalizedDescriptionKey[] = "NSLocalizedDescription";
inline constexpr const char kNSLocalizedFailureReasonErrorKey[] = "NSLocalizedFailureReason";
inline constexpr const char kNSLocalizedRecoverySuggestionErrorKey[] = "NSLocalizedRecoverySuggestion";
inline constexpr const char kNSDetailedErrorsKey[] = "NSDetailedErrors";
inline constexpr const char kConflictListKey[] = "conflictList";
// The buttons offered with an error (a QStringList) and the object that acts on the one chosen.
inline constexpr const char kNSLocalizedRecoveryOptionsErrorKey[] = "NSLocalizedRecoveryOptions";
inline constexpr const char kNSRecoveryAttempterErrorKey[] = "NSRecoveryAttempter";

// An exception of the program: a name, a reason and optional user information. It records the call stack
// where it was made, so that a crash report can print it.
class TFException : public std::exception {
public:
    TFException(QString name, QString reason, QVariantMap userInfo = {});

    const QString& name() const { return name_; }
    const QString& reason() const { return reason_; }
    const QVariantMap& userInfo() const { return userInfo_; }
    const char* what() const noexcept override { return what_.constData(); }
    const std::vector<void*>& callStackReturnAddresses() const { return stack_; }

    // Writes the call stack, symbolised in-process, to the system console.
    void printStackTrace() const;

private:
    QString name_;
    QString reason_;
    QVariantMap userInfo_;
    QByteArray what_;
    std::vector<void*> stack_;
};

// Raises "Condition is not met." when the condition is true (ThrowIf) or false (ThrowIfNot).
void ThrowIf(bool condition);
void ThrowIfNot(bool condition);
// Raises "Pointer is unexpectedly NULL." for a null pointer.
void _ThrowIfNULL(const void* pointer);
#define ThrowIfNULL(p) _ThrowIfNULL(p)
// Raises "Error encountered: <number>.\n".
[[noreturn]] void ThrowError(int32_t error);
// ThrowError when the number is not 0.
void ThrowIfError(int32_t error);
// Raises with "<reason>.\n", or "reason not supplied.\n" when no reason (a null or empty text) is given.
[[noreturn]] void ThrowRuntimeError(const QString& reason = QString());

// An error domain. Domains compare equal by text; `isSameObject` tells whether two are the very same
// constant, which only holds for this process's own domain constants.
class ErrorDomain {
public:
    explicit ErrorDomain(const QString& text) : text_(std::make_shared<const QString>(text)) {}
    const QString& text() const { return *text_; }
    bool isSameObject(const ErrorDomain& other) const { return text_ == other.text_; }
    friend bool operator==(const ErrorDomain& a, const ErrorDomain& b) { return *a.text_ == *b.text_; }

private:
    std::shared_ptr<const QString> text_;
};

// This process's domain constants: the application's own, the multi-user layer's two (their texts are
// VeravorAvidaErrorDomain and VeravorAvidaMultiUserErrorDomain of users/MultiUser.h) and the platform's.
namespace ErrorDomains {
const ErrorDomain& app();
const ErrorDomain& veravorAvida();
const ErrorDomain& veravorAvidaMultiUser();
const ErrorDomain& cocoa();
const ErrorDomain& posix();
const ErrorDomain& osStatus();
const ErrorDomain& mach();
} // namespace ErrorDomains

// One conflict of a failed save against changes made elsewhere (listed under "conflictList").
struct MergeConflict {
    QString entityName; // entity of the conflicting store object
    bool isInserted = false;
    bool hasChanges = false;
    QVariantMap snapshot;  // the values the context last read
    QVariantMap cachedRow; // the store's current row; empty when the row was deleted elsewhere
};
using MergeConflictList = QList<MergeConflict>;

// The store's merge-conflict error code (in the Cocoa domain).
inline constexpr int64_t kMergeConflictErrorCode = 133020;

struct TFError;

// Acts on the recovery option the user chose for an error; true when the error was dealt with.
class ErrorRecoveryAttempter {
public:
    virtual ~ErrorRecoveryAttempter() = default;
    virtual bool attemptRecoveryFromError(const TFError& error, int optionIndex) = 0;
};
using ErrorRecoveryAttempterPtr = std::shared_ptr<ErrorRecoveryAttempter>;

// An error object: domain, code and user information. Nested errors are a QVariantList of TFError under
// kNSDetailedErrorsKey; merge conflicts a MergeConflictList under kConflictListKey.
struct TFError {
    ErrorDomain domain = ErrorDomains::app();
    int64_t code = 0;
    QVariantMap userInfo;

    QString localizedDescription() const;
    QString localizedFailureReason() const;
    QString localizedRecoverySuggestion() const;

    static TFError errorWithDescription(const QString& description);
    static TFError errorWithCode(int64_t code, const QString& description);
    static TFError errorWithReason(const QString& headline, const QString& detail);
    static TFError errorWithDescription(const QString& description, const QString& recovery);

    // The recovery options offered with the error (empty: none) and their attempter (nullptr: none).
    QStringList recoveryOptions() const;
    ErrorRecoveryAttempterPtr recoveryAttempter() const;

    // A save conflict where the user changed a transaction that another user deleted.
    bool hasDeletedTransactionConflict() const;
    // A save conflict where every conflict is a row deleted elsewhere, none of a transaction or its lines.
    bool hasOnlyDeleteConflicts() const;
    // The multi-user layer's "record deleted" errors (codes 8 and 9 of its own domain constant).
    bool isMultiUserDeleteError() const;
    // An error that arrived from the server with a copied domain, re-based on this process's constant.
    TFError localErrorForRemoteError() const;
};

Q_DECLARE_METATYPE(TFError)
Q_DECLARE_METATYPE(ErrorRecoveryAttempterPtr)
Q_DECLARE_METATYPE(MergeConflict)

// Logs a caught exception to the system console: "File Exception: <file> <line> <name> <reason>", and its
// user information when it has any. Answers the last text logged; empty with no exception or no file.
QString CheckAndLogNSExceptionGuts(const char* file, int16_t line, const TFException* exception);
// Logs an error object and every error nested in it to the system console. Answers the text logged for the
// outer error; empty for no error and for a nested call (no file).
QString CheckAndLogNSErrorGuts(const char* file, int16_t line, const TFError* error);

#define TF_LOG_EXCEPTION(e) CheckAndLogNSExceptionGuts(__FILE__, __LINE__, (e))
#define TF_LOG_ERROR(e) CheckAndLogNSErrorGuts(__FILE__, __LINE__, (e))
