/*
 * Keeps one shared font in a function-local static with a count of its users, so each use needs
 * exactly one matching release.
 */
#include "payroll/items/TitleFont.h"

#include "forms/FormObj.h"
#include "forms/FormWin.h"
#include "printing/engine/DrawingObjects.h"

namespace payroll {

namespace {

struct TitleFont {
    uint16_t font = 0;
    int users = 0;
};

TitleFont& titleFont() {
    static TitleFont f;
    return f;
}

} // namespace

void UseEmployeeTitleFont(FormWinType* form, int16_t id) {
    TitleFont& f = titleFont();
    // A zero handle means the last attempt gave no font, so creation is tried again even while
    // users are counted.
    if (f.users == 0 || f.font == 0) {
        MLogFont d;
        d.lfHeight = 12.0;
        d.lfWeight = 1;
        f.font = CQ_MCreateFontIndirect(d);
    }
    ++f.users;
    if (FormObj* name = FormWinGetObj(form, id); name && f.font != 0)
        name->setObjFont(int16_t(f.font));
}

void ReleaseEmployeeTitleFont() {
    TitleFont& f = titleFont();
    if (f.users > 0 && --f.users == 0 && f.font != 0) {
        CQ_MDestroyFont(f.font);
        f.font = 0;
    }
}

} // namespace payroll
