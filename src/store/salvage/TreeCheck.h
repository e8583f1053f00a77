#pragma once
// The check a company file's open waits on, read from the file's pages on several threads at once: what
// SQLite's quick check and a match of each index against its table prove, in a fraction of their time.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace store::pagefile {

struct TreeCheckAnswer {
    enum Verdict {
        Sound,   // every tree whole and every index holding its rows, but for `leftOver`
        Damaged, // `finding` says the first fault found
        Unread,  // a file this check does not read (`finding` says why): SQLite's own checks judge it
        Stopped,
    };
    Verdict verdict = Unread;
    QByteArray finding;
    // Tables whose indexes this check could not match against their rows (an index of an expression or of
    // a condition it does not read, rows shorter than their table): SQLite's checks match them.
    QList<QByteArray> leftOver;
};

// Every page of each tree read and checked whole (its cells, freeblocks and fragments; its keys in order
// and within its parent's; each tree's leaves at one depth; overflow chains as long as their rows say), no
// page used twice or never, the freelist as long as the header says, every row a whole record, and each
// index holding exactly the rows of its table, by a sum of the hashes of their entries read from both. On
// up to `threads` threads, each reading with a connection of its own, and with no lock held: a file some
// save wrote to meanwhile (its change counter moved) is Unread. `stop` is asked from every thread.
TreeCheckAnswer checkTrees(const QString& path, int threads, const std::function<bool()>& stop);

} // namespace store::pagefile
