#include "Grids/QorvanStringGrid.h"
#include "app/DataModule.h"
#include "app/documents/bills/BillForm.h"
#include "app/shared/Figures.h"
#include "catalogue/Card.h"
#include "catalogue/MaterialClass.h"
#include "core/QorvanConnection.h"
#include "documents/finder/MaterialFinder.h"
#include "documents/lines/BillDetail.h"
#include "session/options/Options.h"
#include "touch/Touch.h"

#include <QStackedWidget>

namespace {

// Cells beyond the last material, to carry materials to while rearranging.
constexpr int FreeCells = 5;

TBillMatUnit UnitOf(const TBillMat& material)
{
    return {.Ut_Id = material.FUnit_ID,
            .Ut_Name = material.FUt_Name,
            .Ut_Count = material.FUt_Count,
            .Ut_Barcode = material.FMaterial_BarCode,
            .Ut_Equal = material.FUt_Equal,
            .Ut_Sell_Price = material.Ut_Sell_Price,
            .Ut_BuyPrice = material.Ut_BuyPrice,
            .Ut_HG_Price = material.Ut_HG_Price,
            .Ut_G_Price = material.Ut_G_Price,
            .Ut_Dis_Price = material.Ut_Dis_Price,
            .Ut_Exp_Price = material.Ut_Exp_Price};
}

}  // namespace

TFindBillMatList& TFBill::Finder()
{
    if (!FindBillMatList_Temp)
        FindBillMatList_Temp = std::make_unique<TFindBillMatList>(
            Bill(),
            FinderSetup{.SelectOneItem = false, .FillItemsDefaluts = true, .LoadPicture = FApp.Settings.ShowMatPicts});
    return *FindBillMatList_Temp;
}

// What every search of the editor shares: the device's materials and classes, with their balances.
MaterialSearch TFBill::DeviceSearch() const
{
    return {.UseLikeForMatName = true,
            .TryToMatch = false,
            .TryMatBySn = true,
            .Matclasslist = PocketClassList,
            .Matlist = PocketMatList,
            .GetAllMat = true,
            .GetMatBalance = true,
            .ShowAllSotrList = false,
            .StorBy = MaterialOrder::Code,
            .ClearSelected = false};
}

void TFBill::ShowMatsPage(const QString& text)
{
    BillMatListTemp->Clear();
    TSGClasses->ReInit();
    if (text.isEmpty()) {
        ToolBar->hide();
        UnselectAllMats();
        PageControl->setCurrentWidget(tshMaterials);
        edtMatSearch->setFocus();
        TSGMats->ReDraw();
        return;
    }
    const bool existed = FindBillMatList_Temp != nullptr;
    edtMatSearch->SetText(text);
    if (!SearchMats()) {
        // The code stays, selected: it can be mended, or the next scan replaces it.
        ShowToast(FApp.TranslateTag(9584_tag) + ' ' + text);
        edtBarcode->SetText(text);
        edtBarcode->SelectAll();
        return;
    }
    ToolBar->hide();
    PageControl->setCurrentWidget(tshMaterials);
    edtMatSearch->setFocus();
    if (!existed)
        TSGMats->ReInit();
}

void TFBill::ShowBillPage()
{
    edtBarcode->SetText({});
    PageControl->setCurrentWidget(tshBill);
    ToolBar->show();
    edtBarcode->setFocus();
}

void TFBill::InitClasses()
{
    if (!MatClasses)
        MatClasses = std::make_unique<TBC_MatClass_List>(FApp.Session);
    if (FApp.Settings.ClassesTreeMode) {
        CurrClassId = 0;
        MatClasses->get_classes({.JustSellClass = false,
                                 .ClassFatherId = 0,
                                 .specialclasslist = PocketClassList,
                                 .GetFatherListForCL = true,
                                 .specialMatlist = PocketMatList});
    } else {
        MatClasses->get_classes({.JustSellClass = true,
                                 .ClassFatherId = -1,
                                 .specialclasslist = PocketClassList,
                                 .GetFatherListForCL = false,
                                 .specialMatlist = PocketMatList});
    }
    TSGClasses->InitGrid(MatClasses->classcount());
}

void TFBill::LoadSubClasses()
{
    MatClasses->get_classes({.JustSellClass = false,
                             .ClassFatherId = CurrClassId,
                             .specialclasslist = PocketClassList,
                             .GetFatherListForCL = true,
                             .specialMatlist = PocketMatList});
    TSGClasses->InitGrid(MatClasses->classcount());
    btnClassesUp->setEnabled(CurrClassId > 0);
    btnClassesHome->setEnabled(CurrClassId > 0);
    LoadMats(SelectedClassId);
}

int TFBill::GetClassFather(int classId) const
{
    return FApp.Session.Connection->RunSelect(
        Sql("select Material_Class_Father from material_class where Material_Class_ID = {}", classId), 0);
}

void TFBill::InitClassCell(int index)
{
    if (index >= MatClasses->classcount()) {
        btnClassCell->SetCaption({});
        pnlClassCell->SetColor({});
        return;
    }
    const TBC_mat_class& cls = MatClasses->Get(index);
    int color = cls.Class_color;
    if (color == 0)
        if (const int father = MatClasses->GetClassIdexById(cls.Class_Father); father >= 0)
            color = MatClasses->Get(father).Class_color;
    const QColor fill = color != 0 ? QColor(CardColorToHex(color)) : PrimaryShade(6);
    const int grey = (fill.red() + fill.green() + fill.blue()) / 3;
    pnlClassCell->SetColor(fill);
    btnClassCell->SetFont(FontLook(1, grey < 151 ? Qt::white : Qt::black, true));
    btnClassCell->SetCaption((cls.Display_Name.isEmpty() ? cls.Class_Name : cls.Display_Name) + u'-' + cls.Class_Code);
}

void TFBill::ClassCellClick(int index)
{
    if (index < 0 || index >= MatClasses->classcount())
        return;
    const TBC_mat_class& cls = MatClasses->Get(index);
    btnAllMats->SetChecked(false);
    SelectedClassId = cls.Class_ID;
    TSGClasses->select(index);
    if (FApp.Settings.ClassesTreeMode && cls.Class_Sons > 0) {
        CurrClassId = cls.Class_ID;
        LoadSubClasses();
    } else {
        LoadMats(cls.Class_ID);
    }
}

bool TFBill::LoadMats(int classId)
{
    if (FRearranging)
        return false;
    const QString text = edtMatSearch->Text().trimmed();
    btnReArrange->setVisible(text.isEmpty() && classId > 0);
    TFindBillMatList& finder = Finder();
    finder.Clear(true);
    MaterialSearch search = DeviceSearch();
    search.Text = text;
    search.SearchBy = {.All = true};
    search.ClassId = classId;
    search.GetSubClassItems = false;
    finder.GetMats(search);
    // Every load empties the search; the grey text still tells what the cells were found by, or how to search.
    edtMatSearch->SetText({});
    edtMatSearch->SetPlaceholder(text.isEmpty() ? FApp.TranslateTag(9972_tag) : text);
    SyncSelectedMats();

    const int count = finder.Count();
    FMatPosition.clear();
    int cells = count;
    if (classId > 0) {
        int highest = -1;
        for (const auto& found : finder)
            highest = std::max(highest, found->mat_index);
        for (const auto& found : finder)
            FMatPosition << (found->mat_index >= 0 ? found->mat_index : ++highest);
        cells = std::max(highest + 1, count) + FreeCells;
    } else {
        for (int position = 0; position < count; ++position)
            FMatPosition << position;
    }
    TSGMats->InitGrid(cells);
    return true;
}

bool TFBill::SearchMats()
{
    if (edtMatSearch->Text().trimmed().isEmpty())
        return false;
    btnAllMats->SetChecked(false);
    LoadMats(0);
    return Finder().Count() > 0;
}

void TFBill::SyncSelectedMats()
{
    for (const auto& found : Finder()) {
        const auto chosen = std::ranges::find_if(
            *BillMatListTemp, [&](const auto& item) { return item->Material_ID == found->Material_ID; });
        if (chosen == BillMatListTemp->end())
            continue;
        const TBillMat& item = **chosen;
        found->AssginUnit(UnitOf(item));
        found->FCalcUt_id = item.FCalcUt_id;
        found->Fm_count = item.Fm_count;
        found->SetWantedAmt(item.Mat_WantedAmt);
    }
}

void TFBill::MatsInitGrid()
{
    for (int cell = 0; cell < TSGMats->Count(); ++cell)
        TSGMats->SetCellObject(cell, {});
    for (int row = 0; row < FMatPosition.size(); ++row)
        if (FMatPosition[row] < TSGMats->Count())
            TSGMats->SetCellObject(FMatPosition[row], row);
}

void TFBill::InitMatCell(int index)
{
    const QVariant row = TSGMats->CellObject(index);
    const bool empty = !row.isValid() || !FindBillMatList_Temp || row.toInt() >= Finder().Count();
    pnlMatDetails->setVisible(!empty);
    if (empty) {
        pnlMatCell->SetColor(BackgroundShade(FRearranging ? 6 : 7));
        pnlMatAmount->hide();
        imgMatPict->hide();
        lblMatName->SetCaption({});
        return;
    }
    const TFindBillMat& found = Finder().GetItem(row.toInt());
    lblMatName->SetCaption(found.Material_AName);
    if (FApp.Settings.ShowMatPicts) {
        imgMatPict->show();
        imgMatPict->SetPicture(found.Material_Pic.isNull() ? QPixmap() : QPixmap::fromImage(found.Material_Pic));
    }
    btnPrice->SetCaption(AmountText(FApp.Session, found.Ut_Sell_Price));
    btnBalance->SetCaption(RoundFloatToStr(found.StrBal));
    // The price and the balance share a row where both fit whole, else the balance stands under the price.
    const int room = TSGMats->CellRect(index).width() - pnlMatCell->layout()->contentsMargins().left() -
                     pnlMatCell->layout()->contentsMargins().right();
    const int wanted =
        btnPrice->sizeHint().width() + pnlMatDetails->layout()->spacing() + btnBalance->sizeHint().width();
    auto* details = static_cast<QBoxLayout*>(pnlMatDetails->layout());
    const bool side = wanted <= room;
    details->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (QWidget* figure : {static_cast<QWidget*>(btnPrice), static_cast<QWidget*>(btnBalance)})
        details->setAlignment(figure, side ? Qt::Alignment() : Qt::AlignLeading | Qt::AlignVCenter);
    const bool selected = found.Selected();
    pnlMatAmount->setVisible(selected);
    pnlMatAmount->SetCaption(FloatToStr(found.FCalcUt_id != 0 ? found.Fm_count : found.WantedAmt()));
    pnlMatCell->SetColor(selected ? PrimaryShade(7) : BackgroundShade(6));
}

void TFBill::MatCellClick(int index)
{
    const QVariant row = TSGMats->CellObject(index);
    if (!row.isValid() || !FindBillMatList_Temp)
        return;
    TFindBillMat& found = Finder().GetItem(row.toInt());
    const bool wasSelected = found.Selected();
    found.ReverseSelection();
    if (found.Selected()) {
        if (found.FCalcUt_id != 0) {
            if (const std::optional<Extended> count =
                    EditFloatByKeypad(FApp.TranslateTag(278_tag), 1, {.Signed = false}))
                found.Fm_count = *count > 0 ? *count : found.Fm_count;
            else
                found.UnSelect();
        } else {
            bool askAmount = true;
            if (FApp.Session.Options->showtbunit) {
                try {
                    const TBillMatUnitList units(Bill(), found);
                    if (units.size() > 1) {
                        QStringList names;
                        for (const TBillMatUnit& unit : units)
                            names << unit.Ut_Name;
                        const QString title = found.Material_AName + " (" + FApp.TranslateTag(501_tag) + ")";
                        if (const std::optional<int> chosen = PickFromList(title, names))
                            found.AssginUnit(units.at(*chosen));
                        else {
                            found.UnSelect();
                            askAmount = false;
                        }
                    }
                } catch (const Exception& failure) {
                    ShowErrorDialog(failure.Message());
                }
            }
            if (askAmount) {
                const std::optional<Extended> amount =
                    EditFloatByKeypad(FApp.TranslateTag(128_tag), 1, {.Signed = false});
                found.SetWantedAmt(amount && *amount > 0 ? *amount : 1);
            }
        }
    }
    if (found.Selected() && !wasSelected) {
        TBillMat& copy = BillMatListTemp->Add(found);
        copy.Mat_WantedAmt = found.WantedAmt();
    } else if (wasSelected && !found.Selected()) {
        QList<const TBillMat*> dropped;
        for (const auto& item : *BillMatListTemp)
            if (item->Material_ID == found.Material_ID)
                dropped << item.get();
        for (const TBillMat* item : dropped)
            BillMatListTemp->Delete(*item);
    }
    TSGMats->ReDraw();
}

void TFBill::MatsMoveCell(int from, int to)
{
    const QVariant carried = TSGMats->CellObject(from);
    const QVariant other = TSGMats->CellObject(to);
    if (!carried.isValid() && !other.isValid())
        return;
    TSGMats->SetCellObject(from, other);
    TSGMats->SetCellObject(to, carried);
    TSGMats->ReDraw();
}

void TFBill::SetRearranging(bool on)
{
    FRearranging = on;
    TSGMats->SetDesignMode(on);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{edtMatSearch, pnlClasses, BtnAddMatsToBill, BtnMatsCancel, bntImageViewMode})
        widget->setEnabled(!on);
    TSGMats->ReDraw();
}

void TFBill::UnselectAllMats()
{
    if (FindBillMatList_Temp)
        FindBillMatList_Temp->UNSelectAll();
}

bool TFBill::AddByBarcode(const QString& text, bool askAmount)
{
    edtBarcode->SetText({});
    const QString code = text.trimmed();
    if (code.isEmpty())
        return false;
    TFindBillMatList finder(Bill(), {.SelectOneItem = false, .FillItemsDefaluts = true, .LoadPicture = false});
    finder.Clear(true);
    MaterialSearch search = DeviceSearch();
    search.Text = code;
    search.ClassId = 0;
    search.GetSubClassItems = true;
    search.SearchBy = {.All = false, .Name = false, .Barcode = true, .Code = true};
    finder.GetMats(search);
    if (finder.Count() == 0) {
        ShowMatsPage(code);
        return false;
    }
    TFindBillMat& first = finder.GetItem(0);
    first.Select();
    if (askAmount) {
        const QString title = first.Material_AName + " (" + FApp.TranslateTag(128_tag) + ")";
        const std::optional<Extended> amount = EditFloatByKeypad(title, 1, {.Signed = false});
        if (!amount)
            return false;
        if (*amount > 0)
            first.SetWantedAmt(*amount);
    }
    AddMatsToBill(&finder, nullptr, true);
    edtBarcode->setFocus();
    return true;
}

void TFBill::AddMatsToBill(TFindBillMatList* finder, TBillMatList* list, bool offers)
{
    TBC_bill& bill = Bill();
    CheckOffers = offers;
    const int before = bill.bill_detailsList->Count();
    {
        const auto restore = qScopeGuard([&bill] { bill.DisableGroupOfferGiftAmtCalc = true; });
        bill.DisableGroupOfferGiftAmtCalc = offers;
        try {
            if (finder) {
                finder->AddItemsToBillDetails();
            } else {
                TBillMatList& materials = list ? *list : *BillMatListTemp;
                const bool gifts = &materials == BillMatListOffers.get();
                QList<Extended> given;
                if (gifts) {
                    // A gift of a material and unit that the bill has joins that line, as its gift: it is not sold.
                    for (int index = materials.Count() - 1; index >= 0; --index) {
                        const TBillMat& gift = materials.GetItem(index);
                        for (const auto& line : *bill.bill_detailsList)
                            if (line->Material_ID == gift.Material_ID && line->Unit_ID() == gift.FUnit_ID) {
                                line->SetUnitGift(line->UnitGift() + gift.Mat_WantedAmt);
                                materials.Delete(gift);
                                break;
                            }
                    }
                    // The others come as lines of their own, given and not sold: the delegate chose them, so the
                    // offers do not change them.
                    for (const auto& gift : materials)
                        given << gift->Mat_WantedAmt;
                    bill.DisableGroupOfferGiftAmtCalc = true;
                }
                const int first = bill.bill_detailsList->Count();
                TFindBillMatList loader(bill,
                                        {.SelectOneItem = false, .FillItemsDefaluts = true, .LoadPicture = false});
                loader.LoadFromBillMatList(materials);
                for (int index = first; gifts && index < bill.bill_detailsList->Count(); ++index) {
                    TDc_bill_detail& line = bill.bill_detailsList->GetItem(index);
                    line.SetUnitGift(given.value(index - first, line.UnitAmount()));
                    line.SetUnitAmount(0);
                }
                materials.Clear();
            }
        } catch (const Exception& failure) {
            ShowErrorDialog(failure.Message());
        }
    }
    {
        const GridUpdate update(*SGBill);
        for (int index = before; index < bill.bill_detailsList->Count(); ++index)
            AddBillRow(bill.bill_detailsList->GetItem(index));
    }
    if (CheckOffers) {
        CheckOffers = false;
        if (BillMatListOffers->Count() > 0)
            AddMatsToBill(nullptr, BillMatListOffers.get(), false);
    }
}
