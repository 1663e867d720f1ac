// The records that match a text, as the search form lists them.
#pragma once

#include "app/lookup/Lookup.h"
#include "core/ColDataType.h"

struct LookupList
{
    struct Column
    {
        QString Title;
        int Width = 0;
        TColDataType DataType = dtString;
    };
    struct Record
    {
        TFindResults Results;
        QStringList Cells;
    };

    QList<Column> Columns;
    QList<Record> Records;
};

// Of several matches, one whose name or code is the very text is the only record.
LookupList SearchRecords(TDataModule1& app, int searchTag, const QString& text, const TFindParams& params);

// What a tag's input is called, and its search form; empty for a tag without a name.
QString LookupCaption(const Tu_session& session, int searchTag);
QString LookupTitle(const Tu_session& session, int searchTag);
