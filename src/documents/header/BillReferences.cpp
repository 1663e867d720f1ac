// The bills that a bill is made from and those made from it, and the state of a stored bill.
#include "documents/header/BillParts.h"
#include "documents/queries/FindReferenceQuery.h"
#include "server/sync/Ptp.h"

namespace {

void AppendSubBills(QList<SubBill>& bills, const TQuery& rows)
{
    for (const Row& row : rows)
        bills << SubBill{row["Bill_ID"].As<int>(), row["bill_tid"].As<qint64>(), row["BType_Name"].As<QString>()};
}

}  // namespace

bool TBC_bill::LoadRef(IntArray references, IntArray& keptBills, const ReferenceLoading& loading)
{
    if (BillOriginList->CheckIfOriginMatchList(references))
        return false;
    // The lines keep their origins' prices as they stand, and the bill has one insurer: bills in two currencies, or
    // of two insurers' covers, cannot be taken as one.
    switch (OriginsApart(references, loading.ALoadFromPOsBill)) {
    case OriginsDiffer::Currency:
        FSession.Refuse(1389, 7306_tag);
    case OriginsDiffer::Cover:
        FSession.Refuse(1390, 7307_tag);
    case OriginsDiffer::None:
        break;
    }
    BillOriginList->clearOrgins();
    for (int id : references)
        BillOriginList->Add(id);
    const bool hasOrigins = BillOriginList->Count() > 0;
    if (loading.ALoadFromPOsBill)
        Bill_Orgin = hasOrigins ? BillOrigin::PosBill : BillOrigin::None;
    if (!hasOrigins)
        return true;

    if (loading.ALoadRefBill)
        LoadBill(0, {.JustReload = true,
                     .FillForRefrence = true,
                     .FillBillDetails = loading.AClearBillDetails,
                     .AClearBillDetail = loading.AClearBillDetails,
                     .FillFromPOsBill = loading.ALoadFromPOsBill});
    if (CorrectExpirDate)
        CorrectExpdate();
    OriginAdjustments whole = KeepOriginAdjustments();
    CheckReturnedAmmounts(keptBills, {.JustForCheck = loading.JustCheckRef,
                                      .withmsg = false,
                                      .CheckForRef = true,
                                      .AGetAllOrginBills = loading.AGetAllOrginBills});
    if (loading.ALoadRefBill && !loading.JustCheckRef) {
        if (loading.AClearBillDetails && BillOriginList->Count() == 1)
            whole.Taken = TakenOfOrigin(whole);
        // Loaded with all their lines, each origin holds what the bills made from it before left of them.
        for (OriginPart& part : whole.Parts)
            if (loading.AClearBillDetails)
                part.Taken = RoundExt(part.Base - LinesBaseOf(part.Uuid));
        TakeShareOfOrigins(whole);
    }
    return true;
}

TBC_bill::OriginsDiffer TBC_bill::OriginsApart(const IntArray& references, bool fromPointOfSale) const
{
    if (references.size() < 2)
        return OriginsDiffer::None;
    const TQuery kinds = Connection().Query(
        Sql(R"(select count(distinct Cur_Id), count(distinct ifnull(bill_inscomp_id, 0), ifnull(bill_insclass_id, 0))
               from {}
               where Bill_ID in {})",
            GetBillTb(fromPointOfSale), IdList(references)));
    if (kinds[0].AsInteger() > 1)
        return OriginsDiffer::Currency;
    if (bill_type->BType_ThereIsINsurance && kinds[1].AsInteger() > 1)
        return OriginsDiffer::Cover;
    return OriginsDiffer::None;
}

void TBC_bill::LoadReturn(int billId)
{
    Clear();
    BillOriginList->Add(billId);
    LoadBill(billId, {.JustReload = true});
    OriginAdjustments whole = KeepOriginAdjustments();
    IntArray drawnOn;
    CheckReturnedAmmounts(drawnOn,
                          {.JustForCheck = false, .withmsg = false, .CheckForRef = false, .AGetAllOrginBills = false});
    whole.Taken = TakenOfOrigin(whole);
    TakeShareOfOrigins(whole);
}

// Loaded with all its origin's lines, the bill holds what is left of them: the bills made from it before took the rest.
Extended TBC_bill::TakenOfOrigin(const OriginAdjustments& whole) const
{
    return RoundExt(whole.Base - AdjustmentBase());
}

TBC_bill::OriginAdjustments TBC_bill::KeepOriginAdjustments() const
{
    OriginAdjustments whole{
        .Base = AdjustmentBase(), .Discount = FBillDiscount, .Addition = FBillAdd, .StoredPercents = FStoredPercents};
    whole.Parts = FLoadedOrigins;
    for (OriginPart& part : whole.Parts)
        part.Base = LinesBaseOf(part.Uuid);
    return whole;
}

// What a line gives the base of the bill's percents: its price, and where the prices include the VAT, less its own
// discount and with its own addition.
Extended TBC_bill::LineBase(const TDc_bill_detail& line) const
{
    if (line.Material_ID == 0 || line.TotalPrice() == 0)
        return 0;
    if (!bill_type->btype_usettc)
        return line.TotalPrice();
    return line.TotalPrice() - line.MatDiscount() - (Options().EnableBillDbDiscount ? line.MatDiscount2() : 0) +
           line.MatAdd();
}

// The base of the lines taken from that origin.
Extended TBC_bill::LinesBaseOf(const QString& origin) const
{
    Extended base = 0;
    for (const auto& line : *bill_detailsList)
        if (line->bd_Ref_uuid() == origin)
            base += LineBase(*line);
    return Round(base);
}

bool TBC_bill::FindMaterialRefList()
{
    if (BillOriginList->Count() > 0)
        return false;
    QList<WantedLine> wanted;
    for (const auto& line : *bill_detailsList)
        wanted << WantedLine{line->Material_ID, line->m_sn(), line->Spec()};
    const ReportRows found =
        GetFindRefReport(FSession, {.BillTypes = bill_type->RefBillTypes(),
                                    .BranchId = Fbill_brid,
                                    .RefState = ReferenceState::Open,
                                    .Lines = wanted,
                                    .OriginBills = bill_id != 0 ? BillOriginList->BillOldOriginList : IdList(),
                                    .OneRowPerBill = false});
    IdList candidates;
    for (const Row& row : found.Main)
        if (candidates.isEmpty() || bill_type->BType_refmultiref)
            candidates.Add(row["Bill_ID"].As<int>());

    IntArray kept;
    if (!LoadRef(candidates, kept, {.AClearBillDetails = false, .JustCheckRef = true, .AGetAllOrginBills = true}))
        return false;
    if (candidates.size() > 1 && kept.size() != candidates.size())
        LoadRef(kept, kept, {.AClearBillDetails = false, .JustCheckRef = true});
    return true;
}

bool TBC_bill::MatchWithOrgin() const
{
    return Bill_Orgin != BillOrigin::Reservation && Bill_Orgin != BillOrigin::DiscountBill &&
           BillOriginList->Count() > 0 && (bill_type->WorkasResturn || bill_type->BType_checkref);
}

SubBills TBC_bill::GetSubBillsList() const
{
    SubBills result;
    if (bill_type->btype_usestockres || bill_type->BType_workasdiscountbill || bill_type->BType_exchange)
        AppendSubBills(
            result.Bills,
            Connection().Query(Sql(
                R"(select Bill_ID, bill_tid, {} as BType_Name from {} join bill_type on Bill_Type_ID = BType_ID
                              where Bill_Orgin in {} and Bill_OrginId = {} order by Bill_ID)",
                FSession.NameColumn("BType_Name", "BType_EName"), GetBillTb(),
                IdList{BillOrigin::Reservation, BillOrigin::DiscountBill, BillOrigin::ExchangeHalf}, bill_id)));
    const TQuery referring =
        FSession.StorFunctions->GetSubBillList(bill_id, GetBillTb(), BillOriginList->GetRefTableName());
    result.HaveBrBill = !referring.IsEmpty();
    AppendSubBills(result.Bills, referring);
    return result;
}

IdList TBC_bill::getstorBillId() const
{
    const auto reservationOf = [this](int id, int fallback) {
        return Connection().RunSelect(Sql("select Bill_ID from {} where Bill_Orgin = {} and Bill_OrginId = {}",
                                          GetBillTb(), BillOrigin::Reservation, id),
                                      fallback);
    };
    IdList bills;
    if (bill_id != 0)
        bills << (bill_type->btype_usestockres ? reservationOf(bill_id, bill_id) : bill_id);
    if (BillOriginList->Count() > 0)
        if (const int reservation = reservationOf(BillOriginList->GetBillorigin(0), 0))
            bills << reservation;
    return bills;
}

int TBC_bill::GetBillBondId(int billId) const
{
    return Connection().RunSelect(Sql("select Bill_Bonds_ID from {} where Bill_ID = {}", GetBillTb(), billId), 0);
}

BillPaymentStatus TBC_bill::GetBillStat(Tu_session& session, int billId, bool includeAutoLinkedRecords)
{
    const TQuery bill = session.Connection->Query(Sql(
        R"(select bill.total - bill_insval as total, Payment_Val, Pay_Type,
                  ifnull(abs(sum(round(br_value * br_Cur_equal / if(br_Cur_id = bill.Cur_Id, br_Cur_equal, currency.Cur_Equal),
                                       {}))), 0) as settled,
                  max(if(br_fbn_id = Bill_Bonds_ID, br_sbn_id, br_fbn_id)) as lastbn
           from bill join currency on currency.Cur_id = bill.Cur_Id
                left join bond_relations on (br_fbn_id = Bill_Bonds_ID or br_sbn_id = Bill_Bonds_ID) and Bill_Bonds_ID > 0 {}
           where Bill_ID = {} group by Bill_ID)",
        session.Functions->GetRoundPriceDigits(), SqlIf(!includeAutoLinkedRecords, "and br_autorec = 'N'"), billId));
    if (bill.IsEmpty())
        return {};

    const Extended total = bill["total"].AsFloat(), settled = bill["settled"].AsFloat();
    const Extended paid = bill["Pay_Type"].As<bool>() ? total : settled + bill["Payment_Val"].AsFloat();
    return {.IsPaid = session.Functions->RoundVal(total - paid) <= 0,
            .TotalPymentVal = session.Functions->RoundValExt(paid),
            .IsTherePayment = settled != 0,
            .LastPaymentId = settled != 0 ? bill["lastbn"].As<int>() : 0};
}

bool TBC_bill::GetBillStat(bool includeAutoLinkedRecords)
{
    const BillPaymentStatus status = GetBillStat(FSession, bill_id, includeAutoLinkedRecords);
    FtotalPymentVal = status.TotalPymentVal;
    IsTherePayment = status.IsTherePayment;
    LastPaymentBnId = status.LastPaymentId;
    return status.IsPaid;
}

void TBC_bill::ChangeBillRefStatus(Tu_session& session, int billId, int status)
{
    BooksTransaction transaction(*session.Connection);
    session.Connection->Execute(Sql("update bill set bill_status = {} where Bill_ID = {}", status, billId));
    session.Ptp->insup_transactions_log({ChangeOrigin::Bill, Myedit, billId, session.StorFunctions->GetBillUUid(billId),
                                         session.StorFunctions->GetBillBillTypeId(billId)});
    transaction.Commit();
}

void TBC_bill::IncBillPrintedCount(Tu_session& session, int billId, int count, const Sql& bills)
{
    if (billId != 0)
        session.Connection->Execute(
            Sql("update {} set bill_printcount = bill_printcount + {} where Bill_ID = {}", bills, count, billId));
}
