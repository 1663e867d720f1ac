// What a new bill starts with, and what follows from its branch, its stores and its type.
#include "documents/header/BillParts.h"
#include "session/Trees.h"

namespace {

struct BillTypeCache
{
    QString SessionCashId;
    std::map<int, TDC_bill_type> Types;
};

BillTypeCache& CachedBillTypes()
{
    static BillTypeCache cache;
    return cache;
}

}  // namespace

void TBC_bill::SetBillDefaults(bool loadExtraDefaults)
{
    const TDC_bill_type& type = *bill_type;
    FMovement_Date = AMovement_Date = FBill_CheckTime = Create_Time = bill_cdatetime = alterdatetime =
        Connection().NowServer();
    BillCustomField->SetCustomFieldsDefaluts(BillCustomFieldsVal);
    User_ID = FSession.user->UserID;
    Fbill_vatstat = 0;
    Fper_level = type.DefBillPerlevel;
    Fpay_type = type.IsCashBill;
    Bill_Madeen_Acc = type.BType_Madeen_Acc;
    Bill_Dean_Acc = type.BType_Daen_Acc;
    SetCC_ID(DefaultCostCentre());

    SetStorId(type.BType_Def_Store);
    if (type.ISXchange())
        AssignToStore(type.BType_Des_Store);
    Change(Fbill_brid, FSession.StorFunctions->GetDefBranshForType(BranchRecordType::Bill, type.BType_ID),
           BillEvent::Branch);
    ApplyBranchRules();

    FCur_Id = type.bt_defcurid != 0 ? type.bt_defcurid : FSession.AccFunctions->GetBasicCurrencyId();
    FCur_Equal = FSession.AccFunctions->GetCurEqual(FCur_Id, FMovement_Date);
    if (!type.BType_brxchange && !type.ISXchange())
        SetDel_id(Options().Cur_PosDel);
    if (FDel_id == 0)
        SetDel_id(type.Bill_Del_Acc);

    if (!loadExtraDefaults)
        return;
    TakeNewBillTid();
    LoadPaymentConditionDefaults();
    OtherAccountsList->AddBillTypeAccounts();
}

int TBC_bill::DefaultCostCentre() const
{
    return Options().Cur_PosCostCenter != 0 ? Options().Cur_PosCostCenter : bill_type->BType_Defcc;
}

int TBC_bill::GoodsCostCentre(int costCentre) const
{
    const TDC_bill_type& type = *bill_type;
    return type.CC_const4goods || (!type.IsOutBill() && !type.CC_const4client) ? costCentre : 0;
}

int TBC_bill::ClientCostCentre(int costCentre) const
{
    return bill_type->CC_const4client ? costCentre : 0;
}

void TBC_bill::ApplyBranchRules()
{
    CheckToBranshVisible(true, Fbill_brid);
    SetDefaultsForBransh({.SetAllItems = true, .SetDefaultCash = true});
    SetDefToBranchId();
}

int TBC_bill::GetDefStorForBransh(Tu_session& session, int storeId, int branchId, int typeStoreId)
{
    const TBC_Options& options = *session.Options;
    const bool limitedByPos = options.UsesPosSettings() && !options.Cur_PosStor.isEmpty();
    if (!session.Branch->IsThereBranches() && !limitedByPos)
        return storeId;

    Tconnection& connection = *session.Connection;
    IdList allowed = limitedByPos ? GetStorageSonsList(connection, options.Cur_PosStor) : IdList();
    if (branchId != 0) {
        const QString ofBranch = connection.RunSelect(
            Sql("select br_sotre from comp_branchs where br_id = {}", branchId), session.Branch->br_sotre.ToText());
        allowed = GetStorageSonsList(connection, IdList::Parse(ofBranch),
                                     SqlIf(limitedByPos, Sql("and Storage_ID in {}", allowed)));
    }
    if (allowed.contains(storeId))
        return storeId;
    return allowed.isEmpty() || allowed.contains(typeStoreId) ? typeStoreId : allowed.first();
}

bool TBC_bill::SetDefaultsForBransh(BranchDefaults defaults)
{
    if (bill_id == 0 && Options().BillSeriPerBranch)
        TakeNewBillTid();

    const int oldStore = FStorId;
    bool changed = false;
    if (const int store = GetDefStorForBransh(FSession, FStorId, Fbill_brid, bill_type->BType_Def_Store);
        store != oldStore) {
        changed = true;
        AssignStore(store);
        // A stored bill keeps the accounts that it was posted to.
        if (!FLoadBillMod || bill_id == 0)
            TakeStoreAccounts(oldStore);
        FireBillEvent(BillEvent::Store);
    }
    if (bill_type->ISXchange())
        changed |= FitToStoreToBranch(ShowToBranch() ? Fbill_tobrid : Fbill_brid);

    if (changed && defaults.SetAllItems)
        UnificationStorage(false);
    if (defaults.SetDefaultCash)
        SetBillCashAcc();
    ReLoadOffers();
    return changed;
}

bool TBC_bill::FitToStoreToBranch(int branchId)
{
    const int store = GetDefStorForBransh(FSession, FToStorId, branchId, bill_type->BType_Des_Store);
    if (store == FToStorId)
        return false;
    AssignToStore(store);
    FireBillEvent(BillEvent::ToStore);
    return true;
}

bool TBC_bill::SetDefaultsForToBransh(bool setAllItems)
{
    if (!ShowToBranch() || !bill_type->BType_brxchange || Fbill_tobrid == 0)
        return false;
    if (bill_type->BType_Has_Bond) {
        if (const int client = FSession.Branch->GetBranchCurrentID(Fbill_tobrid))
            SetClient(client);
        Setpay_type(false);
    }
    const bool changed = bill_type->BType_exchange && FitToStoreToBranch(Fbill_tobrid);
    if (changed && setAllItems)
        UnificationStorage(false);
    return changed;
}

bool TBC_bill::CheckToBranshVisible(bool checkIfBillTypeBelongToCurrentBranch, int branchId)
{
    const TDC_bill_type& type = *bill_type;
    const TBC_branch& login = *FSession.Branch;
    ToBrArr.clear();
    if (!login.IsThereBranches() || !type.BType_brxchange)
        return false;
    if (checkIfBillTypeBelongToCurrentBranch && branchId != 0 &&
        !login.CheckIfBranchHaveBillType(branchId, type.BType_ID))
        return false;

    IdList receivingTypes = Connection().SelectIds(
        Sql("select BType_ID from bill_type where locate({}, btype_refbills) != 0 and WorkasResturn = 'N'",
            IdList{type.BType_ID}.ToQuotedText()));
    if (type.BType_exchange)
        receivingTypes.Add(type.BType_inbillid);
    if (receivingTypes.isEmpty())
        return false;

    QList<Sql> offersType;
    for (int id : receivingTypes)
        offersType << Sql("locate({}, br_bills) != 0", IdList{id}.ToQuotedText());
    ToBrArr = Connection().SelectIds(Sql(
        "select br_id from comp_branchs where br_id not in (-1, {}) and {} {} order by br_id", branchId,
        AnyOf(offersType),
        SqlIf(Options().ExchangeItemBtwBrSeries, Sql("and br_fatherid in ({}, {})", login.br_id, login.br_fatherid))));
    if (!ToBrArr.isEmpty())
        ToBrArr << branchId;
    return ShowToBranch();
}

void TBC_bill::SetDefToBranchId()
{
    if (!ToBrArr.contains(Fbill_tobrid))
        Setbill_tobrid(ToBrArr.value(0));
}

void TBC_bill::AssignStore(int id)
{
    FStorId = id;
    StorName = FSession.StorFunctions->GetStoragename(id);
}

void TBC_bill::AssignToStore(int id)
{
    FToStorId = id;
    ToStorName = FSession.StorFunctions->GetStoragename(id);
}

void TBC_bill::SetStorId(int id)
{
    const int old = FStorId;
    if (id == old)
        return;
    AssignStore(id);
    MoveLinesOfStore(old, true);
    TakeStoreAccounts(old);
    FireBillEvent(BillEvent::Store);
}

void TBC_bill::SetToStorId(int id)
{
    const int old = FToStorId;
    if (id == old)
        return;
    AssignToStore(id);
    MoveLinesOfStore(old, false);
    FireBillEvent(BillEvent::ToStore);
}

void TBC_bill::MoveLinesOfStore(int oldStore, bool fromStore)
{
    if (!Permission_AllowStorageChange())
        return;
    const CalcBracket bracket(*this);
    for (TDc_bill_detail* line : bill_detailsList->ItemsWithProcessDetails())
        if ((fromStore ? line->Stor_Id() : line->ToStor_Id()) == oldStore)
            line->SetStor({FStorId, FToStorId, StorName, ToStorName},
                          {.UpdatfrmStor = fromStore, .Updatetostor = !fromStore});
}

void TBC_bill::UnificationStorage(bool withMessage)
{
    if (Permission_AllowStorageChange()) {
        const CalcBracket bracket(*this);
        for (TDc_bill_detail* line : bill_detailsList->Items())
            line->SetBillStor({.UpdatfrmStor = true, .Updatetostor = true});
    } else if (withMessage) {
        ShowErrorMsg(FSession.Text(2924_tag) + "\n\r\n\r" + FSession.Text(2925_tag));
    }
}

void TBC_bill::TakeStoreAccounts(int oldStore)
{
    const auto accountsOf = [&](int store) {
        return store > 0 ? FSession.StorFunctions->Get_Mat_Allaccount(-1, store, Bill_Type_ID()) : Tmat_accs();
    };
    const Tmat_accs old = accountsOf(oldStore), current = accountsOf(FStorId);
    if (current.m_acc >= 0 || old.m_acc >= 0)
        SetPackageAcc(current.m_acc >= 0 ? current.m_acc : bill_type->PackageAcc());
    if (current.m_cc >= 0 || old.m_cc >= 0)
        SetCC_ID(current.m_cc >= 0 ? current.m_cc : DefaultCostCentre());

    const int oldDiscount = Bill_DisAcc_Acc(), oldAddition = Bill_AddAcc_Acc();
    FStorDisAcc_Acc = current.m_dic;
    FStorAddAcc_Acc = current.m_add;
    if (!bill_type->BType_briefbill)
        return;
    for (const auto& posting : *OtherAccountsList) {
        // One account may serve both; the side then tells them apart.
        const bool onDiscountSide = (bill_type->IsInBill() ? posting->Madean() : posting->Daen()) == 0;
        if (posting->AccId() == oldDiscount && (onDiscountSide || oldDiscount != oldAddition))
            posting->SetAccId(Bill_DisAcc_Acc());
        else if (posting->AccId() == oldAddition)
            posting->SetAccId(Bill_AddAcc_Acc());
    }
}

int TBC_bill::Bill_DisAcc_Acc() const
{
    return FStorDisAcc_Acc > 0 ? FStorDisAcc_Acc : bill_type->Bill_DisAcc_Acc;
}

int TBC_bill::Bill_AddAcc_Acc() const
{
    return FStorAddAcc_Acc > 0 ? FStorAddAcc_Acc : bill_type->Bill_AddAcc_Acc;
}

const TDC_bill_type* TBC_bill::GetCashBillType(Tu_session& session, int typeId)
{
    BillTypeCache& cache = CachedBillTypes();
    if (cache.SessionCashId != session.SessionCashId)
        cache = {session.SessionCashId, {}};
    if (typeId == 0)
        return nullptr;
    if (!cache.Types.contains(typeId)) {
        TDC_bill_type type(session);
        type.LoadBillType(typeId);
        cache.Types.emplace(typeId, std::move(type));
    }
    return &cache.Types.at(typeId);
}

void TBC_bill::ClearCashBillType()
{
    CachedBillTypes().Types.clear();
}

bool TBC_bill::CheckIfTThereIsBillTypeUseRdate(Tconnection& connection)
{
    return connection.CheckIfQueryHaveResult("select BType_ID from bill_type where btype_showRdate = 'Y' limit 1");
}

bool TBC_bill::Gen_ConBonds() const
{
    return bill_type->BType_continuousinv;
}

BillCosting TBC_bill::Costing() const
{
    const TDC_bill_type& type = *bill_type;
    return {type.BType_iO, type.WorkasResturn, type.effect_avg, Gen_ConBonds(), Gen_ConBonds(), type.BType_CostPrType};
}

bool TBC_bill::MustCalcContinuousinv_Price() const
{
    return CheckIfBillMustCalcContinuousinv_Price(FSession, Costing());
}

int TBC_bill::Continuousinv_PriceId() const
{
    return GetContinuousinv_PriceId(FSession, Costing());
}

bool TBC_bill::CheckIfBillhaveContinuousinv(const BillCosting& type)
{
    return type.Bill_HaveContinousInv && type.Gen_Bond;
}

bool TBC_bill::CheckIfBillCostIsFifo(Tu_session& session, const BillCosting& type)
{
    return session.Options->BillcostPrIndex == PriceKind::Fifo &&
           !TDC_bill_type::CheckIFBillTypeIsBuyORReturnBuy(type.Inpout, type.WorkAsRetrunBill, type.BilltypeEffectAvg,
                                                           false);
}

bool TBC_bill::CheckIfBillMustCalcContinuousinv_Price(Tu_session& session, const BillCosting& type)
{
    return CheckIfBillCostIsFifo(session, type) || CheckIfBillhaveContinuousinv(type);
}

int TBC_bill::GetContinuousinv_PriceId(Tu_session& session, const BillCosting& type)
{
    return CheckIfBillhaveContinuousinv(type) ? type.Bill_ContinousInv_PrId : session.Options->BillcostPrIndex;
}

bool TBC_bill::CheckIfAllTTypeUseActualMedBuyPriceCost(Tconnection& connection)
{
    return !connection.CheckIfQueryHaveResult(
        Sql("select BType_ID from bill_type where BType_continuousinv = 'Y' and BType_CostPrType <> {} limit 1",
            PriceKind::ActualAverage));
}
