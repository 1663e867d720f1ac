// A table of texts that a printed document can show beside its own lines.
#pragma once

#include <QStringList>
#include <QVariantList>
#include <functional>

using T2DStringArray = QList<QStringList>;
using TTableExecProc = std::function<void(T2DStringArray& table, const QVariantList& params)>;

struct TReportTable
{
    QString TableCaption;
    T2DStringArray TableArray;  // two header rows, the second with the captions, and then the data
    TTableExecProc ExecProc;    // if set, fills the data when the table is needed
    QVariantList Params;
};
using TReportTables = QList<TReportTable>;
