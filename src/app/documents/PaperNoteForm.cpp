#include "app/documents/PaperNoteForm.h"

#include "accounts/AccFunctions.h"
#include "accounts/types/PaperNoteType.h"
#include "app/DataModule.h"
#include "app/documents/DocumentForm.h"
#include "app/documents/VisitPaperNote.h"
#include "app/lookup/FindFrame.h"
#include "app/shared/Dates.h"
#include "app/shared/Printing.h"
#include "app/shared/Rights.h"
#include "app/shared/Trouble.h"
#include "core/sql/DatabaseError.h"
#include "touch/Touch.h"

namespace {

class TfrmPaperNote : public DocumentForm
{
public:
    TfrmPaperNote(TDataModule1& app, VisitPaperNote& paper, const PaperNoteRequest& request);

private:
    TQVEdit* Edit(const QString& name, Tag caption, TInputType type) const;
    TFFind* Lookup(const QString& name, int searchTag, Tag caption) const;
    void ShowNote(const PaperNoteRequest& request);
    void KeepDatesInOrder();
    void CopyInputsToNote();
    bool HasRight(int action) const;
    // What the note is, as opposed to what is said about it.
    QStringList Essentials() const;
    // A printout shows only what is stored.
    bool HasUnsavedEssentials() const { return !FPaper.IsStored() || FSaveFailed || Essentials() != FLoaded; }

    int Save() override;
    void AfterSave() override;
    bool MayDelete() const override { return HasRight(DocumentRight::Delete); }
    void RequireAsOpened(Meant meant) const override { FNote.RequireAsOpened(meant); }
    void Delete() override { FPaper.Delete(); }
    QString Described() const override
    {
        return FApp.Session.Labelled(ToolBar->Caption() + u' ' + edt_pn_number->Text(), edt_pn_value->Text());
    }
    void Print() override;
    QStringList Inputs() const override;
    bool IsOwedDocument() const override { return FPaysBill && !FPaper.IsStored(); }

    VisitPaperNote& FPaper;
    TBC_PaperNote& FNote = FPaper.Note;
    QStringList FLoaded;
    DateToKeep FReleaseDate, FMaturityDate;
    bool FSaveFailed = false;  // the note then holds values that are not stored
    bool FPaysBill = false;
    DirectionInput* pnlPayType = new DirectionInput(FApp, 251_tag);
    TQVEdit* edt_pn_number = Edit("edt_pn_number", 2593_tag, IT_Code);
    TQVEdit* edt_pnt_enternalnum = Edit("edt_pnt_enternalnum", 2595_tag, IT_Code);
    TQVEdit* edt_pn_value = AmountEdit("edt_pn_value", 529_tag, 4);
    CurrencyInput* Currency = new CurrencyInput(FApp);
    TQVDateTimePicker* dtp_pn_releasedate = DatePicker("dtp_pn_releasedate", 2564_tag);
    TQVDateTimePicker* dtp_pn_MaturityDate = DatePicker("dtp_pn_MaturityDate", 7547_tag);
    TFFind* FindBank = Lookup("FindBank", SearchTag::Banks, 2482_tag);
    TFFind* FindSourceBank = Lookup("FindSourceBank", SearchTag::Banks, 2566_tag);
    TFFind* FindDrawer = Lookup("FindDrawer", SearchTag::Drawers, 2596_tag);
    TFFind* FindDrawee = Lookup("FindDrawee", SearchTag::Drawees, 2597_tag);
    TFFind* FindCostCenter = Lookup("FindCostCenter", SearchTag::CostCentres, 43_tag);
    TQVEdit* edt_pn_note = Edit("edt_pn_note", 70_tag, IT_String);
};

TfrmPaperNote::TfrmPaperNote(TDataModule1& app, VisitPaperNote& paper, const PaperNoteRequest& request)
    : DocumentForm(app, "frmPaperNote", 760), FPaper(paper), FPaysBill(request.OriginType == PaperOrigin::BillPayment)
{
    ToolBar->SetCaption(app.Session.AccFunctions->GetPnname(FNote.PaperTypeId()));
    QLayout* inputs = EvenColumns(2, {edt_pn_number, edt_pnt_enternalnum, edt_pn_value, Currency, dtp_pn_releasedate,
                                      dtp_pn_MaturityDate, FindBank, FindSourceBank, FindDrawer, FindDrawee,
                                      FindCostCenter, edt_pn_note});
    SetBody(Column({new TQVScrollBox(Column({pnlPayType, inputs, Spacer()}))}));
    pnlPayType->setHidden(FNote.PaperNoteType->pnt_type != PaperUse::Both);
    if (paper.IsStored())
        ShowStoredButtons();
    ShowNote(request);
    KeepDatesInOrder();
    FLoaded = Essentials();
    FReleaseDate.Known(dtp_pn_releasedate->dtDate());
    FMaturityDate.Known(dtp_pn_MaturityDate->dtDate());
}

TQVEdit* TfrmPaperNote::Edit(const QString& name, Tag caption, TInputType type) const
{
    return Named(name, new TQVEdit(FApp.TranslateTag(caption), type, FApp.StyleEdits));
}

TFFind* TfrmPaperNote::Lookup(const QString& name, int searchTag, Tag caption) const
{
    return Named(name, new TFFind(FApp, searchTag, FApp.TranslateTag(caption)));
}

void TfrmPaperNote::ShowNote(const PaperNoteRequest& request)
{
    pnlPayType->SetPaid(FNote.pn_InOut == PaperNoteRecord::Paid);
    edt_pn_number->SetText(FNote.pn_number);
    edt_pnt_enternalnum->SetText(FNote.pnt_enternalnum);
    ShowAmount(*edt_pn_value, request.Value > 0 ? request.Value : FNote.pn_value);
    Currency->SetCurrency(FNote.pn_curid, request.Rate);
    dtp_pn_releasedate->SetdtDateTime(FNote.pn_releasedate);
    dtp_pn_MaturityDate->SetdtDateTime(FNote.pn_MaturityDate);
    FindBank->SetId(FNote.pnt_bankid);
    FindSourceBank->SetId(FNote.pnt_exporterbankid);
    FindDrawer->SetText(FNote.pn_drawer);
    FindDrawee->SetText(FNote.pn_drawee);
    FindCostCenter->SetId(FNote.pn_ccid);
    edt_pn_note->SetText(FNote.pn_note);
}

// The date that the user has just picked takes the other one along.
void TfrmPaperNote::KeepDatesInOrder()
{
    const auto follow = [this](TQVDateTimePicker* picked, TQVDateTimePicker* other) {
        connect(picked, &TQVDateTimePicker::OndtChange, this, [this, picked, other] {
            if (dtp_pn_releasedate->dtDate() > dtp_pn_MaturityDate->dtDate())
                other->SetdtDateTime(picked->dtDateTime());
        });
    };
    follow(dtp_pn_releasedate, dtp_pn_MaturityDate);
    follow(dtp_pn_MaturityDate, dtp_pn_releasedate);
}

void TfrmPaperNote::CopyInputsToNote()
{
    // A stored note stays on the account on which it was booked.
    if (!FPaper.IsStored()) {
        const TFindResults client =
            FindById(FApp.Session, SearchTag::Clients, FNote.pn_ClientId).value_or(TFindResults());
        FNote.pn_payee = client.StrVal;
        FNote.pn_Client_accid = client.IntVal1;
        FNote.pn_fto_accid = client.IntVal2;
    }
    FNote.pn_InOut = pnlPayType->IsPaid() ? PaperNoteRecord::Paid : PaperNoteRecord::Received;
    FNote.pn_number = edt_pn_number->Text();
    FNote.pnt_enternalnum = edt_pnt_enternalnum->Text();
    FNote.pn_value = edt_pn_value->FloatValue();
    FNote.pn_curid = Currency->Id();
    FNote.pn_curequal = Currency->Rate();
    FNote.pn_releasedate = dtp_pn_releasedate->dtDateTime();
    FNote.pn_MaturityDate = dtp_pn_MaturityDate->dtDateTime();
    FNote.pnt_bankid = FindBank->Id();
    FNote.pnt_exporterbankid = FindSourceBank->Id();
    FNote.pn_drawer = FindDrawer->Text();
    FNote.pn_drawee = FindDrawee->Text();
    FNote.pn_ccid = FindCostCenter->Id();
    FNote.pn_note = edt_pn_note->Text();
}

QStringList TfrmPaperNote::Essentials() const
{
    return {QString::number(pnlPayType->IsPaid()),
            edt_pn_number->Text().trimmed(),
            edt_pnt_enternalnum->Text().trimmed(),
            QString::number(Currency->Id()),
            FloatToStr(edt_pn_value->FloatValue()),
            dtp_pn_releasedate->Text(),
            dtp_pn_MaturityDate->Text()};
}

QStringList TfrmPaperNote::Inputs() const
{
    return Essentials() + QStringList{FloatToStr(Currency->Rate()),
                                      QString::number(FindBank->Id()),
                                      QString::number(FindSourceBank->Id()),
                                      FindDrawer->Text(),
                                      FindDrawee->Text(),
                                      QString::number(FindCostCenter->Id()),
                                      edt_pn_note->Text()};
}

bool TfrmPaperNote::HasRight(int action) const
{
    return CheckUserPrivilege(FApp.Session, DocumentKind::PaperNote, FNote.PaperTypeId(), action);
}

int TfrmPaperNote::Save()
{
    if (!HasRight(FPaper.IsStored() ? DocumentRight::Edit : DocumentRight::Add))
        return 0;
    for (auto [picker, date] : {std::pair{dtp_pn_releasedate, &FReleaseDate}, {dtp_pn_MaturityDate, &FMaturityDate}})
        if (!date->Keep(FApp, picker->Caption(), picker->dtDate()))
            return 0;
    if (!IsMeant(*edt_pn_value))
        return 0;
    FSaveFailed = true;
    CopyInputsToNote();
    FSaveFailed = !FPaper.Save();
    return FSaveFailed ? 0 : FNote.pn_id;
}

void TfrmPaperNote::AfterSave()
{
    if (WantsPrintAfterSave(FApp.Session, 3336_tag))
        FPaper.Print();
}

void TfrmPaperNote::Print()
{
    if (!HasUnsavedEssentials())
        FPaper.Print();
}

}  // namespace

std::optional<int> ShowPaperNote(TDataModule1& app, const PaperNoteRequest& request)
{
    if (request.Id == 0 &&
        !CheckUserPrivilege(app.Session, DocumentKind::PaperNote, request.TypeId, DocumentRight::Add))
        return {};
    std::optional<VisitPaperNote> paper;
    try {
        paper.emplace(app, request);
    } catch (const EDatabaseError& error) {
        // A server that is gone or full stops what the caller does next too; the caller tells it once.
        if (!TroubleInWords(app.Session, error).isEmpty())
            throw;
        ShowErrorDialog(error.Message());
        return {};
    } catch (const Exception& failure) {
        ShowErrorDialog(failure.Message());
        return {};
    }
    return TfrmPaperNote(app, *paper, request).Run();
}
