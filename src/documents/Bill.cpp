#include "catalogue/stock/StockKey.h"
#include "documents/header/BillParts.h"
#include "documents/lines/BillDetail.h"
#include "documents/parts/BillOrigins.h"
#include "platform/Numbers.h"
#include "server/EditingList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

TBC_bill::TBC_bill(Tu_session& session, int BType_ID, const BillSetup& setup)
    : FShowStorListFunc(setup.ShowStorListFunc), FSession(session), FUsePos_bill(setup.AUsePos_bill)
{
    bill_type = std::make_unique<TDC_bill_type>(session);
    BillCustomField = std::make_unique<TCustomField>(session);
    BillDetCustomField = std::make_unique<TCustomField>(session);
    MatCustomField = std::make_unique<TCustomField>(session);
    FClient = std::make_unique<TBillClient>(session, *this);
    InsuranceInfo = std::make_unique<TInsurance>(session, *this);
    PaymentCondition = std::make_unique<TDC_PaymentCondition>(session);
    BillOriginList = std::make_unique<TDC_BillOriginList>(session);
    OtherAccountsList = std::make_unique<TDC_OtherAccountsList>(session, *this);
    banklpayinfo = std::make_unique<TBillPayments>(session, this);
    FGiftClassList = std::make_unique<TGiftClassList>(session, *this);
    MatGrouOfferList = std::make_unique<TMatGrouOfferList>(session, *this);
    bill_detailsList = std::make_unique<TDc_bill_detailsList>(session, *this);

    BillOriginList->FUsePos_bill = FUsePos_bill;
    BillDetCustomField->GetCustomFieldForCard(FUsePos_bill ? CustomCard::PosBillLine : CustomCard::BillLine,
                                              {.TbAliasName = QStringLiteral("bill_detail")});
    MatCustomField->GetCustomFieldForCard(CustomCard::Material);
    MatSecArr = session.StorFunctions->GetAddMatSec(true);
    LoadBillType(BType_ID);
    Clear({.SetDefaults = setup.LoadBillDefaults});
}

TBC_bill::~TBC_bill()
{
    FEnabelEvent = false;
    if (LockOnEdit)
        FSession.EditingList->Delete(LockedRecord::Bill, this);
}

void TBC_bill::LoadBillType(int id)
{
    if (id == bill_type->BType_ID)
        return;
    bill_type->LoadBillType(id, true);

    const TBC_user& user = *FSession.user;
    for (int right = 1; right < int(FRights.size()); ++right)
        FRights[right] = user.Check_user_privileges_spec(DocumentKind::Bill, id, right);
    if (user.per_level < bill_type->per_level)
        FRights.reset(PriceShowRight);

    CheckToBranshVisible(false, FSession.Branch->GetDefBranshForType(BranchRecordType::Bill, id));
    BillCustomField->GetCustomFieldForCard(
        FUsePos_bill ? CustomCard::PosBill : CustomCard::Bill,
        {.SpecialFieldsIds = TCustomField::ParseFieldIds(bill_type->BType_customfields)});
    BillCustomFieldsVal.resize(BillCustomField->Count);
}

bool TBC_bill::Permission_AllowChangeAmount() const
{
    return !CheckPermissions || bill_type->AllowAmountChangePermssion;
}

void TBC_bill::Clear(const BillClearing& clearing)
{
    const bool wholeHeader = !clearing.JustReload && !clearing.FillForRefrence;
    FEnabelEvent = false;
    DisAbleCalcBill();
    const auto resume = qScopeGuard([this] {
        EnableCalcBill();
        FEnabelEvent = true;
    });

    BillCustomFieldsVal = StrArray(BillCustomField->Count);
    AddTbInfo = {};
    DelivryRec = {};
    if (clearing.AClearBillDetails) {
        bill_detailsList->Clear();
        // What the lines last gave the totals goes with them.
        FLineFigures = {};
        IsGroupedBySn = false;
        MatGrouOfferList->Clear();
    }
    OtherAccountsList->Clear();
    FBillDiscount = FBillDiscountPercent = FBillAdd = FBillAddPercent = FGroupOfferTotalDisacount = 0;
    FUseBriefAccDiscountPercent = FUseBriefAccAddPercent = false;
    FDiscountPercentHeld = FAddPercentHeld = false;
    FStoredPercents = {};
    FAdjustmentsFollowOrigins = false;
    FOriginsTaken = 0;
    FOriginParts.clear();
    FGoneOrigins.clear();
    FOriginRates.clear();
    FOriginsAtNoRate.clear();
    FPostedByOthers.reset();
    FAdjustmentVatOfOrigins.clear();
    FRateSharesOfOrigins.clear();
    FSharesAsStored.clear();
    FOwnSharesAsStored.reset();
    FVatOnTopAsStored.reset();
    FInsuranceWithVatAsStored.reset();
    FVatOfOrigins.reset();
    FRateSharesAsStored.reset();
    FKeptSharesAsStored.reset();
    FOriginTaxes.clear();
    FReturnedShares.clear();
    FReturnedDrift = 0;
    FReturnedLines.clear();
    FStoredReturnedLines.clear();
    FStoredWithFiguresOfItsOwn = false;
    FReturnedInsurance.clear();
    FStoredReturnedInsurance.clear();
    FReturnedBefore.clear();
    FReturnedBeforeOf = -1;
    FRoundingOfOrigins.clear();
    FOriginPercents = {};
    FStoredReturn.reset();
    FStoredLines.reset();
    FKeptLateCharge.reset();
    FKeptReturn.reset();
    FKeptCostsAtNoRate.reset();
    FSharesAtNoRateAsStored.clear();
    FRoundingsAsStored.reset();
    FSharesOfKeptReturn = false;
    banklpayinfo->Clear();
    if (wholeHeader)
        ClearHeader(clearing.SetDefaults);
}

void TBC_bill::ClearHeader(bool setDefaults)
{
    static_cast<BillHeaderFields&>(*this) = {};
    static_cast<BillHeaderValues&>(*this) = {};
    ForgetIdentity();
    FPauseGroupOffer = DisableGroupOfferGiftAmtCalc = false;
    BillOriginList->clearAll();
    FClient->Clear();
    InsuranceInfo->Clear();
    Fbill_brid = FSession.Branch->br_id;
    SetBillDefaults(setDefaults);
}

void TBC_bill::ForgetIdentity()
{
    FMovement_Date = Create_Time = FBill_CheckTime = bill_cdatetime = Create_Date = Connection().NowServer();
    bill_id = Bill_Bonds_ID = Bill_Orgin = Bill_OrginId = alteruid = bill_printcount = 0;
    AddTbInfo.Addtb_id = DelivryRec.bdel_id = 0;
    alterdatetime = {};
    User_ID = FSession.user->UserID;
    bill_uuid = FSession.Functions->GetNewUuid();
    for (const auto& line : *bill_detailsList)
        line->ResetCreateData();
}

void TBC_bill::InitForRepeatBill()
{
    ForgetIdentity();
    TakeNewBillTid();
}

Tconnection& TBC_bill::Connection() const
{
    return *FSession.Connection;
}

const TBC_Options& TBC_bill::Options() const
{
    return *FSession.Options;
}

Extended TBC_bill::Round(Extended value) const
{
    return FSession.Functions->RoundVal(value);
}

Extended TBC_bill::RoundExt(Extended value) const
{
    return FSession.Functions->RoundValExt(value);
}

Sql TBC_bill::GetBillTb(bool fromPosBill) const
{
    return FUsePos_bill ? "pos_bill" : FSession.StorFunctions->GetPOsBilltblName(fromPosBill);
}

Sql TBC_bill::GetBillDetTb(bool fromPosBill) const
{
    return FUsePos_bill ? "pos_bill_detail" : FSession.StorFunctions->GetPOsBillDettblName(fromPosBill);
}

Sql TBC_bill::GetPaymentDettblName(bool fromPosBill) const
{
    return FUsePos_bill ? "pos_bill_paymentsdet" : FSession.StorFunctions->GetPOsPaymentDettblName(fromPosBill);
}

Sql TBC_bill::GetBillDeliveryTb(bool fromPosBill) const
{
    return FUsePos_bill ? "pos_bill_Delivery" : FSession.StorFunctions->GetPosBillDeliveryTbName(fromPosBill);
}

Sql TBC_bill::GetBillMMdetailsTb(bool fromPosBill) const
{
    return FUsePos_bill ? "pos_bill_addmmdetails" : FSession.StorFunctions->GetPosBillMMdetailsTbName(fromPosBill);
}

Sql TBC_bill::GetAddTbTb(bool fromPosBill) const
{
    return FUsePos_bill ? "pos_add_tb" : FSession.StorFunctions->GetPOsAddTbName(fromPosBill);
}

Sql TBC_bill::GetBillDetCustomFields(bool fromPosBill) const
{
    return BillDetCustomField->QueryFieldsOf(GetBillDetTb(fromPosBill));
}

void TBC_bill::ClearProgress()
{
    FCallbacks.ShowProgress = {};
    FCallbacks.IncProgress = {};
    FCallbacks.CloseProgress = {};
}

void TBC_bill::FireBillEvent(TDc_bill_detail* line, int id) const
{
    if (!line || (line->FEnabelEvent && bill_detailsList->EnabelEvent))
        DoBillEvent(line, id);
}

void TBC_bill::DoBillEvent(void* sender, int id) const
{
    if (FEnabelEvent && FCallbacks.BillEvent)
        FCallbacks.BillEvent(sender, id);
}

void TBC_bill::ShowErrorMsg(const QString& message) const
{
    if (FCallbacks.ErrorMsg)
        Connection().AfterCommit([show = FCallbacks.ErrorMsg, message] { show(message); });
}

bool TBC_bill::DialogMsg(const QString& question, bool defaultResult) const
{
    return FCallbacks.DialogMsg ? FCallbacks.DialogMsg(question, defaultResult) : defaultResult;
}

void TBC_bill::ShowProgress(const QString& text, int totalParts) const
{
    if (FCallbacks.ShowProgress)
        FCallbacks.ShowProgress(text, totalParts);
}

void TBC_bill::IncProgress(bool closeOnComplete) const
{
    if (FCallbacks.IncProgress)
        FCallbacks.IncProgress(closeOnComplete);
}

void TBC_bill::CloseProgress() const
{
    if (FCallbacks.CloseProgress)
        FCallbacks.CloseProgress();
}

bool TBC_bill::ShowException(const QString& message, int code, std::any subject) const
{
    if (EnavelExceptions)
        FSession.Refuse(code, message, std::move(subject));
    return false;
}

void TBC_bill::RequireAsOpened(Meant meant) const
{
    if ((LockOnEdit || FUnconfirmedStamps.Any()) && bill_id != 0)
        RequireUnchanged(FSession, BillStampsOf(UsePos_bill()), bill_id, FOpenedStamp, FUnconfirmedStamps, meant);
}

void TBC_bill::SetEditMode(bool editing)
{
    if (editing == FEditMode)
        return;
    if (LockOnEdit)
        FSession.EditingList->Hold(LockedRecord::Bill, bill_uuid, this, editing);
    FEditMode = editing;
}

QString TBC_bill::AsTyped() const
{
    // A figure as it would be stored: what is lost is what the database would have kept.
    const auto kept = [](Extended value) { return StoredFloatToStr(value); };
    QJsonArray lines;
    for (const auto& line : *bill_detailsList)
        lines << QJsonArray{line->Material_ID,
                            kept(line->Amount()),
                            line->Unit_ID(),
                            line->CalcUt_id(),
                            kept(line->Price()),
                            kept(line->Mat_Gift()),
                            kept(line->MatDiscount()),
                            kept(line->bd_dicountper()),
                            kept(line->MatDiscount2()),
                            kept(line->bd_dicountper2()),
                            kept(line->MatAdd()),
                            line->Acc_Notes(),
                            line->m_sn(),
                            line->Expire_Date().Days(),
                            PackSections(line->Sections()),
                            line->Colorid(),
                            line->Sizeid(),
                            line->Sourceid(),
                            line->Percentid(),
                            kept(line->m_length()),
                            kept(line->m_width()),
                            kept(line->m_height()),
                            kept(line->m_count())};
    QJsonArray origins;
    for (int index = 0; index < BillOriginList->Count(); ++index)
        origins << BillOriginList->GetBillorigin(index);
    // The bill's own figures, not those that follow from its lines: of the discount and the addition what was typed,
    // without the offer on the total and the table's charges that they carry beside. The value is what is booked; the
    // editor adds the percent as it shows it.
    const QJsonArray header{Bill_Type_ID(),
                            Client_ID(),
                            ClientAccId(),
                            Movement_Date().Days(),
                            Bill_CheckTime().Days(),
                            pay_type(),
                            kept(Payment_Val()),
                            cur_id(),
                            kept(Cur_Equal()),
                            StorId(),
                            ToStorId(),
                            bill_tobrid(),
                            Del_id(),
                            Operation_Kind(),
                            bill_vatstat(),
                            kept(RoundExt(FBillDiscount - FGroupOfferTotalDisacount)),
                            kept(RoundExt(FBillAdd - ChargesInAddition()))};
    const QJsonObject typed{{"header", header}, {"lines", lines}, {"origins", origins}};
    return QString::fromUtf8(QJsonDocument(typed).toJson(QJsonDocument::Compact));
}

CalcBracket::~CalcBracket() noexcept(false)
{
    FBill.EnableCalcBill();
    try {
        FBill.CalcBill();
    } catch (...) {
        if (std::uncaught_exceptions() == FExceptions)
            throw;
    }
}
