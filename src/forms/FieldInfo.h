#pragma once

// The field types of form fields: one process-wide table, built once at start-up, that says what a field
// of each type shows and edits, how wide it is by default, whether it takes the focus and which company
// list stands behind it. Also the colour setting of a form object, the character widths that size fields
// and the characters of the cleared states.

#include <array>
#include <cstdint>
#include <memory>

class FormObj;

// One field type. Members in table order; fieldType, hasBorder, standardDisplay, dataSize and dataSizeType
// are carried for completeness, the engine reads the others.
struct FieldInfo {
    int16_t fieldType = 0;
    int16_t defaultSize = 0;    // maximum characters when the form gives none (0: the form must give one)
    int16_t editBufferSize = 0; // the smallest edit buffer, in characters
    bool hasBorder = false;
    bool selectable = false; // takes the focus and is edited
    bool standardDisplay = false;
    int16_t just = 0;      // 0 left, 1 centred, 2 and 3 right
    uint8_t charWidth = 0; // which entry of GetFieldCharWidths sizes the field
    int32_t dataSize = 0;  // -1: a text of variable length
    int16_t dataSizeType = 0;
    int16_t edListID = 0; // the company list behind the field, 0 for none
    uint8_t listView = 0; // the view of that list, 0 for the whole list

    static std::shared_ptr<const FieldInfo> fieldInfo(int16_t type, int16_t defaultSize,
                                                      int16_t editBufferSize, bool hasBorder, bool selectable,
                                                      bool standardDisplay, int16_t just, uint8_t charWidth,
                                                      int32_t dataSize, int16_t dataSizeType,
                                                      int16_t edListID, uint8_t listView);
};

inline constexpr int16_t kFieldTypeCount = 95;
// Location code of a look-up that can go on: a field type outside the table.
inline constexpr int16_t kFormLookupError = 94;

// Builds the field-type table and measures the character widths (in the drawing layer's small system
// font; the drawing layer must be initialised). Called once at start-up; calling it again rebuilds both.
void FormMgrInit();

// The entry of a field type: a row, or nullptr for the empty slots 0, 20, 25 and 75 (callers must not
// read a row from it). A type outside 0-93 is a continuable internal error and answers nullptr too.
const FieldInfo* GetFieldInfo(int16_t type);

// The widths in points of "d", "W" and "0" (lower-case, wide, digits), truncated.
const std::array<int16_t, 3>& GetFieldCharWidths();

// The characters of the cleared states 0-3: " *X ".
const char* GetClearStates();

// The colour setting of one form object.
struct FOColor {
    std::weak_ptr<FormObj> hBkgndObj; // the object whose colour shows behind this one
    int16_t use = 0;                  // 0 the form default, 1 grey, 2 the background object's, 3 own colours
    int16_t fgID = -1;
    int16_t bkID = -1;
};

// The colour an object asks its manager for (notifications 17, 18 and 19). Writes the colour id to
// `colorID` (not when the use is unknown) and answers as the manager answers the object.
enum class FormColorWhich { Erase, Background, Text };
int16_t FOColorAnswer(const FOColor& color, FormColorWhich which, int16_t* colorID);
