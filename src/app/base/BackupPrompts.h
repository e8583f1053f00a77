#pragma once

// The rules of the online backup's small windows: the progress title and the password that must be
// typed twice.

#include <QString>
#include <QStringView>

// Posted with the progress window as object when the user cancels the upload; the uploader ends it.
inline constexpr QStringView kDotMacCancelAction = u"DotMacCancelAction";

// The title format with its "%@" replaced by the file name.
QString BackupProgressTitle(const QString& format, const QString& fileName);
// A password can be confirmed only when it is not empty and both fields hold exactly the same text.
bool BackupPasswordCanBeConfirmed(const QString& password, const QString& confirmation);
