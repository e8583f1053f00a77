/*
 * Backs the container helpers with string and integer access to variant maps, scratch state hung
 * on QObjects, byte archives for colours and images, and the document error flag. The attached
 * state lives in one hidden child per object, found again through a dynamic property: setters and
 * dictionary getters create it on demand, while the form object and text view getters just look.
 * Each archive function has a reader that turns empty or foreign data into an invalid colour or a
 * null image. Error presentation goes through a replaceable callback and falls back to setting the
 * flag and logging.
 */
#include "core/base/CollectionExt.h"

#include <QBuffer>
#include <QDataStream>
#include <QIODevice>

// ---- Lists ----------------------------------------------------------------------------------------------

bool addStringIfContentsAreUnique(QVariantList& list, const QString& string) {
    // Null and empty differ here: an empty but non-null string passes and can be added once.
    if (string.isNull())
        return false;
    // The type is checked before the text because toString() also converts numbers: an element
    // holding the integer 5 does not block the string "5".
    for (const QVariant& element : list)
        if (element.typeId() == QMetaType::QString && element.toString() == string)
            return false;
    list.append(string);
    return true;
}

// ---- Maps -----------------------------------------------------------------------------------------------

QString stringForKey(const QVariantMap& map, const QString& key) {
    return map.value(key).toString();
}

// Text that does not parse as an integer also gives 0, so a 0 does not prove that the key is
// present.
int64_t integerForKey(const QVariantMap& map, const QString& key) {
    return map.value(key).toLongLong();
}

void setInteger(QVariantMap& map, int64_t value, const QString& key) {
    map.insert(key, QVariant::fromValue<qlonglong>(value));
}

// ---- Values attached to an object -----------------------------------------------------------------------

namespace {
// The attached state: a child of the object, so it goes when the object goes.
class AttachedValues : public QObject {
public:
    explicit AttachedValues(QObject* owner) : QObject(owner) {}

    QVariantMap userInfo, permissions, multiUser, featureLock;
    std::shared_ptr<void> formObj;
    QPointer<QObject> textView;
};

const char kAttachedProperty[] = "_tfAttachedValues";

AttachedValues* findAttached(const QObject* object) {
    if (!object)
        return nullptr;
    // Only this file sets the property, always to an AttachedValues child of the object.
    return static_cast<AttachedValues*>(object->property(kAttachedProperty).value<QObject*>());
}

// Creates the holder on first use, so the references handed out by the dictionary getters stay
// valid until the object is destroyed.
AttachedValues& attached(QObject* object) {
    Q_ASSERT(object);
    if (AttachedValues* found = findAttached(object))
        return *found;
    auto* values = new AttachedValues(object); // owned by the object as its child
    object->setProperty(kAttachedProperty, QVariant::fromValue<QObject*>(values));
    return *values;
}
} // namespace

QVariantMap& tfUserInfo(QObject* object) {
    return attached(object).userInfo;
}
void setTfUserInfo(QObject* object, const QVariantMap& value) {
    attached(object).userInfo = value;
}
QVariantMap& tfPermissions(QObject* object) {
    return attached(object).permissions;
}
void setTfPermissions(QObject* object, const QVariantMap& value) {
    attached(object).permissions = value;
}
QVariantMap& tfMultiUser(QObject* object) {
    return attached(object).multiUser;
}
void setTfMultiUser(QObject* object, const QVariantMap& value) {
    attached(object).multiUser = value;
}
QVariantMap& tfFeatureLock(QObject* object) {
    return attached(object).featureLock;
}
void setTfFeatureLock(QObject* object, const QVariantMap& value) {
    attached(object).featureLock = value;
}

// Reads through findAttached, so asking creates no state, and a null object simply gives null.
std::shared_ptr<void> formObj(const QObject* object) {
    const AttachedValues* values = findAttached(object);
    return values ? values->formObj : nullptr;
}
void setFormObj(QObject* object, std::shared_ptr<void> value) {
    attached(object).formObj = std::move(value);
}

QObject* tfTextView(const QObject* object) {
    const AttachedValues* values = findAttached(object);
    return values ? values->textView.data() : nullptr;
}
void setTfTextView(QObject* object, QObject* textView) {
    attached(object).textView = textView;
}

// ---- Colours and images in user defaults ----------------------------------------------------------------

namespace {
// A short tag keeps a colour archive apart from other data under the same key.
constexpr quint32 kColorArchiveTag = 0x54464331; // "TFC1"
} // namespace

QByteArray archivedColorData(const QColor& color) {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // The stream version is pinned in writer and reader alike, so that archives stay readable when
    // the program moves to a newer Qt. Changing one side alone could break stored colours.
    out.setVersion(QDataStream::Qt_6_0);
    out << kColorArchiveTag << color;
    return data;
}

QColor colorFromArchivedData(const QByteArray& data) {
    if (data.isEmpty())
        return QColor();
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    // Data shorter than four bytes leaves the tag at 0, which fails the comparison below.
    quint32 tag = 0;
    QColor color;
    in >> tag;
    if (tag != kColorArchiveTag)
        return QColor();
    in >> color;
    // Catches data that has the right tag but is cut off inside the colour.
    return in.status() == QDataStream::Ok ? color : QColor();
}

QByteArray archivedImageData(const QImage& image) {
    QByteArray data;
    // A null image becomes an empty array, which imageFromArchivedData turns back into a null
    // image.
    if (image.isNull())
        return data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

QImage imageFromArchivedData(const QByteArray& data) {
    if (data.isEmpty())
        return QImage();
    return QImage::fromData(data, "PNG");
}

// ---- Document errors ------------------------------------------------------------------------------------

bool gErrorIsPresented = false;

namespace TFDocumentController {
TFError willPresentError(const TFError& error) {
    gErrorIsPresented = true;
    return error;
}

bool errorIsPresented() {
    return gErrorIsPresented;
}

void clearErrorIsPresented() {
    gErrorIsPresented = false;
}

namespace {
// The function-local static is built on first use, so a presenter can be registered during static
// initialisation of another source file.
std::function<bool(const TFError&)>& errorPresenter() {
    static std::function<bool(const TFError&)> presenter;
    return presenter;
}
} // namespace

// A registered presenter takes over wholly and its answer is returned; the flag and log steps
// below belong to the path without one.
bool presentError(const TFError& error) {
    if (errorPresenter())
        return errorPresenter()(error);
    willPresentError(error);
    TF_LOG_ERROR(&error);
    return false;
}

void setErrorPresenter(std::function<bool(const TFError&)> presenter) {
    errorPresenter() = std::move(presenter);
}
} // namespace TFDocumentController
