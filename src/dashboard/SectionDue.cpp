// What falls due: unpaid instalments, orders near their end date, paper notes that mature soon, and the maturities of
// payment conditions.
#include "core/QorvanConnection.h"
#include "dashboard/Sections.h"
#include "documents/queries/ReadRights.h"
#include "reports/BC_Report.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"
#include "session/options/Options.h"

#include <QJsonArray>

namespace {

constexpr int OrderTypeOption = 110;
constexpr int PaymentConditions = 524;
constexpr int OutgoingOrders = -1;
constexpr int IncomingOrders = -2;

int IntegerOf(const QJsonValue& value, int fallback = 0)
{
    if (value.isUndefined() || value.isNull())
        return fallback;
    return value.isString() ? value.toString().trimmed().toInt() : value.toInt();
}

// A text, in the company's date picture.
QString MaturityText(const Tu_session& session, const Row& row)
{
    return session.Functions->Date2Str(row["pn_MaturityDate"].AsDateTime());
}

}  // namespace

void TDC_CompSnapShot_RecInstall::DoReport()
{
    const Sql account = FSession.NameColumn("acc_account.Acc_Name", "acc_account.Acc_ename");
    Tq.SQL = Sql(R"(select installment_details.Ind_Id, installment_details.Ind_Ins_Id, installment_details.Ind_Value,
                           installment_details.Ind_date, installment_details.Ind_Note,
                           if(installment.Ins_type = 'P', {}, {}) as f, installment.Ins_AccId, installment.Ins_type,
                           concat(acc_account.Acc_Code, space(1), {}) as acc, currency.Cur_Name, currency.Cur_Code,
                           installment.Cur_id, currency.Cur_Equal
                    from installment_details
                    join installment on installment_details.Ind_Ins_Id = installment.Ins_id
                    join acc_account on installment.Ins_AccId = acc_account.Acc_Id
                    join currency on installment.Cur_Id = currency.Cur_id)",
                 FSession.Text(2950_tag), FSession.Text(2951_tag), account);
    // The instalments of accounts that the user may not see stay hidden.
    Tq.SQL += WhereVisible(FSession, {RowsOf::Accounts});
    Tq.SQL +=
        Sql("and installment_details.Ind_date <= {} and installment_details.Ind_Ispaied = 'N'", DateToSql(Today()));
    Tq.SQL += Sql("and installment.Ins_type = {}", QString(IsRec ? "R" : "P"));
    Tq.SQL += "order by installment_details.Ind_date, installment_details.Ind_Id";
    Tq.Open();
}

TDC_CompSnapShot_OrderAlert::TDC_CompSnapShot_OrderAlert(Tu_session& session) : TDC_section(session)
{
    FordertypeId = session.Options->ReadUserOption(OrderTypeOption, "0", session.user->UserID).toInt();
}

void TDC_CompSnapShot_OrderAlert::SetordertypeId(int value)
{
    if (value == FordertypeId)
        return;
    FordertypeId = value;
    FSession.Options->WriteUserOption(OrderTypeOption, QString::number(value), FSession.user->UserID);
}

void TDC_CompSnapShot_OrderAlert::DoReport()
{
    const int days = FSession.Options->GetOption("OrderAlertDays", "0").toInt();
    Tq.SQL =
        Sql(R"(select cust_or.Or_ID, cust_or.Order_Id, {} as Client_Name, {} as Ortype_Name, cust_or.Order_EndDate
                    from cust_or
                    join or_type on or_type.ortype_id = cust_or.Order_Type
                    join client_accs on cust_or.Client_accid = client_accs.Client_accId
                    join client on client_accs.Client_Id = client.Client_ID
                    where is_get = 'N')",
            FSession.NameColumn("Client_Name", "Client_EName"), FSession.NameColumn("Ortype_Name", "Ortype_EName"));
    Tq.SQL += FSession.Functions->AddBranshOrder() + FSession.Branch->addbranshConditionToSql("or_brid");
    Tq.SQL += Sql("and cust_or.order_enddate <= {}", DateToSql(Today().AddDays(days)));
    if (FordertypeId == OutgoingOrders)
        Tq.SQL += "and or_type.Ortype_IO = -1";
    else if (FordertypeId == IncomingOrders)
        Tq.SQL += "and or_type.Ortype_IO = 1";
    else if (FordertypeId != 0)
        Tq.SQL += Sql("and or_type.Ortype_Id = {}", FordertypeId);
    Tq.SQL += "order by ortype_id, Order_EndDate, cust_or.Or_ID";
    Tq.Open();
}

void TDC_CompSnapShot_Securities::Setuser_func_params(const QString& value)
{
    TDC_section::Setuser_func_params(value);
    const QJsonObject params = Params();
    during = IntegerOf(params["duration"]);
    accid = IntegerOf(params["accid"]);
    operationid = IntegerOf(params["operationid"]);
    source_list = IdsOf(params["ids"]);
}

// The notes of an account are those of the account itself and of all below it, so a leaf account has its own.
void TDC_CompSnapShot_Securities::Do_new_Report()
{
    Tq.SQL = Sql(R"(select paper_note.pn_id, pn_payee, {} as pnt_name, {} as Acc_Name, paper_note.pn_remainVal as val,
                           paper_note.pn_curid, paper_note.pn_curequal, currency.Cur_Code, pn_MaturityDate,
                           pn_InOut as IsRec
                    from paper_note
                    join paper_notetype on paper_note.pn_type = paper_notetype.pnt_id
                    join acc_account on paper_note.pn_fto_accid = acc_account.Acc_Id
                    join currency on paper_note.pn_curid = currency.Cur_id)",
                 FSession.NameColumn("pnt_name", "pnt_ename"), FSession.NameColumn("Acc_Name", "Acc_ename"));
    Tq.SQL += WhereVisible(FSession, {RowsOf::PaperNotes, RowsOf::Accounts});
    Tq.SQL += "and round(pn_remainVal, 3) <> 0";
    if (accid != 0)
        Tq.SQL += Sql("and pn_fto_accid in {}", QList<int>(FSession.Functions->GetBranch(accid, Tree::Accounts)));
    Tq.SQL += FSession.Functions->AddBranshPn("paper_notetype.pnt_id");
    Tq.SQL += Sql("and pn_MaturityDate <= {}", DateToSql(Today().AddDays(during)));
    if (!source_list.isEmpty())
        Tq.SQL += Sql("and pn_type in {}", source_list);
    if (operationid >= 0)
        Tq.SQL += Sql("and pn_stat = {}", operationid);
    Tq.SQL += "order by pn_MaturityDate, pnt_id, paper_note.pn_id";
    Tq.Open();
}

QString TDC_CompSnapShot_Securities::AsJson() const
{
    return Sections::GridJson(FSession, "pn_id",
                              {TextColumn("pnt_name", 535_tag), TextColumn("Acc_Name", 67_tag),
                               AmountColumn("val", 529_tag), TextColumn("Cur_Code", 135_tag),
                               TextColumn("pn_MaturityDate", 7547_tag), TextColumn("pn_payee", 2565_tag),
                               TextColumn("pnoperation", 2591_tag).NoFilter()},
                              [&](QList<QJsonObject>& rows) {
                                  for (int at = 0; Tq.Active() && at < Tq.RecordCount(); ++at) {
                                      const Row row = Tq.RowAt(at);
                                      const int id = row["pn_id"].AsInteger();
                                      rows << QJsonObject{{"pn_id", id},
                                                          {"pnt_name", row["pnt_name"].AsString()},
                                                          {"Acc_Name", row["Acc_Name"].AsString()},
                                                          {"Cur_Code", row["Cur_Code"].AsString()},
                                                          {"val", double(row["val"].AsFloat())},
                                                          {"pn_MaturityDate", MaturityText(FSession, row)},
                                                          {"pn_payee", row["pn_payee"].AsString()},
                                                          {"pnoperation", QString::number(id)}};
                                  }
                              });
}

QString TDC_CompSnapShot_Securities::get_params_as_JSstring() const
{
    return TDC_section::get_params_as_JSstring() + JsAssign("duration", qint64(during)) +
           JsAssign("accid", qint64(accid)) + JsAssign("operationid", qint64(operationid)) +
           JsAssign("accname", Sections::NameOf(FSession, "acc_account", "Acc_Id", "Acc_Name", "Acc_ename", accid)) +
           Sections::JsList("source_list", source_list, [&](int id) {
               return Sections::NameOf(FSession, "paper_notetype", "pnt_id", "pnt_name", "pnt_ename", id);
           });
}

void TDC_CompSnapShot_Maturities::Setuser_func_params(const QString& value)
{
    TDC_section::Setuser_func_params(value);
    const QJsonObject params = Params();
    during = IntegerOf(params["duration"]);
    operationid = IntegerOf(params["mattype"]);
}

void TDC_CompSnapShot_Maturities::Do_new_Report()
{
    TBC_Report report(FSession, PaymentConditions);
    report.get_param_search();
    report.json.SetControlValue("DTP_MatFrom", DateTime());
    report.json.SetControlValue("DTP_MatTo", Today().AddDays(during));
    report.json.SetControlValue("Cb_PayType", operationid);
    Tq.Close();
    if (!report.DoSearch(&FResult))
        FSession.Refuse(SectionMissingCode, 9823_tag);
}

QString TDC_CompSnapShot_Maturities::AsJson() const
{
    return Sections::GridJson(FSession, "mm_bn_id",
                              {TextColumn("Client_Name", 134_tag), TextColumn("del_Name", 190_tag),
                               DateColumn("pc_MaturityDate", 7547_tag), IntegerColumn("pc_DayCount", 2633_tag),
                               AmountColumn("remainval", 367_tag),
                               TextColumn("maturitiesoperation", 2591_tag).NoFilter()},
                              [&](QList<QJsonObject>& rows) {
                                  for (const QJsonValue& value : FResult["DATA"].toArray()) {
                                      const int id = value["mm_bn_id"].toVariant().toInt();
                                      rows << QJsonObject{{"mm_bn_id", id},
                                                          {"Client_Name", value["Client_Name"]},
                                                          {"del_Name", value["del_Name"]},
                                                          {"pc_MaturityDate", value["pc_MaturityDate"]},
                                                          {"pc_DayCount", value["pc_DayCount"].toVariant().toInt()},
                                                          {"remainval", value["remainval"].toVariant().toDouble()},
                                                          {"maturitiesoperation", QString::number(id)}};
                                  }
                              });
}

QString TDC_CompSnapShot_Maturities::get_params_as_JSstring() const
{
    return TDC_section::get_params_as_JSstring() + JsAssign("duration", qint64(during)) +
           JsAssign("mattype", qint64(operationid));
}
