// The user texts as the language files have them, for pictures of the grid's screens in each language.
#pragma once

#include "support/core/TestProcess.h"

#include <QFile>
#include <QStringList>

#include <map>

inline QString TextOfTag(int tag, bool arabic)
{
    static const auto texts = [] {
        std::map<int, QStringList> byTag;
        QFile file(SourceFolder() + "languages/texts.tsv");
        if (file.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
                if (const QStringList cells = line.split(u'\t'); cells.size() > 2)
                    byTag[cells[0].toInt()] = cells;
        return byTag;
    }();
    const auto found = texts.find(tag);
    return found == texts.end() ? QString() : found->second[arabic ? 1 : 2];
}
