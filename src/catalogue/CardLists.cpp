#include "catalogue/CardLists.h"

#include "core/QorvanConnection.h"

#include <QSet>

ArrangedPositions ArrangePositions(const QList<int*>& positions, bool placeAll)
{
    ArrangedPositions arranged;
    QSet<int> taken;
    int previous = NotPlaced;
    for (int* position : positions) {
        arranged.Repaired |= *position <= previous;
        if (*position != NotPlaced)
            taken << (previous = *position = std::max(*position, previous + 1));
    }

    int free = 0;
    for (int* position : positions) {
        if (placeAll && *position == NotPlaced) {
            while (taken.contains(free))
                ++free;
            *position = free++;
        }
        arranged.Highest = std::max(arranged.Highest, *position);
    }
    return arranged;
}

Sql CardChanges::Join(const Sql& keyColumn) const
{
    return SqlIf(Kind != CardChange::None, Sql("inner join transactions_log on tran_id = {}", keyColumn));
}

Sql CardChanges::Condition(ChangeOrigin origin) const
{
    return SqlIf(Kind != CardChange::None,
                 Sql("and tran_orgin = {} and tran_type = {} and trlg_id > {}", origin, Kind, After));
}

QStringList DeletedCardUuids(Tconnection& connection, ChangeOrigin origin, qint64 after)
{
    return connection.SelectTexts(Sql("select tran_uuid from transactions_log where true {} order by trlg_id",
                                      CardChanges{CardChange::Deleted, after}.Condition(origin)));
}
