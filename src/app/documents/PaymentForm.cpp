#include "app/documents/PaymentForm.h"

#include "app/DataModule.h"
#include "app/documents/CashVoucher.h"
#include "app/documents/DocumentForm.h"
#include "app/lookup/FindFrame.h"
#include "app/shared/Dates.h"
#include "touch/Touch.h"

namespace {

class TfrmPayments : public DocumentForm
{
public:
    TfrmPayments(TDataModule1& app, int kindId, int bondId);

private:
    void LoadPaymentKind(int kindId);
    void ShowStoredPayment();
    int Save() override;
    void RequireAsOpened(Meant meant) const override { FVoucher.Bond.RequireAsOpened(meant); }
    QStringList Inputs() const override;

    CustomPaymentVoucher FVoucher;
    DateToKeep FDate;
    TCustomPayment CustomPayment;
    TFFind* FindCustomPayment =
        Named("FindCustomPayment", new TFFind(FApp, SearchTag::CustomPayments, FApp.TranslateTag(2505_tag)));
    DirectionInput* pnlPayType = new DirectionInput(FApp, 2288_tag);
    TFFind* FindClient = Named("FindClient", new TFFind(FApp, SearchTag::Clients, FApp.TranslateTag(134_tag)));
    TQVEdit* edtBondValue = AmountEdit("edtBondValue", 4290_tag, 10);
    CurrencyInput* Currency = new CurrencyInput(FApp);
    TQVDateTimePicker* dtpBondDate = DatePicker("dtpBondDate", 106_tag);
    TQVMemo* mem_Notes = Named("mem_Notes", new TQVMemo(FApp.TranslateTag(70_tag), FApp.StyleEdits));
};

TfrmPayments::TfrmPayments(TDataModule1& app, int kindId, int bondId)
    : DocumentForm(app, "frmPayments", 560), FVoucher(app, bondId)
{
    SetBody(Column({FindCustomPayment, pnlPayType, FindClient, edtBondValue, Currency, dtpBondDate, Grow(mem_Notes)}));
    FindCustomPayment->setHidden(kindId != 0);
    if (FVoucher.IsStored()) {
        ShowStoredPayment();
    } else {
        LoadPaymentKind(kindId);
        Currency->SetCurrency(0);
    }
    connect(FindCustomPayment, &TFFind::OnFind, this, [this] {
        if (FindCustomPayment->Id() != CustomPayment.cp_id)
            LoadPaymentKind(FindCustomPayment->Id());
    });
}

void TfrmPayments::LoadPaymentKind(int kindId)
{
    CustomPayment = TCustomPayment::Load(FApp.Session, kindId);
    ToolBar->SetCaption(CustomPayment.cp_id != 0 ? CustomPayment.Name : FApp.TranslateTag(6266_tag));
    FindCustomPayment->SetResults({CustomPayment.cp_id, CustomPayment.Name});
    FindClient->setHidden(!CustomPayment.cp_showclients);
    pnlPayType->setHidden(CustomPayment.cp_type != TCustomPayment::Either);
    pnlPayType->SetPaid(CustomPayment.cp_type == TCustomPayment::Payment ||
                        CustomPayment.cp_type == TCustomPayment::Either);
}

// Its kind, client and date stay as they are stored.
void TfrmPayments::ShowStoredPayment()
{
    const TBC_Bond& bond = FVoucher.Bond;
    LoadPaymentKind(bond.Bn_OrginId);
    if (CustomPayment.cp_type == TCustomPayment::Either)
        pnlPayType->SetPaid(FVoucher.SignedValue() <= 0);
    Currency->SetCurrency(bond.Cur_Id);
    ShowAmount(*edtBondValue, std::abs(FVoucher.SignedValue()));
    dtpBondDate->SetdtDateTime(bond.Bn_Date);
    dtpBondDate->SetReadOnly(true);
    FindCustomPayment->SetReadOnly(true);
    FindClient->hide();
    mem_Notes->SetText(bond.Bn_Note);
    mem_Notes->hide();
}

QStringList TfrmPayments::Inputs() const
{
    return {QString::number(FindCustomPayment->Id()),
            QString::number(pnlPayType->IsPaid()),
            QString::number(FindClient->Id()),
            FloatToStr(edtBondValue->FloatValue()),
            QString::number(Currency->Id()),
            FloatToStr(Currency->Rate()),
            dtpBondDate->Text(),
            mem_Notes->Text()};
}

int TfrmPayments::Save()
{
    if (!FVoucher.IsStored() && !FDate.Keep(FApp, dtpBondDate->Caption(), dtpBondDate->dtDate()))
        return 0;
    if (!IsMeant(*edtBondValue))
        return 0;
    const bool saved =
        FVoucher.Save(CustomPayment, {edtBondValue->FloatValue(), Currency->Id(), Currency->Rate(), mem_Notes->Text()},
                      {pnlPayType->IsPaid(), dtpBondDate->dtDateTime(), FindClient->FindResults().IntVal2});
    return saved ? FVoucher.Bond.Bn_Id : 0;
}

}  // namespace

std::optional<int> ShowCustomPayments(TDataModule1& app, int kindId, int bondId)
{
    // One that another person is editing does not open.
    std::optional<TfrmPayments> form;
    try {
        form.emplace(app, kindId, bondId);
    } catch (const EAccountException& refusal) {
        ShowErrorDialog(refusal.Message());
        return {};
    }
    return form->Run();
}
