// Rows that a query gave, held in memory.
//
//     for (const Row& row : connection.Query(sql))
//         total += row["amount"].AsFloat();
#pragma once

#include "platform/DateTime.h"
#include "platform/Numbers.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class ResultSet;

// DECIMAL is Float; TEXT is Memo.
enum class FieldKind
{
    Text,
    Memo,
    Integer,
    Float,
    Date,
    Time,
    DateTime,
    Blob,
};

class DbValue;

// A result column, and how a list should show it.
struct TField
{
    QString FieldName;
    FieldKind Kind = FieldKind::Text;
    int Size = 0;  // in characters
    QString DisplayLabel;
    int DisplayWidth = 0;
    bool Visible = true;
    // Set on the date fields of a company that counts in another calendar.
    std::function<QString(const DbValue&)> OnGetText;
    std::function<DateTime(const QString&)> OnSetText;
};

// One value of a row; it is valid while its dataset stays open. NULL reads as 0, false or empty, and so does a text
// that is no number or date.
class DbValue
{
public:
    DbValue() = default;
    DbValue(const char* data, std::size_t size, FieldKind kind) : FData(data), FSize(size), FKind(kind) {}

    bool IsNull() const { return !FData; }
    FieldKind Kind() const { return FKind; }
    // The bytes that the server sent.
    std::string_view Raw() const { return {FData, FSize}; }

    // A number comes without the zeros that pad its decimals.
    QString AsString() const;
    // A fraction is rounded.
    int AsInteger() const { return int(AsInt64()); }
    qint64 AsInt64() const;
    Extended AsFloat() const;
    // True for Y, T and any number but 0.
    bool AsBoolean() const;
    DateTime AsDateTime() const;
    QByteArray AsBytes() const { return QByteArray(FData, qsizetype(FSize)); }

    template <class T>
    T As() const
    {
        if constexpr (std::is_same_v<T, bool>)
            return AsBoolean();
        else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
            return static_cast<T>(AsInt64());
        else if constexpr (std::is_floating_point_v<T>)
            return static_cast<T>(AsFloat());
        else if constexpr (std::is_same_v<T, DateTime>)
            return AsDateTime();
        else if constexpr (std::is_same_v<T, QByteArray>)
            return AsBytes();
        else if constexpr (requires {
                               typename T::value_type;
                               T().has_value();
                           })
            return IsNull() ? T() : T(As<typename T::value_type>());
        else
            return AsString();
    }

private:
    const char* FData = nullptr;
    std::size_t FSize = 0;
    FieldKind FKind = FieldKind::Text;
};

// One row; it is valid while its dataset stays open. Names are found without regard to case, the first of two wins,
// and a missing one raises EDatabaseError. The row of a dataset at its end reads as all NULL.
class Row
{
public:
    Row(const ResultSet* result, int index) : FResult(result), FIndex(index) {}

    DbValue operator[](int column) const;
    DbValue operator[](const char* name) const;
    DbValue operator[](const QString& name) const;
    bool Has(const char* name) const;
    bool Has(const QString& name) const;

private:
    const ResultSet* FResult;
    int FIndex;
};

// The rows with a cursor and a client-side filter. Copies are cheap: they share the rows.
class DataSet
{
public:
    DataSet() = default;
    explicit DataSet(std::shared_ptr<const ResultSet> result);

    bool Active() const { return FResult != nullptr; }
    void Close() { *this = DataSet(); }

    int FieldCount() const { return int(Fields.size()); }
    // -1 and null for a missing name; Field raises.
    int FieldIndex(const QString& name) const;
    TField* FindField(const QString& name);
    TField& Field(const QString& name);

    // Counts and positions see only the rows that pass the filter.
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    Row RowAt(int position) const;

    void First() { FPosition = 0; }
    void Last() { FPosition = std::max(0, RecordCount() - 1); }
    void Next() { FPosition += !Eof(); }
    bool Eof() const { return FPosition >= RecordCount(); }
    int Position() const { return FPosition; }
    void SetPosition(int position) { FPosition = std::clamp(position, 0, RecordCount()); }

    // The row under the cursor, which starts on the first.
    Row Current() const { return RowAt(FPosition); }
    operator Row() const { return Current(); }
    DbValue operator[](int column) const { return Current()[column]; }
    DbValue operator[](const char* name) const { return Current()[name]; }
    DbValue operator[](const QString& name) const { return Current()[name]; }

    // Moves to the first row with exactly that value; false, and no move, when there is none.
    bool Locate(const QString& field, const QString& value);
    bool Locate(const QString& field, qint64 value) { return Locate(field, QString::number(value)); }

    // Both move to the first row.
    void SetFilter(const std::function<bool(const Row&)>& passes);
    void ClearFilter();
    bool Filtered() const { return FPassing.has_value(); }

    // A loop over the rows leaves the cursor alone.
    struct Iterator
    {
        Row operator*() const { return Data->RowAt(Position); }
        void operator++() { ++Position; }
        bool operator==(const Iterator&) const = default;

        const DataSet* Data;
        int Position;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, RecordCount()}; }

    QList<TField> Fields;

private:
    std::shared_ptr<const ResultSet> FResult;
    std::optional<std::vector<int>> FPassing;
    int FPosition = 0;
};
