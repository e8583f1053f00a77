#pragma once

// The form engine over Qt widgets as the program installs it at start-up (drawing, window glue, viewers,
// edit fields, the simple, drawn, list, pick-list and table objects, window messages delivered at once),
// installed once for a test program.

#include "controls/FODrawn.h"
#include "controls/FOEditTypefill.h"
#include "controls/FOList.h"
#include "controls/FOPick.h"
#include "controls/FOSimple.h"
#include "controls/FOTable.h"
#include "controls/ui/QtControlViewers.h"
#include "controls/ui/QtFormViewer.h"
#include "controls/ui/QtPickViewer.h"
#include "entries/ui/FormsListComboBox.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/ui/FieldEditor.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "printing/engine/DrawingObjects.h"

#include <QApplication>
#include <QLineEdit>

namespace testsupport {

inline void InstallFormEngineUIOnce() {
    static const bool installed = [] {
        CQ_Init();
        FormMgrInit();
        InstallWindowGlueUI();
        InstallFormsUI();
        InstallQtFormViewers();
        // The list fields are the program's list pickers.
        entries::EntriesInstallFormListFields();
        InstallQtControlViewers();
        InstallQtPickViewers();
        InstallEditFieldCreators();
        RegisterSimpleFormObjects();
        RegisterDrawnFormObjects();
        RegisterListFormObject();
        RegisterPickFormObject();
        RegisterTableFormObject();
        SharedQtFormWindowHost().glue.sendWindowMessage = [](TFWindowRef window, int16_t message,
                                                             FormWord word, FormWord param) {
            return FormWord(SendTFWindowsMessage(true, window, message, WinWord(word), WinWord(param)));
        };
        return true;
    }();
    (void)installed;
}

// The text field of an object's widget: the widget itself, or the one inside it (a combo box's).
// Whether the field has the keyboard: the focus itself, or the window's field editor editing it.
inline bool HasKeyboard(const QWidget* field) {
    const QWidget* focus = QApplication::focusWidget();
    return field && focus && (focus == field || FieldEditorCell(focus) == field);
}

inline QLineEdit* LineEditOf(const FormObj* object) {
    QObject* viewer = object ? object->viewer() : nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(viewer))
        return line;
    return viewer ? viewer->findChild<QLineEdit*>() : nullptr;
}

} // namespace testsupport
