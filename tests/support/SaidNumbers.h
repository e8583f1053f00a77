#pragma once
// The numbers a message names for transactions, as the user reads them: "(numbers 9, 12-14)" names 9, 12,
// 13 and 14.

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace testsupport {

inline QSet<qint64> numbersSaid(const QString& said) {
    static const QRegularExpression named(QStringLiteral("\\(numbers? ([\\d, -]+)(?:; [^)]*)?\\)"));
    QSet<qint64> out;
    for (auto m = named.globalMatch(said); m.hasNext();)
        for (const QString& part : m.next().captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            const QStringList ends = part.split(u'-');
            for (qint64 n = ends.front().toLongLong(); n <= ends.back().toLongLong(); ++n)
                out.insert(n);
        }
    return out;
}

} // namespace testsupport
