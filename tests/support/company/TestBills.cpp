#include "core/sql/Fields.h"
#include "documents/lines/MaterialRow.h"
#include "support/Bills.h"

namespace {

// What a search for the material would put into a line.
void ReadCard(TDc_bill_detail& line, const Row& card)
{
    using Line = TDC_CustomBillDetails;
    ReadMaterialRow(line, card);
    LoadFields<Line>(line, card,
                     std::tuple{Field{"Ut_Id", &Line::FUnit_ID}, Field{"mat_usevatper", &Line::Mat_VatUsePercent},
                                Field{"Material_Point", &Line::Material_Point},
                                Field{"GMaterial_Point", &Line::Material_pointG}});
    line.Is_Process = card["is_pr"].AsBoolean();
}

void TakeVat(TDc_bill_detail& line, Extended rate)
{
    const TBC_bill& bill = line.Bill();
    if (bill.bill_vatstat() != 0 || !(bill.bill_type->btype_usevat || bill.bill_type->btype_usettc))
        return;
    if (line.Mat_VatUsePercent)
        line.DoSetbd_vatper(rate);
    else
        line.Setbd_vatval(rate / bill.Cur_Equal());
}

}  // namespace

TestCompany::Bill TestCompany::NewBill(int type, int client, const QList<LineSpec>& lines)
{
    auto bill = std::make_unique<TBC_bill>(*Session, type);
    const HostCallbacks& person = Session->Host();
    bill->SetClassExternalEvents(
        {.ErrorMsg = person.ErrorMsg, .DialogMsg = person.DialogMsg, .InputDialoge = person.InputDialoge});
    if (client != 0)
        bill->SetClient(client, 0, {.CheckCLientValidation = false});
    bill->Setpay_type(client == 0);
    for (const LineSpec& line : lines)
        AddLine(*bill, line);
    return bill;
}

TestCompany::Bill TestCompany::NewSale(int client, const QList<LineSpec>& lines)
{
    return NewBill(Template::SalesBill, client, lines);
}

TestCompany::Bill TestCompany::NewPurchase(int supplier, const QList<LineSpec>& lines)
{
    return NewBill(Template::PurchaseBill, supplier, lines);
}

TestCompany::Bill TestCompany::NewTransfer(int fromStore, int toStore, const QList<LineSpec>& lines)
{
    Bill bill = NewBill(Template::TransferBill, 0);
    bill->SetStorId(fromStore);
    bill->SetToStorId(toStore);
    for (const LineSpec& line : lines)
        AddLine(*bill, line);
    return bill;
}

TestCompany::Bill TestCompany::NewReturn(int type, int originBill)
{
    Bill bill = NewBill(type, 0);
    bill->LoadReturn(originBill);
    return bill;
}

TestCompany::Bill TestCompany::LoadBill(int id)
{
    Bill bill = NewBill(Session->StorFunctions->GetBillBillTypeId(id), 0);
    EXPECT_TRUE(bill->LoadBill(id)) << "There is no bill " << id;
    return bill;
}

TDc_bill_detail& TestCompany::AddLine(TBC_bill& bill, const LineSpec& spec)
{
    const TQuery card = Db.Query(Sql(
        R"(select {}, Material_AName as Mat_Name, Ut_Id, is_pr, mat_usevatper, mat_vatper, Material_Point, GMaterial_Point
               from material join units on Ut_Mat_ID = Material_ID where Ut_Id = {})",
        MaterialRowColumns(), spec.Material.Units.at(spec.Unit)));

    const CalcBracket bracket(bill);
    auto made = bill.bill_detailsList->CreateBillDetail();
    ReadCard(*made, *card.begin());
    made->FStor_Id = spec.Store != 0 ? spec.Store : bill.StorId();
    made->FToStor_Id = bill.ToStorId();
    made->Fm_sn = spec.Serial;
    made->FExpire_Date = spec.Expiry;
    TakeVat(*made, card["mat_vatper"].AsFloat());

    TDc_bill_detail& line = bill.bill_detailsList->Add(std::move(made), true);
    if (spec.Price)
        line.DoSetPrice(FromDouble(*spec.Price));
    else
        line.SetDefaultPrice();
    line.SetDefaultDiscount();
    line.SetDefaultInsurance();
    if (spec.DiscountPercent != 0)
        line.DoSetbd_dicountper(FromDouble(spec.DiscountPercent));
    if (line.Is_Process)
        line.SetDefaultProcessDetails();
    line.DoSetUnitGift(FromDouble(spec.Gift));
    line.SetAmount(FromDouble(spec.Quantity) * line.ut_equal());
    return line;
}

void TestCompany::AddOfferOnTheTotal(Extended percent, Extended from, Extended to)
{
    const int offer = Insert("pos_offers", "poffer_name = 'Spring'");
    Insert("posdiscount", Sql("pdis_poffer_id = {}, pdis_per = {}, pdis_curid = 1, pdis_FromVal = {}, pdis_ToVal = {}",
                              offer, percent, from, to));
}
