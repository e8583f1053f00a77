#pragma once

// What the modify-report dialog tests ask of a dialog's objects: whether a box is checked, an object
// enabled or shown, and a pop-up's entry chosen as a click on its menu would.

#include "controls/FOPick.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <gtest/gtest.h>

namespace {

[[maybe_unused]] QWidget* widgetOf(FormWinType* form, int16_t id) {
    FormObj* o = FormWinGetObj(form, id);
    return o ? qobject_cast<QWidget*>(o->viewer()) : nullptr;
}

[[maybe_unused]] bool isChecked(FormWinType* form, int16_t id) {
    auto* b = qobject_cast<QAbstractButton*>(widgetOf(form, id));
    return b && b->isChecked();
}

[[maybe_unused]] bool isEnabled(FormWinType* form, int16_t id) {
    QWidget* w = widgetOf(form, id);
    return w && w->isEnabled();
}

[[maybe_unused]] bool isShown(FormWinType* form, int16_t id) {
    QWidget* w = widgetOf(form, id);
    return w && !w->isHidden();
}

[[maybe_unused]] void choose(FormWinType* form, int16_t id, int32_t itemID) {
    auto* pick = dynamic_cast<FOPick*>(FormWinGetObj(form, id));
    ASSERT_NE(pick, nullptr) << id;
    auto* combo = qobject_cast<QComboBox*>(pick->viewer());
    ASSERT_NE(combo, nullptr) << id;
    const int16_t index = pick->pickList()->IDToItem(itemID);
    ASSERT_GE(index, 0) << itemID;
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    QApplication::processEvents();
}

} // namespace
