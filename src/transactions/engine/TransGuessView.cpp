#include "transactions/engine/TransGuessView.h"

#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransView.h"

#include <array>

namespace {

// By account type, then by the amount's sign: positive, zero, negative.
constexpr std::array<std::array<int16_t, 3>, 16> kAccntToView = {{
    {2, 3, 3},    // 0 bank
    {4, 4, 6},    // 1 accounts receivable
    {2, 8, 8},    // 2
    {8, 8, 8},    // 3
    {8, 8, 8},    // 4
    {12, 9, 9},   // 5 accounts payable
    {11, 1, 1},   // 6 credit card
    {8, 8, 8},    // 7
    {8, 8, 8},    // 8
    {8, 8, 8},    // 9
    {8, 8, 8},    // 10
    {8, 8, 8},    // 11
    {8, 8, 8},    // 12
    {8, 8, 8},    // 13
    {8, 8, 8},    // 14
    {17, 17, 17}, // 15 non-posting
}};

bool viewIsNeverGuessed(int16_t view) {
    switch (view) {
    case 7:
    case 8:
    case 14:
    case 15:
    case 16:
    case 17:
    case 26:
        return true;
    default:
        return view >= 18 && view <= 23;
    }
}

} // namespace

int16_t TEditGetGuessedView(store::TFCoreDataAccess* connection, const TEditType& edit) {
    const int16_t view = edit.view;
    if (!edit.newT || edit.newT->lastTarg < 0 || edit.newT->targs.empty()) {
        return view;
    }
    const Target& line = edit.newT->targs[0];
    const bool zero = IsZero(line.amount);
    const bool positive = !zero && IsGTZero(line.amount);
    const bool negative = !zero && !positive;
    const size_t sign = positive ? 0 : zero ? 1 : 2;

    // View 8 stands when the line has no account, the type is unknown, or it lies outside the 16
    // rows. A bank line (type 0) of -50 reads column 2 and gives 3.
    int16_t guess = 8;
    if (line.accnt != 0) {
        const std::optional<int16_t> type =
            connection ? TransAccntType(*connection, line.accnt) : TransServices().accountType(line.accnt);
        if (type) {
            if (*type >= 0 && size_t(*type) < kAccntToView.size()) {
                guess = kAccntToView[size_t(*type)][sign];
            }
        }
    }
    // View 0 takes the guess as it is, before the tests that protect other views.
    if (view == 0) {
        return guess;
    }
    if (view == guess) {
        return view;
    }
    // Views 5 and 12 give way only to a negative amount, view 13 only to a positive one.
    if (((view == 5 || view == 12) && !negative) || (view == 13 && !positive) || viewIsNeverGuessed(view)) {
        return view;
    }
    // A zero amount therefore changes nothing but view 0.
    if (zero) {
        return view;
    }
    if (TransView* object = TransViewGet(view); object && object->DontGuessView(positive, negative)) {
        return view;
    }
    return guess;
}

int16_t TEditGuessView(store::TFCoreDataAccess* connection, TEditType& edit) {
    edit.view = TEditGetGuessedView(connection, edit);
    return edit.view;
}
