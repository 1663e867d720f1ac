#include "catalogue/stock/StorFunctions.h"
#include "documents/Bill.h"
#include "documents/BillType.h"
#include "documents/finder/MaterialFinder.h"
#include "documents/lines/BillDetail.h"
#include "documents/offers/GroupOffers.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"

#include <QScopedValueRollback>

void TFindBillMatList::LoadFromBillMatList(const TBillMatList& materials)
{
    GetMats({.BillMatList = &materials, .ClearSelected = true});
    AddItemsToBillDetails();
}

void TFindBillMatList::AddItemsToBillDetails(TDc_bill_detail* processParent)
{
    bool& announceSplits = FBill.MatGrouOfferList->AllowAddItemEvent;
    const QScopedValueRollback quietOffers(announceSplits, announceSplits && processParent);
    const CalcBracket bracket(FBill);
    const bool mayHaveAmount = FBill.bill_type->AllowAmountChangePermssion;
    for (const auto& found : FList) {
        if (FLoadSelectedItems && !found->Selected())
            continue;
        Refresh(*found);
        if (!FLoadSelectedItems || found->GetTotalMatSpecAMount() == 0) {
            AddLine(*found, mayHaveAmount || !FSetup.FillItemsDefaluts ? found->WantedAmt() : 0, processParent);
            continue;
        }
        for (const TFindBillMatSpec& spec : *found->FMatSpecList) {
            if (!spec.Selected())
                continue;
            found->AssginMatSpec(spec.MatSpec);
            AddLine(*found, mayHaveAmount ? spec.Amount : 0, processParent);
        }
    }
}

// What is too dear to read for every row of a search.
void TFindBillMatList::Refresh(TFindBillMat& found) const
{
    const TBc_StorFunctions& stock = *FSession.StorFunctions;
    if (const auto vat =
            stock.GetBranshSpecialVat(FBill.bill_brid(), found.Material_ID, {found.cur_id, found.Cur_Equal},
                                      {FBill.cur_id(), FBill.Cur_Equal()})) {
        found.mat_vatval = vat->VAtVal;
        found.mat_vatper = vat->mat_vatper;
        found.Mat_VatUsePercent = vat->mat_usevatper;
    }
    const int store = found.FStor_Id != 0 ? found.FStor_Id : FBill.StorId();
    found.Material_Min =
        stock.GetMatMinMaxLimt(found.Material_ID, store, {.MInLimit = true, .DefVal = found.Material_Min});
    found.Material_Max = stock.GetMatMinMaxLimt(found.Material_ID, store, {.DefVal = found.Material_Max});
    const bool hasStatistics = !found.Statistics_Unit.trimmed().isEmpty();
    if (!hasStatistics)
        found.FStatistics_Amount = 0;
    if (!FSetup.FillItemsDefaluts)
        return;

    if (hasStatistics && found.FStatistics_Amount == 0)
        found.FStatistics_Amount = 1;
    if (FSession.Options->BillAudit)
        found.Stor_Balance = stock.Material_Amount_In_Storage({.Material = found.Material_ID, .Store = store});
    if (found.FToStor_Id == 0)
        found.FToStor_Id = FBill.ToStorId();
}

std::unique_ptr<TDc_bill_detail> TFindBillMatList::StartLine(const TFindBillMat& found) const
{
    auto line = FBill.bill_detailsList->CreateBillDetail();
    line->Assgin(found);
    line->Is_Process = found.Quoi == TBillMat::ProcessItem;
    line->Bill_CreateTime = line->Bill_DelivTime = Now();
    const auto nameOf = [&](int store, int ofBill, const QString& billName) {
        return store == ofBill ? billName : FSession.StorFunctions->GetStoragename(store);
    };
    line->FStor_Name = nameOf(line->Stor_Id(), FBill.StorId(), FBill.StorName);
    line->FToStor_Name = nameOf(line->ToStor_Id(), FBill.ToStorId(), FBill.ToStorName);
    if (FSession.Options->EnableVat) {
        line->Setbd_vatval(found.Mat_VatUsePercent ? 0 : found.mat_vatval);
        line->DoSetbd_vatper(found.mat_vatper);
    }
    return line;
}

Extended TFindBillMatList::DefaultPriceOf(const TFindBillMat& found) const
{
    const auto line = StartLine(found);
    line->SetDefaultPrice();
    return line->Price();
}

void TFindBillMatList::PriceLine(TDc_bill_detail& line, const TFindBillMat& found, Extended amount) const
{
    if (found.FPrice < 0 || (found.FPrice == 0 && FSetup.FillItemsDefaluts))
        line.SetDefaultPrice();
    if (line.CheckIfAutoBringSellPr())
        line.SetAutoSellPrice();
    else
        line.DoSetbd_sellprice(found.Fbd_sellprice);
    if (FSetup.FillItemsDefaluts)
        line.SetDefaultInsurance();
    line.SetDefaultProcessDetails(found.ProcessDetailsAdd);
    line.SetDefaultForCalcUt();
    if (found.Mat_totalPrice > 0)
        line.SetPrice(found.Mat_totalPrice / (amount != 0 ? amount : 1));
}

void TFindBillMatList::DiscountLine(TDc_bill_detail& line, const TFindBillMat& found) const
{
    if (FSetup.FillItemsDefaluts)
        return line.SetDefaultDiscount();
    if (found.FMatDiscount != 0)
        line.SetMatDiscount(found.FMatDiscount);
    if (found.FMatDiscount2 != 0)
        line.SetMatDiscount2(found.FMatDiscount2);
}

void TFindBillMatList::DescribeLine(TDc_bill_detail& line, const TFindBillMat& found) const
{
    line.SetCcName();
    line.SetMatServiceName();
    for (const int answer : found.SelectQuestions)
        line.AddSelectQuestion(answer);
    if (!found.Modifiers.isEmpty())
        line.SetModifierStr(found.Modifiers);
    if (!found.ModifiersArr.isEmpty() || !found.ModifiersNote.isEmpty())
        line.SetModifiers(found.ModifiersArr, found.ModifiersNote);
}

void TFindBillMatList::AddLine(TFindBillMat& found, Extended amount, TDc_bill_detail* processParent) const
{
    TDc_bill_detailsList& lines = *FBill.bill_detailsList;
    const QScopedValueRollback silence(lines.EnabelEvent, false);
    found.LoadMatSpecsName();
    auto fresh = StartLine(found);
    PriceLine(*fresh, found, amount);
    TDc_bill_detail& line =
        processParent ? processParent->AddProcessDetail(std::move(fresh)) : lines.Add(std::move(fresh));

    if (FBill.Permission_AllowChangeGifts())
        line.DoSetUnitGift(found.Material_giftAmount);
    if (FBill.Permission_AllowChangeAmount() && line.CalcUt_id() == 0)
        line.DoSetUnitAmount(amount);
    if (processParent)
        line.ProcessDetAmount = line.Amount() / (processParent->Amount() != 0 ? processParent->Amount() : 1);
    DiscountLine(line, found);
    DescribeLine(line, found);
    if (FBill.bill_vatstat() != 0) {
        // The default price of an exempt bill is without VAT already.
        line.Setbd_vatval(0);
        line.ClearVat();
    }

    // Only the finished line is split over batches and offers, so that every part of it has the same terms.
    line.CorrectFifo();
    line.CorrectExpdate();
    FBill.MatGrouOfferList->CheckGroupOfferForBillDetails(line);
    if (!found.Fm_sn.isEmpty() && line.m_sn() != found.Fm_sn)
        line.WarningMsg = FSession.Labelled(248_tag, FSession.Text(4695_tag));
}
