// Files that a test makes in the scratch folder.
#pragma once

#include "platform/Files.h"
#include "support/core/TestProcess.h"

#include <QDir>

inline QString ScratchPath(const QString& name)
{
    return QDir(ScratchFolder()).filePath(name);
}

// Writes the file anew, with its folder, and gives its path.
inline QString ScratchFile(const QString& name, const QByteArray& content)
{
    const QString path = ScratchPath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    ReplaceFile(path, content);
    return path;
}
