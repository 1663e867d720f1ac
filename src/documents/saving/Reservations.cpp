// What an order has not delivered yet is held back by a transfer to a reservation store. That transfer is written anew
// whenever the order or one of its deliveries changes.
#include "core/QorvanGlobalProcs.h"
#include "documents/finder/MaterialFinder.h"
#include "documents/header/BillParts.h"
#include "documents/queries/ReferenceQuery.h"
#include "documents/saving/SystemBills.h"

#include <map>

namespace {

class Reservation
{
public:
    Reservation(const TBC_bill& source, int origin, int originId)
        : FSource(source), FOrigin(origin), FOriginId(originId), FStored(FindSystemBill(source, origin, originId)),
          FMaterials(source.Session())
    {
    }

    // The stored reservation without its lines, or a new one.
    TBC_bill& Open(int typeId)
    {
        FBill = NewSystemBill(FSource, typeId);
        FBill->LinesOfEveryStore = true;
        if (FStored != 0)
            FBill->LoadBill(FStored, {.FillBillDetails = false});
        return *FBill;
    }

    void SetClientAndDate(int client, int clientLink, DateTime date)
    {
        FBill->SetClient(client, clientLink, {.CheckCLientValidation = false});
        FBill->SetMovement_Date(date);
        FBill->Create_Time = date;
    }

    // False, with the message, when the goods would stay where they are.
    bool SetStores(int from, int to, Tag sameStores)
    {
        FBill->SetToStorId(to);
        if (from != 0)
            FBill->SetStorId(from);
        if (FBill->StorId() == to)
            FSource.ShowErrorMsg(FSource.Session().Text(sameStores));
        return FBill->StorId() != to;
    }

    // With the columns that the rows of orders and of bills share.
    TBillMat& Add(const Row& row, int unit, Extended amount, Extended price)
    {
        TBillMat& material = FMaterials.Add();
        material.Material_ID = row["mid1"].AsInteger();
        material.FUnit_ID = unit;
        material.Mat_WantedAmt = amount;
        material.FPrice = price;
        material.Fm_length = row["m_length"].AsFloat();
        material.Fm_width = row["m_width"].AsFloat();
        material.Fm_height = row["m_height"].AsFloat();
        material.Fm_count = row["m_count"].AsFloat();
        material.FMat_serviceId = row["Matserv_id"].AsInteger();
        material.FCalcUt_id = row["CalcUt_id"].AsInteger();
        for (int section = 1; section <= 6; ++section)
            material.FMat_col[section - 1] = row["Mat_Col" + QString::number(section)].AsString();
        return material;
    }

    // Without materials there is no reservation.
    void Store()
    {
        if (FMaterials.Count() == 0)
            return FSource.DeleteBillById(FStored);
        TFindBillMatList(*FBill, {.FillItemsDefaluts = false}).LoadFromBillMatList(FMaterials);
        KeepTimesOfStoredLines();
        SaveSystemBill(*FBill, FOrigin, FOriginId);
    }

private:
    // The reservation is written anew from what is left to deliver; a line that it held before keeps the times it was
    // made and delivered at, so that a save that changes nothing moves nothing in it either.
    void KeepTimesOfStoredLines()
    {
        if (FStored == 0)
            return;
        const auto kindOf = [](auto... values) { return QStringList{QString::number(values)...}; };
        std::multimap<QStringList, std::pair<DateTime, DateTime>> stored;
        for (const Row& row : FSource.Connection().Query(Sql(R"(select Process_Material_ID, Is_Process = 'Y' as process,
                       Unit_ID, if(Store_From_ID = 0, Store_To_ID, Store_From_ID) as store, bd_delvstor, bd_colorid,
                       bd_sizeid, bd_Sourceid, bd_percentid, m_sn, Bill_CreateTime, Bill_DelivTime
                from bill_detail where Bill_ID = {} order by Bill_Detail_ID)",
                                                             FStored))) {
            QStringList kind =
                kindOf(row["Process_Material_ID"].AsInteger(), row["process"].AsInteger(), row["Unit_ID"].AsInteger(),
                       row["store"].AsInteger(), row["bd_delvstor"].AsInteger(), row["bd_colorid"].AsInteger(),
                       row["bd_sizeid"].AsInteger(), row["bd_Sourceid"].AsInteger(), row["bd_percentid"].AsInteger());
            kind << row["m_sn"].AsString();
            stored.emplace(kind, std::pair(row["Bill_CreateTime"].AsDateTime(), row["Bill_DelivTime"].AsDateTime()));
        }
        for (int index = 0; index < FBill->bill_detailsList->Count(); ++index) {
            TDc_bill_detail& line = FBill->bill_detailsList->GetItem(index);
            QStringList kind =
                kindOf(line.Material_ID, int(line.Is_Process), line.Unit_ID(), line.Stor_Id(), line.bd_delvstor,
                       line.Colorid(), line.Sizeid(), line.Sourceid(), line.Percentid());
            kind << line.m_sn();
            if (const auto found = stored.find(kind); found != stored.end()) {
                std::tie(line.Bill_CreateTime, line.Bill_DelivTime) = found->second;
                stored.erase(found);
            }
        }
    }

    const TBC_bill& FSource;
    const int FOrigin;
    const int FOriginId;
    const int FStored;
    std::unique_ptr<TBC_bill> FBill;
    TBillMatList FMaterials;
};

void ReserveOrder(Reservation& reservation, Tu_session& session, int orderId, const Row& type)
{
    TQuery lines = session.Connection->CreateQuery();
    if (session.StorFunctions->CheckIsOrderISClosed(orderId, &lines))
        return;
    const int target = type["or_resstorid"].AsInteger(), ownStore = lines["or_storageid"].AsInteger();
    reservation.Open(type["or_resbilltypeid"].AsInteger());
    reservation.SetClientAndDate(lines["Client_ID"].AsInteger(), lines["Client_accid"].AsInteger(),
                                 lines["Movement_Date"].AsDateTime());
    if (!reservation.SetStores(ownStore != target ? ownStore : 0, target, 4689_tag))
        return;

    for (const Row& line : lines) {
        const int unit = line["Unit_ID"].AsInteger();
        const Extended amount =
            RoundToDigits(line["subMat"].AsFloat() / SafeDivisor(session.StorFunctions->GetUtEqual(unit)), -3);
        if (amount <= 0)
            continue;
        TBillMat& material =
            reservation.Add(line, unit, amount, session.Functions->RoundCount(line["Price"].AsFloat()));
        material.FMatAdd = line["MatAdd"].AsFloat();
        material.FMatDiscount = line["MatDiscount"].AsFloat();
        material.FRefId = line["RefId"].AsString();
    }
}

void ReserveLine(Reservation& reservation, const TBC_bill& bill, const Row& line, bool issues)
{
    const TBc_Functions& functions = *bill.Session().Functions;
    const Extended factor = SafeDivisor(line["orginUtEqual"].AsFloat());
    const Extended amount = functions.RoundCount(line["subMat"].AsFloat() / factor);
    if (amount <= 0)
        return;
    TBillMat& material = reservation.Add(line, line["orginUtid"].AsInteger(), amount,
                                         functions.RoundCount(line["orgincost"].AsFloat() * factor));
    (issues ? material.FStor_Id : material.bd_delvstor) = line["line_delvstor"].AsInteger();
    material.FColorid = line["bd_colorid"].AsInteger();
    material.FSizeid = line["bd_sizeid"].AsInteger();
    material.FSourceid = line["bd_Sourceid"].AsInteger();
    material.FPercentid = line["bd_percentid"].AsInteger();
    material.FStatistics_Amount = std::max(line["subStatistics_Amount"].AsFloat(), 0.0L);
    material.FRefId = line["orginRefId"].AsString();
    material.FExpire_Date = line["expd"].AsDateTime();
    material.Fm_sn = line["m_sn"].AsString();
    if (bill.bill_type->BType_refloadcc)
        material.Fbd_ccid = line["CC_Id"].AsInteger();
}

void ReserveBill(Reservation& reservation, Tu_session& session, const ReservationUpdate& update, const Row& type)
{
    const TQuery lines = GetRefReportSql(session, {.OrgBillId = update.ABill_Id,
                                                   .ShowUnused = true,
                                                   .MatchSpec = true,
                                                   .MatchDelvStore = !update.AGeneratedBillUseReservation,
                                                   .KindsApart = true,
                                                   .StoresOfOwnLines = type["BType_Has_Store"].AsBoolean(),
                                                   .WithCosts = true,
                                                   .WithUnits = true,
                                                   .WithCurrencies = true,
                                                   .WithOrgClient = true,
                                                   .WithRefIds = true,
                                                   .WithBranches = true,
                                                   .WithDelvStore = true,
                                                   .WithCostCentre = true,
                                                   .WithStatistics = true,
                                                   .WithCustomFields = true});
    if (lines.IsEmpty())
        return;
    TBC_bill& bill = reservation.Open(type["btype_stockresbtypeid"].AsInteger());
    bill.Setbill_brid(lines["orginbill_brid"].AsInteger());
    reservation.SetClientAndDate(lines["orginclientid"].AsInteger(), lines["orginClient_AccId"].AsInteger(),
                                 lines["Movement_Date"].AsDateTime());
    bill.Setcur_id(lines["orginCurId"].AsInteger());
    bill.SetCur_Equal(lines["orginCurEqual"].AsFloat());
    bill.SetNotes(lines["Notes"].AsString());
    bill.SetR_ID(lines["R_ID"].AsString());
    bill.BillCustomField->FillCustomFieldsArrayFrmQry(bill.BillCustomFieldsVal, lines, true);
    if (!reservation.SetStores(type["btype_stockresfrmstor"].AsInteger(), type["btype_stockrestostor"].AsInteger(),
                               4704_tag))
        return;
    for (const Row& line : lines)
        ReserveLine(reservation, bill, line, type["BType_iO"].AsInteger() == BillDirection::Out);
}

}  // namespace

void TBC_bill::CheckOrderReversation(int orderId, int orderTypeId, bool forDelete) const
{
    if (FUsePos_bill)
        return;
    BooksTransaction transaction(Connection());
    Reservation reservation(*this, BillOrigin::OrderReservation, orderId);
    const TQuery type = Connection().Query(Sql(R"(select or_resstorid, or_resbilltypeid
               from or_type
               where Ortype_Id = coalesce({}, (select Order_Type from cust_or where Or_ID = {}))
                 and or_useres = 'Y' and or_resstorid != 0 and or_resbilltypeid != 0 and Ortype_IO != -1)",
                                               NullIfZero(orderTypeId), orderId));
    if (!forDelete && !type.IsEmpty())
        ReserveOrder(reservation, FSession, orderId, type);
    reservation.Store();
    transaction.Commit();
}

void TBC_bill::CheckBillReversation(const ReservationUpdate& update) const
{
    if (FUsePos_bill)
        return;
    BooksTransaction transaction(Connection());
    Reservation reservation(*this, BillOrigin::Reservation, update.ABill_Id);
    const TQuery type =
        Connection().Query(Sql(R"(select btype_stockresbtypeid, btype_stockresfrmstor, btype_stockrestostor, BType_iO,
                      BType_Has_Store
               from bill_type
               where BType_ID = coalesce({}, (select Bill_Type_ID from bill where Bill_ID = {}))
                 and btype_usestockres = 'Y' and btype_stockresbtypeid != 0 and btype_stockresfrmstor != 0
                 and (BType_iO != 0 or btype_stockrestostor != 0))",
                               NullIfZero(update.ABilltypeid), update.ABill_Id));
    if (!update.AFordelete && !type.IsEmpty())
        ReserveBill(reservation, FSession, update, type);
    reservation.Store();
    transaction.Commit();
}
