#include "reports/accounts/LedgerQuery.h"

#include "accounts/functions/AccFunctionTypes.h"
#include "documents/queries/ReadRights.h"
#include "reports/accounts/RunningBalance.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"

namespace {

Sql Names(const Tu_session& session)
{
    NamedValues names{
        {"CC_Name", PostingText::CostCentre(session)},
        {"RAccName", PostingText::CounterAccountOfSeenClient(session)},
        {"User", Sql("(select {} from user_permissions where User_Permissions_ID = Bn_UserId)",
                     TBC_user::ShownNameColumn(session, "Bn_UserId", "Name"))},
        {"del_Name",
         Sql("(select {} from delegate where del_ID = mm_delid)", session.NameColumn("del_Name", "del_EName"))},
    };
    if (session.Branch->ShowBranch())
        names.append({"br_name", Sql("(select {} from comp_branchs where br_id = bond_brid)",
                                     session.NameColumn("br_name", "br_latinname"))});
    if (session.Options->UseSameAccForClients)
        names.append({"Client_Name", Sql(R"((select {} from client_accs join client using (Client_Id)
                                             where client_accs.Client_accId = acc_moneymoves.Client_accid))",
                                         session.NameColumn("Client_Name", "Client_EName"))});
    return Sql::Join({SelectList(names), session.Options->AccountNameColumn(),
                      session.Functions->GetBnOrginName({.AsNAme = "bn_orginname", .AddPN = true})});
}

Sql PostingRows(Tu_session& session, const PostingSource& postings, const Sql& where)
{
    Sql select(R"(select MM_Id, MM_Bn_Id, MM_Acc_Id, MM_CC, MM_BD_ID, acc_moneymoves.Cur_Id, acc_moneymoves.Cur_Equal,
                         Bn_Id, Bn_Type, mm_Date, Bn_Origin as Bn_Origin2, Bn_Orgin2, Bn_Note, Bn_CTime, Bn_UserId,
                         con_id, bond_type_id, bn_isposted, bn_series, Acc_Code, MM_Val as orginalval, Cur_Name,
                         Cur_Code, mm_vatper, 0 as IsPreBalance, MM_Acc_Id as SortAccount,
                         if(Bn_Origin = 0, Bn_Id, {}) as Bn_Origin, {} as Bill_RId, {} as MM_Note, {} as mm_audit,
                         {} as IsCent, {}, {})",
               PostingText::DocumentNumber(), PostingText::Reference(), TDc_Functions::GetBondNoteSQl(false),
               PostingText::AuditState(session), IsBillCent(), Names(session),
               SelectList(PostingAmounts(session, postings) + Rates(postings)));
    select += TCustomField::AddCustomFieldsToQuery(session, CustomCard::Bond);
    select += TCustomField::AddCustomFieldsToQuery(session, CustomCard::MoneyMove);
    select += postings.From() + PostingText::PaperJoin();
    select += R"(join currency on currency.Cur_id = acc_moneymoves.Cur_Id
                 left join acc_conformity on con_bondid = MM_Bn_Id and con_accid = MM_Acc_Id)";
    // Where the rows in other currencies are not read, their bills' cents go with them.
    select += where + SqlIf(postings.DropsOtherCurrencies(), Sql("and not {}", IsBillCent()));
    return select + Sql("and not {}", postings.IsOpening());
}

Sql InsertOpeningRows(const Tu_session& session, const LedgerFilter& filter, const Sql& where)
{
    const NamedValues blanks{{"IsPreBalance", "1"},
                             {"SortAccount", "min(MM_Acc_Id)"},
                             {"MM_Note", QuotedSqlStr(session.Text(1689_tag))},
                             {"Cur_Equal", "0"},
                             {"Bn_Type", "0"},
                             {"bn_isposted", "''"}};
    const PostingSource& postings = filter.Postings;
    return InsertRows("tbl1_TEMP", blanks + Summed(PostingAmounts(session, postings)),
                      postings.From() + where + "and" + postings.IsOpening() +
                          (filter.OrderByAccount ? Sql("group by MM_Acc_Id") : Sql("having count(*) > 0")));
}

}  // namespace

ReportPlan GetTeacherBookReport(Tu_session& session, const LedgerFilter& filter)
{
    const PostingSource& postings = filter.Postings;
    ReportPlan plan;
    const Sql where = "join acc_account on acc_account.Acc_Id = MM_Acc_Id" + postings.Where(session) +
                      RightsConditions(session, {RowsOf::Accounts}) + WhereAccountTree(plan, filter.Accounts);

    if (filter.OneResult) {
        plan.Select = Sql("select {} from (select {} {} {} {}) sums", RunningBalance(postings, "OwnVal", "OwnVal"),
                          SelectList(Summed(PostingAmounts(session, postings))), postings.From(), where,
                          postings.Dates.WhereFrom("mm_Date"));
        return plan;
    }

    // The opening rows have no date, and sums of any size.
    plan.Table("tbl1_TEMP", PostingRows(session, postings, where),
               "mm_Date date null, MM_Val decimal(50, 16), OwnVal decimal(50, 16)");
    // Each account's row of a bill's voucher in another currency takes its cents in the basic one; in another currency
    // they are not read.
    if (postings.Currency.Id == BasicCurrencyId)
        FoldBillCents(plan, session, VoucherAccountFolding("tbl1_TEMP"));
    if (postings.WithOpening)
        plan.Execute(InsertOpeningRows(session, filter, where));

    const Sql order = SqlIf(filter.OrderByAccount, "SortAccount,") + "IsPreBalance desc, mm_Date, Bn_Id, MM_Id";
    plan.Select = Sql("select tbl1_TEMP.*, {}, {} as totalmadean, {} as totaldaen from tbl1_TEMP order by {}",
                      RunningBalance(postings, "OwnVal", order), RunningSum("greatest(OwnVal, 0)", order),
                      RunningSum("greatest(-OwnVal, 0)", order), order);
    return plan;
}
