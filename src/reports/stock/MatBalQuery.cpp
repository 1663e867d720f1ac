// The lines are summed in base units for each material and group first, so that each material is converted into its own
// unit before materials are added up.
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "documents/queries/ReadRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Filters.h"
#include "reports/stock/MatBalReport.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"

using namespace MatBal;

namespace {

constexpr int PlainMaterials = 1;
constexpr int ManufacturedMaterials = 2;

// A decimal without its trailing zeros, for a column that shows text.
Sql Plain(const Sql& number)
{
    return Sql("cast({} as double)", number);
}

// Gathers, grouping by grouping, what the two selects need, and then writes them.
class BalanceQuery
{
public:
    explicit BalanceQuery(const ReportValues& values)
        : FValues(values), FSession(values.Session), FInStatisticsUnit(values.Flag("CH_StatisticsUT")),
          FShowEmpty(values.Flag("chk_IgnorEmptyItems")), FSplit(By(Unit) && !values.OneValue && !FInStatisticsUnit)
    {
        // In the order of the rows.
        AddMaterial();
        AddStore();
        AddBranch();
        AddSpecifications();
        AddClassAndSupplier();
        AddDimensions();
        AddExpiryAndSerial();
        AddSections();
        AddQuantities();
    }

    ReportPlan Plan() const
    {
        ReportPlan plan;
        plan.Table("stock_materials", CandidateMaterials(FValues, Filters), "primary key (material_id)");
        plan.Table("stock_sums", Sums(), "key (material_id)");
        const bool nonZero = FValues.Flag(NonZeroOnly);
        if (FSplit) {
            plan.Table("stock_by_unit", Rows(), "St_AAmount decimal(38,10), temp_curbal decimal(38,14)");
            SplitIntoUnits(plan, "stock_by_unit", "temp_curbal", "St_AAmount");
            plan.Select =
                "select * from stock_by_unit" + SqlIf(nonZero, "where St_AAmount != 0") + "order by row_order";
        } else {
            plan.Select = Rows() + SqlIf(nonZero, Sql("having {} != 0", InShownUnit("St_AAmount")));
            plan.Select += Clause("order by", Sql::Join(FOrder));
        }
        plan.Filling.columnsumtotal = {{"St_AAmount", 2072_tag}};
        return plan;
    }

private:
    bool By(int grouping) const { return IsGroupedBy(FValues, grouping); }

    // The lines are summed apart by this column, which the rows find in stock_sums under the alias.
    void KeepApart(const Sql& column, const Sql& alias)
    {
        FSumColumns += Sql(", {} as {}", column, alias);
        FSumKeys << column;
    }

    void GroupBy(const Sql& key)
    {
        FKeys << key;
        FOrder << key;
    }

    void Show(const Sql& value, const Sql& field) { FColumns << Sql("{} as {}", value, field); }

    void AddMaterial()
    {
        if (!By(Material)) {
            Show("0", "process_material_id");
            return;
        }
        FOrder << ChosenOrder(Filters.Materials.Read(FValues), "material.Material_id") << "material.Material_Code";
        GroupBy("material.Material_id");
        Show("material.Material_id", "process_material_id");
        Show(FSession.NameColumn("Material_aname", "Material_ename"), "Material_aname");
        Show(FInStatisticsUnit ? Sql("material.Material_unit2") : Sql("units.Ut_Name"), "Ut_Name");
        Show(UnitOrCardBarcode(FSession), "barcode");
        FColumns << "material.Material_Code, material.Material_unit2, material.is_pr as Is_Process, units.ut_id, "
                    "units.Ut_Equal, units.ut_order" +
                        TCustomField::AddCustomFieldsToQuery(FSession, CustomCard::Material);
    }

    void AddStore()
    {
        if (!By(Store))
            return;
        KeepApart("storage.Storage_ID", "store_id");
        JoinPlace("storage", "storage.Storage_ID = stock_sums.store_id",
                  RightsConditions(FSession, {RowsOf::Stores}) +
                      Filters.Store.Read(FValues).Where("storage.Storage_ID"));
        GroupBy("storage.Storage_ID");
        Show("storage.Storage_ID", "Storage_ID");
        Show(FSession.NameColumn("Storage_Name", "Storage_EName"), "Storage_Name");
    }

    void AddBranch()
    {
        if (!By(Branch))
            return;
        KeepApart("bill.bill_brid", "branch_id");
        JoinPlace("comp_branchs", "comp_branchs.br_id = stock_sums.branch_id",
                  FSession.Branch->addbranshConditionToSql("comp_branchs.br_id") +
                      Filters.Branch.Read(FValues).Where("comp_branchs.br_id"));
        GroupBy("comp_branchs.br_id");
        Show(Sql("ifnull({}, {})", FSession.NameColumn("br_name", "br_latinname"), FSession.Text(2929_tag)), "br_name");
    }

    // With empty rows shown, every material is listed in every store or branch whose lines are counted.
    void JoinPlace(const Sql& table, const Sql& match, const Sql& counted)
    {
        if (FShowEmpty) {
            FCrossJoins += Sql("join {} on true {}", table, counted);
            FSumsMatch += "and" + match;
        } else {
            FJoins += Sql("left join {} on {}", table, match);
        }
    }

    void AddSpecifications()
    {
        const SpecColumns onLine = LineSpecColumns();
        const SpecColumns summed{"color_id", "size_id", "source_id", "percent_id"};
        const SpecColumns names{"Mcolor", "Msize", "MSource", "MPercent"};
        for (int section = SpecSection::Color; section <= SpecSection::Percent; ++section) {
            if (!By(Color + section))
                continue;
            const Sql table("spec{}", section);
            const Sql name = FSession.NameColumn(Sql("{}.msd_name", table), Sql("{}.msd_ename", table));
            KeepApart(onLine[section], summed[section]);
            FJoins += Sql("left join mat_specdef {} on {}.msd_id = stock_sums.{}", table, table, summed[section]);
            FOrder << name;
            GroupBy(Sql("{}.msd_id", table));
            Show(name, names[section]);
            Show(Sql("{}.msd_id", table), Sql("{}id", names[section]));
        }
    }

    void AddClassAndSupplier()
    {
        if (By(Class))
            GroupBy("material.Material_Class_ID");
        if (By(Class) || By(Material)) {
            FJoins += "left join material_class on material_class.Material_Class_ID = material.Material_Class_ID";
            Show(FSession.NameColumn("Material_Class_Name", "Material_Class_EName"), "Material_Class_Name");
        }
        if (By(Supplier)) {
            GroupBy(SeenClientId());
            FJoins += JoinMaterialSupplier(FSession, "client");
            Show(FSession.NameColumn("Client_Name", "Client_EName"), "MSupName");
        }
    }

    void AddDimensions()
    {
        if (!By(Dimensions)) {
            FColumns << "0 as m_length, 0 as m_width, 0 as m_height, 0 as m_count";
            return;
        }
        for (const Sql& dimension : QList<Sql>{"m_length", "m_width", "m_height"}) {
            const Sql summed("stock_sums.{}", dimension);
            KeepApart(Sql("bill_detail.{}", dimension), dimension);
            GroupBy(summed);
            Show(Plain(summed), dimension);
        }
        FSumColumns += Sql(", {} as m_count", StockQuantity(FValues, "bill_detail.m_count").Net());
        Show(Plain("sum(stock_sums.m_count)"), "m_count");
    }

    void AddExpiryAndSerial()
    {
        if (By(Expiry)) {
            const Sql expiry = "if(material.Material_expired_Date = 'Y', stock_sums.Expire_Date, null)";
            KeepApart("bill_detail.Expire_Date", "Expire_Date");
            GroupBy(expiry);
            Show(expiry, "Expire_Date");
        }
        if (By(Serial)) {
            KeepApart("bill_detail.m_sn", "m_sn");
            GroupBy("stock_sums.m_sn");
        }
        Show(By(Serial) ? Sql("stock_sums.m_sn") : Sql("''"), "m_sn");
    }

    // Sections are either attributes, which keep a material's rows apart, or quantities of their own.
    void AddSections()
    {
        if (!By(Material))
            return;
        const bool areAttributes = FSession.StorFunctions->CheckMatSection();
        FSumColumns += FSession.StorFunctions->addmatcolres();
        for (int section = 1; section <= std::ssize(SectionValues()); ++section) {
            const Sql field("Mat_Col{}", section);
            const Sql summed("stock_sums.{}", field);
            if (areAttributes) {
                FSumKeys << field;
                GroupBy(summed);
            }
            Show(FSession.Options->MatSecAsVariableut ? Plain(Sql("sum({})", summed)) : summed, field);
        }
    }

    void AddQuantities()
    {
        const StockQuantity quantity(FValues, LineQuantity(FValues));
        const bool withPrevious = !FValues.Flag(WithoutPrevious);
        const bool openingApart = FValues.Flag("Ch_GetBeginAmount");
        const Sql isEarlier = FDates.IsBefore("bill.Movement_Date");
        const Sql isOpening = openingApart ? Sql("(bill_type.BType_WorkAsBeginBalance = 'Y')") : Sql("false");
        const Sql inPeriod("not {} and not {}", isEarlier, isOpening);
        const Sql previous = withPrevious ? isEarlier : Sql("false");
        const Sql previousMoves("{} and not {}", previous, isOpening);

        AddQuantity("St_OutAmount", quantity.Out(inPeriod));
        AddQuantity("St_InAmount", quantity.In(inPeriod));
        AddQuantity("St_Amount", quantity.Net(inPeriod));
        AddQuantity("St_BOutAmount", quantity.Out(previousMoves));
        AddQuantity("St_BInAmount", quantity.In(previousMoves));
        AddQuantity("St_BAmount", quantity.Net(previous));
        AddQuantity("St_AAmount", withPrevious ? quantity.Net() : quantity.Net(inPeriod));
        if (openingApart)
            AddQuantity("St_beginAMount", quantity.Net(isOpening));
        FSumColumns += Sql(", {} as Sat_AAmount", StockQuantity(FValues, "bill_detail.Statistics_Amount").Net());
        Show("sum(stock_sums.Sat_AAmount)", "Sat_AAmount");
    }

    void AddQuantity(const Sql& field, const Sql& sum)
    {
        FSumColumns += Sql(", {} as {}", sum, field);
        Show(InShownUnit(field), field);
    }

    Sql InShownUnit(const Sql& field) const
    {
        return Sql("sum(round(stock_sums.{} / {}, {}))", field, FInStatisticsUnit ? Sql("1") : Sql("units.Ut_Equal"),
                   FSession.Options->COUNT_AFTER_COMMA_COUNT);
    }

    Sql Sums() const
    {
        const int shown = FValues.Integer("cb_show");
        const QString reference = FValues.Text("edt_rid");
        Sql sql = "select bill_detail.Process_Material_ID as material_id" + FSumColumns;
        sql += FromStockLines(FSession, "stock_materials");
        sql += WhereStockLines(FValues, Filters) + WhereNotProcessPart(FSession);
        sql += FDates.WhereUpTo("bill.Movement_Date") + BillTypesControl.Where(FValues, "bill.Bill_Type_ID");
        sql += SqlIf(shown == PlainMaterials, "and bill_detail.Is_Process = 'N'");
        sql += SqlIf(shown == ManufacturedMaterials, "and bill_detail.Is_Process = 'Y'");
        sql += SqlIf(!reference.isEmpty(), Sql("and bill.R_ID = {}", reference));
        return sql + "group by" + Sql::Join(FSumKeys);
    }

    Sql Rows() const
    {
        Sql sql = "select" + Sql::Join(FColumns);
        if (FSplit) {
            sql += Sql(R"(, sum(stock_sums.St_AAmount) as temp_curbal,
                          row_number() over (order by {}, units.UT_order desc) as row_order)",
                       Sql::Join(FOrder));
        }
        sql += "from stock_materials join material on material.Material_id = stock_materials.material_id";
        sql +=
            FSplit ? Sql("join units on units.Ut_Mat_ID = material.Material_id") : JoinChosenUnit(FValues, ShownUnit);
        sql += FCrossJoins + SqlIf(FShowEmpty, "left");
        sql += "join stock_sums on stock_sums.material_id = material.Material_id" + FSumsMatch + FJoins;
        return sql + Clause("group by", Sql::Join({Sql::Join(FKeys), SqlIf(FSplit, "units.Ut_Id")}));
    }

    const ReportValues& FValues;
    Tu_session& FSession;
    const bool FInStatisticsUnit;
    const bool FShowEmpty;
    const bool FSplit;  // a row for each unit of a material
    const DateRange FDates = PeriodControls{}.Read(FValues);

    Sql FSumColumns;
    QList<Sql> FSumKeys{"bill_detail.Process_Material_ID"};

    QList<Sql> FColumns;
    Sql FCrossJoins;
    Sql FSumsMatch;
    Sql FJoins;
    QList<Sql> FKeys;
    QList<Sql> FOrder;
};

}  // namespace

ReportPlan MatBal::Plan(const ReportValues& values)
{
    return BalanceQuery(values).Plan();
}
