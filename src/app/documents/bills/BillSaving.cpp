#include "Grids/GridExport.h"
#include "Grids/QorvanStringGrid.h"
#include "accounts/AccFunctions.h"
#include "app/DataModule.h"
#include "app/clients/CustomFieldsFrame.h"
#include "app/documents/PaperNoteForm.h"
#include "app/documents/bills/BillForm.h"
#include "app/documents/bills/GiftPicker.h"
#include "app/lookup/FindFrame.h"
#include "app/shared/Dates.h"
#include "app/shared/Figures.h"
#include "app/shared/Printing.h"
#include "app/shared/Rights.h"
#include "app/shared/Trouble.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/sql/Fields.h"
#include "documents/BillType.h"
#include "documents/lines/BillDetail.h"
#include "session/options/Options.h"
#include "touch/Touch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopedValueRollback>

bool TFBill::HasBillRight(int action, bool showMessage) const
{
    return CheckUserPrivilege(FApp.Session, DocumentKind::Bill, Bill().Bill_Type_ID(), action, showMessage);
}

QString TFBill::Contents() const
{
    const TBC_bill& bill = Bill();
    StrArray fields;
    fraCustomFields->GetValues(fields);
    // What the bill counts as changed, and what the screen holds beside it: the percent as the screen shows it, and the
    // discount and the addition whole.
    const QJsonObject contents{{"bill", bill.AsTyped()},
                               {"payKind", int(PayKind())},
                               {"discountPercent", AmountInputText(FApp.Session, bill.BillDiscountPercent())},
                               {"discount", StoredFloatToStr(bill.BillDiscount())},
                               {"addition", StoredFloatToStr(bill.BillAdd())},
                               {"reference", edtRid->Text()},
                               {"costCentre", FindCostCenter->Id()},
                               {"notes", mem_Notes->Text()},
                               {"fields", QJsonArray::fromStringList(fields)}};
    return QString::fromUtf8(QJsonDocument(contents).toJson(QJsonDocument::Compact));
}

void TFBill::CopyFormToBill()
{
    TBC_bill& bill = Bill();
    bill.SetR_ID(edtRid->Text());
    if (bill.bill_type->BType_enforce_cc)
        bill.SetCC_ID(FindCostCenter->Id());
    bill.SetNotes(mem_Notes->Text());
    fraCustomFields->GetValues(bill.BillCustomFieldsVal);
}

bool TFBill::SaveBill(bool printAfterSaving)
{
    if (!HasBillRight(FDocument->IsStored() ? DocumentRight::Edit : DocumentRight::Add))
        return false;
    const bool isNew = !FDocument->IsStored();
    bool saved = false;
    try {
        // Before any question, which would be asked in vain about a bill that another saved meanwhile.
        Bill().RequireAsOpened();
        if (dtpBillDate->isVisibleTo(this) && !FBillDate.Keep(FApp, dtpBillDate->Caption(), Bill().Movement_Date()))
            return false;
        CopyFormToBill();
        CheckOffers = false;
        if (!isOrder4Car && CheckGroupOffers(FApp, Bill(), *BillMatListOffers))
            AddMatsToBill(nullptr, BillMatListOffers.get(), false);
        saved = FDocument->Save();
        if (!saved)
            return false;
        FOutcome = {.Saved = true, .BillId = Bill().bill_id};
        if (isNew && !isOrder4Car && PayKind() == BillPayKind::Cheque)
            AddPaperNote();
        if (!isOrder4Car && printAfterSaving && HasBillRight(DocumentRight::Print, false) &&
            WantsPrintAfterSave(FApp.Session, 205_tag))
            PrintBill();
    } catch (const Exception& failure) {
        // Once the bill is saved, what failed after it did not stop the save.
        ShowErrorDialog(ErrorInWords(FApp.Session, failure, saved ? Stopped::Working : Stopped::Saving));
    }
    return saved;
}

bool TFBill::PrintBill()
{
    Tu_session& session = FApp.Session;
    const TBC_bill& bill = Bill();
    if (bill.bill_detailsList->Count() == 0) {
        ShowErrorDialog(FApp.TranslateTag(8642_tag));
        return false;
    }
    PrintJob job;
    job.DesignMode = false;
    job.PreviewReport = true;
    job.AllowDefualt = true;
    const GridExport shown = GridExport::Of(*SGBill);
    QList<const TDc_bill_detail*> lines;
    for (const int row : shown.GridRows) {
        const TBillRow* gridRow = SGBill->RowAs<TBillRow>(row);
        lines << (gridRow ? gridRow->bilItem : nullptr);
    }
    job.Grids = {FDocument->PrintedLines(TReportGrid::From(shown), lines)};
    job.Variables = FDocument->PrintVariables({.PayKind = PayKind(), .CostCentreName = FindCostCenter->Text()});
    job.ReportTables = {PrintedTable()};
    job.RepName = "TFBill";
    job.RepCaption = ToolBar->Caption();
    job.Param1 = bill.Bill_Type_ID();
    job.RepCurId = bill.cur_id();
    job.RepCurCode = session.AccFunctions->GetCurrencyCode(bill.cur_id());
    job.PrintGuild = session.StorFunctions->GetBillUUid(bill.bill_id);
    job.EMailTo = FDocument->ClientMail();
    job.MaxCopiesAllowed = session.Options->User_AllowedBillPrintCount;
    job.BitmapResolution = 94;
    job.PhysicalPrinterOnly = false;
    job.ShowProgress = true;
    return PrintDocument(session, std::move(job));
}

bool TFBill::DeleteBill()
{
    if (!HasBillRight(DocumentRight::Delete))
        return false;
    try {
        TBC_bill::CheckEditAfterPrintPer(FApp.Session, Bill().bill_id, 0);
        Bill().RequireAsOpened(Meant::Deleting);
        if (!ShowDialogMsg(DialogKind::Warning,
                           FApp.TranslateTag(4196_tag) + "\r" +
                               FApp.Session.Labelled(ToolBar->Caption() + ' ' + QString::number(Bill().bill_tid()),
                                                     AmountText(FApp.Session, Bill().BillTotal()))))
            return false;
        if (!FDocument->Delete())
            return false;
    } catch (const Exception& failure) {
        ShowErrorDialog(ErrorInWords(FApp.Session, failure, Stopped::Working));
        return false;
    }
    Finish(true, 0);
    return true;
}

// The paper note that pays a new bill: of the one type that the device offers, or of the one that the user picks.
bool TFBill::AddPaperNote()
{
    QList<int> types;
    for (const QString& entry : FApp.Pocket.papernote_types.split(u',', Qt::SkipEmptyParts))
        types << entry.trimmed().toInt();
    int typeId = 0;
    if (types.size() == 1) {
        typeId = types.first();
    } else if (types.size() > 1) {
        QStringList names;
        for (const int type : std::as_const(types))
            names << FApp.Session.AccFunctions->GetPnname(type);
        if (const std::optional<int> chosen = PickFromList(FApp.TranslateTag(756_tag), names))
            typeId = types.at(*chosen);
    }
    if (typeId <= 0)
        return false;
    const TBC_bill& bill = Bill();
    // In the bill's own currency, at the bill's rate.
    return ShowPaperNote(FApp, {.Id = 0,
                                .TypeId = typeId,
                                .EventId = 0,
                                .OriginType = PaperOrigin::BillPayment,
                                .OriginId = bill.bill_id,
                                .Value = bill.BillTotal(),
                                .CurrencyId = bill.cur_id(),
                                .Rate = bill.Cur_Equal(),
                                .ClientId = bill.Client_ID()})
        .has_value();
}

void TFBill::Finish(bool saved, int billId)
{
    FOutcome = {.Saved = saved, .BillId = billId};
    TQVForm::accept();
}

void TFBill::BtnSaveBillClick()
{
    // The second tap of a double tap finds the editor at work, or closing.
    if (FBusy || !isVisible())
        return;
    const QScopedValueRollback busy(FBusy, true);
    if (!CommitPendingEdit(*this))
        return;
    if (SaveBill(true))
        Finish(true, Bill().bill_id);
}

void TFBill::BtnPrintClick()
{
    if (FBusy || !isVisible())
        return;
    const QScopedValueRollback busy(FBusy, true);
    if (!HasBillRight(DocumentRight::Print))
        return;
    if (!isViewMode && (!CommitPendingEdit(*this) || !SaveBill(false)))
        return;
    if (PrintBill())
        Finish(true, Bill().bill_id);
}

void TFBill::BtnDelBillClick()
{
    if (FBusy || !isVisible() || Bill().bill_id <= 0)
        return;
    const QScopedValueRollback busy(FBusy, true);
    DeleteBill();
}

void TFBill::reject()
{
    if (FBusy)
        return;
    if (Mode == mView || Contents() == FShown || ShowDialogMsg(DialogKind::Warning, FApp.TranslateTag(7096_tag)))
        TQVForm::reject();
}
