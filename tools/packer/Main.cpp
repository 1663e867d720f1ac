// tarvo-pack: turns the readable sources of database/ and languages/ into the files that the program loads.
#include "UserTexts.h"

#include "core/QorvanStream.h"
#include "platform/Exception.h"
#include "platform/Files.h"

#include <QCommandLineParser>

#include <iostream>

namespace {

constexpr auto Usage = R"(Usage:
  tarvo-pack script OUT --name HEADER --version N FILE.sql...
  tarvo-pack template OUT --header LINE [--header LINE...] FILE.sql...
  tarvo-pack languages TEXTS.tsv FOLDER
  tarvo-pack check-tags TEXTS.tsv FOLDER...)";

// The delimiter is reset after each file, so that one file's DELIMITER line does not reach into the next.
QString JoinScripts(const QStringList& files)
{
    static const QRegularExpression delimiterLine(R"(^[ \t]*DELIMITER[ \t]+(\S+))",
                                                  QRegularExpression::MultilineOption |
                                                      QRegularExpression::CaseInsensitiveOption);
    QString joined;
    for (const QString& file : files) {
        const QString script = DecodeText(ReadWholeFile(file), TextEncoding::Utf8);
        QString delimiter = ";";
        for (const QRegularExpressionMatch& match : delimiterLine.globalMatch(script))
            delimiter = match.captured(1);
        joined += script + '\n' + delimiter + '\n';
        if (delimiter != ";")
            joined += "DELIMITER ;\n";
    }
    return joined;
}

void Run(const QStringList& commandLine)
{
    QCommandLineParser parser;
    parser.addOptions({{"name", "", "header"}, {"version", "", "number"}, {"header", "", "line"}});
    if (!parser.parse(commandLine) || parser.positionalArguments().size() < 3)
        throw Exception(Usage);
    QStringList inputs = parser.positionalArguments();
    const QString command = inputs.takeFirst();
    const QString file = inputs.takeFirst();
    bool hasVersion = false;
    const int version = parser.value("version").toInt(&hasVersion);

    if (command == "script" && parser.isSet("name") && hasVersion)
        SaveHC7File(file, {parser.value("name"), version}, JoinScripts(inputs));
    else if (command == "template" && parser.isSet("header"))
        SaveDM8File(file, {parser.values("header"), JoinScripts(inputs).toUtf8()});
    else if (command == "languages" && inputs.size() == 1)
        UserTexts(file).WriteLanguageFiles(inputs.first());
    else if (command != "check-tags")
        throw Exception(Usage);
    else if (const QStringList missing = UserTexts(file).MissingTags(inputs); !missing.isEmpty())
        throw Exception(missing.join('\n'));
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        Run(QStringList(argv, argv + argc));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
