/*
 * Turns a backup or restore error code into the alert to show for it. AlertForCode finds the row
 * in a fixed table, the row's keys go through BackupString to become text, and
 * AlertKeepsWindowOpen tells whether the user may try again in the same window.
 */
#include "helpers/BackupAlerts.h"

#include "app/base/LocalizedStrings.h"

#include <QHash>

#include <array>

namespace helpers {

namespace {

constexpr int16_t kBackupStringsGroup = 32200;
// These are keys for BackupString, not button labels.
constexpr const char* kSignUp = "Button_SignUp";
constexpr const char* kPrefs = "Button_Prefs";
constexpr const char* kPurchase = "Button_Purchase";

// Codes have gaps (-9, -11 and -27, for instance), so a code cannot serve as an index. Both keys
// are spelled out because one does not always follow from the other: -28 pairs
// "BadImageFileErr_Title" with "BadImageFile_Exp". The size must grow with each added row, or the
// array will not compile.
constexpr std::array<BackupAlert, 31> kAlerts{{
    {-1, "Err_NoAccount_Title", "Err_NoAccount_Exp", kSignUp, kPrefs, false},
    {-2, "Err_NetworkProblem_Title", "Err_NetworkProblem_Exp", nullptr, nullptr, false},
    {-3, "Err_BadAccount_Title", "Err_BadAccount_Exp", kSignUp, kPrefs, false},
    {-4, "Err_NoSpace_Title", "Err_NoSpace_Exp", kPurchase, nullptr, false},
    {-5, "Err_NoDiskAccess_Title", "Err_NoDiskAccess_Exp", kPurchase, nullptr, false},
    {-6, "Err_BU_Unknown_Title", "Err_BU_Unknown_Exp", nullptr, nullptr, false},
    {-7, "Err_CantMakeDiskImage_Title", "Err_CantMakeDiskImage_Exp", nullptr, nullptr, false},
    {-8, "Err_CantCompressDiskImage_Title", "Err_CantCompressDiskImage_Exp", nullptr, nullptr, false},
    {-10, "Err_UploadTransProblem_Title", "Err_UploadTransProblem_Exp", nullptr, nullptr, false},
    {-12, "Err_RenameTransProblem_Title", "Err_RenameTransProblem_Exp", nullptr, nullptr, false},
    {-13, "Err_UploadNetworkProblem_Title", "Err_UploadNetworkProblem_Exp", nullptr, nullptr, false},
    {-14, "Err_BadPassword_Title", "Err_BadPassword_Exp", nullptr, nullptr, true},
    {-15, "Err_NoAccount_Title_Restore", "Err_NoAccount_Exp_Restore", kSignUp, kPrefs, false},
    {-16, "Err_Restore_BadAccount_Title", "Err_Restore_BadAccount_Exp", kSignUp, kPrefs, false},
    {-17, "Err_Restore_NetworkProblem_Title", "Err_Restore_NetworkProblem_Exp", nullptr, nullptr, false},
    {-18, "Err_Restore_Unknown_Title", "Err_Restore_Unknown_Exp", nullptr, nullptr, false},
    {-19, "Err_Restore_NoDiskAccess_Title", "Err_Restore_NoDiskAccess_Exp", kPurchase, nullptr, false},
    {-20, "Err_Restore_GetFileList_NetworkErr_Title", "Err_Restore_GetFileList_NetworkErr_Exp", nullptr,
     nullptr, false},
    {-21, "Err_Restore_GetFileList_TransactionErr_Title", "Err_Restore_GetFileList_TransactionErr_Exp",
     nullptr, nullptr, false},
    {-22, "Err_Restore_GetFileList_NoFiles_Title", "Err_Restore_GetFileList_NoFiles_Exp", nullptr, nullptr,
     false},
    {-23, "Err_Restore_Download_NetworkErr_Title", "Err_Restore_Download_NetworkErr_Exp", nullptr, nullptr,
     false},
    {-24, "Err_Restore_Download_TransErr_Title", "Err_Restore_Download_TransErr_Exp", nullptr, nullptr,
     false},
    {-25, "Err_Restore_Download_DiskErr_Title", "Err_Restore_Download_DiskErr_Exp", nullptr, nullptr, false},
    {-26, "Err_Restore_Download_CantMount_Title", "Err_Restore_Download_CantMount_Exp", nullptr, nullptr,
     false},
    {-28, "kDMRestore_BadImageFileErr_Title", "kDMRestore_BadImageFile_Exp", nullptr, nullptr, false},
    {-30, "kDMRestore_BadPasswordSyntax_Title", "kDMRestore_BadPasswordSyntax_Exp", nullptr, nullptr, true},
    {-31, "kDMRestore_CantDeleteOldFile_Title", "kDMRestore_CantDeleteOldFile_Exp", nullptr, nullptr, false},
    {-32, "kDMRestore_CantCopyFile_Title", "kDMRestore_CantCopyFile_Exp", nullptr, nullptr, false},
    {-33, "kDMRestore_CantRenameFile_Title", "kDMRestore_CantRenameFile_Exp", nullptr, nullptr, false},
    {-35, "kDMRestore_CantFinalRenameFileErr_Title", "kDMRestore_CantFinalRenameFileErr_Exp", nullptr,
     nullptr, false},
    // The run's keyring refused to give a pass phrase.
    {-40, "Err_KeyringRefused_Title", "Err_KeyringRefused_Exp", nullptr, nullptr, true},
}};

} // namespace

// Scans from the top, so the first row would win if a code were entered twice. The result is a
// copy whose keys point at string literals and stay valid. An unknown code such as -9 comes back
// with code -9 and null keys.
BackupAlert AlertForCode(int code) {
    for (const BackupAlert& alert : kAlerts)
        if (alert.code == code)
            return alert;
    return BackupAlert{code};
}

// Not the same set as the critical rows: -40 is critical too, but its alert ends the run.
bool AlertKeepsWindowOpen(int code) {
    return code == -14 || code == -30;
}

// The table is loaded on the first call and kept for the life of the process, so later calls cost
// one hash lookup. A null key becomes an empty QString before the lookup.
QString BackupString(const char* key) {
    static const QHash<QString, QString> table = LoadKeyedStrings(kBackupStringsGroup);
    return table.value(QString::fromLatin1(key));
}

} // namespace helpers
