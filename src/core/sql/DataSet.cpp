#include "core/sql/DataSet.h"

#include "core/sql/DatabaseError.h"
#include "core/sql/ResultSet.h"
#include "core/sql/Sql.h"

#include <charconv>

namespace {

[[noreturn]] void RaiseMissingField(const QString& name)
{
    throw EDatabaseError(QString("Field '%1' not found").arg(name));
}

const ResultSet& Opened(const ResultSet* result)
{
    if (!result)
        throw EDatabaseError("Cannot read from a closed dataset");
    return *result;
}

}  // namespace

QString DbValue::AsString() const
{
    std::string_view text = Raw();
    if (FKind == FieldKind::Float && text.find('.') != text.npos && text.find('e') == text.npos) {
        text = text.substr(0, text.find_last_not_of('0') + 1);
        text.remove_suffix(text.ends_with('.'));
    }
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

qint64 DbValue::AsInt64() const
{
    qint64 value = 0;
    const auto [end, error] = std::from_chars(FData, FData + FSize, value);
    return error == std::errc() && end == FData + FSize ? value : std::llrint(AsFloat());
}

Extended DbValue::AsFloat() const
{
    return TryStrToFloat(Raw()).value_or(0);
}

bool DbValue::AsBoolean() const
{
    return FSize > 0 && (std::string_view("YyTt").find(*FData) != std::string_view::npos || AsFloat() != 0);
}

DateTime DbValue::AsDateTime() const
{
    char16_t letters[19];
    const std::size_t size = std::min(FSize, std::size(letters));
    std::copy_n(FData, size, letters);
    const QStringView text(letters, qsizetype(size));

    if (size > 2 && text[2] == ':')
        return SqlToTime(text);
    return size == std::size(letters) ? SqlToDateTime(text) : SqlToDate(text);
}

DbValue Row::operator[](int column) const
{
    return Opened(FResult).At(FIndex, column);
}

DbValue Row::operator[](const char* name) const
{
    const int column = Opened(FResult).ColumnOf(name);
    if (column < 0)
        RaiseMissingField(name);
    return FResult->At(FIndex, column);
}

DbValue Row::operator[](const QString& name) const
{
    return (*this)[name.toUtf8().constData()];
}

bool Row::Has(const char* name) const
{
    return FResult && FResult->ColumnOf(name) >= 0;
}

bool Row::Has(const QString& name) const
{
    return Has(name.toUtf8().constData());
}

DataSet::DataSet(std::shared_ptr<const ResultSet> result) : Fields(result->Fields()), FResult(std::move(result)) {}

int DataSet::FieldIndex(const QString& name) const
{
    return FResult ? FResult->ColumnOf(name.toStdString()) : -1;
}

TField* DataSet::FindField(const QString& name)
{
    const int index = FieldIndex(name);
    return index < 0 ? nullptr : &Fields[index];
}

TField& DataSet::Field(const QString& name)
{
    if (TField* field = FindField(name))
        return *field;
    RaiseMissingField(name);
}

int DataSet::RecordCount() const
{
    return FPassing ? int(FPassing->size()) : FResult ? FResult->RowCount() : 0;
}

Row DataSet::RowAt(int position) const
{
    if (position < 0 || position >= RecordCount())
        return Row(FResult.get(), -1);
    return Row(FResult.get(), FPassing ? (*FPassing)[std::size_t(position)] : position);
}

bool DataSet::Locate(const QString& field, const QString& value)
{
    const int column = FieldIndex(field);
    if (column < 0)
        RaiseMissingField(field);
    for (int position = 0; position < RecordCount(); ++position) {
        const DbValue found = RowAt(position)[column];
        if (!found.IsNull() && found.AsString() == value) {
            FPosition = position;
            return true;
        }
    }
    return false;
}

void DataSet::SetFilter(const std::function<bool(const Row&)>& passes)
{
    ClearFilter();
    std::vector<int> passing;
    for (int index = 0; index < RecordCount(); ++index) {
        if (passes(RowAt(index)))
            passing.push_back(index);
    }
    FPassing = std::move(passing);
}

void DataSet::ClearFilter()
{
    FPassing.reset();
    FPosition = 0;
}
