// The table of user texts, languages/texts.tsv: packing it into the language files, and checking the code against it.
#pragma once

#include <QMap>
#include <QStringList>

class UserTexts
{
public:
    // Raises, with file and line, for a row that the language files cannot hold.
    explicit UserTexts(const QString& fileName);

    void WriteLanguageFiles(const QString& folder) const;

    // One message for each tag literal in the sources below the folders that has no row.
    QStringList MissingTags(const QStringList& folders) const;

private:
    void AddRow(QStringList cells);
    QStringList MissingTagsOf(const QString& sourceFile) const;

    QMap<int, QStringList> FRows;  // the texts of a tag, one for each language
};
