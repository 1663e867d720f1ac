#include "reports/sales/MissingRecordReport.h"

#include "documents/queries/ReadRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Filters.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

namespace {

// A longer jump is the start of a new series, as with numbers that begin with their year and month.
constexpr int LongestGap = 100'000;

void Form(ReportForm& form)
{
    form.Page("PageSourcesOptions", 141_tag);
    BillTypesControl.Add(form);
    BondTypesControl.Add(form);
}

ReportColumns Columns(const ReportValues&)
{
    return {TextColumn("Type_Name", 1535_tag).AtLevel(5), IntegerColumn("Record_Number", 537_tag).AtLevel(5)};
}

Sql UsedNumbers(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    Sql sql(R"(select 1 as kind, bond_type_id as type_id, if(bond_type_id = 0, {}, {}) as Type_Name, 1 as first_number,
                      if(bond_type_id = 0, bn_series, Bn_Origin) as number
               from acc_bonds join bond_type on bn_typeid = bond_type_id)",
            session.Text(99_tag), session.NameColumn("bn_name", "bn_Ename"));
    sql += WhereVisible(session, {RowsOf::Vouchers});
    sql += "and bond_type_id >= 0";
    sql += TDc_Functions::AddAccResourceFilter({.BondTypes = BondTypesControl.Read(values)});

    sql += Sql(R"(union all
                  select 2, Bill_Type_ID, {}, greatest(BType_startbillid, 1), bill_tid
                  from bill join bill_type on BType_ID = Bill_Type_ID)",
               session.NameColumn("BType_Name", "BType_EName"));
    // A bill holds its number whoever its client and wherever its lines: the report names neither.
    sql += WhereVisible(session, {RowsOf::Bills});
    return sql + BillTypesControl.Where(values, "BType_ID");
}

ReportPlan Plan(const ReportValues& values)
{
    ReportPlan plan;
    plan.Table("number_gaps", Sql(R"(
        select * from (select kind, type_id, Type_Name, number,
                              ifnull(lag(number) over (partition by kind, type_id order by number) + 1,
                                     first_number) as expected
                       from ({}) used) numbered
        where number - expected between 1 and {})",
                                  UsedNumbers(values), LongestGap));
    // The offsets 0 to 99,999 come from five digits, since servers limit the depth of a recursion.
    plan.Select = R"(
        with digit(n) as (select 0 union all select 1 union all select 2 union all select 3 union all select 4
                          union all select 5 union all select 6 union all select 7 union all select 8 union all select 9)
        select Type_Name, expected + a.n * 10000 + b.n * 1000 + c.n * 100 + d.n * 10 + e.n as Record_Number
        from number_gaps
        straight_join digit a on expected + a.n * 10000 < number
        straight_join digit b on expected + a.n * 10000 + b.n * 1000 < number
        straight_join digit c on expected + a.n * 10000 + b.n * 1000 + c.n * 100 < number
        straight_join digit d on expected + a.n * 10000 + b.n * 1000 + c.n * 100 + d.n * 10 < number
        straight_join digit e on expected + a.n * 10000 + b.n * 1000 + c.n * 100 + d.n * 10 + e.n < number
        order by kind, type_id, Record_Number)";
    return plan;
}

}  // namespace

ReportUnit MissingRecordReport()
{
    return {.Id = 765, .Name = 8736_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
