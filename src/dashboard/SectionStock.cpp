// Grids that are the rows of existing reports: the stock status against the limits, the stock that expires soon, and
// the clients over their credit limit.
#include "core/QorvanConnection.h"
#include "dashboard/Sections.h"
#include "reports/accounts/ClientSearchReport.h"
#include "reports/stock/ExpireMaterialReport.h"
#include "reports/stock/MatStatReport.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"

namespace {

// A number that the page may have stored as text; 0 when it is none.
double NumberOf(const QJsonValue& value)
{
    return value.isString() ? value.toString().trimmed().toDouble() : value.toDouble();
}

int IntegerOf(const QJsonValue& value)
{
    return value.isString() ? value.toString().trimmed().toInt() : value.toInt();
}

QList<int> NonZero(const QList<int>& ids)
{
    QList<int> kept;
    for (const int id : ids) {
        if (id != 0)
            kept << id;
    }
    return kept;
}

QString StoreName(Tu_session& session, int id)
{
    return Sections::NameOf(session, "storage", "Storage_ID", "Storage_Name", "Storage_EName", id);
}

QString ClassName(Tu_session& session, int id)
{
    return Sections::NameOf(session, "material_class", "Material_Class_ID", "Material_Class_Name",
                            "Material_Class_EName", id);
}

}  // namespace

void TDC_CompSnapShot_MatStatus::Setuser_func_params(const QString& value)
{
    TDC_section::Setuser_func_params(value);
    const QJsonObject params = Params();
    statustype = IntegerOf(params["statustype"]);
    from = NumberOf(params["fromval"]);
    toval = NumberOf(params["toval"]);
    dayscount = IntegerOf(params["dayscount"]);
    store_id = IntegerOf(params["store"]);
    branch_id = IntegerOf(params["branch"]);
    mat_list = IdsOf(params["mats"]);
    class_list = NonZero(IdsOf(params["classes"]));
}

void TDC_CompSnapShot_MatStatus::Do_new_Report()
{
    const StockStatusRequest request{.Store = store_id,
                                     .Dates = {.From = FSession.Options->AccFileStartDate, .To = Today()},
                                     .Materials = mat_list,
                                     .Branch = branch_id,
                                     .Classes = class_list,
                                     .Status = StockStatus(std::clamp(statustype, 0, 5)),
                                     .From = from,
                                     .To = toval,
                                     .Days = dayscount};
    Tq = GetMatStatReport(FSession, request).Open(*FSession.Connection).Main;
}

QString TDC_CompSnapShot_MatStatus::AsJson() const
{
    ReportColumns columns{TextColumn("Mat_NAme", 52_tag), TextColumn("St_Amount", 82_tag)};
    switch (StockStatus(statustype)) {
    case StockStatus::ToReorder:
        columns << TextColumn("Mat_min", 579_tag).AtLeast(35);
        break;
    case StockStatus::AboveMaximum:
        columns << TextColumn("Mat_max", 78_tag).AtLeast(35);
        break;
    case StockStatus::BelowMinimum:
        columns << TextColumn("Mat_min", 579_tag).AtLeast(35) << TextColumn("Mat_max", 78_tag).AtLeast(35);
        break;
    case StockStatus::ByConsumption:
        columns << TextColumn("Mat_required", 3905_tag);
        break;
    default:
        break;
    }
    columns << TextColumn("matstat", 2594_tag);
    return Sections::GridJson(FSession, "material_id", columns, Tq);
}

QString TDC_CompSnapShot_MatStatus::get_params_as_JSstring() const
{
    return TDC_section::get_params_as_JSstring() + JsAssign("statustype", qint64(statustype)) +
           JsAssign("sec_from", from) + JsAssign("sec_to", toval) + JsAssign("dayscount", qint64(dayscount)) +
           JsAssign("store_id", qint64(store_id)) + JsAssign("store_name", StoreName(FSession, store_id)) +
           JsAssign("branch_id", qint64(branch_id)) +
           JsAssign("branch_name",
                    Sections::NameOf(FSession, "comp_branchs", "br_id", "br_name", "br_latinname", branch_id)) +
           Sections::JsList("mat_list", mat_list,
                            [&](int id) {
                                return Sections::NameOf(FSession, "material", "Material_id", "Material_aname",
                                                        "Material_ename", id);
                            }) +
           Sections::JsList("class_list", class_list, [&](int id) { return ClassName(FSession, id); });
}

void TDC_CompSnapShot_MatExpiration::Setuser_func_params(const QString& value)
{
    TDC_section::Setuser_func_params(value);
    const QJsonObject params = Params();
    class_id = IntegerOf(params["classes"]);
    store_id = IntegerOf(params["store"]);
    dayscount = IntegerOf(params["dayscount"]);
}

void TDC_CompSnapShot_MatExpiration::Do_new_Report()
{
    const ExpiryRequest request{.Dates = {.From = FSession.Options->AccFileStartDate, .To = Today().AddDays(dayscount)},
                                .Class = class_id,
                                .Store = store_id};
    Tq = GetExpireMaterialReport(FSession, request).Open(*FSession.Connection).Main;
}

QString TDC_CompSnapShot_MatExpiration::AsJson() const
{
    return Sections::GridJson(FSession, "process_material_id",
                              {TextColumn("Mat_NAme", 52_tag), TextColumn("Storage_Name", 238_tag),
                               TextColumn("St_Amount", 128_tag), TextColumn("Expire_Date", 3179_tag),
                               TextColumn("Expire_dayes", 907_tag)},
                              Tq, {"Expire_Date"});
}

QString TDC_CompSnapShot_MatExpiration::get_params_as_JSstring() const
{
    return TDC_section::get_params_as_JSstring() + JsAssign("store_id", qint64(store_id)) +
           JsAssign("store_name", StoreName(FSession, store_id)) + JsAssign("class_id", qint64(class_id)) +
           JsAssign("class_name", ClassName(FSession, class_id)) + JsAssign("dayscount", qint64(dayscount));
}

void TDC_CompSnapShot_ClientOverLimit::Setuser_func_params(const QString& value)
{
    TDC_section::Setuser_func_params(value);
    const QJsonObject params = Params();
    group_id = IntegerOf(params["groups"]);
    sec_salesman_id = IntegerOf(params["salesman"]);
    period_id = IntegerOf(params["periodid"]);
}

void TDC_CompSnapShot_ClientOverLimit::Do_new_Report()
{
    ClientSearchFilter filter{.Delegate = sec_salesman_id, .OnlyOverLimit = true};
    if (group_id != 0)
        filter.Groups = {group_id};
    Tq = GetClientSearchReport(FSession, filter).Open(*FSession.Connection).Main;
}

QString TDC_CompSnapShot_ClientOverLimit::AsJson() const
{
    return Sections::GridJson(FSession, "Client_ID",
                              {TextColumn("Client_Name", 535_tag), TextColumn("Client_TEL", 3568_tag),
                               AmountColumn("Client_MaxVal", 78_tag), AmountColumn("Client_Balance", 82_tag)},
                              Tq);
}

QString TDC_CompSnapShot_ClientOverLimit::get_params_as_JSstring() const
{
    return TDC_section::get_params_as_JSstring() + JsAssign("sec_salesman_id", qint64(sec_salesman_id)) +
           JsAssign("sec_salesman_name",
                    Sections::NameOf(FSession, "delegate", "del_ID", "del_Name", "del_EName", sec_salesman_id)) +
           JsAssign("group_id", qint64(group_id)) +
           JsAssign("group_name", Sections::NameOf(FSession, "cust_group", "ID", "Group_Name", "Group_Name", group_id));
}
