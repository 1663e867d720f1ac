// Making, copying and comparing lines.
#include "documents/lines/LineContext.h"
#include "session/records/CustomFields.h"

namespace {

qint64 NextObjectId()
{
    static qint64 last = 0;
    return ++last;
}

// Derived figures differ in their last digits, and after a round trip through the database.
bool Same(Extended first, Extended second)
{
    return std::abs(first - second) < 1e-9L;
}

bool HasDeliveryTime(const TDc_bill_detail& line)
{
    return line.Bill_DelivTime.Year() >= 1991;
}

}  // namespace

TDc_bill_detail::TDc_bill_detail(Tu_session& session, TDc_bill_detailsList* list, TBC_bill& bill)
    : TDC_CustomBillDetails(session, bill.MatCustomField.get()), ProcessDetails(session, bill), SnList(session, bill),
      FBill(bill), FParentList(list), FObjectId(NextObjectId())
{
    Clear();
}

TDc_bill_detail::~TDc_bill_detail() = default;

void TDc_bill_detail::Clear()
{
    ProcessDetails.Clear();
    SnList.Clear();
    ProcessAccounts.clear();
    ResetCreateData();
    Is_Active = true;
    Is_Process = FHaveExpiraionError = FMG_IsGiftItem = FMG_IsGroupItem = false;
    User_ID = Process_Id = per_level = ProcessDetType = FMG_ID = 0;
    FAmount = FMat_Gift = ProcessDetAmount = FNetPrice = FTotalPrice = 0;
    Fcostprice = FDelCostPrice = costBuyprice = continuousinv_price = Fbd_buynewval = Delper = 0;
    Fbd_vatper = Fbd_vatval = FVatFixedVal = 0;
    Fbd_Ref_uuid = mat_col = WarningMsg = FMatServiceName = FCCName = ModifiersNote = QString();
    SelectQuestionArr.clear();
    ModifiersArr.clear();
    FBill.BillDetCustomField->SetCustomFieldsDefaluts(BdDetailsFieldsVal);
    TDC_CustomBillDetails::Clear();
}

void TDc_bill_detail::ResetCreateData()
{
    Create_Date = Bill_CreateTime = Bill_DelivTime = Now();
    Bill_Detail_ID = 0;
    OldAmount = 0;
    for (const auto& component : ProcessDetails)
        component->ResetCreateData();
}

void TDc_bill_detail::Assgin(const TDc_bill_detail& from, const TOnAssginBdetPro& onAssign)
{
    TDC_CustomBillDetails::Assgin(from);
    const auto copy = [&](auto... members) { ((this->*members = from.*members), ...); };
    using Line = TDc_bill_detail;
    copy(&Line::Store_From_ID, &Line::Store_To_ID, &Line::User_ID, &Line::Is_Active, &Line::per_level);
    copy(&Line::Create_Date, &Line::Bill_CreateTime, &Line::Bill_DelivTime, &Line::Fbd_Ref_uuid, &Line::mat_col);
    copy(&Line::FAmount, &Line::FMat_Gift, &Line::FNetPrice, &Line::FTotalPrice, &Line::Fbd_buynewval);
    copy(&Line::Fcostprice, &Line::FDelCostPrice, &Line::costBuyprice, &Line::continuousinv_price, &Line::Delper);
    copy(&Line::Fbd_vatper, &Line::FVatFixedVal, &Line::FMatServiceName, &Line::FCCName);
    copy(&Line::Is_Process, &Line::Process_Id, &Line::ProcessParent, &Line::ProcessDetType);
    copy(&Line::SelectQuestionArr, &Line::ModifiersArr, &Line::ModifiersNote, &Line::ProcessDetAmount);
    copy(&Line::FMG_ID, &Line::FISGroup, &Line::FMG_IsGiftItem, &Line::FMG_IsGroupItem);
    copy(&Line::FHaveGroupOffer, &Line::FOrginalDIscount, &Line::FOfferGift);
    DoSetbd_sellprice(from.Fbd_sellprice);

    ProcessDetails.Clear();
    for (const auto& source : from.ProcessDetails) {
        auto component = ProcessDetails.CreateBillDetail();
        component->Assgin(*source, onAssign);
        AddProcessDetail(std::move(component)).ProcessDetAmount = source->ProcessDetAmount;
    }
    if (onAssign)
        onAssign(from, *this);
    ProcessAccounts = from.ProcessAccounts;
}

void TDc_bill_detail::SetBDval(const StoredBillLine& stored)
{
    CalcBracket bracket(FBill);
    Bill_Detail_ID = stored.Bill_Detail_ID;
    User_ID = stored.User_ID;
    Is_Active = stored.Is_Active;
    per_level = stored.per_level;
    Create_Date = stored.Create_Date;
    Bill_CreateTime = stored.Bill_CreateTime;
    Bill_DelivTime = stored.Bill_DelivTime;
    FAcc_Notes = stored.Acc_Notes;
    FRefId = stored.RefId;
    Fbd_ccid = stored.bd_ccid;
    Fbd_pofferid = stored.bd_pofferid;

    Material_ID = stored.Process_Material_ID;
    Is_Process = stored.Is_Process;
    Process_Id = stored.Process_Id;
    FMat_serviceId = stored.Matserv_id;
    FExpire_Date = stored.Expire_Date;
    Fm_sn = stored.m_sn;
    mat_col = stored.mat_col;
    FColorid = stored.bd_colorid;
    FSizeid = stored.bd_sizeid;
    FSourceid = stored.bd_Sourceid;
    FPercentid = stored.bd_percentid;
    Store_From_ID = stored.Store_From_ID;
    Store_To_ID = stored.Store_To_ID;
    bd_delvstor = stored.bd_delvstor;
    bd_delvtostor = stored.bd_delvtostor;

    FUnit_ID = stored.Unit_ID;
    FUt_Equal = stored.ut_equal;
    FCalcUt_id = stored.CalcUt_id;
    FAmount = stored.Amount;
    FMat_Gift = stored.Mat_Gift;
    FStatistics_Amount = stored.Statistics_Amount;
    Fm_length = stored.m_length;
    Fm_width = stored.m_width;
    Fm_height = stored.m_height;
    Fm_count = stored.m_count;

    FPrice = stored.Price;
    Fcostprice = stored.costprice;
    costBuyprice = stored.costBuyprice;
    continuousinv_price = stored.continuousinv_price;
    Fbd_buynewval = stored.bd_buynewval;
    Fbd_vatper = stored.bd_vatper;
    Setbd_vatval(stored.bd_vatval);
    Fbd_insurper = stored.bd_insurper;
    Fbd_insurval = stored.bd_insurval;
    DoSetbd_sellprice(stored.bd_sellprice);

    // The percentages lead. Where none was stored, as for the addition, the value gives it.
    const auto percent = [](Extended storedPercent, Extended base, Extended value) {
        return storedPercent != 0 || base == 0 ? storedPercent : PercentOf(base, value);
    };
    const Extended total = UnitAmount() * FPrice;
    FMatDiscount = stored.MatDiscount;
    Fbd_dicountper = percent(stored.bd_dicountper, total, FMatDiscount);
    FMatDiscount2 = stored.MatDiscount2;
    Fbd_dicountper2 = percent(stored.bd_dicountper2, total - FMatDiscount, FMatDiscount2);
    FMatAdd = stored.MatAdd;
    FMatAddPer = percent(0, total, FMatAdd);
    CalcTotalPrice();
}

TDc_bill_detail* TDc_bill_detail::duplicate(bool executeAddEvent)
{
    if (!FParentList)
        return nullptr;
    CalcBracket bracket(FBill);
    auto copy = FParentList->CreateBillDetail();
    copy->Assgin(*this);
    return &FParentList->Add(std::move(copy), executeAddEvent, this);
}

bool TDc_bill_detail::Compare(const TDc_bill_detail& other) const
{
    const auto equal = [&](auto... members) { return ((this->*members == other.*members) && ...); };
    const auto same = [&](auto... members) { return (Same(this->*members, other.*members) && ...); };
    using Line = TDc_bill_detail;
    return equal(&Line::Material_ID, &Line::FUnit_ID, &Line::FCalcUt_id, &Line::FMat_serviceId, &Line::Fbd_pofferid) &&
           equal(&Line::FMat_col, &Line::FExpire_Date, &Line::Fm_sn, &Line::Fbd_ccid, &Line::BdDetailsFieldsVal) &&
           equal(&Line::FRefId, &Line::FAcc_Notes, &Line::Fbd_Ref_uuid, &Line::bd_delvstor, &Line::bd_delvtostor) &&
           same(&Line::FPrice, &Line::Fbd_dicountper, &Line::FMatAddPer, &Line::Fbd_insurper) &&
           same(&Line::FVatFixedVal, &Line::Fbd_vatper, &Line::Fbd_buynewval, &Line::Fbd_sellprice) &&
           same(&Line::Fm_length, &Line::Fm_width, &Line::Fm_height, &Line::Fm_count) &&
           // A merged line has one second discount, so lines that differ in it would change the bill's total.
           same(&Line::Fbd_dicountper2) && Spec() == other.Spec() && Stor_Id() == other.Stor_Id() &&
           ToStor_Id() == other.ToStor_Id() && ProcessDetails.Count() == other.ProcessDetails.Count() &&
           SnList.Count() == 0 && other.SnList.Count() == 0 && HasDeliveryTime(*this) == HasDeliveryTime(other);
}

int TDc_bill_detail::ItemIndex() const
{
    return FParentList ? FParentList->IndexOf(this) : -1;
}

int TDc_bill_detail::cc_id() const
{
    return Fbd_ccid != 0 ? Fbd_ccid : FBill.CC_ID();
}

Extended TDc_bill_detail::CostCalcMeasure() const
{
    switch (Type().BType_calccosttype) {
    case 1:
        return UnitTotalAmount();
    case 2:
        return Fm_length;
    case 3:
        return Fm_width;
    case 4:
        return Fm_height;
    case 5:
        return Fm_count;
    default:
        return 0;
    }
}

StockKey TDc_bill_detail::Key() const
{
    return {Material_ID, Stor_Id(), FMat_col, Spec(), Fm_sn, cc_id(), FBill.bill_brid()};
}

PriceBasis TDc_bill_detail::Basis() const
{
    return {FUnit_ID, FBill.cur_id(), FBill.Cur_Equal(), SafeDivisor(FUt_Equal)};
}

Extended TDc_bill_detail::InUnits(Extended baseAmount) const
{
    return baseAmount == 0 ? 0 : Functions().RoundValExt(baseAmount / SafeDivisor(FUt_Equal));
}

Extended TDc_bill_detail::InBaseUnits(Extended unitAmount) const
{
    return Functions().RoundValExt(unitAmount * SafeDivisor(FUt_Equal));
}

Extended TDc_bill_detail::PerUnit(Extended value) const
{
    return value == 0 ? 0 : value / SafeDivisor(UnitAmount());
}

void TDc_bill_detail::Fire(int event)
{
    FBill.FireBillEvent(this, event);
}

const TBC_Options& TDc_bill_detail::Options() const
{
    return *Session().Options;
}

const TBc_Functions& TDc_bill_detail::Functions() const
{
    return *Session().Functions;
}

const TBc_StorFunctions& TDc_bill_detail::Stock() const
{
    return *Session().StorFunctions;
}

const TDC_bill_type& TDc_bill_detail::Type() const
{
    return *FBill.bill_type;
}

bool TDc_bill_detail::IsOutBill() const
{
    return Type().IsOutBill();
}
