// The statement that the writers of cards share: unlike other rows, a card may arrive from another branch with its key.
#pragma once

#include "core/QorvanGlobalTypes.h"
#include "core/sql/Fields.h"

class Tu_session;

struct CardRow
{
    QString Table;
    QString KeyColumn;
    int Id = 0;
    Sql Assignments;
    Sql OnInsert;
    bool ManipluateBranch = true;
};

// Answers the key, or 0 when there is no such row to update. An insert keeps a requested key that is free.
int WriteCardRow(Tu_session& session, OPerationMode mode, const CardRow& row);

// The assignments of those of the number fields that do not hold `unchanged`.
template <class Record, class Fields>
Sql AssignFieldsUnless(const Record& record, const Fields& fields, int unchanged)
{
    QList<Sql> assignments;
    ForEachField(fields, [&](const auto& field) {
        if (record.*field.Member != unchanged)
            assignments << AssignFields(record, std::tuple{field});
    });
    return Sql::Join(assignments);
}
