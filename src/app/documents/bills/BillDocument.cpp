#include "app/documents/bills/BillDocument.h"

#include "accounts/AccFunctions.h"
#include "app/DataModule.h"
#include "app/shared/Figures.h"
#include "app/shared/Printing.h"
#include "app/visits/DelegateVisit.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanConnection.h"
#include "documents/BillType.h"
#include "documents/header/BillShares.h"
#include "documents/lines/BillDetail.h"
#include "documents/parts/BillOrigins.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/VoucherOrigin.h"

#include <algorithm>

BillDocument::BillDocument(TDataModule1& app, int typeId, bool forVisit)
    : Bill(app.Session, typeId, {.LoadBillDefaults = true, .AUsePos_bill = false}), ForVisit(forVisit), FApp(app)
{
}

bool BillDocument::Save()
{
    TBC_DelegateVisit& visit = *FApp.Visit;
    const bool isNew = !IsStored();
    TProc addEvent;
    if (isNew && ForVisit && visit.FOpened)
        addEvent = [this, &visit] {
            visit.AddEvent({.eve_type = VisitEvent::Bill, .eve_orgin_id = Bill.bill_id, .eve_orgin_type = TypeId()});
        };
    const bool saved = Bill.SaveData({.CheckDataVaildation = true,
                                      .GroupSameData = false,
                                      .SetAlterUser = true,
                                      .GenerateNewBillTid = true,
                                      .ARetransFerBillDetails = true,
                                      .ARetransFerBillPoints = false,
                                      .AGenerateBond = true,
                                      .ACheckHAveItems = true,
                                      .GenerateNewRid = false,
                                      .AlsoWrite = addEvent});
    // An editor that stays open after the first save, as when the print fails, edits a stored bill from then on.
    if (saved && isNew) {
        Bill.LockOnEdit = true;
        Bill.SetEditMode(true);
    }
    return saved;
}

bool BillDocument::Delete()
{
    const int billId = Bill.bill_id;
    const int paperId = PaperNoteId();
    TBC_DelegateVisit& visit = *FApp.Visit;
    TProc dropEvents;
    if (ForVisit && visit.FOpened)
        dropEvents = [&visit, billId, paperId] {
            visit.DelEvent(VisitEvent::Bill, billId);
            if (paperId != 0)
                visit.DelEvent(VisitEvent::PaperNote, paperId);
        };
    return Bill.DelBill({.CheckDelVaildation = true,
                         .JustRelease = false,
                         .ForceDelBill = false,
                         .AddToPtpLog = true,
                         .DeletePaperNote = true,
                         .DeleteBillHeader = true,
                         .ReCalcCost = false,
                         .AlsoWrite = dropEvents});
}

int BillDocument::PaperNoteId() const
{
    if (!IsStored())
        return 0;
    return Bill.Connection().RunSelect(Sql("select pn_id from paper_note where (pn_orgin = {}) and (pn_orginid = {})",
                                           int(PaperOrigin::BillPayment), Bill.bill_id),
                                       0);
}

QStringList BillDocument::PrintVariables(const BillPrintout& printout) const
{
    Tu_session& session = FApp.Session;
    const TBc_Functions& functions = *session.Functions;
    const auto line = [&](Tag caption, const QString& value) { return PrintLine(session.Text(caption), value); };
    const auto amount = [&](Tag caption, Extended value) { return line(caption, functions.Format_price_print(value)); };
    const bool later = printout.PayKind == BillPayKind::Later;
    const Extended linesTotal = Bill.BillDetialsTotal();
    // The bill's own discount and addition as their accounts hold them, without the VAT that they carry, so that the
    // lines, the discounts, the addition and the VAT add up to the total. The discount's account also takes the
    // rounding of the total, which carries no VAT: the total before the VAT holds it.
    const Extended discount = Bill.BillDiscount() - Bill.DiscountVat() - Bill.BillRoundVal();
    const QString currencyCode = session.AccFunctions->GetCurrencyCode(Bill.cur_id());
    const Tag payKind = printout.PayKind == BillPayKind::Cash    ? 4761_tag
                        : printout.PayKind == BillPayKind::Later ? 2135_tag
                                                                 : 8399_tag;

    QStringList lines{PrintHeading(session.Text(350_tag)),
                      line(176_tag, QString::number(Bill.bill_tid())),
                      line(43_tag, printout.CostCentreName),
                      line(190_tag, FApp.DelegateName),
                      line(185_tag, Bill.StorName),
                      line(352_tag, functions.Date2Str(Bill.bill_cdatetime)),
                      line(107_tag, Bill.R_ID()),
                      amount(3037_tag, linesTotal),
                      amount(8604_tag, linesTotal),
                      amount(361_tag, Bill.BillDetialsDiscount()),
                      amount(1779_tag, discount),
                      amount(5051_tag, Bill.BillDetialsDiscount() + discount),
                      amount(2201_tag, Bill.BillAdd() - Bill.AdditionVat()),
                      amount(370_tag, Bill.BillTotalB4Vat() + Bill.BillRoundVal()),
                      amount(578_tag, Bill.BillVat()),
                      amount(7676_tag, Bill.BillTotal()),
                      line(3032_tag, session.Functions->GetCurTafkit(Bill.cur_id(), currencyCode, Bill.BillTotal(),
                                                                     {.addonly = true})),
                      line(177_tag, session.Text(payKind)),
                      line(6354_tag, later ? functions.Format_price_print(Bill.Payment_Val()) : QString()),
                      line(6355_tag, later ? functions.Format_price_print(Bill.Remain_Val()) : QString()),
                      line(494_tag, Bill.Notes())};
    FillClientBalanceLines(session, Bill.Client_ID(), lines);
    return lines;
}

// Each line's quantity times its price at the cent, the last priced line taking the rest, so that the column adds up
// to the lines' total that the bill works out of the same figures and prints beside it, as the nets add up to theirs.
void BillDocument::PrintLineTotals(TReportGrid& shown, const QList<const TDc_bill_detail*>& lines) const
{
    const QString title = FApp.Session.Text(7741_tag);
    const qsizetype column =
        std::ranges::find(shown.Columns, title, &TReportGrid::Column::Title) - shown.Columns.begin();
    if (column == shown.Columns.size())
        return;
    Extended whole = 0;
    qsizetype last = -1, priced = 0;
    for (qsizetype row = 0; row < shown.Rows.size(); ++row)
        if (const TDc_bill_detail* line = lines.value(row);
            line && line->Material_ID != 0 && column < shown.Rows[row].size()) {
            whole += line->TotalPrice();
            ++priced;
            if (Bill.Round(line->TotalPrice()) != 0)
                last = row;
        }
    // Where the lines' total is printed beside the column, the column comes to it: a return's lines are charged what
    // their sales charged for them, which may be a cent beside their own figures at the cent.
    qsizetype billed = 0;
    for (const auto& line : *Bill.bill_detailsList)
        billed += line->Material_ID != 0;
    const Extended target =
        !Bill.bill_type->btype_usettc && priced == billed ? Bill.BillDetialsTotal() : Bill.Round(whole);
    const TBc_Functions& functions = *FApp.Session.Functions;
    Extended printed = 0;
    for (qsizetype row = 0; row < shown.Rows.size(); ++row) {
        const TDc_bill_detail* line = lines.value(row);
        if (!line || line->Material_ID == 0 || column >= shown.Rows[row].size())
            continue;
        const Extended value = row == last ? Bill.Round(target - printed) : Bill.Round(line->TotalPrice());
        // A line given away keeps what the screen shows of it.
        if (value == 0 && row != last)
            continue;
        printed += value;
        shown.Rows[row][column] = functions.Format_price_print(value);
    }
}

TReportGrid BillDocument::PrintedLines(TReportGrid shown, const QList<const TDc_bill_detail*>& lines) const
{
    if (Bill.Permission_AllowPriceShow())
        PrintLineTotals(shown, lines);
    const TDC_bill_type& type = *Bill.bill_type;
    if (!(type.btype_usevat || type.btype_usettc) || !FApp.Session.Options->EnableVat ||
        !Bill.Permission_AllowPriceShow())
        return shown;
    // The print reads the shares that the save stores, so that its lines add up to its totals and to the postings.
    const BillShares shares = ShareOutBill(Bill, false, false);
    QHash<const TDc_bill_detail*, const LineShare*> shareOf;
    for (const LineShare& share : shares.Lines)
        shareOf.insert(share.Line, &share);
    const TBc_Functions& functions = *FApp.Session.Functions;
    for (const Tag title : {6241_tag, 294_tag, 9697_tag})
        shown.Columns << TReportGrid::Column{FApp.Session.Text(title), true};
    for (qsizetype row = 0; row < shown.Rows.size(); ++row) {
        const LineShare* share = shareOf.value(lines.value(row));
        for (const Extended value :
             {share ? share->Net : 0, share ? share->Vat : 0, share ? Bill.RoundExt(share->Net + share->Vat) : 0})
            shown.Rows[row] << (share ? functions.Format_price_print(value) : QString());
    }
    return shown;
}

QString BillDocument::ClientMail() const
{
    return FApp.Session.StorFunctions->GetClientMail(Bill.Client_ID());
}

Sql BillDocument::ReferenceCondition(bool editing) const
{
    const TDC_bill_type& type = *Bill.bill_type;
    QList<Sql> parts;
    if (type.BType_refOrginvalidationDays != 0)
        parts << Sql("Movement_Date >= adddate(curdate(), -{})", type.BType_refOrginvalidationDays);
    if (editing && Bill.BillOriginList->OldOriginCount() > 0)
        parts << Sql("bill_id > 0 or bill_id in {}", Bill.BillOriginList->BillOldOriginList);
    if (type.BType_refloadbillstoritem) {
        const int store = Bill.StorId();
        parts << Sql(R"((Store_From_ID = {} or Store_To_ID = {})
                        or ((Store_From_ID = 0 and Store_To_ID = 0) and (bd_delvstor = {})))",
                     store, store, store);
    }
    return AllOf(parts);
}
