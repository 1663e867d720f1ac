// Runs a report through its form, as a screen does:
//
//     const ReportAnswer answer = RunReport(session, 63, {{"Frame_Acc_Client", client.Id}, {"DFrom", Day(2024, 3,
//     1)}}); EXPECT_THAT(answer.Numbers("bal"), ElementsAre(100, 60));
#pragma once

#include "reports/BC_Report.h"

#include <QJsonArray>
#include <vector>

using ControlValues = QList<std::pair<QString, QVariant>>;

QVariant Day(int year, int month, int day);

struct ReportAnswer
{
    QJsonArray Rows() const { return Document["DATA"].toArray(); }
    // One field of every row; a row that lacks it gives an empty text, or 0.
    QStringList Texts(const QString& field) const;
    QList<double> Numbers(const QString& field) const;
    // Empty, and without a value, when there is none of that name.
    QJsonObject Column(const QString& field) const;
    std::optional<double> Total(const QString& name) const;
    // Empty when there is no total of that name.
    QString TotalCaption(const QString& name) const;

    QJsonObject Document;
};

// A control that the form lacks fails the test. A text for a frame is the text of its record.
void SetControls(TJsonHelper& form, const ControlValues& values);
ReportAnswer RunReport(Tu_session& session, int reportId, const ControlValues& values = {});
// The same run on a worker, with a connection of its own; an error fails the test.
QJsonObject RunReportThreaded(Tu_session& session, int reportId, const ControlValues& values = {});
// The accounts that a report refuses to run without, from the template's chart; nothing for most reports.
ControlValues RequiredAccounts(int reportId);

// The number of every report of the registry, for a sweep over them: ValuesIn(RegistryReportIds()).
std::vector<int> RegistryReportIds();
