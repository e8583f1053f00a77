/*
 * Provides the exceptions and error values used to report failures, the checks that throw them,
 * and the functions that write them to the console as text. The throwing checks funnel into raise,
 * which gives each exception the same name and a reason of its own. TFError keeps its texts,
 * recovery data, merge conflicts and nested errors in one userInfo map, and its accessors look
 * them up by key. The logging functions render that map through describe and describeMap, which
 * call each other for nested values.
 */
#include "core/base/Exceptions.h"

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/MultiUserErrors.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>

namespace {
const char kConditionNotMet[] = "Condition is not met.";

[[noreturn]] void raise(const QString& reason) {
    throw TFException(QString::fromLatin1(kNSInternalInconsistencyException), reason);
}

QString describe(const QVariant& value);

// QVariantMap iterates in key order, so the text does not depend on the order of insertion: b=2
// and a=1 give the line "    a = 1;" before "    b = 2;". Lines of a nested map are not indented
// further.
QString describeMap(const QVariantMap& map) {
    QStringList lines;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        lines << QStringLiteral("    %1 = %2;").arg(it.key(), describe(it.value()));
    return QStringLiteral("{\n%1\n}").arg(lines.join(QLatin1Char('\n')));
}

QString describe(const QVariant& value) {
    // The types are matched exactly, and a nested error is shown by domain, code and description
    // only, without its own userInfo. Types that match no case fall to toString, which gives an
    // empty text when the value has no string form.
    if (value.metaType() == QMetaType::fromType<TFError>()) {
        const TFError e = value.value<TFError>();
        return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"")
            .arg(e.domain.text(), QString::number(e.code), e.localizedDescription());
    }
    if (value.metaType() == QMetaType::fromType<MergeConflictList>()) {
        QStringList items;
        for (const MergeConflict& c : value.value<MergeConflictList>())
            items << QStringLiteral("{entity = %1; snapshot = %2; cachedRow = %3}")
                         .arg(c.entityName, describeMap(c.snapshot), describeMap(c.cachedRow));
        return QStringLiteral("(%1)").arg(items.join(QStringLiteral(", ")));
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return describeMap(value.toMap());
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QStringList items;
        for (const QVariant& v : value.toList())
            items << describe(v);
        return QStringLiteral("(%1)").arg(items.join(QStringLiteral(", ")));
    }
    return value.toString();
}

QString orNull(const QString& s) {
    // Only a null string counts as missing, which is what looking up an absent key yields; a text
    // that is present but empty stays empty.
    return s.isNull() ? QStringLiteral("(null)") : s;
}

bool isMergeConflict(const TFError& e) {
    return e.domain == ErrorDomains::cocoa() && e.code == kMergeConflictErrorCode;
}

} // namespace

// what_ is made from the member reason_ because the parameter has already been moved from. Members
// are initialized in the order of their declaration, so reason_ must stay declared before what_.
TFException::TFException(QString name, QString reason, QVariantMap userInfo)
    : name_(std::move(name)), reason_(std::move(reason)), userInfo_(std::move(userInfo)),
      what_(reason_.toUtf8()) {
    // The stack is recorded here because unwinding will have removed these frames by the time a
    // handler runs. At most 64 are kept, innermost first, so a deeper stack loses its outermost
    // callers.
    void* frames[64];
    int n = ::backtrace(frames, 64);
    stack_.assign(frames, frames + n);
}

void TFException::printStackTrace() const {
    ConsoleLog(QStringLiteral("Exception stack trace:\n"));
    if (stack_.empty()) {
        ConsoleLog(QStringLiteral("No stack trace available."));
        return;
    }
    char** symbols = ::backtrace_symbols(stack_.data(), int(stack_.size()));
    if (!symbols) {
        ConsoleLog(QStringLiteral("No stack trace available."));
        return;
    }
    for (std::size_t i = 0; i < stack_.size(); ++i) {
        // For "app(_Z3foov+0x1c) [0x40]" the bracket is at 3 and the plus at 11, so the 7
        // characters between them are demangled and the line becomes "app(foo()+0x1c) [0x40]". A
        // frame without a name, as in "app(+0x1c)", fails the test plus > open + 1 and is printed
        // unchanged.
        QString line = QString::fromLocal8Bit(symbols[i]);
        // "module(mangled+offset) [address]": show the function's readable name.
        const qsizetype open = line.indexOf(QLatin1Char('(')), plus = line.indexOf(QLatin1Char('+'), open);
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
            int status = 0;
            char* readable = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
            if (status == 0 && readable)
                line = line.left(open + 1) + QString::fromLatin1(readable) + line.mid(plus);
            // The demangler allocates its result with malloc; on failure the pointer is null,
            // which free accepts.
            std::free(readable);
        }
        ConsoleLog(QStringLiteral("%1  %2").arg(QString::number(i), line));
    }
    // One free is enough: backtrace_symbols returns the pointers and their strings in a single
    // block, and the strings must not be freed one by one.
    std::free(symbols);
}

void ThrowIf(bool condition) {
    if (condition)
        raise(QString::fromLatin1(kConditionNotMet));
}

void ThrowIfNot(bool condition) {
    if (!condition)
        raise(QString::fromLatin1(kConditionNotMet));
}

void _ThrowIfNULL(const void* pointer) {
    if (!pointer)
        raise(QStringLiteral("Pointer is unexpectedly NULL."));
}

void ThrowError(int32_t error) {
    // Throws for every value, 0 included; ThrowIfError is the form that lets 0 pass.
    raise(QStringLiteral("Error encountered: %1.\n").arg(error));
}

void ThrowIfError(int32_t error) {
    if (error != 0)
        ThrowError(error);
}

void ThrowRuntimeError(const QString& reason) {
    raise(QStringLiteral("%1.\n").arg(reason.isEmpty() ? QStringLiteral("reason not supplied") : reason));
}

// Each domain is a static local, made on first use and returned by reference, so all callers share
// one object. isMultiUserDeleteError relies on this, as it tests with isSameObject and not with
// ==.
const ErrorDomain& ErrorDomains::app() {
    static const ErrorDomain domain(QStringLiteral("com.norvane.Tallyfold2012.ErrorDomain"));
    return domain;
}
const ErrorDomain& ErrorDomains::veravorAvida() {
    static const ErrorDomain domain(VeravorAvidaErrorDomain);
    return domain;
}
const ErrorDomain& ErrorDomains::veravorAvidaMultiUser() {
    static const ErrorDomain domain(VeravorAvidaMultiUserErrorDomain);
    return domain;
}
const ErrorDomain& ErrorDomains::cocoa() {
    static const ErrorDomain domain(QStringLiteral("NSCocoaErrorDomain"));
    return domain;
}
const ErrorDomain& ErrorDomains::posix() {
    static const ErrorDomain domain(QStringLiteral("NSPOSIXErrorDomain"));
    return domain;
}
const ErrorDomain& ErrorDomains::osStatus() {
    static const ErrorDomain domain(QStringLiteral("NSOSStatusErrorDomain"));
    return domain;
}
const ErrorDomain& ErrorDomains::mach() {
    static const ErrorDomain domain(QStringLiteral("NSMachErrorDomain"));
    return domain;
}

QString TFError::localizedDescription() const {
    // An entry that is present is returned even when its text is empty; only a missing one leads
    // to the general sentence built from domain and code.
    const QVariant d = userInfo.value(QString::fromLatin1(kNSLocalizedDescriptionKey));
    if (d.isValid())
        return d.toString();
    return QStringLiteral("The operation couldn't be completed. (%1 error %2.)")
        .arg(domain.text(), QString::number(code));
}

QStringList TFError::recoveryOptions() const {
    // Without the entry this is an empty list, and recoveryAttempter likewise answers a
    // default-constructed pointer, so callers need not look for the key first.
    return userInfo.value(QString::fromLatin1(kNSLocalizedRecoveryOptionsErrorKey)).toStringList();
}

ErrorRecoveryAttempterPtr TFError::recoveryAttempter() const {
    return userInfo.value(QString::fromLatin1(kNSRecoveryAttempterErrorKey))
        .value<ErrorRecoveryAttempterPtr>();
}

QString TFError::localizedFailureReason() const {
    return userInfo.value(QString::fromLatin1(kNSLocalizedFailureReasonErrorKey)).toString();
}

QString TFError::localizedRecoverySuggestion() const {
    return userInfo.value(QString::fromLatin1(kNSLocalizedRecoverySuggestionErrorKey)).toString();
}

TFError TFError::errorWithDescription(const QString& description) {
    return errorWithCode(0, description);
}

TFError TFError::errorWithCode(int64_t code, const QString& description) {
    TFError e;
    e.code = code;
    // The description is stored as given, whereas errorWithReason and the two-argument
    // errorWithDescription pass their texts through localizedString. The domain keeps its default
    // in all of these.
    e.userInfo.insert(QString::fromLatin1(kNSLocalizedDescriptionKey), description);
    return e;
}

TFError TFError::errorWithReason(const QString& headline, const QString& detail) {
    TFError e;
    e.userInfo.insert(QString::fromLatin1(kNSLocalizedDescriptionKey),
                      AppServices::localizedString(headline));
    e.userInfo.insert(QString::fromLatin1(kNSLocalizedFailureReasonErrorKey),
                      AppServices::localizedString(detail));
    return e;
}

TFError TFError::errorWithDescription(const QString& description, const QString& recovery) {
    TFError e;
    e.userInfo.insert(QString::fromLatin1(kNSLocalizedDescriptionKey),
                      AppServices::localizedString(description));
    e.userInfo.insert(QString::fromLatin1(kNSLocalizedRecoverySuggestionErrorKey),
                      AppServices::localizedString(recovery));
    return e;
}

bool TFError::hasDeletedTransactionConflict() const {
    if (!isMergeConflict(*this))
        return false;
    const MergeConflictList conflicts =
        userInfo.value(QString::fromLatin1(kConflictListKey)).value<MergeConflictList>();
    // One matching conflict is enough: a "masters" record that was not newly inserted, has changes
    // and a snapshot, but no cached row any more. Such a conflict makes hasOnlyDeleteConflicts
    // answer false, so the two never both answer true for the same error.
    for (const MergeConflict& c : conflicts)
        if (c.entityName == QLatin1String("masters") && !c.isInserted && c.hasChanges &&
            !c.snapshot.isEmpty() && c.cachedRow.isEmpty())
            return true;
    return false;
}

bool TFError::hasOnlyDeleteConflicts() const {
    if (!isMergeConflict(*this))
        return false;
    const QVariant list = userInfo.value(QString::fromLatin1(kConflictListKey));
    // A missing list answers false, but a list that is present and empty passes the loop and
    // answers true.
    if (!list.isValid())
        return false;
    for (const MergeConflict& c : list.value<MergeConflictList>()) {
        if (c.entityName == QLatin1String("targs") || c.entityName == QLatin1String("masters"))
            return false;
        // With both a snapshot and a cached row the record exists on both sides, so the conflict
        // is not about a deletion.
        if (!c.snapshot.isEmpty() && !c.cachedRow.isEmpty())
            return false;
    }
    return true;
}

bool TFError::isMultiUserDeleteError() const {
    return domain.isSameObject(ErrorDomains::veravorAvidaMultiUser()) &&
           (code == kMultiUserRecordDeletedError || code == kMultiUserRecordGoneError);
}

// Swaps an equal domain for the program's own object and keeps code and userInfo, so that tests
// with isSameObject can work on an error received from elsewhere. An unknown domain comes back
// unchanged.
TFError TFError::localErrorForRemoteError() const {
    for (const ErrorDomain* local :
         {&ErrorDomains::veravorAvida(), &ErrorDomains::veravorAvidaMultiUser(), &ErrorDomains::cocoa(),
          &ErrorDomains::posix(), &ErrorDomains::osStatus(), &ErrorDomains::mach(), &ErrorDomains::app()})
        if (domain == *local)
            return TFError{*local, code, userInfo};
    return *this;
}

QString CheckAndLogNSExceptionGuts(const char* file, int16_t line, const TFException* exception) {
    if (!exception || !file)
        return QString(QLatin1String(""));
    QString text =
        QStringLiteral("File Exception: %1 %2 %3 %4")
            .arg(QString::fromUtf8(file), QString::number(line), exception->name(), exception->reason());
    ConsoleLog(text);
    if (!exception->userInfo().isEmpty()) {
        // The first line is repeated in front of the userInfo, so the console gets it twice while
        // the caller gets only the longer text.
        text = QStringLiteral("%1\rexception userInfo:%2").arg(text, describeMap(exception->userInfo()));
        ConsoleLog(text);
    }
    return text;
}

QString CheckAndLogNSErrorGuts(const char* file, int16_t line, const TFError* error) {
    QString result(QLatin1String(""));
    if (!error)
        return result;
    // A null file marks a nested error, as passed by the recursion below: it is logged in the
    // "Detailed" form, and the returned text stays empty.
    if (file) {
        result = QStringLiteral("File Error: %1 %2 %3 %4")
                     .arg(QString::fromUtf8(file), QString::number(line), error->localizedDescription(),
                          orNull(error->localizedFailureReason()));
        ConsoleLog(result);
        if (!error->userInfo.isEmpty()) {
            result = QStringLiteral("%1\rerror userInfo:%2").arg(result, describeMap(error->userInfo));
            ConsoleLog(result);
        }
    } else if (!error->userInfo.isEmpty()) {
        ConsoleLog(QStringLiteral("Detailed error userInfo:%1").arg(describeMap(error->userInfo)));
    } else {
        ConsoleLog(QStringLiteral("Detailed Error: %1 %2")
                       .arg(error->localizedDescription(), orNull(error->localizedFailureReason())));
    }
    const QVariant nested = error->userInfo.value(QString::fromLatin1(kNSDetailedErrorsKey));
    // Logs nested errors to any depth. The userInfo text above shows them only in brief, so this
    // pass adds each one's own userInfo. A missing key gives an empty list, entries that are not
    // errors are skipped, and the texts returned by the inner calls are dropped, so the caller
    // gets the outermost error's text alone.
    for (const QVariant& v : nested.toList())
        if (v.canConvert<TFError>()) {
            const TFError inner = v.value<TFError>();
            CheckAndLogNSErrorGuts(nullptr, line, &inner);
        }
    return result;
}
