// The control groups of reports over bill lines. The Add functions fill the page at hand. Conditions begin with "and",
// or are empty, and name the tables bill, bill_type, bill_detail and material.
#pragma once

#include "catalogue/stock/StockTypes.h"
#include "reports/Caption.h"
#include "session/functions/FunctionTypes.h"

#include <array>

class ReportForm;
class TBC_Options;
class ReportValues;

// Colour, size, source, percent, chemical, note, manufacturer and supplier. The company keeps each of the first four
// either on the card or on the line, so a query takes both conditions.
namespace SpecificationControls {
void Add(ReportForm& form);
SpecFilter Read(const ReportValues& values);
Sql WhereCard(const ReportValues& values);
Sql WhereLine(const ReportValues& values);
}  // namespace SpecificationControls

// Colour, size, source and percent, where the company keeps them on its lines. Field is the alias that
// AddSpecDefColumnsSql gives, Column that of the reports which rename it.
struct SpecificationColumn
{
    bool TBC_Options::*Kept;
    const char* Field;
    const char* Column;
    Tag Text;
};
extern const std::array<SpecificationColumn, 4> SpecificationColumns;

// frm_sec1 to frm_sec6.
namespace SectionControls {
void Add(ReportForm& form);
SectionValues Read(const ReportValues& values);
Sql Where(const ReportValues& values);
}  // namespace SectionControls

namespace ReservationControls {
void Add(ReportForm& form);
Sql Where(const ReportValues& values);
// A quantity on the side of the store that receives it: 0 for a sell reservation, when those are to be ignored.
Sql Received(const ReportValues& values, const Sql& quantity);
}  // namespace ReservationControls

// The calculation unit, and the length, width and height of a line.
namespace MeasurementControls {
void Add(ReportForm& form);
Sql Where(const ReportValues& values);
// The comparison lists of the length, the width and the height.
QStringList ComparisonLists();
}  // namespace MeasurementControls

// The unit in which quantities are shown.
struct UnitControl
{
    const char* Name = "Cb_Ut";
    int Level = FullDetail;
    int Selected = UnitOrder::DefaultForSales;
    bool WithFirstUnit = true;

    void Add(ReportForm& form, bool visible = true) const;
    int Read(const ReportValues& values) const;
    // On the material's rows in `units`: keeps the chosen one.
    Sql Where(const ReportValues& values, const Sql& units = "units") const;
};

// A line's quantity in base units, by the list Cb_GiftMat and the switch CH_StatisticsUT.
Sql LineQuantity(const ReportValues& values);
// Of the items of Cb_GiftMat: 0 with the gifts, 1 without them, 2 the gifts alone.
Sql LineQuantity(int giftChoice);

// cb_StorTransferStat and cb_AccTransferStat: whether a bill has reached the stock and the books.
namespace TransferControls {
void Add(ReportForm& form);
Sql WhereStore(const ReportValues& values);  // on a line
Sql WhereAccounts(const ReportValues& values);
}  // namespace TransferControls
