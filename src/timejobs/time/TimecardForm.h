#pragma once

// The weekly timecard window (form 16300): the person, the week's heading, buttons to move between
// weeks, the grid of the timecard's rows with a column per day and the day and week totals below. There
// is at most one; asking for another brings it forward. Saving writes the changed cells as time
// activities in the window's own store transaction.

#include "core/base/DateType.h"

#include <QString>

#include <cstdint>
#include <functional>

class FormWinType;
class FTimeActivityFType;
namespace store {
class TFCoreDataAccess;
}
class CTimecardData;
struct TimecardData;

inline constexpr int16_t kTimecardFormID = 16300;
inline constexpr int16_t kTimecardGridID = 306;
inline constexpr int16_t kTimecardNameObj = 302;
inline constexpr int16_t kTimecardHeadingObj = 303;
inline constexpr int16_t kTimecardPrevWeekObj = 304;
inline constexpr int16_t kTimecardNextWeekObj = 305;
inline constexpr int16_t kTimecardBlankObj = 308;
inline constexpr int16_t kTimecardEditActivityObj = 309;
inline constexpr int16_t kTimecardSetDateObj = 310;
inline constexpr int16_t kTimecardRecallObj = 311;
inline constexpr int16_t kTimecardBoldLabelObj = 307;
inline constexpr int16_t kTimecardBatchKind = 23;

// Opens the timecard of the person (0: none) for the week holding the date. An open timecard comes to
// the front and, with restartIfOpen, moves to that person and week after its save question.
void TimecardEdit(int16_t person, DateType date, bool restartIfOpen);
// The time menu's form: no person, today's week, an open timecard left as it is.
void TimecardEdit();
// Registers the saved-desktop handler of the window; true when kept.
bool TimecardInitMod();

// The heading of the week and the titles of its day columns.
QString TimecardHeading(DateType start, DateType end);
QString TimecardDayTitle(DateType day);

// The open timecard's form, its data and its form header; nullptr when none is open.
FormWinType* TimecardOpenForm();
CTimecardData* TimecardOpenData();
TimecardData* TimecardOpenHeader();
