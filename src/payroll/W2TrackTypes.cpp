#include "payroll/W2TrackTypes.h"

#include "core/AppServices.h"

#include <algorithm>

namespace {

W2TrackType type(int16_t code, const char* name, const char* letter, bool selectable, const char* box) {
    return {code, AppServices::localizedString(QString::fromUtf8(name)), QString::fromLatin1(letter),
            selectable, QString::fromLatin1(box)};
}

} // namespace

const std::vector<W2TrackType>& GetW2TrackTypeListForClient() {
    static const std::vector<W2TrackType> types = {
        type(0, "None", "", true, ""),
        type(1, "Compensation", "", true, "1"),
        type(3, "Reported tips", "", true, "7"),
        type(6, "Allocated tips", "", true, "8"),
        type(16, "Local withholding", "", false, "19"),
        type(17, "Second local withholding", "", false, "19"),
        type(18, "Federal withholding", "", false, "2"),
        type(19, "Social security employee", "", false, "4"),
        type(20, "Medicare employee", "", false, "6"),
        type(26, "State withholding", "", false, "17"),
        type(27, "State disability employee", "", false, "14"),
        type(28, "State unemployment employee", "", false, "14"),
        type(31, "Dependent care benefits", "", true, "10"),
        type(40, "Social security company", "", false, ""),
        type(41, "Medicare company", "", false, ""),
        type(42, "State disability company", "", false, ""),
        type(43, "State unemployment company", "", false, ""),
        type(44, "Federal unemployment", "", false, ""),
        type(1017, "Elective deferrals to a 401(k) plan", "D", true, "12"),
        type(1019, "Elective deferrals to a 403(b) plan", "E", true, "12"),
        type(1022, "Nontaxable sick pay", "J", true, "12"),
        type(1023, "Group-term life insurance over $50,000", "C", true, "12"),
        type(1026, "Health savings account contributions", "W", true, "12"),
        type(1031, "Employer-sponsored health coverage", "DD", true, "12"),
    };
    return types;
}

const W2TrackType* FindW2TrackType(int16_t code) {
    const auto& types = GetW2TrackTypeListForClient();
    const auto it =
        std::find_if(types.begin(), types.end(), [code](const W2TrackType& t) { return t.code == code; });
    return it == types.end() ? nullptr : &*it;
}
