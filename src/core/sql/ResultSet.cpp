#include "core/sql/ResultSet.h"

#include "core/sql/DatabaseError.h"

ResultSet::ResultSet(QList<TField> fields) : FFields(std::move(fields))
{
    for (int column = 0; column < FFields.size(); ++column)
        FColumns.try_emplace(FFields[column].FieldName.toStdString(), column);
}

void ResultSet::AddRow(const char* const* values, const unsigned long* sizes)
{
    for (qsizetype column = 0; column < FFields.size(); ++column) {
        if (values[column])
            FBytes.append(values[column], sizes[column]);
        FEnds.push_back(FBytes.size() * 2 + !values[column]);
    }
    ++FRowCount;
}

int ResultSet::ColumnOf(std::string_view name) const
{
    const auto found = FColumns.find(name);
    return found == FColumns.end() ? -1 : found->second;
}

DbValue ResultSet::At(int row, int column) const
{
    if (column < 0 || column >= FFields.size())
        throw EDatabaseError(QString("Field index %1 is out of range").arg(column));
    const FieldKind kind = FFields[column].Kind;
    if (row < 0 || row >= FRowCount)
        return DbValue(nullptr, 0, kind);

    const std::size_t cell = std::size_t(row) * std::size_t(FFields.size()) + std::size_t(column);
    const std::size_t start = FEnds[cell] / 2;
    const std::size_t end = FEnds[cell + 1];
    return DbValue(end % 2 ? nullptr : FBytes.data() + start, end / 2 - start, kind);
}

std::size_t ResultSet::IgnoreCase::operator()(std::string_view name) const
{
    std::size_t hash = 0;
    for (const char c : name)
        hash = hash * 31 + std::size_t(c | 0x20);
    return hash;
}

bool ResultSet::IgnoreCase::operator()(std::string_view left, std::string_view right) const
{
    return left.size() == right.size() && qstrnicmp(left.data(), right.data(), left.size()) == 0;
}
