// A second process for the lock-file tests. Usage:
//   app_lock_holder claim COMPANY_FILE USER   claims the company file
//   app_lock_holder empty LOCK_FILE           locks the lock file without writing a holder
// Prints "locked" or "refused: <description>" and keeps its claim until standard input closes.
#include "app/base/LockFile.h"

#include "core/base/Exceptions.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    int emptyFd = -1;
    std::unique_ptr<TFExclusiveFileOpener> opener;
    if (std::strcmp(argv[1], "empty") == 0) {
        emptyFd = ::open(argv[2], O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (emptyFd < 0 || ::flock(emptyFd, LOCK_EX | LOCK_NB) != 0)
            return 3;
        std::puts("locked");
    } else if (argc >= 4) {
        TFError error;
        opener = TFExclusiveFileOpener::openTokenLockFile(QString::fromLocal8Bit(argv[2]),
                                                          QString::fromLocal8Bit(argv[3]), &error);
        if (opener)
            std::puts("locked");
        else
            std::printf("refused: %s\n", error.localizedDescription().toLocal8Bit().constData());
    } else {
        return 2;
    }
    std::fflush(stdout);
    char buf[64];
    while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {
    }
    opener.reset();
    if (emptyFd >= 0)
        ::close(emptyFd);
    return 0;
}
