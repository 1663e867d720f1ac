// What tells one lot of goods from another: the arguments that the quantity, cost and price operations share.
#pragma once

#include "platform/DateTime.h"
#include "platform/Numbers.h"

#include <QString>
#include <array>

// The descriptive sections of a material. The first four can be specifications, kept by id in mat_specdef.
namespace SpecSection {
enum : int
{
    All = -1,
    Color,
    Size,
    Source,
    Percent,
    Chemical,
    Weight,
    Note,
    Manufacturer,
    Supplier
};
inline constexpr int Specifications = 4;
}  // namespace SpecSection

// Rows of mat_specdef; 0 is none.
struct SpecIds
{
    int ColorId = 0;
    int SizeId = 0;
    int SourceId = 0;
    int PercentId = 0;

    int operator[](int section) const { return std::array{ColorId, SizeId, SourceId, PercentId}.at(section); }
    bool operator==(const SpecIds&) const = default;
};

// The specification of a line.
struct TMatSpec
{
    QString color, Size, Source, Percent;
    int ColorId = 0;
    int SizeId = 0;
    int SourceId = 0;
    int PercentId = 0;
    QString ColorCode, SizeCode, SourceCode, PercentCode;

    SpecIds Ids() const { return {ColorId, SizeId, SourceId, PercentId}; }
    bool operator==(const TMatSpec&) const = default;
};

struct TMatDiminstion
{
    Extended Length = 0;
    Extended Width = 0;
    Extended Height = 0;
    Extended Count = 0;

    bool operator==(const TMatDiminstion&) const = default;
};

// The six free section values of a line.
using SectionValues = std::array<QString, 6>;
// As the column mat_col holds them, joined by "~"; empty when there is none, which is stored as NULL.
QString PackSections(const SectionValues& values);
SectionValues UnpackSections(const QString& packed);

// Which of these members narrow a figure follows the company's options.
struct StockKey
{
    int Material = 0;
    int Store = 0;
    SectionValues Sections = {};
    SpecIds Spec = {};
    QString Serial = {};
    int CostCentre = 0;
    int Branch = 0;
};

// The unit and the currency in which a price or a cost is wanted.
struct PriceBasis
{
    static constexpr Extended LookUp = -1;

    int Unit = 0;
    int Currency = 1;
    Extended Rate = 1;
    Extended UnitFactor = LookUp;
};

// A bill's place in the history, which runs by date and then by id.
struct BillPosition
{
    int Bill = 0;
    DateTime Date = {};
};
