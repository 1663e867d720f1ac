// What the lists of materials and of classes share: display positions, and the change log as a filter.
#pragma once

#include "core/sql/Sql.h"
#include "server/sync/ChangeLog.h"

class Tconnection;

inline constexpr int NotPlaced = -1;

struct ArrangedPositions
{
    int Highest = 0;
    bool Repaired = false;  // some were repeated or missing
};

// Makes the positions, which come in order, strictly increasing. With `placeAll`, each card that is not placed gets
// the smallest free one.
ArrangedPositions ArrangePositions(const QList<int*>& positions, bool placeAll);

// The values are those of transactions_log.tran_type.
enum class CardChange
{
    None,
    Added,
    Modified,
    Deleted
};

struct CardChanges
{
    CardChange Kind = CardChange::None;
    qint64 After = 0;  // an entry of the change log

    // Both are empty for CardChange::None. The condition begins with "and".
    Sql Join(const Sql& keyColumn) const;
    Sql Condition(ChangeOrigin origin) const;
};

QStringList DeletedCardUuids(Tconnection& connection, ChangeOrigin origin, qint64 after);
