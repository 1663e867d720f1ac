// The rows of one result as the server sent them, packed into one buffer. DataSet is the way to read them.
#pragma once

#include "core/sql/DataSet.h"

#include <string>
#include <unordered_map>

class ResultSet
{
public:
    explicit ResultSet(QList<TField> fields);

    void AddRow(const char* const* values, const unsigned long* sizes);

    const QList<TField>& Fields() const { return FFields; }
    int RowCount() const { return FRowCount; }
    // -1 when there is no such column.
    int ColumnOf(std::string_view name) const;
    DbValue At(int row, int column) const;

private:
    struct IgnoreCase
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
        bool operator()(std::string_view left, std::string_view right) const;
    };

    QList<TField> FFields;
    std::unordered_map<std::string, int, IgnoreCase, IgnoreCase> FColumns;
    std::string FBytes;
    // Where each value ends in FBytes, doubled; an odd number marks NULL.
    std::vector<std::size_t> FEnds = {0};
    int FRowCount = 0;
};
