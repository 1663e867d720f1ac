#include "documents/BillType.h"

#include "accounts/vouchers/Undo.h"
#include "core/QorvanGlobalProcs.h"
#include "core/sql/Fields.h"
#include "documents/Bill.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"
#include "session/writers/RowWriter.h"

namespace {

constexpr auto TypeFields = std::tuple{
    Field{"BType_Name", &BillTypeRecord::BType_Name, Stored::Trimmed},
    Field{"BType_EName", &BillTypeRecord::BType_EName, Stored::Trimmed},
    Field{"MenuName", &BillTypeRecord::MenuName, Stored::Trimmed},
    Field{"MenuEName", &BillTypeRecord::MenuEName, Stored::Trimmed},
    Field{"BType_FCol", &BillTypeRecord::BType_FCol},
    Field{"BType_SCol", &BillTypeRecord::BType_SCol},
    Field{"per_level", &BillTypeRecord::per_level},
    Field{"DefBillPerlevel", &BillTypeRecord::DefBillPerlevel},
    Field{"BType_idformat", &BillTypeRecord::BType_idformat, Stored::Trimmed},
    Field{"BType_customfields", &BillTypeRecord::BType_customfields, Stored::Trimmed},
    Field{"BType_iO", &BillTypeRecord::BType_iO},
    Field{"WorkasResturn", &BillTypeRecord::WorkasResturn},
    Field{"IsCashBill", &BillTypeRecord::IsCashBill},
    Field{"BType_TempSave", &BillTypeRecord::BType_TempSave},
    Field{"BType_exchange", &BillTypeRecord::BType_exchange},
    Field{"BType_brxchange", &BillTypeRecord::BType_brxchange},
    Field{"BType_inbillid", &BillTypeRecord::BType_inbillid},
    Field{"BType_workasdiscountbill", &BillTypeRecord::BType_workasdiscountbill},
    Field{"BType_discountbilltypeid", &BillTypeRecord::BType_discountbilltypeid},
    Field{"BType_WorkAsBeginBalance", &BillTypeRecord::BType_WorkAsBeginBalance},
    Field{"BType_briefbill", &BillTypeRecord::BType_briefbill},
    Field{"BType_continuousinv", &BillTypeRecord::BType_continuousinv},
    Field{"To_Cust", &BillTypeRecord::To_Cust},
    Field{"BType_Madeen_Acc", &BillTypeRecord::BType_Madeen_Acc},
    Field{"BType_Daen_Acc", &BillTypeRecord::BType_Daen_Acc},
    Field{"Bill_DisAcc_Acc", &BillTypeRecord::Bill_DisAcc_Acc},
    Field{"Bill_AddAcc_Acc", &BillTypeRecord::Bill_AddAcc_Acc},
    Field{"Bill_Del_Acc", &BillTypeRecord::Bill_Del_Acc},
    Field{"BType_vat_Acc", &BillTypeRecord::BType_vat_Acc},
    Field{"BType_CostAcc", &BillTypeRecord::BType_CostAcc},
    Field{"BType_StroageAcc", &BillTypeRecord::BType_StroageAcc},
    Field{"BType_delperacc", &BillTypeRecord::BType_delperacc},
    Field{"BType_Has_Bond", &BillTypeRecord::BType_Has_Bond, Stored::Digit},
    Field{"BType_bntype", &BillTypeRecord::BType_bntype},
    Field{"BType_autogeneratebn", &BillTypeRecord::BType_autogeneratebn},
    Field{"show_acc_dest", &BillTypeRecord::show_acc_dest},
    Field{"CC_const4goods", &BillTypeRecord::CC_const4goods},
    Field{"CC_const4client", &BillTypeRecord::CC_const4client},
    Field{"BType_Defcc", &BillTypeRecord::BType_Defcc},
    Field{"BType_enforce_cc", &BillTypeRecord::BType_enforce_cc},
    Field{"BType_Has_Store", &BillTypeRecord::BType_Has_Store, Stored::Digit},
    Field{"BType_Def_Store", &BillTypeRecord::BType_Def_Store},
    Field{"BType_Des_Store", &BillTypeRecord::BType_Des_Store},
    Field{"BType_autoeffectstor", &BillTypeRecord::BType_autoeffectstor},
    Field{"BType_enforce_Sotr", &BillTypeRecord::BType_enforce_Sotr},
    Field{"BType_showstoritem", &BillTypeRecord::BType_showstoritem},
    Field{"btype_usestockres", &BillTypeRecord::btype_usestockres},
    Field{"btype_stockresbtypeid", &BillTypeRecord::btype_stockresbtypeid},
    Field{"btype_stockresfrmstor", &BillTypeRecord::btype_stockresfrmstor},
    Field{"btype_stockrestostor", &BillTypeRecord::btype_stockrestostor},
    Field{"Pr_Type", &BillTypeRecord::Pr_Type},
    Field{"BType_calccosttype", &BillTypeRecord::BType_calccosttype},
    Field{"BType_CostPrType", &BillTypeRecord::BType_CostPrType},
    Field{"effect_avg", &BillTypeRecord::effect_avg},
    Field{"effectlastpr", &BillTypeRecord::effectlastpr},
    Field{"UseClassStr", &BillTypeRecord::UseClassStr},
    Field{"UseSellclasses", &BillTypeRecord::UseSellclasses},
    Field{"BType_UseDefCalcUt", &BillTypeRecord::BType_UseDefCalcUt},
    Field{"BType_DefCalcUt", &BillTypeRecord::BType_DefCalcUt},
    Field{"BType_specialmatlist", &BillTypeRecord::BType_specialmatlist, Stored::Trimmed},
    Field{"BType_specialclasslist", &BillTypeRecord::BType_specialclasslist, Stored::Trimmed},
    Field{"BType_hidemptyitems", &BillTypeRecord::BType_hidemptyitems},
    Field{"BType_tranmatnet", &BillTypeRecord::BType_tranmatnet},
    Field{"BType_AppliePOsDiscount", &BillTypeRecord::BType_AppliePOsDiscount},
    Field{"bill_type_Consumedmatprindex", &BillTypeRecord::bill_type_Consumedmatprindex},
    Field{"BillRounding", &BillTypeRecord::BillRounding},
    Field{"RoundToCust", &BillTypeRecord::RoundToCust},
    Field{"RoundToCompany", &BillTypeRecord::RoundToCompany},
    Field{"RoundOnlyCash", &BillTypeRecord::RoundOnlyCash},
    Field{"RoundTonearest", &BillTypeRecord::RoundTonearest},
    Field{"BillRoundValue", &BillTypeRecord::BillRoundValue},
    Field{"BillRoundMinValue", &BillTypeRecord::BillRoundMinValue},
    Field{"btype_usevat", &BillTypeRecord::btype_usevat},
    Field{"btype_usettc", &BillTypeRecord::btype_usettc},
    Field{"btype_showvatstat", &BillTypeRecord::btype_showvatstat},
    Field{"BType_changevatper", &BillTypeRecord::BType_changevatper},
    Field{"BType_startbillid", &BillTypeRecord::BType_startbillid},
    Field{"btype_billnumberingtype", &BillTypeRecord::btype_billnumberingtype, Stored::Trimmed},
    Field{"BType_BillSeriPerBranch", &BillTypeRecord::BType_BillSeriPerBranch},
    Field{"BType_distinct_Rid", &BillTypeRecord::BType_distinct_Rid},
    Field{"BType_enforce_Rid", &BillTypeRecord::BType_enforce_Rid},
    Field{"btype_showRdate", &BillTypeRecord::btype_showRdate},
    Field{"bt_defcurid", &BillTypeRecord::bt_defcurid},
    Field{"BType_pc_enable", &BillTypeRecord::BType_pc_enable},
    Field{"BType_enforce_pc", &BillTypeRecord::BType_enforce_pc},
    Field{"BType_askforpayment", &BillTypeRecord::BType_askforpayment},
    Field{"btype_refbills", &BillTypeRecord::btype_refbills, Stored::Trimmed},
    Field{"BType_checkref", &BillTypeRecord::BType_checkref},
    Field{"BType_RefAutoLink", &BillTypeRecord::BType_RefAutoLink},
    Field{"BType_ref_show", &BillTypeRecord::BType_ref_show},
    Field{"BType_enforce_ref_use", &BillTypeRecord::BType_enforce_ref_use},
    Field{"btype_hiderefclosedbills", &BillTypeRecord::btype_hiderefclosedbills},
    Field{"btype_refupdatesourceprice", &BillTypeRecord::btype_refupdatesourceprice},
    Field{"BType_ref_useorginstor", &BillTypeRecord::BType_ref_useorginstor},
    Field{"BType_ref_useorginclient", &BillTypeRecord::BType_ref_useorginclient},
    Field{"BType_ref_useorginbransh", &BillTypeRecord::BType_ref_useorginbransh},
    Field{"BType_refloadbillstoritem", &BillTypeRecord::BType_refloadbillstoritem},
    Field{"BType_refloadbillitems", &BillTypeRecord::BType_refloadbillitems},
    Field{"BType_RefLoadPrice", &BillTypeRecord::BType_RefLoadPrice},
    Field{"BType_RefLoadDate", &BillTypeRecord::BType_RefLoadDate},
    Field{"BType_RefLoadDisAddcAccs", &BillTypeRecord::BType_RefLoadDisAddcAccs},
    Field{"BType_refUseOrginid", &BillTypeRecord::BType_refUseOrginid},
    Field{"BType_refOrginvalidationDays", &BillTypeRecord::BType_refOrginvalidationDays},
    Field{"BType_refloadcc", &BillTypeRecord::BType_refloadcc},
    Field{"BType_refShowBranchBills", &BillTypeRecord::BType_refShowBranchBills},
    Field{"BType_refmultiref", &BillTypeRecord::BType_refmultiref},
    Field{"BType_refmanualclose", &BillTypeRecord::BType_refmanualclose},
    Field{"BType_RefloadServiceItems", &BillTypeRecord::BType_RefloadServiceItems},
    Field{"BType_RefloadNetPrice", &BillTypeRecord::BType_RefloadNetPrice},
    Field{"BType_RefloadLoasdExp", &BillTypeRecord::BType_RefloadLoasdExp},
    Field{"BType_RefloadLoasdPayType", &BillTypeRecord::BType_RefloadLoasdPayType},
    Field{"BType_RefLockWhenLoadedByRef", &BillTypeRecord::BType_RefLockWhenLoadedByRef},
    Field{"BType_RefAllowPartLoad", &BillTypeRecord::BType_RefAllowPartLoad},
    Field{"BType_RefLoadRNum", &BillTypeRecord::BType_RefLoadRNum},
    Field{"BType_RefCond_Classid", &BillTypeRecord::BType_RefCond_Classid},
    Field{"BType_RefCond_CCid", &BillTypeRecord::BType_RefCond_CCid},
    Field{"BType_RefCond_Storid", &BillTypeRecord::BType_RefCond_Storid},
    Field{"BType_RefCond_Colorid", &BillTypeRecord::BType_RefCond_Colorid},
    Field{"BType_RefCond_Sizeid", &BillTypeRecord::BType_RefCond_Sizeid},
    Field{"BType_RefCond_Sourceid", &BillTypeRecord::BType_RefCond_Sourceid},
    Field{"BType_RefCond_Percentid", &BillTypeRecord::BType_RefCond_Percentid},
    Field{"DelOrginbill", &BillTypeRecord::DelOrginbill},
    Field{"BType_enforce_client", &BillTypeRecord::BType_enforce_client},
    Field{"BType_enforce_del", &BillTypeRecord::BType_enforce_del},
    Field{"BType_enforce_Color", &BillTypeRecord::BType_enforce_Color},
    Field{"BType_enforce_Size", &BillTypeRecord::BType_enforce_Size},
    Field{"BType_enforce_Source", &BillTypeRecord::BType_enforce_Source},
    Field{"BType_enforce_Percent", &BillTypeRecord::BType_enforce_Percent},
    Field{"bill_type_AutoPrint", &BillTypeRecord::bill_type_AutoPrint},
    Field{"bill_type_copycount", &BillTypeRecord::bill_type_copycount},
    Field{"Bill_header", &BillTypeRecord::Bill_header, Stored::Trimmed},
    Field{"Bill_matinfo", &BillTypeRecord::Bill_matinfo, Stored::Trimmed},
    Field{"BType_SendSmsForClient", &BillTypeRecord::BType_SendSmsForClient},
    Field{"BType_SmsText", &BillTypeRecord::BType_SmsText, Stored::Trimmed},
    Field{"BType_SendEmail", &BillTypeRecord::BType_SendEmail},
    Field{"BType_EmailReceivers", &BillTypeRecord::BType_EmailReceivers, Stored::Trimmed},
    Field{"BType_EmailTemplateId", &BillTypeRecord::BType_EmailTemplateId},
};

constexpr auto CreationFields = std::tuple{
    Field{"BType_order", &BillTypeRecord::BType_order},
    Field{"BType_UID", &BillTypeRecord::BType_UID},
    Field{"BType_Create_Date", &BillTypeRecord::BType_Create_Date, Stored::DateOnly},
};

constexpr auto ConditionFields = std::tuple{
    Field{"BType_pc_type", &PaymentTerms::pc_type},
    Field{"BType_pc_count", &PaymentTerms::pc_count},
    Field{"BType_pc_datetype", &PaymentTerms::pc_datetype},
    Field{"BType_pc_disdayscount", &PaymentTerms::pc_daycount, Stored::Trimmed},
    Field{"BType_pc_disper", &PaymentTerms::pc_disper, Stored::Trimmed},
    Field{"BType_pc_disval", &PaymentTerms::pc_disval, Stored::Trimmed},
};

constexpr int ChangeAmountRight = 14;

}  // namespace

void TDC_bill_type::Clear()
{
    *this = TDC_bill_type(*FSession);
}

void TDC_bill_type::LoadBillType(int id, bool loadForBill)
{
    const TQuery row = FSession->Connection->Query(Sql("select * from bill_type where BType_ID = {}", id));
    Clear();
    if (row.IsEmpty())
        return;
    const BillTypeRecord defaults;
    BType_ID = id;
    LoadFields(*this, row, TypeFields);
    LoadFields(*this, row, CreationFields);
    LoadFields(PaymentCondition, row, ConditionFields);
    btype_uuid = row["btype_uuid"].AsString();
    BType_FCol = StrToIntDefEx(row["BType_FCol"].AsString(), defaults.BType_FCol);
    BType_SCol = StrToIntDefEx(row["BType_SCol"].AsString(), defaults.BType_SCol);
    Display_Name = FSession->Name(BType_Name, BType_EName);
    BType_ThereIsINsurance = FSession->Options->EnableInsurance && BType_Has_Bond && !CheckIFBuyORReturnBuy(false);
    FIsExchange = BType_iO == BillDirection::Transfer;
    LoadAccounts();
    if (loadForBill)
        FitForBill();
}

void TDC_bill_type::LoadAccounts()
{
    for (const Row& row : FSession->Connection->Query(
             Sql("select id, acc_id, acc_effectcost from bill_account where bill_type_id = {} order by id", BType_ID)))
        bill_accounts.append({.id = row["id"].AsInteger(),
                              .acc_id = row["acc_id"].AsInteger(),
                              .acc_effectcost = row["acc_effectcost"].AsBoolean()});
}

void TDC_bill_type::FitForBill()
{
    const TBC_Options& options = *FSession->Options;
    if (!options.EnableVat)
        btype_usevat = btype_usettc = false;
    if (btype_usestockres)
        BType_Def_Store = btype_stockresfrmstor;
    AllowAmountChangePermssion =
        FSession->user->Check_user_privileges_spec(DocumentKind::Bill, BType_ID, ChangeAmountRight);
    if (FIsExchange)
        BType_iO = BillDirection::Out;

    const IdList origins = RefBillTypes();
    BType_RefShowPosBills =
        !options.AutoPostPosBills && !origins.isEmpty() &&
        FSession->Connection->CheckIfQueryHaveResult(
            Sql("select id from pos where Out_Bill in {} or Return_Bill in {} limit 1", origins, origins));
    if (BType_RefShowPosBills)
        BType_refmultiref = false;
}

bool TDC_bill_type::SaveData(OPerationMode mode)
{
    if (BType_SendEmail && BType_EmailReceivers.trimmed().isEmpty())
        FSession->Refuse(12001, 2880_tag, 162_tag);
    if (BType_SendEmail && BType_EmailTemplateId == 0)
        FSession->Refuse(12002, 2880_tag, 1261_tag);

    // The object changes only once all is stored.
    TDC_bill_type saved = *this;
    saved.BType_exchange = BType_exchange && IsOutBill();
    saved.BType_RefAutoLink = !RefBillTypes().isEmpty() && BType_RefAutoLink;
    const int key = mode == MyInsert ? 0 : BType_ID;

    BooksTransaction transaction(*FSession->Connection);
    DissolveGroupsOf({key});
    saved.BType_ID =
        WriteRow(*FSession->Connection, {"bill_type", "BType_ID", key},
                 Sql::Join({AssignFields(saved, TypeFields), AssignFields(PaymentCondition, ConditionFields)}),
                 Sql("{}, btype_uuid = {}", AssignFields(saved, CreationFields), UuidOrNew(btype_uuid)));
    saved.JoinNumberingGroup();
    transaction.Commit();

    *this = saved;
    TBC_bill::ClearCashBillType();
    return BType_ID != 0;
}

void TDC_bill_type::DissolveGroupsOf(const IdList& types) const
{
    Tconnection& connection = *FSession->Connection;
    IdList members;
    for (const QString& group :
         connection.SelectTexts(Sql("select btype_billnumberingtype from bill_type where BType_ID in {}", types)))
        members.Add(IdList::Parse(group));
    connection.Execute(Sql("update bill_type set btype_billnumberingtype = '' where BType_ID in {}", members));
}

void TDC_bill_type::JoinNumberingGroup()
{
    IdList group = NumberingGroup();
    if (group.isEmpty())
        return;
    group.Add(BType_ID);
    DissolveGroupsOf(group);

    Tconnection& connection = *FSession->Connection;
    btype_billnumberingtype = group.ToQuotedText();
    BType_startbillid = connection.RunSelect(
        Sql("select max(BType_startbillid) from bill_type where BType_ID in {}", group), qint64(0));
    connection.Execute(
        Sql("update bill_type set btype_billnumberingtype = {}, BType_startbillid = {} where BType_ID in {}",
            btype_billnumberingtype, BType_startbillid, group));
}

bool TDC_bill_type::CheckIFBillTypeIsBuyORReturnBuy(int direction, bool workAsReturn, bool effectAvg, bool checkAvg)
{
    return direction == (workAsReturn ? BillDirection::Out : BillDirection::In) && (effectAvg || !checkAvg);
}

bool TDC_bill_type::CheckIFBuyORReturnBuy(bool checkAvg) const
{
    return CheckIFBillTypeIsBuyORReturnBuy(BType_iO, WorkasResturn, effect_avg, checkAvg);
}

bool TDC_bill_type::HaveSubBills() const
{
    return FSession->Connection->CheckIfQueryHaveResult(
        Sql("select 1 from bill_type where locate({}, btype_refbills) limit 1", IdList{BType_ID}.ToQuotedText()));
}
