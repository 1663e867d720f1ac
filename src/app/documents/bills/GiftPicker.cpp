#include "app/documents/bills/GiftPicker.h"

#include "Grids/QorvanStringGrid.h"
#include "app/DataModule.h"
#include "documents/Bill.h"
#include "documents/finder/MaterialFinder.h"
#include "documents/lines/BillDetail.h"
#include "documents/offers/GroupOffers.h"
#include "touch/Touch.h"

namespace {

// Keypad sums carry binary noise; amounts are stored to ten decimals.
bool SameAmount(Extended left, Extended right)
{
    return std::fabs(left - right) <= 1e-9L * std::max({1.0L, std::fabs(left), std::fabs(right)});
}

class TfrmSelectOfferMats : public TQVForm
{
public:
    TfrmSelectOfferMats(TDataModule1& app, TBC_bill& bill, const QString& matName, const TAvilableOffer& offer,
                        TBillMatList& gifts);

    bool InitForm();

private:
    struct TQGRow : TQorvanGridRow
    {
        TFindBillMat* FindBillMat = nullptr;
    };

    void InitGrid();
    bool LoadGiftMats();
    Extended ShowGiftTotal();
    void GridClickCell(int row, int col);
    void ConfirmSelection();
    QList<TQGRow*> FilledRows() const;

    TDataModule1& FApp;
    const QString FMatName;
    const TAvilableOffer FOffer;
    TBillMatList& FBillMatListOffer;
    TFindBillMatList FindBillMatList;
    TQVToolBar* ToolBar;
    TQVPanel* btnGiftCount = Named("btnGiftCount", new TQVPanel({}, Styles::Badge()));
    TQVPanel* pnlGiftCount = Named("pnlGiftCount", new TQVPanel({}, Styles::Title()));
    TQorvanStringGrid* SGrid = Named("SGrid", new TQorvanStringGrid);
    TQorvanGridCol* ColMatName = nullptr;
    TQorvanGridCol* ColUnitName = nullptr;
    TQorvanGridCol* ColBalance = nullptr;
    TQorvanGridCol* ColGift = nullptr;
};

TfrmSelectOfferMats::TfrmSelectOfferMats(TDataModule1& app, TBC_bill& bill, const QString& matName,
                                         const TAvilableOffer& offer, TBillMatList& gifts)
    : FApp(app), FMatName(matName), FOffer(offer), FBillMatListOffer(gifts),
      FindBillMatList(bill, {.SelectOneItem = false, .FillItemsDefaluts = true, .LoadPicture = false}),
      ToolBar(Named("ToolBar", new TQVToolBar({}, app.StyleToolBar)))
{
    setObjectName("frmSelectOfferMats");
    SetFloating({560, 400});
    setMinimumSize(500, 400);
    setMaximumSize(700, 600);
    SetColor(ThemeColorBG2());

    btnGiftCount->SetColor(PrimaryShade(5));
    btnGiftCount->SetAlignment(Qt::AlignCenter);
    btnGiftCount->setMinimumWidth(Look::TouchTarget);
    ToolBar->Add(btnGiftCount);

    auto* cancel = Named("BtnCancel", new TQVButton(app.TranslateTag(1799_tag), "close"));
    auto* ok = Named("BtnOk", new TQVButton(app.TranslateTag(117_tag), "check", Styles::PrimaryButton()));
    ok->setMinimumWidth(140);
    pnlGiftCount->SetAlignment(Qt::AlignCenter);
    connect(cancel, &TQVButton::OnClick, this, &QDialog::reject);
    connect(ok, &TQVButton::OnClick, this, &TfrmSelectOfferMats::ConfirmSelection);
    auto* pnlBtns = Named("pnlBtns", new TQVPanel(Padded(Row({cancel, Grow(pnlGiftCount), ok}), Look::Gap)));
    pnlBtns->SetColor(PrimaryShade(7));
    setLayout(Column({ToolBar, Grow(Padded(Column({SGrid}, 0), Look::Gap)), pnlBtns}, 0));
}

bool TfrmSelectOfferMats::InitForm()
{
    InitGrid();
    const bool found = LoadGiftMats();
    ShowGiftTotal();
    // The gifts of a group's offer belong to no one material.
    const QString title = FApp.TranslateTag(3010_tag);
    ToolBar->SetCaption("  " + (FMatName.isEmpty() ? title : title + " (" + FMatName + ")"));
    btnGiftCount->SetCaption(FloatToStr(FOffer.OfferGiftAmount));
    return found;
}

void TfrmSelectOfferMats::InitGrid()
{
    StyleStringGrid(*SGrid, false);
    SGrid->SaveOptions = {.AutoLoad = false, .AutoSave = false};
    SGrid->ShowBlankValue = false;
    SGrid->SetRowClass<TQGRow>();
    ColMatName = SGrid->AddCol({.Name = "ColMatName", .Title = FApp.TranslateTag(52_tag), .Width = 25});
    ColUnitName = SGrid->AddCol({.Name = "ColUnitName", .Title = FApp.TranslateTag(501_tag), .Width = 15});
    ColBalance =
        SGrid->AddCol({.Name = "ColBalance", .Title = FApp.TranslateTag(3187_tag), .Width = 15, .DataType = dtFloat});
    ColGift = SGrid->AddCol({.Name = "ColGift", .Title = FApp.TranslateTag(582_tag), .Width = 15, .DataType = dtFloat});
    SGrid->ClearData();
    SGrid->AutoSizeColsToGridWidth();
    SGrid->OnClickCell.Add([this](int row, int col) { GridClickCell(row, col); }, this);
}

bool TfrmSelectOfferMats::LoadGiftMats()
{
    IdList materials;
    for (const int material : FOffer.AllowGiftMatList)
        materials.Add(material);
    MaterialSearch search{.SearchBy = {.All = true},
                          .UseLikeForMatName = true,
                          .TryMatBySn = true,
                          .UtEqual = FOffer.Ut_Equal,
                          .GetAllMat = true,
                          .GetMatBalance = true};
    if (materials.isEmpty())
        search.MatGroupId = FOffer.OfferGoupId;
    else
        search.Matlist = materials;
    FindBillMatList.Clear();
    FindBillMatList.GetMats(search);

    const GridUpdate update(*SGrid);
    const int count = FindBillMatList.Count();
    SGrid->ClearData(count + SGrid->FixedRows());
    for (int index = 0; index < count; ++index) {
        TFindBillMat& found = FindBillMatList.GetItem(index);
        const int row = SGrid->FirstDataRow() + index;
        SGrid->RowAs<TQGRow>(row)->FindBillMat = &found;
        SGrid->SetCells(ColMatName->ColIndex(), row, found.Material_AName);
        SGrid->SetCells(ColUnitName->ColIndex(), row, found.FUt_Name);
        SGrid->SetFloatCell(ColBalance->ColIndex(), row, found.StrBal);
        SGrid->SetFloatCell(ColGift->ColIndex(), row, count == 1 ? FOffer.OfferGiftAmount : 0);
    }
    if (count > 0)
        SGrid->SetCurrent(ColGift->ColIndex(), SGrid->FirstDataRow());
    return count > 0;
}

QList<TfrmSelectOfferMats::TQGRow*> TfrmSelectOfferMats::FilledRows() const
{
    QList<TQGRow*> rows;
    for (int row = SGrid->FirstDataRow(); row <= SGrid->LastDataRow(); ++row)
        if (auto* filled = SGrid->RowAs<TQGRow>(row); filled && filled->FindBillMat)
            rows << filled;
    return rows;
}

Extended TfrmSelectOfferMats::ShowGiftTotal()
{
    Extended total = 0;
    for (const TQGRow* row : FilledRows())
        total += SGrid->GetFloatCell(ColGift->ColIndex(), row->Row());
    pnlGiftCount->SetCaption(FloatToStr(total) + u' ' + FApp.TranslateTag(7503_tag) + u' ' +
                             FloatToStr(FOffer.OfferGiftAmount));
    return total;
}

void TfrmSelectOfferMats::GridClickCell(int row, int col)
{
    const auto* filled = SGrid->RowAs<TQGRow>(row);
    if (row < SGrid->FirstDataRow() || !filled || !filled->FindBillMat)
        return;
    if (col == ColGift->ColIndex()) {
        const Extended gift = SGrid->GetFloatCell(col, row);
        // A negative gift would let the others exceed what the offer grants.
        if (const auto value = EditFloatByKeypad(FApp.TranslateTag(582_tag), gift, {.Signed = false});
            value && *value >= 0 && *value != gift)
            SGrid->SetFloatCell(col, row, *value);
    }
    ShowGiftTotal();
}

void TfrmSelectOfferMats::ConfirmSelection()
{
    if (!SameAmount(ShowGiftTotal(), FOffer.OfferGiftAmount)) {
        ShowErrorDialog(FApp.TranslateTag(9987_tag));
        return;
    }
    for (const TQGRow* row : FilledRows())
        if (const Extended gift = SGrid->GetFloatCell(ColGift->ColIndex(), row->Row()); gift > 0)
            FBillMatListOffer.Add(*row->FindBillMat).Mat_WantedAmt = gift;
    accept();
}

}  // namespace

bool ShowSelectOfferMats(TDataModule1& app, TBC_bill& bill, const QString& matName, const TAvilableOffer& offer,
                         TBillMatList& gifts)
{
    TfrmSelectOfferMats form(app, bill, matName, offer, gifts);
    return form.InitForm() && form.ShowModal();
}

void CheckMatOffers(TDataModule1& app, TBC_bill& bill, const TDc_bill_detail& line, TBillMatList& gifts)
{
    bill.DisableGroupOfferGiftAmtCalc = false;
    for (const TAvilableOffer& offer : line.GetOfferGiftItems())
        ShowSelectOfferMats(app, bill, line.Material_AName, offer, gifts);
}

namespace {

// The gifts that the bill's lines already give of what an offer grants, in the offer's unit: those chosen when a line
// earned the offer, and those of an earlier try to save.
Extended GivenGifts(const TBC_bill& bill, const TAvilableOffer& offer)
{
    Extended given = 0;
    for (const auto& line : *bill.bill_detailsList) {
        const bool allowed = offer.AllowGiftMatList.isEmpty() ? line->FISGroup && line->FMG_ID == offer.OfferGoupId
                                                              : offer.AllowGiftMatList.contains(line->Material_ID);
        if (allowed)
            given += line->Mat_Gift();
    }
    return given / (offer.Ut_Equal > 0 ? offer.Ut_Equal : 1);
}

}  // namespace

bool CheckGroupOffers(TDataModule1& app, TBC_bill& bill, TBillMatList& gifts)
{
    gifts.Clear();
    bill.DisableGroupOfferGiftAmtCalc = false;
    for (const auto& offer : *bill.MatGrouOfferList)
        for (TAvilableOffer entry : offer->GetOfferGiftItems()) {
            // Only what is still owed is offered, so that no gift is granted twice.
            entry.OfferGiftAmount -= GivenGifts(bill, entry);
            if (entry.OfferGiftAmount > 0 && !SameAmount(entry.OfferGiftAmount, 0))
                ShowSelectOfferMats(app, bill, {}, entry, gifts);
        }
    return gifts.Count() > 0;
}
