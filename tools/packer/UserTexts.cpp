#include "UserTexts.h"

#include "core/QorvanStream.h"
#include "platform/Exception.h"
#include "platform/Files.h"

#include <QDirIterator>

namespace {

struct Language
{
    const char* File;
    const char* Name;
    const char* Code;
    bool LeftToRight;
};

// In the order of the table's columns, which is also that of the languages' ids.
constexpr Language Languages[] = {
    {"Arabic.lng", "العربية", "ar", false}, {"English.lng", "English", "en", true},
    {"Deutsch.lng", "Deutsch", "de", true}, {"French.lng", "Français", "fr", true},
    {"Turkish.lng", "Türkçe", "tr", true},
};
constexpr int LanguageCount = std::size(Languages);
constexpr int Arabic = 0;
constexpr int English = 1;
constexpr int HighestTag = 99'999;

}  // namespace

UserTexts::UserTexts(const QString& fileName)
{
    const QStringList lines = TextToLines(DecodeText(ReadWholeFile(fileName), TextEncoding::Utf8));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (lines[index].isEmpty() || lines[index].startsWith("tag\t"))
            continue;
        try {
            AddRow(lines[index].split('\t'));
        } catch (const Exception& error) {
            throw Exception(QString("%1:%2: %3").arg(fileName, QString::number(index + 1), error.Message()));
        }
    }
}

void UserTexts::AddRow(QStringList cells)
{
    const int tag = cells.takeFirst().toInt();
    if (tag < 1 || tag > HighestTag || cells.size() > LanguageCount)
        throw Exception("a row is a tag number and at most five texts, separated by tabs");
    if (FRows.contains(tag))
        throw Exception(QString("tag %1 has a row already").arg(tag));
    cells.resize(LanguageCount);
    if (cells[Arabic].isEmpty() || cells[English].isEmpty())
        throw Exception("the Arabic and the English text are required");
    for (QString& text : cells) {
        // A text ends at a second "=", and some serve as SQL aliases, which cannot end in a blank.
        if (text.contains('=') || text.endsWith(' '))
            throw Exception("a text may neither hold \"=\" nor end in a blank");
        if (text.isEmpty())
            text = cells[English];
    }
    FRows.insert(tag, cells);
}

void UserTexts::WriteLanguageFiles(const QString& folder) const
{
    // A tag is a line number, and the last line is never looked up.
    const int lineCount = (FRows.isEmpty() ? 0 : FRows.lastKey()) + 1;
    for (int id = 0; id < LanguageCount; ++id) {
        QStringList entries;
        for (int tag = 1; tag <= lineCount; ++tag) {
            const QString number = QString::number(tag);
            entries << number + '=' + FRows.value(tag).value(id, '#' + number);
        }
        const Language& language = Languages[id];
        const QStringList header{language.Name, language.LeftToRight ? "1" : "0", QString::number(id), language.Code};
        SaveDM8File(QDir(folder).filePath(language.File), {header, LinesToText(entries).toUtf8()}, TextEncoding::Utf8);
    }
}

QStringList UserTexts::MissingTags(const QStringList& folders) const
{
    QStringList messages;
    for (const QString& folder : folders)
        for (QDirIterator files(folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories); files.hasNext();)
            messages += MissingTagsOf(files.next());
    return messages;
}

QStringList UserTexts::MissingTagsOf(const QString& sourceFile) const
{
    static const QRegularExpression literalOrComment(R"(\b(\d+)_tag\b|(?<![:"])//.*)");
    const QString source = QString::fromLatin1(ReadWholeFile(sourceFile));
    QStringList messages;
    for (const QRegularExpressionMatch& match : literalOrComment.globalMatch(source)) {
        const QString tag = match.captured(1);
        if (tag.isEmpty() || tag == "0" || FRows.contains(tag.toInt()))
            continue;
        const QString line = QString::number(QStringView(source).first(match.capturedStart()).count('\n') + 1);
        messages << QString("%1:%2: error: tag %3 has no row in languages/texts.tsv").arg(sourceFile, line, tag);
    }
    return messages;
}
