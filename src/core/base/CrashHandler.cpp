/*
 * Records fatal signals in a log and starts a separate reporter program, and turns exceptions that
 * escape a delivered call into an alert. Work is split in two: prepare() builds all strings and
 * argument arrays in normal context and publishes them through an atomic pointer, and
 * launchCrashCatcher() merely reads them inside the signal handler, where allocating memory could
 * deadlock. Changed details therefore mean a whole new preparation, not an edit of the published
 * one. An uncaught exception reaches the same path through std::terminate and abort.
 */
#include "core/base/CrashHandler.h"

#include "core/base/DebugLog.h"
#include "core/base/Exceptions.h"
#include "core/base/Messages.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What the signal handler reads: made in full before it is published, never changed afterwards.
struct Prepared {
    std::string logPath;
    std::string header;
    // Owns the characters that argv and envp point into, so it must not change once those pointers
    // are taken.
    std::vector<std::string> storage;
    // Ends with a null pointer, as execve requires; a null first entry means that no reporter
    // program is configured.
    std::vector<char*> argv;
    std::vector<char*> envp;
};

std::atomic<Prepared*> gPrepared{nullptr};
// Earlier preparations stay alive: a signal may still be reading one. The list itself is never destroyed,
// since a signal may come while the program's statics are being destroyed at exit.
std::vector<std::unique_ptr<Prepared>>& retired() {
    static auto* list = new std::vector<std::unique_ptr<Prepared>>;
    return *list;
}

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Loops because write may accept just part of the text; an error or a zero result abandons the
// rest.
void writeAll(int fd, const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= std::size_t(n);
    }
}

void crashSignalHandler(int signalNumber) {
    // A fault inside the handler (or a second signal while it runs) ends the process at once.
    static std::atomic<bool> handling{false};
    // exchange returns the previous value, so the first entry sees false and goes on. A different
    // fatal signal arriving during the report sees true and takes this branch.
    if (handling.exchange(true)) {
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        // A signal is blocked while its own handler runs, so the raised one takes effect once this
        // handler returns.
        return;
    }
    CrashHandler::launchCrashCatcher(signalNumber);
    // The default action ends the process with the signal that killed it.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

// abort() raises SIGABRT, which leads into crashSignalHandler, so an uncaught exception gets a
// crash log too.
[[noreturn]] void terminateHandler() {
    ConsoleLog(
        QStringLiteral("The program ends: an exception was not caught, or std::terminate was called."));
    std::abort();
}

// An alternative stack, so that a stack overflow can still be reported.
void installAlternateStack() {
    // Static because the kernel keeps using this memory after the function returns; it holds at
    // least 65536 bytes. The registration applies to the calling thread.
    static std::vector<char> stack(std::max<std::size_t>(SIGSTKSZ, 64 * 1024));
    stack_t ss{};
    ss.ss_sp = stack.data();
    ss.ss_size = stack.size();
    ::sigaltstack(&ss, nullptr);
}

// The slash in the test keeps sibling folders apart: with home /home/u, /home/u/a.png becomes
// ~/a.png but /home/u2/a.png stays as it is.
QString abbreviateHome(const QString& path) {
    const QString home = QDir::homePath();
    if (!home.isEmpty() && (path == home || path.startsWith(home + QLatin1Char('/'))))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

} // namespace

CrashHandler& CrashHandler::sharedCrashHandler() {
    static CrashHandler handler;
    return handler;
}

void CrashHandler::startCrashHandingForApplicationNamed(
    const QString& applicationName, const QString& bundleID, const QString& pathToApplicationIcon,
    const QString& pathToCrashCatcherApp, const QString& logFileBaseName, const QString& emailDestination,
    const QString& logsFolder) {
    CrashHandler& h = sharedCrashHandler();
    h.applicationName_ = applicationName;
    h.applicationBundleID_ = bundleID;
    h.pathToApplicationIcon_ = pathToApplicationIcon;
    h.pathToCrashCatcherApp_ = pathToCrashCatcherApp;
    h.logFileBaseName_ = logFileBaseName;
    h.emailDestination_ = emailDestination;
    // Details set before this call are dropped, so setSpecificDetails belongs after it.
    h.details_.clear();
    // Stays empty when no folder is given or it cannot be created; the handler then skips the log
    // but can still start the reporter.
    h.crashLogPath_.clear();
    if (!logsFolder.isEmpty() && QDir().mkpath(logsFolder)) {
        QFile::setPermissions(logsFolder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        h.crashLogPath_ = QDir(logsFolder).filePath(logFileBaseName + QStringLiteral(".crash.log"));
    }
    // Must come before the handlers are installed, so that the first signal already finds a
    // published preparation.
    h.prepare();

    // The first call loads what backtrace needs, which must not happen inside the handler.
    void* frames[4];
    ::backtrace(frames, 4);
    installAlternateStack();
    struct sigaction action {};
    action.sa_handler = crashSignalHandler;
    sigemptyset(&action.sa_mask);
    // SA_ONSTACK selects the alternative stack, and SA_RESETHAND restores the default action on
    // entry, so the same fault cannot enter the handler twice.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int signalNumber : kFatalSignals)
        ::sigaction(signalNumber, &action, nullptr);
    std::set_terminate(terminateHandler);
}

void CrashHandler::setSpecificDetails(const QString& details) {
    details_ = details;
    // Nothing is published until the handler has been started, so before that the text is just
    // stored.
    if (gPrepared.load())
        prepare();
}

QStringList CrashHandler::reporterEnvironment() const {
    const std::pair<const char*, QString> entries[] = {
        {"LogFileBaseNameKey", logFileBaseName_},
        {"ApplicationNameKey", applicationName_},
        {"ApplicationBundleIDKey", applicationBundleID_},
        {"ApplicationIconKey", abbreviateHome(pathToApplicationIcon_)},
        {"EmailDestinationKey", emailDestination_},
        {"SpecificDetailsKey", details_},
    };
    QStringList environment;
    // The first empty value ends the list, so the order of entries matters: without a bundle ID,
    // the icon, e-mail and details entries are left out as well.
    for (const auto& [key, value] : entries) {
        if (value.isEmpty())
            break;
        environment << QString::fromLatin1(key) + QLatin1Char('=') + value;
    }
    return environment;
}

void CrashHandler::prepare() {
    auto p = std::make_unique<Prepared>();
    p->logPath = QFile::encodeName(crashLogPath_).toStdString();
    p->header = (QStringLiteral("%1 crashed.\n")
                     .arg(applicationName_.isEmpty() ? QStringLiteral("Tallyfold") : applicationName_))
                    .toStdString();
    if (!details_.isEmpty())
        p->header += details_.toStdString() + "\n";
    const QStringList environment = reporterEnvironment();
    p->storage.reserve(std::size_t(environment.size()) + 1);
    if (!pathToCrashCatcherApp_.isEmpty())
        p->storage.push_back(QFile::encodeName(pathToCrashCatcherApp_).toStdString());
    for (const QString& entry : environment)
        p->storage.push_back(entry.toStdString());
    // With a reporter path, storage[0] is the program and the environment starts at index 1;
    // without one, the environment starts at 0.
    std::size_t next = 0;
    if (!pathToCrashCatcherApp_.isEmpty())
        p->argv.push_back(p->storage[next++].data());
    p->argv.push_back(nullptr);
    for (; next < p->storage.size(); ++next)
        p->envp.push_back(p->storage[next].data());
    p->envp.push_back(nullptr);
    // Publishes after the last change to the object. Ownership then passes to the retired list,
    // which holds the current preparation as well as earlier ones.
    Prepared* old = gPrepared.exchange(p.get());
    retired().push_back(std::move(p));
    (void)old;
}

// Runs inside the signal handler, so it keeps to prepared data, stack buffers and low-level calls.
void CrashHandler::launchCrashCatcher(int signalNumber) {
    const Prepared* p = gPrepared.load();
    if (!p)
        return;
    if (!p->logPath.empty()) {
        const int fd = ::open(p->logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeAll(fd, p->header.data(), p->header.size());
            // "Signal NN" without formatting functions that are unsafe here.
            char line[32] = "Signal ";
            std::size_t at = std::strlen(line);
            int n = signalNumber;
            char digits[12];
            int count = 0;
            // Digits come out lowest first and are copied back in reverse: 15 is stored as 5, 1
            // and written as 15. The do loop gives 0 one digit.
            do {
                digits[count++] = char('0' + n % 10);
                n /= 10;
            } while (n > 0 && count < 11);
            while (count > 0)
                line[at++] = digits[--count];
            line[at++] = '\n';
            writeAll(fd, line, at);
            void* frames[128];
            const int depth = ::backtrace(frames, 128);
            ::backtrace_symbols_fd(frames, depth, fd);
            writeAll(fd, "\n", 1);
            ::close(fd);
        }
    }
    // The child becomes the reporter, or leaves through _exit if execve fails, so that no exit
    // handlers run in the copy. The parent does not wait; it returns to die by its signal.
    if (p->argv[0]) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::execve(p->argv[0], p->argv.data(), p->envp.data());
            ::_exit(127);
        }
    }
}

// Passes on the callback's result; after an exception it logs, shows a stop alert and returns
// false, so the caller continues running.
bool DeliverCatchingExceptions(const std::function<bool()>& deliver) {
    QString description;
    try {
        return deliver();
    } catch (const TFException& e) {
        e.printStackTrace();
        description = QStringLiteral("%1: %2").arg(e.name(), e.reason());
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    } catch (...) {
        description = QStringLiteral("An exception of an unknown kind.");
    }
    ConsoleLog(QStringLiteral("An uncaught exception: %1").arg(description));
    TFStandardAlert alert(
        TFStandardAlert::kStop, QStringLiteral("An Uncaught Exception Has Occurred"),
        QStringLiteral("%1\n\nThe console log may contain the stack trace.  Please include this "
                       "trace with the bug report")
            .arg(description));
    alert.SetOKButtonString(QStringLiteral("OK"));
    alert.DoDialog();
    return false;
}
