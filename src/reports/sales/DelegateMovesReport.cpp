#include "reports/sales/DelegateMovesReport.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "documents/queries/ReadRights.h"
#include "reports/accounts/PostingSource.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"
#include "reports/sales/BillSource.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo"};
constexpr CurrencyControl Currency;
constexpr BranchControl Branch{.Level = 20};
constexpr auto Delegate = Lookups::Delegate.Named("frm_del");
constexpr auto Client = Lookups::Client.Named("Frm_Client").Searching(9).AtLevel(10);
constexpr auto ClientGroup = Lookups::ClientGroup.Named("Frm_CustGrp").AtLevel(10);
constexpr auto CostCentre = Lookups::CostCentre.Named("frm_cc").Captioned(1327_tag);
constexpr int CommissionLine = -4;  // MM_BD_ID of the commission in a bill's voucher

void Form(ReportForm& form)
{
    form.Page("PageSearchOts", 133_tag);
    Delegate.Add(form);
    Lookups::DelegateGroup.Add(form);
    Client.Add(form);
    ClientGroup.Add(form);
    CostCentre.Add(form);
    Currency.Add(form);
    Lookups::User.Add(form);
    Branch.Add(form);
    form.CheckBox("ch_showbilldet", 1452_tag);
    form.Page("PageSourcesOptions", 141_tag);
    BillTypesControl.Add(form);
    BondTypesControl.Add(form);
    form.Page("TabSheet3", 239_tag);
    form.Frame("frm_region", 625_tag, SearchTag::Regions);
    form.Frame("frm_street", 627_tag, SearchTag::Streets);
    form.Frame("frm_city", 628_tag, SearchTag::Cities);
    form.Frame("frm_country", 626_tag, SearchTag::Countries);
    form.Page("PageOther", 3526_tag);
    Dates.Add(form);
}

ReportColumns Columns(const ReportValues& values)
{
    const bool branches = values.Session.Branch->ShowBranch();
    return {KeyColumn("Rec_type"),
            KeyColumn("Bn_ID"),
            KeyColumn("Bill_Detail_ID"),
            IntegerColumn("Bn_Origin", 151_tag),
            TextColumn("del_Name", 190_tag).AtLevel(5),
            TextColumn("Client_Name", 134_tag).AtLevel(5),
            TextColumn("bn_Type", 3784_tag).AtLevel(5),
            TextColumn("bn_orginname", 251_tag).AtLevel(20).CheckedList(),
            TextColumn("Bill_RId", 107_tag).Hidden(),
            TextColumn("Acc_Code", 243_tag).Hidden(),
            TextColumn("acnc", 1338_tag).Hidden(),
            TextColumn("CC_Name", 43_tag).Hidden().CheckedList(),
            TextColumn("br_name", 61_tag).Hidden().CheckedList().ShowIf(branches),
            DateColumn("mm_Date", 24_tag).AtLevel(5).NoFilter(),
            AmountColumn("MM_Val", 529_tag).AtLevel(5),
            TextColumn("MM_Note", 70_tag).AtLevel(5),
            AmountColumn("Del_Pers", 3655_tag).Hidden(),
            AmountColumn("Del_PerVal", 3654_tag).Hidden(),
            TextColumn("Cur_Code", 135_tag).Hidden(),
            RateColumn("cur_equal", 276_tag).Hidden(),
            TextColumn("User", 60_tag).Hidden()};
}

// What all three parts are kept to; they name client, delegate, user_permissions and acc_costcenter alike.
Sql SharedFilters(const ReportValues& values)
{
    Sql sql;
    const std::array<std::pair<const char*, const char*>, 4> address{{{"frm_street", "Client_street"},
                                                                      {"frm_region", "Client_region"},
                                                                      {"frm_city", "Client_city"},
                                                                      {"frm_country", "Client_country"}}};
    for (const auto& [frame, column] : address) {
        if (const QString text = values.Text(frame); !text.isEmpty())
            sql += Sql("and {} = {}", Identifier("client", column), text);
    }
    if (const int user = values.Integer(Lookups::User.Name))
        sql += Sql("and user_permissions.User_Permissions_ID = {}", user);
    if (const int delegate = values.Integer(Delegate.Name))
        sql += Sql("and delegate.del_ID in {}", values.Session.AccFunctions->GetSupDelsList(delegate));
    sql += Lookups::DelegateGroup.Read(values).Where("delegate.del_group_id");
    if (const int client = values.Integer(Client.Name))
        sql += Sql("and client.Client_ID = {}", client);
    sql += ClientGroup.Read(values).Where("client.ID_GROUP");
    return sql + CostCentre.Read(values).Where("acc_costcenter.CC_Id");
}

// The columns after the value and the note, which the three parts share by name.
struct Part
{
    Sql Value;
    Sql Note;
    Sql Rate;
    Sql Id;
    Sql Number;
    Sql Reference;
    Sql Day;
    Sql AccountName;  // with its alias
    Sql CostCentre;
    Sql OriginName;
    Sql BranchName;
    Sql AccountCode;
    Sql CurrencyName;
    Sql CurrencyCode;
    Sql User;
    Sql ClientName;
    Sql DelegateName;
    Sql DelegateId;
    Sql Percent;
    Sql Commission;
    Sql BillId;
    Sql LineId;
};

Sql SelectOf(const Tu_session& session, int kind, Tag text, const Part& part)
{
    Sql sql("select {} as Rec_type, {} as bn_Type, {} as MM_Val, {} as MM_Note, {} as Cur_Equal, {} as Bn_Id, "
            "{} as Bn_Origin, {} as Bill_RId, {} as mm_Date, {}, {} as CC_Name, {} as bn_orginname",
            kind, session.Text(text), part.Value, part.Note, part.Rate, part.Id, part.Number, part.Reference, part.Day,
            part.AccountName, part.CostCentre, part.OriginName);
    sql += SqlIf(session.Branch->ShowBranch(), Sql(", {} as br_name", part.BranchName));
    return sql + Sql(", {} as Acc_Code, {} as Cur_Name, {} as Cur_Code, {} as User, {} as Client_Name, "
                     "{} as del_Name, {} as del_ID, {} as Del_Pers, {} as Del_PerVal, {} as bill_id, "
                     "{} as Bill_Detail_ID",
                     part.AccountCode, part.CurrencyName, part.CurrencyCode, part.User, part.ClientName,
                     part.DelegateName, part.DelegateId, part.Percent, part.Commission, part.BillId, part.LineId);
}

Sql Postings(const ReportValues& values, const ReportCurrency& currency)
{
    Tu_session& session = values.Session;
    PostingSource postings{.Currency = currency, .Dates = Dates.Read(values), .Branch = Branch.Read(values)};
    const Part part{.Value = Sql("-{}", postings.Value(session)),
                    .Note = TDc_Functions::GetBondNoteSQl(false),
                    .Rate = "acc_moneymoves.Cur_Equal",
                    .Id = "acc_bonds.Bn_Id",
                    .Number = Sql("if(acc_bonds.Bn_Origin = 0, acc_bonds.Bn_Id, {})", PostingText::DocumentNumber()),
                    .Reference = PostingText::Reference(),
                    .Day = "acc_moneymoves.mm_Date",
                    .AccountName = session.Options->AccountNameColumn(),
                    .CostCentre = "acc_costcenter.CC_Name",
                    .OriginName = session.Functions->GetBnOrginName({.AddPN = true}),
                    .BranchName = BranchNameSql(values),
                    .AccountCode = "acc_account.Acc_Code",
                    .CurrencyName = "currency.Cur_Name",
                    .CurrencyCode = "currency.Cur_Code",
                    .User = TBC_user::ShownNameColumn(session),
                    .ClientName = session.NameColumn("client.Client_Name", "client.Client_EName"),
                    .DelegateName = session.NameColumn("delegate.del_Name", "delegate.del_EName"),
                    .DelegateId = "delegate.del_ID",
                    .Percent = "0",
                    .Commission = "0",
                    .BillId = "0",
                    .LineId = "0"};
    Sql sql = SelectOf(session, 0, 3042_tag, part) + postings.From() + PostingText::PaperJoin();
    sql += R"(join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id
              join currency on currency.Cur_id = acc_moneymoves.Cur_Id
              join delegate on delegate.del_ID = acc_moneymoves.mm_delid
              left join acc_costcenter on acc_costcenter.CC_Id = acc_moneymoves.mm_cc
              left join comp_branchs on comp_branchs.br_id = acc_bonds.bond_brid
              left join client_accs on client_accs.Client_accId = acc_moneymoves.Client_accid
              left join client on client.Client_ID = client_accs.Client_Id
              left join user_permissions on user_permissions.User_Permissions_ID = acc_bonds.Bn_UserId)";
    sql += postings.Where(session) + RightsConditions(session, {RowsOf::Accounts});
    sql += BondTypesControl.Read(values).isEmpty() ? Sql("and false") : WherePostingOrigins(values);
    return sql + SharedFilters(values);
}

// The bills of the delegate, each with the commission that its voucher pays him.
Sql Bills(const ReportValues& values, const ReportCurrency& currency, bool lines)
{
    Tu_session& session = values.Session;
    const Sql total = currency.OfBill(session.StorFunctions->CorrectBilltotalPrivilage());
    const Sql linePrice = currency.OfBill(session.user->CorrectPricePrivilage({.UtEQualField = "units1.Ut_Equal"}));
    const Sql base = Sql("{}", GuardedByBillType(values, "bill.Total - bill.Bill_VAtVal"));
    const Part part{.Value = lines ? Sql("{} * bill_detail.Amount * -bill_type.BType_iO / units1.Ut_Equal", linePrice)
                                   : Sql("{} * -bill_type.BType_iO", total),
                    .Note = lines ? Sql("''") : Sql("bill.Notes"),
                    .Rate = "bill.Cur_Equal",
                    .Id = "bill.Bill_ID",
                    .Number = "bill.bill_tid",
                    .Reference = "bill.r_id",
                    .Day = "bill.Movement_Date",
                    .AccountName = lines ? Sql("null as acnc") : session.Options->AccountNameColumn(),
                    .CostCentre = lines ? Sql("null") : Sql("acc_costcenter.CC_Name"),
                    .OriginName = lines ? session.NameColumn("material.Material_aname", "material.Material_ename")
                                        : session.NameColumn("bill_type.BType_Name", "bill_type.BType_EName"),
                    .BranchName = lines ? Sql("null") : BranchNameSql(values),
                    .AccountCode = lines ? Sql("null") : Sql("acc_account.Acc_Code"),
                    .CurrencyName = lines ? Sql("null") : Sql("currency.Cur_Name"),
                    .CurrencyCode = "currency.Cur_Code",
                    .User = lines ? Sql("null") : TBC_user::ShownNameColumn(session),
                    .ClientName = lines ? Sql("null") : session.NameColumn("client.Client_Name", "client.Client_EName"),
                    .DelegateName = lines ? Sql("null") : session.NameColumn("delegate.del_Name", "delegate.del_EName"),
                    .DelegateId = "delegate.del_ID",
                    .Percent = lines ? Sql("null")
                                     : Sql("if(commission.MM_Id is null, 0, round(abs(commission.MM_Val) * 100 / "
                                           "if({} = 0, 1, {}), 4))",
                                           base, base),
                    .Commission = lines ? Sql("null") : Sql("ifnull(-commission.MM_Val, 0)"),
                    .BillId = "bill.Bill_ID",
                    .LineId = lines ? Sql("bill_detail.Bill_Detail_ID") : Sql("0")};
    Sql sql = SelectOf(session, 1, lines ? 3427_tag : 1932_tag, part);
    sql += "from bill join bill_type on bill_type.BType_ID = bill.Bill_Type_ID";
    sql += "join currency on currency.Cur_id = bill.Cur_Id";
    if (lines) {
        sql += R"(join bill_detail on bill_detail.Bill_ID = bill.Bill_ID
                  join material on material.Material_id = bill_detail.Process_Material_ID
                  left join units units1 on units1.Ut_Id = bill_detail.Unit_ID)";
    }
    sql += currency.Join("bill.Movement_Date");
    // A line's addition is booked under the commission's code too; the commission is what goes to his account.
    sql += Sql(
        R"(join delegate on delegate.del_ID = bill.Del_id
                  left join acc_moneymoves commission on commission.MM_Bn_Id = bill.Bill_Bonds_ID and bill.Bill_Bonds_ID != 0
                                                       and commission.MM_BD_ID = {}
                                                       and commission.MM_Acc_Id = delegate.del_Acc_ID
                                                       and if(commission.MM_Val > 0, 1, -1) = bill_type.BType_iO
                  left join acc_account on acc_account.Acc_Id = if(bill_type.BType_iO = -1, bill.Bill_Madeen_Acc,
                                                                   bill.Bill_Dean_Acc)
                  left join acc_costcenter on acc_costcenter.CC_Id = bill.cc_id
                  left join comp_branchs on comp_branchs.br_id = bill.bill_brid
                  {}
                  left join user_permissions on user_permissions.User_Permissions_ID = bill.User_ID)",
        CommissionLine, JoinBillClient(session));
    sql += WhereVisible(session, lines ? QList<ReadTable>{RowsOf::Bills, RowsOf::BillLines, RowsOf::Materials}
                                       : QList<ReadTable>{RowsOf::Bills});
    sql += "and bill.Bill_ID != 0";
    sql += SqlIf(lines, "and bill_detail.Process_Id = 0");
    sql += Branch.Read(values).Where("bill.bill_brid");
    sql += Dates.Read(values).Where("bill.Movement_Date");
    sql += BillTypesControl.Where(values, "bill_type.BType_ID");
    return sql + SharedFilters(values);
}

ReportPlan Plan(const ReportValues& values)
{
    const ReportCurrency currency = Currency.Read(values);
    ReportPlan plan;
    plan.Select = Postings(values, currency) + "union all" + Bills(values, currency, false);
    if (values.Flag("ch_showbilldet"))
        plan.Select += "union all" + Bills(values, currency, true);
    // Each delegate's bills, with their lines, before his postings.
    plan.Select += "order by del_ID, Rec_type desc, mm_Date, Bn_Id, bill_id, Bill_Detail_ID";
    return plan;
}

}  // namespace

ReportUnit DelegateMovesReport()
{
    return {.Id = 175, .Name = 3653_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
