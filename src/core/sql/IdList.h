// A list of record ids, which is safe in SQL because it can hold nothing but integers.
#pragma once

#include <QList>
#include <QString>
#include <optional>

class IdList : public QList<int>
{
public:
    using QList<int>::QList;
    IdList(const QList<int>& ids) : QList<int>(ids) {}

    // Reads the stored forms: 1,2 and "1","2" and ('1', '2'). Empty items are skipped. An item that is no integer
    // raises EConvertError: dropping it could turn a restriction into "no restriction".
    static IdList Parse(QStringView text);
    static std::optional<IdList> TryParse(QStringView text);

    // Appends the ids that are not there yet.
    void Add(int id);
    void Add(const QList<int>& ids);

    // 1,2
    QString ToText() const;
    // "1","2"
    QString ToQuotedText() const;
};
