// Net sales of a period compared by city, region, client group, salesman, salesman group, item class or branch. The
// figures are those of the sales analysis run with the same filters: its rights, bill types and returns, and the
// bill's own discount spread over the lines, so that summing lines and summing bills give one figure.
#include "core/QorvanConnection.h"
#include "core/sql/WorkTables.h"
#include "dashboard/Sections.h"
#include "reports/BC_Report.h"
#include "reports/sales/SalesReport.h"
#include "session/BC_Usersession.h"
#include "session/functions/FunctionTypes.h"

#include <QDate>
#include <QJsonArray>

namespace {

struct Dimension
{
    int FuncId;
    int Grouping;
    const char* NameField;  // of the analysis' rows
    bool NamedWhenEmpty;    // an empty name reads "not specified"
};

constexpr Dimension Dimensions[] = {
    {18, SalesGrouping::City, "Client_city", true},
    {19, SalesGrouping::Region, "Client_region", true},
    {20, SalesGrouping::ClientGroup, "Group_Name", true},
    {21, SalesGrouping::Delegate, "del_Name", false},
    {22, SalesGrouping::DelegateGroup, "del_Group_Name", false},
    {23, SalesGrouping::Class, "Material_Class_Name", false},
    {24, SalesGrouping::Branch, "br_name", false},
};

const Dimension& DimensionOf(int funcId)
{
    for (const Dimension& dimension : Dimensions) {
        if (dimension.FuncId == funcId)
            return dimension;
    }
    return Dimensions[0];
}

}  // namespace

void TDC_CompSnapShot_SalesStatistics::Setuser_func_params(const QString& value)
{
    TDC_section::Setuser_func_params(value);
    const QJsonObject params = Params();
    groupbydate = params["groupbydate"].toVariant().toInt() == 1;
    PeriodId = params["periodid"].toVariant().toInt();
    mat_list = IdsOf(params["mats"]);
    class_list = IdsOf(params["classes"]);
    salesman_list = IdsOf(params["salesmen"]);
    salesman_group_list = IdsOf(params["salesmengrp"]);
    customer_group_list = IdsOf(params["custgroups"]);
}

void TDC_CompSnapShot_SalesStatistics::Do_new_Report()
{
    const Dimension& dimension = DimensionOf(user_snap_funcid);
    const DateRange dates = Sections::PeriodDates(FSession, PeriodId);
    const QJsonObject result = Sections::SalesAnalysis(FSession, dimension.Grouping, dates, [&](TJsonHelper& form) {
        Sections::SetList(form, "F_Material", mat_list);
        Sections::SetList(form, "F_Class", class_list);
        Sections::SetList(form, "Frame_Del", salesman_list);
        Sections::SetList(form, "frm_delGrp", salesman_group_list);
        Sections::SetList(form, "Fram_ClientGroup", customer_group_list);
        if (groupbydate) {
            form.SetControlValue("ch_GroupByPeriod", true);
            form.SetControlValue("cboEvery", int(RDTMonthly));
            form.SetControlValue("edtEvery", 1);
        }
    });

    const QString unnamed = FSession.Text(5036_tag);
    Tconnection& connection = *FSession.Connection;
    WorkTables tables(connection);
    tables.Define("salesstatisticstemp",
                  "CompairedItem varchar(512) not null, mdate date not null, SalesVal decimal(28,10) not null");
    for (const QJsonValue& row : result["DATA"].toArray()) {
        QString item = row[dimension.NameField].toVariant().toString();
        if (item.trimmed().isEmpty() && dimension.NamedWhenEmpty)
            item = unnamed;
        const QDate day = QDate::fromString(row["frmdate"].toString().left(10), Qt::ISODate);
        const DateTime month = day.isValid() ? DateTime::FromDate(day.year(), day.month(), day.day()) : dates.From;
        tables.Execute(Sql("insert into salesstatisticstemp values ({}, {}, {})", item, DateToSql(month),
                           Extended(row["netPrice"].toVariant().toDouble())));
    }
    if (groupbydate) {
        // One row per month, one column per compared item.
        Tq.SQL = R"(call acc_pivot_tables('CompairedItem', 'CompairedItem', 'CompairedItem', 'mdate', 'mdate',
                                          'mdate', 'SalesVal', 'salesstatisticstemp', 0, ''))";
    } else {
        Tq.SQL = R"(select CompairedItem, sum(SalesVal) as SalesVal from salesstatisticstemp
                    group by CompairedItem order by SalesVal desc, CompairedItem)";
    }
    Tq.Open();
}

QString TDC_CompSnapShot_SalesStatistics::AsJson() const
{
    if (groupbydate)
        return Sections::ColumnChartJson(*this, "mdate", 1);
    return ToPie_BarChartJson("CompairedItem", "SalesVal", "pie");
}

QString TDC_CompSnapShot_SalesStatistics::get_params_as_JSstring() const
{
    const auto name = [&](const char* table, const char* id, SqlConstant arabic, SqlConstant latin) {
        return [=, this](int value) { return Sections::NameOf(FSession, table, id, arabic, latin, value); };
    };
    return TDC_section::get_params_as_JSstring() + JsAssign("sec_period_id", qint64(PeriodId)) +
           JsAssign("groupbydate", qint64(groupbydate ? 1 : 0)) +
           Sections::JsList("mat_list", mat_list, name("material", "Material_id", "Material_aname", "Material_ename")) +
           Sections::JsList(
               "class_list", class_list,
               name("material_class", "Material_Class_ID", "Material_Class_Name", "Material_Class_EName")) +
           Sections::JsList("salesman_list", salesman_list, name("delegate", "del_ID", "del_Name", "del_EName")) +
           Sections::JsList("salesman_group_list", salesman_group_list,
                            name("del_group", "id", "Group_Name", "Group_Name")) +
           Sections::JsList("customer_group_list", customer_group_list,
                            name("cust_group", "ID", "Group_Name", "Group_Name"));
}
