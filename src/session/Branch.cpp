// Loading the login branch, and what is asked about branches.
#include "session/Branch.h"

#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"
#include "session/options/Options.h"

namespace {

constexpr auto BranchNumbers = std::tuple{
    Field{"br_cc", &BranchRecord::br_ccid},           Field{"br_curid", &BranchRecord::br_curid},
    Field{"br_cashacc", &BranchRecord::Br_Cashid},    Field{"br_currentid", &BranchRecord::br_currentid},
    Field{"br_fbalance", &BranchRecord::br_balancid}, Field{"br_fwings", &BranchRecord::br_wingsid},
    Field{"br_fmot", &BranchRecord::br_mot},          Field{"br_femp", &BranchRecord::br_emp},
};

constexpr Field<BranchRecord, IdList> StoredLists[] = {
    {"br_sotre", &BranchRecord::br_sotre}, {"br_mat", &BranchRecord::br_mats}, {"br_Class", &BranchRecord::br_classes},
    {"br_bonds", &BranchRecord::br_bn},    {"br_Pn", &BranchRecord::br_Pn},    {"br_orders", &BranchRecord::br_orders},
    {"br_pos", &BranchRecord::br_pos},
};

constexpr Field<BranchRecord, IdList> DerivedLists[] = {
    {"bills", &BranchRecord::br_bills},
    {"ref_bills", &BranchRecord::br_Refbills},
    {"just_ref_bills", &BranchRecord::br_JustRefbills},
    {"fathers", &BranchRecord::br_Fatherbr},
    {"series", &BranchRecord::br_AllBranshSeris},
    {"sons", &BranchRecord::br_subbr},
};

// By BranchRecordType.
constexpr const char* TypeListColumns[] = {"br_bills", "br_bonds", "br_orders", "br_pos", "br_Pn"};

struct FinalAccount
{
    int BranchRecord::*OfLoginBranch;
    const char* Column;
    const char* CompanyCode;
};

// By FinalAccountType.
constexpr FinalAccount FinalAccounts[] = {
    {&BranchRecord::br_mot, "br_fmot", "02"},
    {&BranchRecord::br_wingsid, "br_fwings", "01"},
    {&BranchRecord::br_emp, "br_femp", "03"},
    {&BranchRecord::br_balancid, "br_fbalance", "00"},
};

Sql ListsType(BranchRecordType type, int typeId)
{
    return Sql("locate({}, {}) > 0", IdList{typeId}.ToQuotedText(), Identifier(TypeListColumns[int(type)]));
}

}  // namespace

void TBC_branch::clear()
{
    static_cast<BranchRecord&>(*this) = {
        .br_fatherid = br_fatherid, .br_count = br_count, .br_SubBranchCount = br_SubBranchCount};
    FBr_SubClasses.clear();
}

void TBC_branch::SetBranshInfo(int id)
{
    clear();
    br_id = id;
    LoadLists();
    LoadRow();
    br_SubBranchCount = GetSubBranchCount(id);
}

void TBC_branch::LoadLists()
{
    const TQuery lists = FSession.Connection->Query(
        Sql(R"(call Acc_GetBranshVariables({}, @br_bills, @br_fathers, @br_series, @br_sons, @br_has_vat, @br_ref_bills,
                                           @br_just_ref_bills, @br_count);
               select @br_bills as bills, @br_fathers as fathers, @br_series as series, @br_sons as sons,
                      @br_has_vat as has_vat, @br_ref_bills as ref_bills, @br_just_ref_bills as just_ref_bills,
                      @br_count as branches)",
            br_id));
    for (const auto& list : DerivedLists)
        this->*list.Member = IdList::Parse(lists[list.Name].AsString());
    br_count = lists["branches"].AsInteger();
    Br_HaveSpecialItemVat = lists["has_vat"].AsInteger() == 1;
}

void TBC_branch::LoadRow()
{
    const TQuery row = FSession.Connection->Query(
        Sql("select {} as shown_name, comp_branchs.* from comp_branchs where br_id = {}", ShownName(), br_id));
    br_fatherid = row["br_fatherid"].AsInteger();
    if (IsThereBranches()) {
        br_name = row["shown_name"].AsString();
        br_uuid = row["br_uuid"].AsString();
    }
    if (IsMainBranch())
        return;

    LoadFields(*this, row, BranchNumbers);
    for (const auto& list : StoredLists)
        this->*list.Member = IdList::Parse(row[list.Name].AsString());
    FBr_SubClasses = GetMatClassSonsList(*FSession.Connection, br_classes);
}

Sql TBC_branch::ShownName() const
{
    return FSession.NameColumn("br_name", "br_latinname");
}

int TBC_branch::ReadNumber(const char* column, int branchId) const
{
    return FSession.Connection->RunSelect(
        Sql("select {} from comp_branchs where br_id = {}", Identifier(column), branchId), 0);
}

bool TBC_branch::IsThereCustomClassInBranches() const
{
    return FSession.Connection->CheckIfQueryHaveResult("select 1 from comp_branchs where br_class != '' limit 1");
}

TQuery TBC_branch::GetBranchList() const
{
    return GetCompanyBranchList(0);
}

TQuery TBC_branch::GetCompanyBranchList(int companyId) const
{
    const auto branchesOf = [this](const QString& database) {
        return Sql("select br_id, {} as br_name from {} order by br_id", ShownName(),
                   Identifier(database, "comp_branchs"));
    };
    if (companyId <= 0)
        return FSession.Connection->Query(branchesOf({}));

    // The login asks before any company is open.
    Tconnection& master = *FSession.MConnection;
    const QString database =
        master.RunSelect(Sql("select Comp_DataBase from company where Comp_Id = {}", companyId), "");
    if (database.isEmpty())
        FSession.Refuse(304, 8146_tag);
    return master.Query(branchesOf(database));
}

QString TBC_branch::Getbrname(int branchId) const
{
    if (branchId == 0 && !IsThereBranches())
        return {};
    return FSession.Connection->RunSelect(Sql("select {} from comp_branchs where br_id = {}", ShownName(), branchId),
                                          "");
}

int TBC_branch::GetBranchCurrentID(int branchId) const
{
    if (branchId == br_id)
        return br_currentid;
    return branchId == 0 ? 0 : ReadNumber("br_currentid", branchId);
}

IdList TBC_branch::GetAllBranshSeris(int branchId) const
{
    if (branchId == br_id)
        return br_AllBranshSeris;
    IdList series = IdList::Parse(FSession.Connection->RunSelect(
        Sql("set @brfatherlist = 0; call acc_GetBranshFatherList({}, @brfatherlist); select @brfatherlist", branchId),
        ""));
    series.Add(GetBranchSonList(branchId));
    return series;
}

IdList TBC_branch::GetBranshFatherList(int branchId) const
{
    return GetFatherList(*FSession.Connection, branchId, Tree::Branches);
}

IdList TBC_branch::GetBranchSonList(int branchId, Tconnection* connection) const
{
    return GetTreeSonsList(connection ? *connection : *FSession.Connection, branchId, Tree::Branches);
}

int TBC_branch::GetSubBranchCount(int branchId) const
{
    return int(GetBranchSonList(branchId).size());
}

int TBC_branch::DefaultInputBranch() const
{
    const int ofPointOfSale = FSession.Options->Cur_BranchId;
    return ofPointOfSale > 0 ? ofPointOfSale : br_id;
}

int TBC_branch::GetDefaultCashAccForBranch(int branchId, int defaultAccount) const
{
    if (branchId == 0 || !IsThereBranches())
        return defaultAccount;
    if (branchId != br_id)
        if (const int own = ReadNumber("br_cashacc", branchId))
            return own;
    return Br_Cashid != 0 ? Br_Cashid : defaultAccount;
}

int TBC_branch::GetFinallAccForBransh(int branchId, FinalAccountType type) const
{
    if (size_t(type) >= std::size(FinalAccounts))
        return 0;
    const FinalAccount& account = FinalAccounts[int(type)];
    if (branchId == 0)
        return FSession.Connection->RunSelect(
            Sql("select acc_id from acc_account where acc_code = {}", QString(account.CompanyCode)), 0);
    return branchId == br_id ? this->*account.OfLoginBranch : ReadNumber(account.Column, branchId);
}

IdList TBC_branch::GetDefBranchesForType(BranchRecordType type, int typeId) const
{
    IdList branches;
    if (size_t(type) < std::size(TypeListColumns))
        branches = FSession.Connection->SelectIds(
            Sql("select br_id from comp_branchs where {} {} order by br_code desc, br_id", ListsType(type, typeId),
                WithinLoginBranch()));
    return branches.isEmpty() ? IdList{br_id} : branches;
}

Sql TBC_branch::WithinLoginBranch() const
{
    return SqlIf(!br_subbr.isEmpty(), Sql("and br_id in {}", br_subbr));
}

int TBC_branch::GetDefBranshForType(BranchRecordType type, int typeId) const
{
    return GetDefBranchesForType(type, typeId).first();
}

int TBC_branch::GetDefBranshForTypeSessionBranchIfMultiDefaults(BranchRecordType type, int typeId) const
{
    const IdList branches = GetDefBranchesForType(type, typeId);
    const int ofPointOfSale = FSession.Options->Cur_BranchId;
    if (ofPointOfSale != 0 && branches.contains(ofPointOfSale))
        return ofPointOfSale;
    return branches.size() == 1 ? branches.first() : br_id;
}

int TBC_branch::GetDefSectionBransh(int sectionId) const
{
    return FSession.Connection->RunSelect(
        Sql("select br_id from comp_branchs join section on sec_brid = br_id where Sec_ID = {} {}", sectionId,
            WithinLoginBranch()),
        br_id);
}

bool TBC_branch::CheckIfBranchHaveBillType(int branchId, int billTypeId) const
{
    const Sql sql("select br_id from comp_branchs where br_id = {} and {}", branchId,
                  ListsType(BranchRecordType::Bill, billTypeId));
    return FSession.Connection->RunSelect(sql, 0) != 0;
}

bool TBC_branch::CheckIfZBranchUseSpecailMatVat(const IdList& branchAndFathers) const
{
    return FSession.Connection->CheckIfQueryHaveResult(
        Sql("select 1 from branch_matvat where brv_brid in {} limit 1", branchAndFathers));
}

bool TBC_branch::GetBranshSpecialVatIsUsePecent(int branchId, int materialId, bool mat_usevatper) const
{
    if (branchId == 0)
        branchId = br_id;
    if (!FSession.Options->EnableVat || branchId == 0 || (branchId == br_id && !Br_HaveSpecialItemVat))
        return mat_usevatper;

    const IdList fathers = branchId == br_id ? br_Fatherbr : GetBranshFatherList(branchId);
    const TQuery special = FSession.Connection->Query(Sql(R"(select brv_vatper from branch_matvat
                                                             where brv_matid = {} and brv_brid in {}
                                                             order by brv_brid != {}, brv_brid desc limit 1)",
                                                          materialId, fathers, branchId));
    return special.IsEmpty() ? mat_usevatper : FSession.Functions->RoundVal(special[0].AsFloat()) != 0;
}

bool TBC_branch::CheckIfbranchIsLocked(int branchId) const
{
    if (!IsThereBranches() || !FSession.Options->LockMainBranch)
        return false;
    return (branchId == br_id ? br_SubBranchCount : GetSubBranchCount(branchId)) != 1;
}

bool TBC_branch::CheckTransActionOverBranch(int branchId) const
{
    if (!IsThereBranches())
        return true;
    if (!FSession.Branch->IsMainBranch() && branchId == 0)
        FSession.Refuse(1326, 2880_tag, 61_tag);
    if (CheckIfbranchIsLocked(branchId))
        FSession.Refuse(1327, 3125_tag, 4799_tag);
    const TBC_Options& options = *FSession.Options;
    if (options.Cur_BranchId > 0 && !options.Cur_BranchSonsArr.contains(branchId))
        FSession.Refuse(1327, 3125_tag);
    return true;
}
