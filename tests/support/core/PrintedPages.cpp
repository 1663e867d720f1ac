#include "support/core/PrintedPages.h"

#include <QDir>
#include <QProcess>
#include <algorithm>

QStringList PrintedPages(const QString& folder, bool laidOut)
{
    QStringList pages;
    for (const QFileInfo& file : QDir(folder).entryInfoList({"*.pdf"})) {
        QProcess reader;
        reader.start("pdftotext",
                     laidOut ? QStringList{"-layout", file.filePath(), "-"} : QStringList{file.filePath(), "-"});
        reader.waitForFinished();
        pages << QString(reader.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
    }
    return pages;
}

qsizetype PageOf(const QStringList& pages, const QString& text)
{
    return std::ranges::find_if(pages, [&](const QString& page) { return page.contains(text); }) - pages.begin();
}
