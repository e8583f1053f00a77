/*
 * Turns a property list value into the scene's size, containers and placards, keeping whatever can
 * be read. The file step reads the list, the value step walks its top dictionary, and each list
 * entry goes to a reader that gives a filled struct or nothing. A reader that gives nothing has
 * already reported why through the shared Problems object, so the loops just move on. Callers get
 * a description even from an unusable value: the default size and empty lists.
 */
#include "home/SuperNavDescription.h"

#include "core/base/DebugLog.h"
#include "platform/PropertyList.h"

#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <optional>

namespace home {

namespace {

const QString kDescriptionPath = QStringLiteral(":/bundle/SuperNavWindow.plist");

// Sends each problem to the log and, when the caller gave a list, to that list as well. The list
// is borrowed, so it must outlive this object.
class Problems {
public:
    explicit Problems(QStringList* out) : m_out(out) {}
    void add(const QString& text) {
        ConsoleLog(QStringLiteral("Home page scene: ") + text);
        if (m_out)
            m_out->append(text);
    }

private:
    QStringList* m_out;
};

// Compares the exact stored type, so text such as "12" and booleans are refused even where
// QVariant could convert them.
bool isNumber(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double ||
           t == QMetaType::UInt || t == QMetaType::ULongLong;
}

// [x, y, width, height] of finite numbers, the size not negative.
bool readRect(const QVariant& v, QRectF* out) {
    // `out` is written only after all four values pass, so what the caller had there survives a
    // failed read.
    if (v.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList l = v.toList();
    if (l.size() != 4)
        return false;
    double n[4];
    for (int i = 0; i < 4; ++i) {
        if (!isNumber(l[i]))
            return false;
        n[i] = l[i].toDouble();
        if (!std::isfinite(n[i]))
            return false;
    }
    if (n[2] < 0 || n[3] < 0)
        return false;
    *out = QRectF(n[0], n[1], n[2], n[3]);
    return true;
}

// A missing key and a value of another type both give an empty string, so callers can test a
// required text with isEmpty() alone.
QString text(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QString::fromLatin1(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// The tag as text: a number, or text that the click contract reads (0 when it is no number).
QString tagText(const QVariant& v) {
    if (isNumber(v) && v.typeId() != QMetaType::Double)
        return QString::number(v.toLongLong());
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// Only the frame, the type and the name are required; a bad optional part costs just that part.
// `index` is the entry's place in the authored list, which differs from its place in the result
// once an earlier entry is dropped.
std::optional<SuperNavContainer> readContainer(const QVariant& v, int index, Problems& problems) {
    if (v.typeId() != QMetaType::QVariantMap) {
        problems.add(QStringLiteral("container %1 is not a dictionary").arg(index));
        return std::nullopt;
    }
    const QVariantMap m = v.toMap();
    SuperNavContainer c;
    if (!readRect(m.value(QStringLiteral("frame")), &c.frame)) {
        problems.add(QStringLiteral("container %1 has no frame").arg(index));
        return std::nullopt;
    }
    c.asset.iconType = text(m, "iconType");
    c.asset.objectName = text(m, "objectName");
    if (c.asset.iconType.isEmpty() || c.asset.objectName.isEmpty()) {
        problems.add(QStringLiteral("container %1 has no type or name").arg(index));
        return std::nullopt;
    }
    c.asset.iconText = text(m, "iconText");
    c.asset.imageName = text(m, "imageName");
    c.asset.controllerNames = text(m, "controllerNames");
    c.asset.TFTag = tagText(m.value(QStringLiteral("TFTag")));
    // The third letter of the key picks the target below: 'P' in tfPermissions, 'M' in
    // tfMultiUser. A further key in this list would need another test, or its value would land in
    // tfMultiUser.
    for (const char* key : {"tfPermissions", "tfMultiUser"}) {
        const QVariant d = m.value(QString::fromLatin1(key));
        if (!d.isValid())
            continue;
        if (d.typeId() != QMetaType::QVariantMap) {
            problems.add(QStringLiteral("container %1: %2 is not a dictionary").arg(index).arg(key));
            continue;
        }
        (key[2] == 'P' ? c.asset.tfPermissions : c.asset.tfMultiUser) = d.toMap();
    }
    const QVariantMap bindings = m.value(QStringLiteral("bindings")).toMap();
    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it) {
        static const QStringList known = {QStringLiteral("badgeVal"), QStringLiteral("active"),
                                          QStringLiteral("hidden"), QStringLiteral("thePlacard")};
        if (!known.contains(it.key()) || it.value().typeId() != QMetaType::QString ||
            it.value().toString().isEmpty()) {
            problems.add(QStringLiteral("container %1: binding %2 skipped").arg(index).arg(it.key()));
            continue;
        }
        c.bindings.insert(it.key(), it.value().toString());
    }
    return c;
}

std::optional<SuperNavPlacardDesc> readPlacard(const QVariant& v, int index, Problems& problems) {
    const QVariantMap m = v.toMap();
    SuperNavPlacardDesc p;
    p.name = text(m, "name");
    QRectF frame;
    // The name and both frames are required. `frame` must also have a positive area, since its
    // size becomes the placard's, while the icon button's frame may have zero size.
    if (v.typeId() != QMetaType::QVariantMap || p.name.isEmpty() ||
        !readRect(m.value(QStringLiteral("frame")), &frame) || frame.isEmpty() ||
        !readRect(m.value(QStringLiteral("iconButtonFrame")), &p.iconButtonFrame)) {
        problems.add(QStringLiteral("placard %1 skipped").arg(index));
        return std::nullopt;
    }
    p.size = frame.size();
    p.badgeSet = text(m, "badgeSet");
    p.checkRegister = m.value(QStringLiteral("checkRegister")).toBool();
    return p;
}

} // namespace

// Searches in authored order: of two placards with one name the first wins, and null means none.
// The pointer leads into `placards`, so it is good only while the description lives and that
// vector is unchanged.
const SuperNavPlacardDesc* SuperNavDescription::placard(const QString& name) const {
    for (const SuperNavPlacardDesc& p : placards)
        if (p.name == name)
            return &p;
    return nullptr;
}

SuperNavDescription SuperNavDescriptionFromValue(const QVariant& top, QStringList* out) {
    Problems problems(out);
    SuperNavDescription d;
    d.size = QSizeF(kSuperNavSceneWidth, kSuperNavSceneHeight);
    if (top.typeId() != QMetaType::QVariantMap) {
        problems.add(QStringLiteral("the description is not a dictionary"));
        return d;
    }
    const QVariantMap m = top.toMap();
    QRectF size;
    // A missing, malformed or zero-area frame leaves the default size, without a report. Only the
    // size is used: [10, 20, 900, 600] gives 900 by 600.
    if (readRect(m.value(QStringLiteral("frame")), &size) && !size.isEmpty())
        d.size = size.size();
    const QVariantList containers = m.value(QStringLiteral("containers")).toList();
    for (int i = 0; i < containers.size(); ++i)
        if (std::optional<SuperNavContainer> c = readContainer(containers[i], i, problems))
            d.containers.push_back(std::move(*c));
    const QVariantList placards = m.value(QStringLiteral("placards")).toList();
    for (int i = 0; i < placards.size(); ++i)
        if (std::optional<SuperNavPlacardDesc> p = readPlacard(placards[i], i, problems))
            d.placards.push_back(std::move(*p));
    return d;
}

SuperNavDescription SuperNavDescriptionFromFile(const QString& path, QStringList* out) {
    QString error;
    const QVariant top = ReadPropertyListFile(path, &error);
    if (!top.isValid()) {
        Problems(out).add(QStringLiteral("%1 cannot be read: %2").arg(path, error));
        // The failure is already reported, and an empty dictionary passes the type check, so this
        // gives the default empty scene without a second message.
        return SuperNavDescriptionFromValue(QVariantMap(), nullptr);
    }
    return SuperNavDescriptionFromValue(top, out);
}

SuperNavDescription LoadSuperNavDescription() {
    return SuperNavDescriptionFromFile(kDescriptionPath);
}

} // namespace home
