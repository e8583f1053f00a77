/*
 * Turns two 'LIST' resources into W-2 tracking types and box pairs. Each is read through a
 * bounds-checked cursor, and a parser gives its whole list or nothing. The loader turns a missing
 * or damaged resource into an empty list. The accessors keep their lists in statics from the first
 * call on, and the lookup by code searches that same vector.
 */
#include "payroll/items/W2TrackTypes.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"

#include <algorithm>

namespace {

constexpr CarbonResourceMgr::ResType kLIST = CarbonResourceMgr::fourCC("LIST");
constexpr int16_t kTrackTypesID = 30720;
constexpr int16_t kBoxListID = 30710;
constexpr size_t kMaxBoxKeys = 10;
constexpr qsizetype kMaxNameLength = 20;

// A big-endian cursor that refuses every read past the end.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool word(int16_t& out) {
        // The offset never passes the size, so this unsigned subtraction cannot wrap; text() keeps
        // to that by skipping padding only inside the data.
        if (bytes_.size() - at_ < 2)
            return false;
        out = int16_t((bytes_[at_] << 8) | bytes_[at_ + 1]);
        at_ += 2;
        return true;
    }
    // A NUL-terminated text, then the padding to an even offset.
    bool text(QString& out) {
        const auto rest = bytes_.subspan(at_);
        const auto nul = std::find(rest.begin(), rest.end(), uint8_t(0));
        if (nul == rest.end())
            return false;
        const auto length = size_t(nul - rest.begin());
        out = QString::fromUtf8(reinterpret_cast<const char*>(rest.data()), qsizetype(length));
        // Steps over the text and its NUL: from offset 4, "A" ends at 6, already even, while "AB"
        // ends at 7 and a padding byte takes it to 8.
        at_ += length + 1;
        if (at_ % 2 && at_ < bytes_.size())
            ++at_;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

bool readTrackType(Reader& r, W2TrackType& t) {
    int16_t flag = 0;
    if (!r.word(t.code) || !r.word(flag))
        return false;
    t.selectable = flag != 0;
    // Up to ten keys; fewer end with a 0 key.
    for (size_t k = 0; k < kMaxBoxKeys; ++k) {
        // Ten keys have no 0 after them, so the loop must stop at ten or it would read the
        // letter's bytes as a key.
        int16_t key = 0;
        if (!r.word(key))
            return false;
        if (key == 0)
            break;
        t.boxKeys.push_back(key);
    }
    QString letter, name;
    if (!r.text(letter) || !r.text(name))
        return false;
    t.letter = letter.left(1);
    t.name = AppServices::localizedString(name.left(kMaxNameLength));
    return true;
}

template <typename T>
std::vector<T> load(int16_t id, std::optional<std::vector<T>> (*parse)(std::span<const uint8_t>)) {
    const CarbonResourceMgr::Resource res(kLIST, id);
    if (!res.Exists())
        return {};
    auto parsed = parse({res.GetBase(), res.GetSize()});
    if (!parsed) {
        DebugPrint(QStringLiteral("The W-2 list 'LIST' %1 is damaged; it is not used.").arg(id));
        return {};
    }
    return std::move(*parsed);
}

} // namespace

std::optional<std::vector<W2TrackType>> ParseW2TrackTypes(std::span<const uint8_t> bytes) {
    Reader r(bytes);
    int16_t count = 0;
    // The count is signed, so the bytes FF FF read as -1 and are refused; 0 gives an empty list,
    // not a failure.
    if (!r.word(count) || count < 0)
        return std::nullopt;
    std::vector<W2TrackType> types;
    for (int16_t i = 0; i < count; ++i)
        if (!readTrackType(r, types.emplace_back()))
            return std::nullopt;
    return types;
}

std::optional<std::vector<W2BoxPair>> ParseW2BoxList(std::span<const uint8_t> bytes) {
    Reader r(bytes);
    int16_t count = 0;
    if (!r.word(count) || count < 0)
        return std::nullopt;
    std::vector<W2BoxPair> pairs;
    for (int16_t i = 0; i < count; ++i) {
        W2BoxPair& p = pairs.emplace_back();
        if (!r.word(p.key) || !r.word(p.object))
            return std::nullopt;
    }
    return pairs;
}

const std::vector<W2TrackType>& GetW2TrackTypeListForClient() {
    static const std::vector<W2TrackType> types = load<W2TrackType>(kTrackTypesID, &ParseW2TrackTypes);
    return types;
}

const W2TrackType* FindW2TrackType(int16_t code) {
    const auto& types = GetW2TrackTypeListForClient();
    // The first match wins if a code occurs twice, and the pointer stays valid because the static
    // vector is not changed after loading.
    const auto it =
        std::find_if(types.begin(), types.end(), [code](const W2TrackType& t) { return t.code == code; });
    return it == types.end() ? nullptr : &*it;
}

const std::vector<W2BoxPair>& W2BoxList() {
    // An empty result from a failed load is kept too, so the resource is not tried again.
    static const std::vector<W2BoxPair> pairs = load<W2BoxPair>(kBoxListID, &ParseW2BoxList);
    return pairs;
}
