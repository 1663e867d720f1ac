// What the stock reports read: bill lines by store, the materials that a form admits, and a material's units.
// Conditions begin with "and", or are empty.
//
//     plan.Table("stock_materials", CandidateMaterials(values, controls), "primary key (material_id)");
//     plan.Select = Sql("select {} as balance", StockQuantity(values, LineQuantity(values)).Net());
//     plan.Select += FromStockLines(values.Session, "stock_materials") + WhereStockLines(values, controls);
#pragma once

#include "core/sql/Conditions.h"
#include "reports/ReportColumn.h"
#include "reports/controls/Controls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"
#include "reports/controls/StockControls.h"

#include <atomic>

class QueryPlan;
class ReportPlan;
class Tconnection;
class Tu_session;

// The names that a form gives to the filters below. One that the form lacks sets no limit.
struct StockFilterControls
{
    LookupControl Materials = Lookups::Materials;
    LookupControl Class = Lookups::MaterialClass;
    LookupControl Store = Lookups::Store;
    LookupControl Client = Lookups::Client;
    BranchControl Branch = {.Level = 20};
    const char* MaterialFieldsPage = "PageCustomFieldsSearch";
    const char* LineFieldsPage = "TabCustomFieldsBillDet";
    Sql (*CostCentreColumn)() = [] { return Sql("bill_detail.bd_ccid"); };
};

// The two pages of custom-field filters, of the material and of the line.
void AddStockCustomFieldPages(ReportForm& form, const StockFilterControls& controls);
// The pages of reservations, specifications and document types, in that order.
void AddStockOptionPages(ReportForm& form, const DocumentTypesControl& types = BillTypesControl);
// "TabOtherOptions": the cost centre, material group, client group and delegate, and the payment kind of the bill.
void AddBillPartyPage(ReportForm& form, const LookupControl& clientGroup = Lookups::ClientGroup);
// Cb_BillPayType: every bill, or those paid in cash, or those on credit.
void AddBillPayTypeList(ReportForm& form);
Sql WhereBillPayType(const ReportValues& values);
// The specifications on "TabSheet4" and the reservations on "Tab_Package", which the page at hand stays.
void AddSpecificationAndReservationPages(ReportForm& form);
// What WhereStockLines reads of measurements and serial numbers, for the forms that have neither.
QStringList WithoutMeasurements(const QStringList& more = {});
// Mat_Col1 ... of the material sections, captioned by their names.
ReportColumns MaterialSectionColumns(const Tu_session& session);
// Mcolor, Msize, MSource and MPercent, then the line's m_length, m_width, m_height and m_count; all hidden.
ReportColumns LineSpecificationColumns();

// On `material`: the list, class, group, specifications and custom fields of the form.
Sql WhereMaterials(const ReportValues& values, const StockFilterControls& controls);
// Selects the `material_id` of those that pass and that the user may see.
Sql CandidateMaterials(const ReportValues& values, const StockFilterControls& controls);
// The start of an ORDER BY that keeps to the order in which the materials were chosen; empty without a choice.
Sql ChosenOrder(const IdFilter& materials, const Sql& column);

// Which limits of the user the lines keep to.
enum class StockLineRights
{
    OfUser,           // levels, branch, bill types and stores
    LevelsAndBranch,  // for the books, which value every store and bill type
    None,
};

struct StockLineSource
{
    Sql Materials = {};  // a table of `material_id` to which the lines are kept
    Sql Joins = {};      // further tables, joined after storage
    StockLineRights Rights = StockLineRights::OfUser;
    // A line without a store is taken from its delivery store, and one with neither comes once, without storage.
    bool WithDeliveryStores = false;
    Sql StoreJoin = {};  // in place of the line's own two stores
    // Without storage, nor the user's stores: the caller joins the stores to what it sums of the lines, and keeps to
    // them with WhereStockLineStores.
    bool WithoutStores = false;
};

// FROM and WHERE of the lines that the user may see, as bill_detail, bill, bill_type and storage. A line comes once for
// each store that it touches.
Sql FromStockLines(const Tu_session& session, const StockLineSource& source);
Sql FromStockLines(const Tu_session& session, const Sql& materials = {});
// The user's stores, on `storage`, as FromStockLines keeps to them.
Sql WhereStockLineStores(const Tu_session& session, StockLineRights rights);
// The side of the row's store on the line: -1 where the goods leave, 1 where they arrive, the bill type's direction
// for a line without a store.
Sql StockLineDirection(bool withDeliveryStores = false);
// The form's branch, store, cost centre, client, client group, delegate, specifications, sections, reservations, serial
// number, measurements and custom fields. Dates and document types are the report's own matter.
Sql WhereStockLines(const ReportValues& values, const StockFilterControls& controls);
// Those of its filters that are on `bill`: the branch, client, client group and delegate.
Sql WhereStockLineBills(const ReportValues& values, const StockFilterControls& controls);
// WhereStockLines, and the lines' dates, the payment kind of their bills (Cb_BillPayType) and their document types.
Sql WhereMovements(const ReportValues& values, const StockFilterControls& controls, const DateRange& dates);
// Leaves out the parts of a manufactured material, where the company has them.
Sql WhereNotProcessPart(const Tu_session& session);

// Reading every line of a large company is shared out among connections that run at once, each taking a range of
// bills (QueryPlan::TableInParts): a condition on `bill` for each part that begins with "and", or one empty condition
// where the bills' ids span fewer than the setting. Tests lower it.
inline std::atomic<int> BillsSharedOutFrom = 40'000;
constexpr int LineReadParts = 4;
QList<Sql> BillRanges(Tconnection& connection);

// On `storage` beside the rows of mat_balancing: the stores of the form's branch that the user may see and, with
// `withStore`, those of the form's store.
Sql WhereStoredBalanceStores(const ReportValues& values, const StockFilterControls& controls, bool withStore = true);

// Sums of a quantity over those lines, or over the ones that meet a condition.
class StockQuantity
{
public:
    StockQuantity(const ReportValues& values, const Sql& quantity);

    Sql In(const Sql& condition = "true") const { return Sum(condition, "0", FIn); }
    Sql Out(const Sql& condition = "true") const { return Sum(condition, FOut, "0"); }
    Sql Net(const Sql& condition = "true") const { return Sum(condition, Sql("-{}", FOut), FIn); }

private:
    Sql Sum(const Sql& condition, const Sql& leaving, const Sql& entering) const;

    Sql FOut;
    Sql FIn;
    int FDecimals;
};

// A line's net sale value: its price for a unit of the line times its base quantity, over the unit's factor. The
// reports that sum sales add it up as it is and round only their sums: to the extended digits in the query, which
// drops what a division leaves, and to the prices' digits by the session's rule where they are shown, the rule by
// which a bill rounds its total. So profit per item and the sales analysis name the same net sales, half cents too.
Sql LineSaleValue(const Sql& unitPrice, const Sql& baseQuantity);
Sql SummedSaleValue(const Tu_session& session, const Sql& values);

// What its bill's save booked for a line, in the company's currency: its net after its share of the bill's discount,
// addition and rounding (the last priced line taking the rest), its VAT, its cost; each signed as the line's own value,
// for all of its quantity with its gifts. The bill's postings are their sums, so the reports that add them up agree
// with each other and with the books, and round nothing but their cells. Each is in the report's currency, and 0
// where the user may not see it: the net and the VAT as the line's net price (the net of a purchase without the right
// to see costs too, unless `anyType`), the cost as the cost of the line. The query joins bill, bill_type and
// bill_detail and, for a currency other than the basic one, the rate of the bill's day (ReportCurrency::Join). A bill
// in the report's currency gives what its lines stored in that currency (bd_curnet, bd_curvat).
Sql BookedNet(const Tu_session& session, const ReportCurrency& currency, bool anyType = false);
Sql BookedVat(const Tu_session& session, const ReportCurrency& currency);
// The same of a figure worked out from the line's bd_booknet or bd_bookvat, such as the share less a part of it that
// a report shows apart; `own` is that figure worked out from bd_curnet or bd_curvat, in the bill's currency.
Sql BookedNet(const Tu_session& session, const ReportCurrency& currency, const Sql& share, const Sql& own = {});
Sql BookedVat(const Tu_session& session, const ReportCurrency& currency, const Sql& share, const Sql& own = {});
Sql BookedCost(const Tu_session& session, const ReportCurrency& currency);

// Selects what `material` holds now, in base units, in the stores that the user, the form's branch and store admit.
Sql HeldBalance(const ReportValues& values, const StockFilterControls& controls);

// The class in `ownClass`, or its ancestor at a level of the tree (from 1, the top); level 0 keeps the class.
Sql ClassAtLevel(const Tu_session& session, int level, const Sql& ownClass);

// Selects the Ut_Id of the unit of a material that the form chooses: the first, when several qualify.
Sql ChosenUnitOf(int unitChoice, const Sql& material);
// Joins to `material` the one row of `units` that the form chooses: the first, when several qualify.
Sql JoinChosenUnit(const ReportValues& values, const UnitControl& unit);
Sql JoinChosenUnit(int unitChoice);  // as UnitControl reads it
// The barcode of the joined unit, else that of the material's card.
Sql UnitOrCardBarcode(const Tu_session& session);

// Breaks quantities into whole units, the largest first: 27 pieces are 2 boxes of 10 and 7 pieces. The work table has a
// row for each unit of a material, with `process_material_id`, `ut_order`, `Ut_Equal`, and in `rest` the whole quantity
// in base units. Afterwards `rest` holds what the larger units left over, and `share` the count of this unit.
void SplitIntoUnits(ReportPlan& plan, const Sql& table, const Sql& rest, const Sql& share);
