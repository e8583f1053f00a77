#pragma once

// A form window asked to take a new size keeps at least the size its resource laid it out for: the
// objects below or beside a grid would otherwise pass it.

#include "forms/FormMgr.h"

#include <QSizeF>

// The size to take for `asked`: never smaller than `laidOut`, the form's own size taken the first time.
inline QSizeF FormKeepLaidOutSize(const FormMgr* fm, QSizeF& laidOut, QSizeF asked) {
    if (laidOut.isEmpty())
        laidOut = CalcCurFormSize(fm);
    return asked.expandedTo(laidOut);
}
