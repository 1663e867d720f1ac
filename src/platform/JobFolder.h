// A private folder for what a job writes on its way, such as the plain text of a backup before it is sealed. It goes
// with the job. A job that was killed leaves it behind, and the next cleaning of that place removes it, while the
// folders of jobs that still run stay.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class FileLock;

// The backup program works below the settings folder in folders of this name.
inline constexpr auto BackupScratch = "backup";

class JobFolder
{
public:
    // Makes "<parent>/<name>.XXXXXX", and raises when it cannot.
    JobFolder(const QString& parent, const QString& name);
    ~JobFolder();
    Q_DISABLE_COPY_MOVE(JobFolder)

    QString Path() const { return FFolder->path(); }
    QString FilePath(const QString& fileName) const { return FFolder->filePath(fileName); }

private:
    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<FileLock> FInUse;
};

// Removes the folders of that name below the parent that no running job holds. An empty parent is passed over.
void RemoveAbandonedJobFolders(const QString& parent, const QString& name);
