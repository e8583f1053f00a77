#include "kit/CardDrop.h"

#include "core/AppServices.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace kit {

namespace {

const QString kVCard = QStringLiteral("text/vcard");
const QString kXVCard = QStringLiteral("text/x-vcard");

bool isCardFile(const QUrl& url) {
    return url.isLocalFile() &&
           QFileInfo(url.toLocalFile()).suffix().compare(u"vcf", Qt::CaseInsensitive) == 0;
}

QString refused() {
    return AppServices::localizedString(
        QStringLiteral("The dropped cards could not be read, so no entries were made."));
}

} // namespace

QStringList CardDropMimeTypes() {
    return {kVCard, kXVCard, QStringLiteral("text/uri-list")};
}

bool DropOffersCards(const QMimeData& data) {
    if (data.hasFormat(kVCard) || data.hasFormat(kXVCard))
        return true;
    const QList<QUrl> urls = data.urls();
    return !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), isCardFile);
}

std::optional<std::vector<vcard::Card>> CardsOfDrop(const QMimeData& data, QString* error) {
    QByteArray bytes;
    if (data.hasFormat(kVCard) || data.hasFormat(kXVCard)) {
        bytes = data.data(data.hasFormat(kVCard) ? kVCard : kXVCard);
    } else {
        for (const QUrl& url : data.urls()) {
            QFile file(url.toLocalFile());
            if (!isCardFile(url) || !file.open(QIODevice::ReadOnly) ||
                file.size() > vcard::kMaxBytes - bytes.size()) {
                if (error)
                    *error = refused();
                return std::nullopt;
            }
            bytes += file.read(vcard::kMaxBytes - bytes.size());
            bytes += '\n';
        }
    }
    std::optional<std::vector<vcard::Card>> cards = vcard::ReadCards(bytes);
    if (!cards && error)
        *error = refused();
    return cards;
}

} // namespace kit
