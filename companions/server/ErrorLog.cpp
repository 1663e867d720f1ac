// The central log of the clients' errors: a line of JSON for each, in "server/errors.log" of the data folder.
#include "Service.h"

#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Pictures.h"

#include <QJsonDocument>

namespace {

// Of a line, so that the log and the one before it always keep the latest few hundred lines, however long what comes.
constexpr int LongestText = 16'000;
constexpr int LongestName = 512;  // of a company, computer, user or branch, as the tables keep them
constexpr qint64 LongestLog = 16 << 20;

bool AddLog(Call&, const QString& text, const QString& company, const QString& computer, const QString& user,
            const QString& branch, int type, int program)
{
    const QJsonObject entry{{"time", FormatDateTime("yyyy-mm-dd hh:nn:ss", Now())},
                            {"text", text.left(LongestText)},
                            {"company", company.left(LongestName)},
                            {"computer", computer.left(LongestName)},
                            {"user", user.left(LongestName)},
                            {"branch", branch.left(LongestName)},
                            {"type", type},
                            {"program", program}};
    return AppendToLog(GetProgramDataDir("server") + "errors.log", QJsonDocument(entry).toJson(QJsonDocument::Compact),
                       LongestLog);
}

const Service LogService(ServiceRole::Utility, {{"TMiscfunctions.AddLog", AddLog}});

}  // namespace
