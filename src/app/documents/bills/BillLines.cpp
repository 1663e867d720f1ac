#include "Grids/QorvanStringGrid.h"
#include "app/DataModule.h"
#include "app/documents/bills/BillColumns.h"
#include "app/documents/bills/BillForm.h"
#include "app/documents/bills/FigureTitle.h"
#include "app/documents/bills/GiftPicker.h"
#include "app/lookup/Lookup.h"
#include "app/shared/Figures.h"
#include "core/QorvanConnection.h"
#include "documents/BillType.h"
#include "documents/finder/BillMaterials.h"
#include "documents/lines/BillDetail.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "touch/Touch.h"

namespace {

// Only a change that the user made is written, and only when it is one.
std::optional<Extended> AskValue(const QString& title, Extended current)
{
    const std::optional<Extended> value = EditFloatByKeypad(title, current, {.Signed = false});
    return value && *value != current ? value : std::nullopt;
}

// A figure of money as the bill's fields show it: the picture alone would take a half cent up.
Extended CellValue(const Tu_session& session, const LineColumn& column, const TDc_bill_detail& line)
{
    const Extended value = column.Value(line);
    return column.IsMoney() ? session.Functions->RoundVal(value) : value;
}

// The figures that the save refuses: a total below nothing, or a bill on credit paid below nothing or beyond its total.
std::optional<Tag> RefusedFigures(const TBC_bill& bill)
{
    if (bill.Round(bill.BillTotal()) < 0)
        return 3735_tag;
    if (!bill.pay_type() && bill.Round(bill.Payment_Val()) < 0)
        return 9541_tag;
    if (!bill.pay_type() && bill.Round(bill.Remain_Val()) < 0)
        return 4713_tag;
    return std::nullopt;
}

}  // namespace

// An entry that brings the bill to figures that the save would refuse is taken back at once and said why, so that the
// screen never shows them.
bool TFBill::KeepsSoundFigures(const std::function<void()>& entry, const std::function<void()>& undo)
{
    const bool soundBefore = !RefusedFigures(Bill());
    entry();
    const std::optional<Tag> refused = RefusedFigures(Bill());
    if (!soundBefore || !refused)
        return true;
    undo();
    ShowErrorDialog(FApp.TranslateTag(*refused));
    return false;
}

void TFBill::AddBillRow(TDc_bill_detail& line, int index)
{
    const int row = index < 0 ? SGBill->GetLastEmptyRow(true, true) : SGBill->InsertRow(index);
    SGBill->RowAs<TBillRow>(row)->bilItem = &line;
    for (int column = 0; column < FColumns.size(); ++column) {
        const LineColumn& shown = *FColumns[column];
        const int col = FGridCols[column]->ColIndex();
        if (shown.Text)
            SGBill->SetCells(col, row, shown.Text(line));
        else
            SGBill->SetFloatCell(col, row, CellValue(FApp.Session, shown, line));
    }
    if (CheckOffers && !isOrder4Car)
        CheckMatOffers(FApp, Bill(), line, *BillMatListOffers);
}

void TFBill::ShowSums()
{
    if (isOrder4Car)
        return;
    const TBC_bill& bill = Bill();
    ShowLinesFigures();
    edtBillVat->SetText(AmountText(FApp.Session, bill.BillVat()));
    edtDisc->SetText(AmountText(FApp.Session, bill.BillDiscount()));
    edtDiscPercent->SetText(AmountInputText(FApp.Session, bill.BillDiscountPercent()));
    edtAdds->SetText(AmountText(FApp.Session, bill.BillAdd()));
    edtClear->SetText(AmountText(FApp.Session, bill.BillTotal()));
    lblNetTotal->SetCaption(FApp.TranslateTag(7676_tag) + "  " + AmountText(FApp.Session, bill.BillTotal()));
    edtPaymentVal->SetText(AmountText(FApp.Session, bill.Payment_Val()));
    edtRemaining->SetText(AmountText(FApp.Session, bill.Remain_Val()));
    pnl_AmountSum->SetCaption(FApp.Session.Labelled(2072_tag, QuantityText(FApp.Session, bill.BillDetialsTotalAmt())));
    if (bill.bill_type->btype_showvatstat)
        cbBill_vatstat->SetItemIndex(bill.bill_vatstat());
    FitSumsLater();
}

// The lines' total and their own discounts as their prices give them: where the prices include the VAT, with the VAT
// that they carry, as the lines' discount column shows them and the bill's discount and addition are typed, so that
// the lines' total, less the lines' discounts and the bill's discount, with the addition, is what the client pays.
// Where the VAT comes on top, both are without it and the VAT is added.
void TFBill::ShowLinesFigures()
{
    const TBC_bill& bill = Bill();
    edtTotal->SetText(AmountText(FApp.Session, bill.LinesTotalAsPriced()));
    edtMatsDisc->SetText(AmountText(FApp.Session, bill.LinesDiscountAsPriced()));
    // The percent is of the lines at their prices, which the total shows; where the prices include the VAT, or on a
    // return of sales adding it on top, of the lines less their own discounts and with their own additions, which no
    // field shows: the title says which. The percent is of what the user typed, or of what follows it; an offer on the
    // total adds its part to the discount beside it, and the title names that part too, so that the percent of the base
    // and the offer's part add up to the discount shown.
    const Extended base = bill.AdjustmentBase();
    const QString title = FApp.TranslateTag(1779_tag);
    // Where it does not fit with the offer's part, it names the base alone, as it does without an offer.
    const QString ofWhat = FApp.TranslateTag(9043_tag) + u' ' + AmountText(FApp.Session, base);
    QString withOffer = ofWhat;
    if (bill.OfferOnTheTotal() != 0)
        withOffer += QStringLiteral(" · ") + FApp.TranslateTag(2714_tag) + u' ' +
                     AmountText(FApp.Session, bill.OfferOnTheTotal());
    if (base == 0)
        lblDiscBase->SetTexts({title});
    else
        lblDiscBase->SetTexts({title + QStringLiteral(" · ") + withOffer, withOffer, ofWhat});
}

void TFBill::BillEvent(void* sender, int eventId)
{
    if (!FDocument || !SGBill)
        return;
    const TBC_bill& bill = Bill();
    if (!sender) {
        switch (eventId) {
        case ::BillEvent::PayType:
            // Later and cheque are both credit: the button that the user chose stays.
            if (bill.pay_type())
                SetPayKind(BillPayKind::Cash);
            else if (PayKind() == BillPayKind::Cash)
                SetPayKind(BillPayKind::Later);
            break;
        case ::BillEvent::LinesDiscount:
        case ::BillEvent::LinesTotal:
            ShowLinesFigures();
            break;
        case ::BillEvent::Total:
            // Where the prices include the VAT, the lines' figures as priced can move while those without the VAT stay.
            ShowLinesFigures();
            edtClear->SetText(AmountText(FApp.Session, bill.BillTotal()));
            lblNetTotal->SetCaption(FApp.TranslateTag(7676_tag) + "  " + AmountText(FApp.Session, bill.BillTotal()));
            break;
        case ::BillEvent::Vat:
            edtBillVat->SetText(AmountText(FApp.Session, bill.BillVat()));
            break;
        case ::BillEvent::TotalQuantity:
            pnl_AmountSum->SetCaption(
                FApp.Session.Labelled(2072_tag, QuantityText(FApp.Session, bill.BillDetialsTotalAmt())));
            break;
        case ::BillEvent::Add:
            edtAdds->SetText(AmountText(FApp.Session, bill.BillAdd()));
            break;
        case ::BillEvent::Discount:
            edtDisc->SetText(AmountText(FApp.Session, bill.BillDiscount()));
            break;
        case ::BillEvent::DiscountPercent:
            edtDiscPercent->SetText(AmountInputText(FApp.Session, bill.BillDiscountPercent()));
            break;
        case ::BillEvent::Paid:
            edtPaymentVal->SetText(AmountText(FApp.Session, bill.Payment_Val()));
            break;
        case ::BillEvent::Remaining:
            edtRemaining->SetText(AmountText(FApp.Session, bill.Remain_Val()));
            break;
        default:
            break;
        }
        FitSumsLater();
        return;
    }

    auto* line = static_cast<TDc_bill_detail*>(sender);
    const int row = RowOfLine(line);
    if (eventId == LineEvent::Added) {
        const int count = bill.bill_detailsList->Count();
        if (row >= 0 && count > 0) {
            TDc_bill_detail& last = bill.bill_detailsList->GetItem(count - 1);
            if (RowOfLine(&last) < 0)
                AddBillRow(last, row + 1);
        } else if (row < 0 && bill.bill_detailsList->IndexOf(line) >= 0) {
            AddBillRow(*line);
        }
        return;
    }
    if (row < 0)
        return;
    if (eventId == LineEvent::Deleting) {
        const int number = row - SGBill->FirstDataRow() + 1;
        SGBill->DeleteRow(row);
        ShowToast("Row " + QString::number(number) + " Deleted");
        return;
    }
    ShowLineEvent(*line, eventId);
}

void TFBill::ShowLineEvent(TDc_bill_detail& line, int eventId)
{
    const int row = RowOfLine(&line);
    for (int column = 0; column < FColumns.size(); ++column) {
        const LineColumn& shown = *FColumns[column];
        if (shown.Event != eventId)
            continue;
        const int col = FGridCols[column]->ColIndex();
        if (shown.Text)
            SGBill->SetCells(col, row, shown.Text(line));
        else
            SGBill->SetFloatCell(col, row, CellValue(FApp.Session, shown, line));
    }
}

int TFBill::RowOfLine(const TDc_bill_detail* line) const
{
    for (int row = SGBill->FirstDataRow(); row < SGBill->RowCount(); ++row)
        if (const TBillRow* shown = SGBill->RowAs<TBillRow>(row); shown && shown->bilItem == line)
            return row;
    return -1;
}

void TFBill::BillGridClickCell(int row, int col)
{
    edtBarcode->setFocus();
    if (Mode == mView || row < SGBill->FirstDataRow() || col == SGBill->RowNumCol())
        return;
    const TBillRow* shown = SGBill->RowAs<TBillRow>(row);
    if (!shown || !shown->bilItem)
        return;
    TDc_bill_detail& line = *shown->bilItem;
    const auto column =
        std::ranges::find_if(FGridCols, [col](const TQorvanGridCol* each) { return each->ColIndex() == col; });
    if (column == FGridCols.end())
        return;
    const TBC_bill& bill = Bill();
    const bool prices = bill.Permission_AllowPriceEdit();
    const bool discounts = bill.Permission_AllowChangeDiscount();
    const auto amount = [&] {
        EditLineValue(line, true, 128_tag, &TDc_bill_detail::UnitAmount, &TDc_bill_detail::SetUnitAmount);
    };
    const auto price = [&] {
        EditLineValue(line, prices, 4763_tag, &TDc_bill_detail::Price, &TDc_bill_detail::SetPrice);
    };
    const auto gift = [&] {
        EditLineValue(line, true, 582_tag, &TDc_bill_detail::UnitGift, &TDc_bill_detail::SetUnitGift);
    };
    const auto discount = [&] {
        EditLineValue(line, discounts, 124_tag, &TDc_bill_detail::MatDiscount, &TDc_bill_detail::SetMatDiscount);
    };

    try {
        switch (FColumns[int(column - FGridCols.begin())]->Kind) {
        case LineColumn::Name: {
            QList<std::pair<Tag, std::function<void()>>> actions{{2233_tag, [&] { DeleteBillRow(row); }},
                                                                 {2248_tag, amount}};
            if (!isOrder4Car)
                actions += {{4824_tag, price}, {582_tag, gift}, {4705_tag, discount}};
            actions += {{1721_tag, [&] { EditLineUnit(line); }}};
            QStringList items;
            for (const auto& [caption, action] : actions)
                items << FApp.TranslateTag(caption);
            if (const std::optional<int> chosen = PickFromList(line.Material_AName, items))
                actions.at(*chosen).second();
            break;
        }
        case LineColumn::Unit:
            EditLineUnit(line);
            break;
        case LineColumn::Amount:
            amount();
            break;
        case LineColumn::Price:
            price();
            break;
        case LineColumn::Total:
            EditLineValue(line, prices, 7741_tag, &TDc_bill_detail::TotalPrice, &TDc_bill_detail::SetTotalPrice);
            break;
        case LineColumn::Gift:
            gift();
            break;
        case LineColumn::Discount:
            discount();
            break;
        case LineColumn::DiscountPercent:
            EditLineValue(line, discounts, 6094_tag, &TDc_bill_detail::bd_dicountper,
                          &TDc_bill_detail::Setbd_dicountper);
            break;
        case LineColumn::Length:
            EditLineValue(line, true, 506_tag, &TDc_bill_detail::m_length, &TDc_bill_detail::Setm_length);
            break;
        case LineColumn::Width:
            EditLineValue(line, true, 508_tag, &TDc_bill_detail::m_width, &TDc_bill_detail::Setm_width);
            ShowLineEvent(line, LineEvent::Width);
            break;
        case LineColumn::Height:
            EditLineValue(line, true, 509_tag, &TDc_bill_detail::m_height, &TDc_bill_detail::Setm_height);
            break;
        case LineColumn::Count:
            EditLineValue(line, true, 278_tag, &TDc_bill_detail::m_count, &TDc_bill_detail::Setm_count);
            break;
        case LineColumn::Color:
            EditLineSpec(line, 0);
            break;
        case LineColumn::Size:
            EditLineSpec(line, 1);
            break;
        case LineColumn::Source:
            EditLineSpec(line, 2);
            break;
        case LineColumn::Caliber:
            EditLineSpec(line, 3);
            break;
        case LineColumn::Sn:
            EditLineSn(line, row);
            break;
        default:
            break;
        }
    } catch (const Exception& failure) {
        ShowErrorDialog(failure.Message());
    }
    edtBarcode->setFocus();
}

void TFBill::DeleteBillRow(int row)
{
    TDc_bill_detail* line = SGBill->RowAs<TBillRow>(row)->bilItem;
    TDc_bill_detailsList& lines = *Bill().bill_detailsList;
    const int index = lines.IndexOf(line);
    // The line leaves the bill but is kept, so that it goes back to its place, and the offers of the others with it,
    // where the bill may not stand without it.
    LinesSnapshot before(lines);
    std::unique_ptr<TDc_bill_detail> removed;
    const bool deleted = KeepsSoundFigures([&] { removed = lines.Remove(line); },
                                           [&] {
                                               if (removed)
                                                   lines.Insert(index, std::move(removed));
                                               PutBackLines(before);
                                           });
    if (!deleted)
        return;
    // The row goes before its line, so that no row outlives it.
    SGBill->DeleteRow(row);
    removed.reset();
    if (SGBill->DataRowsCount() == 0)
        SGBill->ClearData();
}

void TFBill::EditLineValue(TDc_bill_detail& line, bool allowed, Tag title, Extended (TDc_bill_detail::*get)() const,
                           void (TDc_bill_detail::*set)(Extended))
{
    if (!allowed) {
        ShowInfoDialog(FApp.TranslateTag(2924_tag));
        return;
    }
    const Extended before = (line.*get)();
    if (const std::optional<Extended> value = AskValue(FApp.TranslateTag(title), before))
        KeepsSoundFigures([&] { (line.*set)(*value); }, [&] { (line.*set)(before); });
}

void TFBill::EditLineUnit(TDc_bill_detail& line)
{
    if (!Bill().Permission_AllowChangeUnit()) {
        ShowInfoDialog(FApp.TranslateTag(2924_tag));
        return;
    }
    const bool calculated = FApp.Session.Options->ISThereMeasurementUnit;
    const TBillMatUnitList units(Bill(), line);
    QStringList names;
    for (const TBillMatUnit& unit : units)
        names << unit.Ut_Name;
    QList<int> calcUnits;
    if (calculated)
        for (const auto& row : FApp.Session.Connection->Query(Sql("select CalcUt_id, CalcUt_Name from calcut"))) {
            calcUnits << row["CalcUt_id"].AsInteger();
            names << row["CalcUt_Name"].AsString();
        }
    if (names.size() < 2)
        return;
    const std::optional<int> chosen =
        PickFromList(line.Material_AName + " (" + FApp.TranslateTag(501_tag) + ")", names);
    if (!chosen)
        return;
    // A unit that takes the bill's figures where the save refuses them gives way to the lines as they were: the unit,
    // quantities and prices of this one, and the batches and offers over which the new unit spread it or the others.
    LinesSnapshot before(*Bill().bill_detailsList);
    KeepsSoundFigures(
        [&] {
            if (*chosen < units.size()) {
                line.SetUnitItem(units.at(*chosen));
                if (calculated)
                    line.SetCalcUt_id(0);
            } else {
                line.SetCalcUt_id(calcUnits.at(*chosen - int(units.size())));
            }
        },
        [&] { PutBackLines(before); });
}

// The lines as the snapshot has them, and the rows drawn again: rows of lines split off go before their lines.
void TFBill::PutBackLines(LinesSnapshot& before)
{
    const std::vector<std::unique_ptr<TDc_bill_detail>> dropped = before.Restore();
    FillBillGrid();
    ShowSums();
}

void TFBill::EditLineSpec(TDc_bill_detail& line, int kind)
{
    TFindParams params;
    params.STag_MatSpecification_Params = {.SpecificType = kind, .StorId = Bill().StorId(), .MatId = line.Material_ID};
    const std::optional<TFindResults> found = ShowFindForm(FApp, SearchTag::Specifications, {}, params);
    if (!found)
        return;
    switch (kind) {
    case 0:
        line.SetColorid(found->Id);
        break;
    case 1:
        line.SetSizeid(found->Id);
        break;
    case 2:
        line.SetSourceid(found->Id);
        break;
    default:
        line.SetPercentid(found->Id);
        break;
    }
}

void TFBill::EditLineSn(TDc_bill_detail& line, int row)
{
    const auto serialCol =
        std::ranges::find_if(FColumns, [](const LineColumn* each) { return each->Kind == LineColumn::Sn; });
    const int col = FGridCols.at(int(serialCol - FColumns.begin()))->ColIndex();
    if (!line.material_hassn) {
        SGBill->SetCells(col, row, {});
        return;
    }
    std::optional<QString> serial;
    if (Bill().bill_type->BType_iO == BillDirection::In) {
        serial = InputTextDialog(FApp.TranslateTag(248_tag), {.Default = line.m_sn()});
    } else {
        TFindParams params;
        params.STag_MatSn_Params = {.Mat_ID = line.Material_ID,
                                    .exceptbillid = Bill().bill_id,
                                    .getremain = 0,
                                    .ExEcptSnLint = line.GetSnList(),
                                    .Ut_equal = line.ut_equal(),
                                    .SpecialStor = Bill().StorId()};
        if (const std::optional<TFindResults> found = ShowFindForm(FApp, SearchTag::SerialsOfMaterial, {}, params))
            serial = found->StrVal;
    }
    if (!serial)
        return;
    line.Setm_sn(*serial);
    SGBill->SetCells(col, row, line.m_sn());
}

void TFBill::ConnectHeaderInputs()
{
    // Each runs only while there is a bill, and gives the focus back to the barcode.
    const auto onChange = [this](auto* input, auto signal, auto apply) {
        connect(input, signal, this, [this, apply] {
            if (!FDocument)
                return;
            try {
                apply(Bill());
            } catch (const Exception& failure) {
                ShowErrorDialog(failure.Message());
            }
            edtBarcode->setFocus();
        });
    };
    // An amount typed in is shown back as the bill took it, in the company's picture, also when the bill keeps the
    // value that it had and so tells of no change. What is typed is what `set` takes and the field shows what `get`
    // gives; an entry taken back gives `restore` what `kept` gave before it. The discount's field shows and takes the
    // discount in all, the offer on the total with the bill's own part, and is taken back by the own part, beside which
    // the offer stood; its percent is that of the own part alone, as its title says.
    using Getter = Extended (TBC_bill::*)() const;
    using Setter = void (TBC_bill::*)(Extended);
    const auto onAmount = [&](TQVEdit* edit, Setter set, Getter get, QString (*shown)(const Tu_session&, Extended),
                              Getter kept, Setter restore) {
        onChange(edit, &TQVEdit::OnEditChange, [this, edit, set, get, shown, kept, restore](TBC_bill& bill) {
            const Extended before = (bill.*kept)();
            KeepsSoundFigures([&] { (bill.*set)(edit->FloatValue(0)); }, [&] { (bill.*restore)(before); });
            edit->SetText(shown(FApp.Session, (bill.*get)()));
        });
    };
    onAmount(edtDisc, &TBC_bill::SetDiscountInAll, &TBC_bill::BillDiscount, AmountText, &TBC_bill::OwnDiscount,
             &TBC_bill::SetOwnDiscount);
    onAmount(edtDiscPercent, &TBC_bill::SetBillDiscountPercent, &TBC_bill::BillDiscountPercent, AmountInputText,
             &TBC_bill::BillDiscountPercent, &TBC_bill::SetBillDiscountPercent);
    onAmount(edtAdds, &TBC_bill::SetBillAdd, &TBC_bill::BillAdd, AmountText, &TBC_bill::BillAdd, &TBC_bill::SetBillAdd);
    onAmount(edtPaymentVal, &TBC_bill::SetPayment_Val, &TBC_bill::Payment_Val, AmountText, &TBC_bill::Payment_Val,
             &TBC_bill::SetPayment_Val);
    onChange(cbBill_vatstat, &TQVComboBox::OncbChange, [this](TBC_bill& bill) {
        if (bill.bill_type->btype_showvatstat)
            bill.Setbill_vatstat(cbBill_vatstat->ItemIndex());
    });
    onChange(BtnPayCash, &TQVButton::OnClick, [this](TBC_bill& bill) {
        bill.Setpay_type(true);
        edtPaymentVal->SetText(AmountText(FApp.Session, bill.Payment_Val()));
        edtRemaining->SetText(AmountText(FApp.Session, bill.Remain_Val()));
    });
    // A cash bill's paid amount stays when it goes on credit, where it may lie beyond the total.
    const auto onCredit = [this](TBC_bill& bill) {
        const bool cash = bill.pay_type();
        KeepsSoundFigures([&] { bill.Setpay_type(false); }, [&] { bill.Setpay_type(cash); });
    };
    onChange(BtnPayLater, &TQVButton::OnClick, onCredit);
    onChange(btnPayPaperNote, &TQVButton::OnClick, onCredit);
}

void TFBill::SetPayKind(BillPayKind kind)
{
    (kind == BillPayKind::Cash    ? BtnPayCash
     : kind == BillPayKind::Later ? BtnPayLater
                                  : btnPayPaperNote)
        ->SetChecked(true);
}

BillPayKind TFBill::PayKind() const
{
    if (btnPayPaperNote->Checked())
        return BillPayKind::Cheque;
    return BtnPayCash->Checked() ? BillPayKind::Cash : BillPayKind::Later;
}
