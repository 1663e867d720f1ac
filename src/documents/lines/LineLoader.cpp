// Reads the lines of a stored bill, to open it or to take them over into another.
#include "catalogue/stock/StockSqlText.h"
#include "core/sql/Fields.h"
#include "documents/header/BillClient.h"
#include "documents/lines/LineContext.h"
#include "documents/lines/MaterialRow.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/records/CustomFields.h"

namespace {

constexpr auto StoredFields = std::tuple{
    Field{"Bill_Detail_ID", &StoredBillLine::Bill_Detail_ID},
    Field{"Process_Material_ID", &StoredBillLine::Process_Material_ID},
    Field{"User_ID", &StoredBillLine::User_ID},
    Field{"Is_Active", &StoredBillLine::Is_Active},
    Field{"Create_Date", &StoredBillLine::Create_Date},
    Field{"Acc_Notes", &StoredBillLine::Acc_Notes},
    Field{"Is_Process", &StoredBillLine::Is_Process},
    Field{"Process_Id", &StoredBillLine::Process_Id},
    Field{"Amount", &StoredBillLine::Amount},
    Field{"Store_From_ID", &StoredBillLine::Store_From_ID},
    Field{"Store_To_ID", &StoredBillLine::Store_To_ID},
    Field{"Expire_Date", &StoredBillLine::Expire_Date},
    Field{"Unit_ID", &StoredBillLine::Unit_ID},
    Field{"Statistics_Amount", &StoredBillLine::Statistics_Amount},
    Field{"Mat_Gift", &StoredBillLine::Mat_Gift},
    Field{"Bill_CreateTime", &StoredBillLine::Bill_CreateTime},
    Field{"Bill_DelivTime", &StoredBillLine::Bill_DelivTime},
    Field{"m_sn", &StoredBillLine::m_sn},
    Field{"m_length", &StoredBillLine::m_length},
    Field{"m_width", &StoredBillLine::m_width},
    Field{"m_height", &StoredBillLine::m_height},
    Field{"m_count", &StoredBillLine::m_count},
    Field{"Matserv_id", &StoredBillLine::Matserv_id},
    Field{"costBuyprice", &StoredBillLine::costBuyprice},
    Field{"per_level", &StoredBillLine::per_level},
    Field{"CalcUt_id", &StoredBillLine::CalcUt_id},
    Field{"mat_col", &StoredBillLine::mat_col},
    Field{"RefId", &StoredBillLine::RefId},
    Field{"bd_vatper", &StoredBillLine::bd_vatper},
    Field{"bd_vatval", &StoredBillLine::bd_vatval},
    Field{"bd_insurper", &StoredBillLine::bd_insurper},
    Field{"bd_insurval", &StoredBillLine::bd_insurval},
    Field{"bd_buynewval", &StoredBillLine::bd_buynewval},
    Field{"bd_ccid", &StoredBillLine::bd_ccid},
    Field{"bd_delvstor", &StoredBillLine::bd_delvstor},
    Field{"continuousinv_price", &StoredBillLine::continuousinv_price},
    Field{"bd_delvtostor", &StoredBillLine::bd_delvtostor},
    Field{"bd_sellprice", &StoredBillLine::bd_sellprice},
    Field{"bd_pofferid", &StoredBillLine::bd_pofferid},
    Field{"MatAdd", &StoredBillLine::MatAdd},
    Field{"MatDiscount", &StoredBillLine::MatDiscount},
    Field{"bd_dicountper", &StoredBillLine::bd_dicountper},
    Field{"MatDiscount2", &StoredBillLine::MatDiscount2},
    Field{"bd_dicountper2", &StoredBillLine::bd_dicountper2},
};

constexpr auto CardFields = std::tuple{
    Field{"Mat_EName", &TDC_CustomBillDetails::Material_EName},
    Field{"line_barcode", &TDC_CustomBillDetails::FMaterial_BarCode},
    Field{"material_unit2", &TDC_CustomBillDetails::Statistics_Unit},
    Field{"Material_Gift", &TDC_CustomBillDetails::Material_Gift},
    Field{"Material_Gift_Num", &TDC_CustomBillDetails::Material_Gift_Num},
    Field{"GMaterial_Point", &TDC_CustomBillDetails::Material_pointG},
    Field{"Material_Point", &TDC_CustomBillDetails::Material_Point},
    Field{"measure_type", &TDC_CustomBillDetails::Mat_MesureType},
    Field{"mat_index", &TDC_CustomBillDetails::mat_index},
};

Sql InStore(int store)
{
    return Sql("Store_From_ID = {} or Store_To_ID = {} or (Store_From_ID = 0 and Store_To_ID = 0 and bd_delvstor = {})",
               store, store, store);
}

}  // namespace

class LineReader
{
public:
    LineReader(TBC_bill& bill, const Row& header, LineLoading loading)
        : FBill(bill), FSession(bill.Session()), FStock(*FSession.StorFunctions), FType(*bill.bill_type),
          FHeader(header), FLoading(loading)
    {
    }

    bool TakesDefaultPrices() const { return FLoading.FillForRefrence && !FType.BType_RefLoadPrice; }

    // The point-of-sale twins go by the names of the plain tables, which the shared pieces of SQL expect.
    TQuery Open(int billId) const
    {
        const Sql storeName = FSession.NameColumn("Storage_Name", "Storage_EName");
        Sql sql(R"(select bill_detail.*, {}, {} as Mat_Name, {} as Mat_EName, {} as line_barcode,
                          material_unit2, Material_Gift, Material_Gift_Num, GMaterial_Point, Material_Point,
                          measure_type, mat_index, Material_Min, Material_Max, mat_usevatper, Matserv_name,
                          bill_type.BType_iO,
                          (select {} from storage where Storage_ID = Store_From_ID) as from_store_name,
                          (select {} from storage where Storage_ID = Store_To_ID) as to_store_name,
                          {} as line_price, {} as line_cost, {} as line_net_price)",
                MaterialRowColumns(), FSession.NameColumn("Material_aname", "Material_ename"),
                FSession.NameColumn("Material_ename", "Material_aname"), FStock.GetMatBarcodeField(), storeName,
                storeName, FSession.user->CorrectPricePrivilage({.IgnorPricePrivilage = true}),
                FSession.user->CorrectCostPricePrivilage({.CheckCostPricePrivilage = false}),
                FSession.user->CorrectCostPricePrivilage(
                    {.IgnorPricePrivilage = true,
                     .AddMatVat4ttc = true,
                     .sql_amount_field = "nullif(bill_detail.Amount + bill_detail.Mat_Gift, 0)"}));
        sql += AddSpecDefColumnsSql(FSession);
        sql += Clause(",", FBill.MatCustomField->QueryFields) + Clause(",", FBill.BillDetCustomField->QueryFields);
        sql += Sql(R"(from {} bill_detail
                      join {} bill on bill.Bill_ID = bill_detail.Bill_ID
                      join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                      join units on units.Ut_Id = bill_detail.Unit_ID
                      join material on material.Material_id = bill_detail.Process_Material_ID
                      left join mat_service on mat_service.Matserv_id = bill_detail.Matserv_id
                      {}
                      where bill_detail.Bill_ID = {})",
                   FBill.GetBillDetTb(FLoading.FillFromPOsBill), FBill.GetBillTb(FLoading.FillFromPOsBill),
                   AddSpecDefJoinsSql(FSession, LineSpecColumns()), billId);
        sql += FSession.Functions->AddGeneralBillDetailsCondtions("bill_detail", StorelessLines::Shown);
        if (FLoading.FillForRefrence)
            sql += ReferenceConditions();
        if (FLoading.JustReload)
            sql += MaterialsOfType();
        return FBill.Connection().Query(sql + "order by bill_detail.Bill_Detail_ID");
    }

    void Read(TDc_bill_detail& line, const Row& row) const
    {
        ReadMaterialRow(line, row);
        LoadFields(static_cast<TDC_CustomBillDetails&>(line), row, CardFields);
        line.SetBDval(Stored(row));
        line.OldAmount = line.Amount();
        line.FMatServiceName = row["Matserv_name"].AsString();
        line.Fbd_Ref_uuid = (FLoading.FillForRefrence ? FHeader["bill_uuid"] : row["bd_Ref_uuid"]).AsString();
        line.Mat_VatUsePercent = FSession.Branch->GetBranshSpecialVatIsUsePecent(FBill.bill_brid(), line.Material_ID,
                                                                                 row["mat_usevatper"].AsBoolean());
        if (FStock.CheckMatSection(true))
            line.FMat_col = UnpackSections(line.mat_col);
        if (!line.Material_HasExpiredDate || !KeepsExpiry())
            line.FExpire_Date = {};
        const std::array names{"Mcolor", "Msize", "MSource", "MPercent"};
        for (int section = 0; section < SpecSection::Specifications; ++section)
            if (line.UsesSpec(section))
                line.SpecName(section) = row[names[section]].AsString();
        line.SetCalcUtName();
        line.SetCcName();
        ReadStores(line, row);
        FBill.MatCustomField->FillCustomFieldsArrayFrmQry(line.MatCustomFieldsVal, row, true);
        FBill.BillDetCustomField->FillCustomFieldsArrayFrmQry(line.BdDetailsFieldsVal, row, true);
        if (FBill.LoadModifiersAndSelectQuestions)
            line.LoadModifiersFromNotes();
    }

private:
    Sql ReferenceConditions() const
    {
        const auto is = [](const Sql& column, int id) { return SqlIf(id != 0, Sql("{} = {}", column, id)); };
        Sql sql = SqlIf(FType.BType_refloadbillstoritem, Sql("and ({})", InStore(FBill.StorId())));
        sql += SqlIf(!FType.BType_refloadbillitems, "and false");
        sql += Clause("and",
                      AnyOf({is("material.Material_Class_ID", FType.BType_RefCond_Classid),
                             is("bd_ccid", FType.BType_RefCond_CCid),
                             SqlIf(FType.BType_RefCond_Storid != 0, InStore(FType.BType_RefCond_Storid)),
                             is("bd_colorid", FType.BType_RefCond_Colorid), is("bd_sizeid", FType.BType_RefCond_Sizeid),
                             is("bd_Sourceid", FType.BType_RefCond_Sourceid),
                             is("bd_percentid", FType.BType_RefCond_Percentid)}));
        return sql + FSession.Functions->AddGeneralMatCondtions({.FilterDisActiveItems = true});
    }

    Sql MaterialsOfType() const
    {
        QList<Sql> lists;
        if (const IdList materials = IdList::Parse(FType.BType_specialmatlist); !materials.isEmpty())
            lists << Sql("material.Material_id in {}", materials);
        if (const IdList classes = IdList::Parse(FType.BType_specialclasslist); !classes.isEmpty())
            lists << Sql("material.Material_Class_ID in {}", FStock.GetSubClassForClasslist(classes));
        return Clause("and", AnyOf(lists)) +
               SqlIf(!FType.BType_RefloadServiceItems, "and bill_detail.Is_Process = 'N'");
    }

    StoredBillLine Stored(const Row& row) const
    {
        StoredBillLine stored;
        LoadFields(stored, row, StoredFields);
        stored.ut_equal = row["Ut_Equal"].AsFloat();
        stored.costprice = row["line_cost"].AsFloat();
        stored.bd_colorid = row["Mcolorid"].AsInteger();
        stored.bd_sizeid = row["Msizeid"].AsInteger();
        stored.bd_Sourceid = row["MSourceid"].AsInteger();
        stored.bd_percentid = row["MPercentid"].AsInteger();
        ReadPrice(stored, row);
        if (!FType.BType_workasdiscountbill)
            stored.bd_buynewval = 0;
        if (stored.bd_ccid == FBill.CC_ID() || (FLoading.FillForRefrence && !FType.BType_refloadcc))
            stored.bd_ccid = 0;
        // This bill's offers will grant anew what they owe.
        if (stored.bd_pofferid != 0 && FLoading.JustReload && FBill.GroupOfferApplies())
            stored.MatDiscount = stored.bd_dicountper = stored.Mat_Gift = 0;
        return stored;
    }

    void ReadPrice(StoredBillLine& stored, const Row& row) const
    {
        stored.Price = row["line_price"].AsFloat();
        if (!FLoading.LoadNetPrice && !FLoading.FillNewBuyPrice && !TakesDefaultPrices())
            return;
        stored.MatAdd = stored.MatDiscount = stored.bd_dicountper = stored.MatDiscount2 = stored.bd_dicountper2 = 0;
        if (!FLoading.LoadNetPrice) {
            stored.Price = FLoading.FillNewBuyPrice ? stored.bd_buynewval : 0;
        } else if (stored.Amount != 0) {
            // The stored cost price is net of every discount, and spread over the gift as well.
            const Extended net = row["line_net_price"].AsFloat() * (stored.Amount + stored.Mat_Gift);
            const Extended reduction = (stored.Price * stored.Amount - net) / SafeDivisor(stored.ut_equal);
            (reduction > 0 ? stored.MatDiscount : stored.MatAdd) = std::abs(reduction);
        }
    }

    bool KeepsExpiry() const
    {
        return !(FHeader["btype_usestockres"].AsBoolean() && FType.IsInBill()) &&
               (!FLoading.FillForRefrence || FType.BType_RefloadLoasdExp);
    }

    void ReadStores(TDc_bill_detail& line, const Row& row) const
    {
        const bool issued = line.Store_From_ID != 0;
        line.FStor_Id = issued ? line.Store_From_ID : line.Store_To_ID;
        line.FStor_Name = row[issued ? "from_store_name" : "to_store_name"].AsString();
        if (row["BType_iO"].AsInteger() == BillDirection::Transfer) {
            line.FToStor_Id = line.Store_To_ID;
            line.FToStor_Name = row["to_store_name"].AsString();
        }
        line.Material_Min =
            FStock.GetMatMinMaxLimt(line.Material_ID, line.FStor_Id, {true, row["Material_Min"].AsFloat()});
        line.Material_Max =
            FStock.GetMatMinMaxLimt(line.Material_ID, line.FStor_Id, {false, row["Material_Max"].AsFloat()});

        const bool usesOriginStores = FType.BType_ref_useorginstor;
        if (FLoading.JustReload && FType.ISXchange() && usesOriginStores) {
            std::swap(line.FStor_Id, line.FToStor_Id);
            std::swap(line.FStor_Name, line.FToStor_Name);
        }
        if (line.FStor_Id == 0 && line.bd_delvstor != 0) {
            line.FStor_Id = line.bd_delvstor;
            line.FStor_Name = FStock.GetStoragename(line.FStor_Id);
        }
        if (line.FToStor_Id == 0)
            line.SetToStor_Id(line.bd_delvtostor);

        if (!FLoading.JustReload)
            return;
        if (line.FStor_Id == 0 || !usesOriginStores)
            line.SetMatDefaultStor();
        if (FType.ISXchange() && (line.FToStor_Id == 0 || !usesOriginStores))
            line.SetBillStor({.Updatetostor = true});
    }

    TBC_bill& FBill;
    Tu_session& FSession;
    const TBc_StorFunctions& FStock;
    const TDC_bill_type& FType;
    Row FHeader;
    LineLoading FLoading;
};

void TDc_bill_detailsList::LoadBillDetails(int billId, const Row& billRow, LineLoading loading)
{
    CalcBracket bracket(FBill);
    const LineReader reader(FBill, billRow, loading);
    TDc_bill_detail* process = nullptr;
    QList<Extended> discounts;
    for (const Row& row : reader.Open(billId)) {
        std::unique_ptr<TDc_bill_detail> created = CreateBillDetail();
        TDc_bill_detail& line = *created;
        reader.Read(line, row);
        discounts << FBill.Round(line.bd_dicountper());
        if (process && !line.Is_Process && line.Process_Id == process->Bill_Detail_ID) {
            process->AddProcessDetail(std::move(created));
            // What was consumed covers the parent's gift too.
            line.ProcessDetAmount = line.Amount() / SafeDivisor(process->TotalAmount());
        } else {
            Add(std::move(created));
            process = line.Is_Process ? &line : process;
        }
        if (reader.TakesDefaultPrices())
            line.SetDefaultPrice();
    }

    if (FBill.FClient->HaveDisAcc && !discounts.isEmpty() && discounts.count(discounts.first()) == discounts.size())
        FBill.FClient->ClientDisAcc_Acc = discounts.first();
    const TDC_bill_type& type = *FBill.bill_type;
    if (loading.FillForRefrence && FBill.Options().EnableVat &&
        (billRow["btype_usevat"].AsBoolean() != type.btype_usevat ||
         billRow["btype_usettc"].AsBoolean() != type.btype_usettc))
        FBill.ReloadItemsVat(false);
}
