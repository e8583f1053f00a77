/*
 * Runs the mail merge export as one line of steps: the access check, the form that fills the
 * request, the choice of names, the choice of a file and the write. The names come before the file
 * because their number gives the room the file needs. A refused access, a cancelled form or file
 * panel, or a failed write ends DoMailMerge() with false.
 */
#include "entries/ui/MailMergeCommand.h"

#include "app/document/MenuCommands.h"
#include "app/ui/SavePanel.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "core/base/Progress.h"
#include "entries/MailMerge.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormTypes.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListTypes.h"
#include "users/UsersMgr.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace {

constexpr int16_t kMailMergeForm = 14400;
constexpr int16_t kNoContentMessage = 2067;

// Ties the form's tag 76 to the request's nameCrit and tag 6 to exportJobs, so the form works on
// the request itself.
FormBuildArgs mailMergeArgs() {
    FormBuildArgs args;
    args.tag(76).binder(
        FODataBinder::criterionBinder(&MailMergeRequest::nameCrit, QStringLiteral("nameCrit")));
    args.tag(6).binder(
        FODataBinder::dataBinderWithData(&MailMergeRequest::exportJobs, QStringLiteral("exportJobs")));
    return args;
}

// Whole kilobytes, rounded down: 2047 bytes give 1, and a negative count gives 0.
QString kilobytes(int64_t bytes) {
    return QString::number(qulonglong(bytes < 0 ? 0 : bytes / 1024));
}

// The file to write, asked again until one can take the export; empty when the user cancelled.
QString chooseFile(int64_t needed) {
    for (;;) {
        std::unique_ptr<TFSavePanelHelper> panel =
            TFSavePanelHelper::savePanel(QStringLiteral("Save Mail Merge Data File"),
                                         QStringLiteral("Please name the mail-merge data file:"),
                                         QStringLiteral("Mail Merge.txt"), 477, QStringLiteral("txt"), false);
        const QString path = panel ? panel->doOnceAndReturnURL() : QString();
        if (path.isEmpty())
            return path;
        const QStorageInfo volume(QFileInfo(path).absolutePath());
        // -1 stands for room that is not known; such a volume passes the test below, and a
        // shortage is left for the write to report.
        const int64_t free = volume.isValid() ? volume.bytesAvailable() : -1;
        if (free >= 0 && free < needed) {
            WarnMsg(GetIndNSString(2000, 478).arg(kilobytes(free), kilobytes(needed)));
            continue;
        }
        // A file that cannot be opened is asked for again; the probe leaves an existing file untouched.
        QSaveFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) {
            WarnMsg(GetIndNSString(2000, 499));
            continue;
        }
        probe.cancelWriting();
        return path;
    }
}

} // namespace

bool DoMailMerge(TFWindowRef parent) {
    if (!UsersMgr::sharedInstance().userHasAccessToEdlist(kNamesListID))
        return false;
    MailMergeRequest request;
    int32_t result = 0;
    const FormWinProc proc = [](FormWinType*, int16_t, FormObj*, int16_t, FormWord, FormWord,
                                FormWord) -> FormWord { return 0; };
    FormWinCreate(nullptr, kMailMergeForm, proc, FormDataRef::of(&request), 0, parent, 0, 0, &request, true,
                  &result, mailMergeArgs());
    if (result != kOKButtonID)
        return false;
    std::vector<int16_t> names;
    {
        // The block ends the progress display before the save panel opens.
        WorkingScope progress(true, 1, 0, AppServices::localizedString(QStringLiteral("WS_MAILMERGE")));
        names = MailMergeChooseNames(request);
    }
    const QString path = chooseFile(MailMergeBytesNeeded(names.size()));
    if (path.isEmpty())
        return false;
    const MailMergeOutcome out = WriteMailMergeFile(path, names);
    // Said before the outcome is looked at, so skipped names are reported whether or not the file
    // was written.
    if (out.skipped > 0)
        OneTimeMessage(kNoContentMessage, parent);
    if (!out.written) {
        WarnMsg(out.error, parent);
        return false;
    }
    InfoMsg(5100, 25, parent);
    return true;
}

void InstallMailMerge() {
    // From the menu the command has no parent window, and its result is not used.
    MenuCommandHandlers::shared().setHandler(QStringLiteral("DoMailMerge"),
                                             [](int32_t) { DoMailMerge(nullptr); });
}
