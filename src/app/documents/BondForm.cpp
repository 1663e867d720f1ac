#include "app/documents/BondForm.h"

#include "accounts/types/BondType.h"
#include "app/DataModule.h"
#include "app/clients/CustomFieldsFrame.h"
#include "app/documents/CashVoucher.h"
#include "app/documents/DocumentForm.h"
#include "app/lookup/FindFrame.h"
#include "app/shared/Printing.h"
#include "app/shared/Rights.h"
#include "app/visits/DelegateVisit.h"
#include "catalogue/Client.h"
#include "touch/Touch.h"

#include <QTabBar>
#include <QTabWidget>

namespace {

class TfrmBond : public DocumentForm
{
public:
    TfrmBond(TDataModule1& app, ClientBond& bond, int clientId);

private:
    QWidget* Pages(QLayout* basics);
    void ShowBond(int clientId);
    bool HasRight(int action) const;

    int Save() override;
    void AfterSave() override;
    bool MayDelete() const override { return HasRight(DocumentRight::Delete); }
    void RequireAsOpened(Meant meant) const override { FBond.Bond.RequireAsOpened(meant); }
    void Delete() override { FBond.Delete(); }
    QString Described() const override { return FApp.Session.Labelled(ToolBar->Caption(), edtBondValue->Text()); }
    void Print() override { FBond.Print(FindClient->Id()); }
    QStringList Inputs() const override;

    ClientBond& FBond;
    TFFind* FindClient = Named("FindClient", new TFFind(FApp, SearchTag::Clients, FApp.TranslateTag(134_tag)));
    TQVEdit* edtBondValue = AmountEdit("edtBondValue", 529_tag, 10);
    CurrencyInput* Currency = new CurrencyInput(FApp);
    TFFind* FindCostCenter =
        Named("FindCostCenter", new TFFind(FApp, SearchTag::CostCentres, FApp.TranslateTag(43_tag)));
    TQVMemo* mem_Notes = Named("mem_Notes", new TQVMemo(FApp.TranslateTag(70_tag), FApp.StyleEdits));
    TfraCustomFields* fraCustomFields = new TfraCustomFields(FApp, false);
};

TfrmBond::TfrmBond(TDataModule1& app, ClientBond& bond, int clientId) : DocumentForm(app, "frmBond", 560), FBond(bond)
{
    ToolBar->SetCaption(bond.Type().Display_Name());
    SetBody(Column({Pages(Column({FindClient, edtBondValue, Currency, FindCostCenter, Grow(mem_Notes)}))}));
    FindClient->setHidden(clientId != 0 || !bond.NeedsClient());
    FindCostCenter->setHidden(!bond.Type().Bntype_EnforceCC);
    ShowBond(clientId);

    // A printout shows only what is stored.
    connect(edtBondValue, &TQVEdit::OnEditChange, BtnPrint, &QWidget::hide);
    connect(mem_Notes, &TQVMemo::OnMemoChange, BtnPrint, &QWidget::hide);
    connect(Currency->FindCurrency, &TFFind::OnFind, BtnPrint, &QWidget::hide);
}

QWidget* TfrmBond::Pages(QLayout* basics)
{
    const TBC_Bond& bond = FBond.Bond;
    const bool hasFields = bond.BondCustomField->Count > 0;
    fraCustomFields->SetFields(*bond.BondCustomField, bond.BondCustomFieldsVal);

    auto* pages = Named("PageControl", new QTabWidget);
    const auto add = [&](Tag title, QLayout* content) {
        content->setContentsMargins(0, hasFields ? Look::Margin : 0, 0, 0);
        pages->addTab(new TQVPanel(content), FApp.TranslateTag(title));
    };
    add(1568_tag, basics);
    add(194_tag, Column({fraCustomFields}));
    pages->setTabVisible(1, hasFields);
    pages->tabBar()->setVisible(hasFields);
    return pages;
}

void TfrmBond::ShowBond(int clientId)
{
    TBC_Bond& bond = FBond.Bond;
    FindClient->SetId(clientId > 0 ? clientId : FApp.Visit->FClient->Client_ID);
    if (!FBond.IsStored()) {
        Currency->SetCurrency(FBond.Type().bn_defcurid);
        FindCostCenter->SetId(FBond.Type().Bntype_Defcc);
        return;
    }
    Currency->SetCurrency(bond.Cur_Id);
    mem_Notes->SetText(bond.Bn_Note);
    ShowAmount(*edtBondValue, std::abs(FBond.SignedValue()));
    if (!FBond.NeedsClient())
        FindCostCenter->SetId(bond.Acc_moneymovesList.GetItem(0).FMM_CC);
    ShowStoredButtons();
}

QStringList TfrmBond::Inputs() const
{
    StrArray fields;
    fraCustomFields->GetValues(fields);
    // The amount by its value: a stored one is shown in the company's picture, and typed again as a plain number.
    return QStringList{QString::number(FindClient->Id()),     FloatToStr(edtBondValue->FloatValue()),
                       QString::number(Currency->Id()),       FloatToStr(Currency->Rate()),
                       QString::number(FindCostCenter->Id()), mem_Notes->Text()} +
           fields;
}

bool TfrmBond::HasRight(int action) const
{
    return CheckUserPrivilege(FApp.Session, DocumentKind::Bond, FBond.Bond.Bond_Type_ID(), action);
}

int TfrmBond::Save()
{
    if (!HasRight(FBond.IsStored() ? DocumentRight::Edit : DocumentRight::Add) || !IsMeant(*edtBondValue))
        return 0;
    BtnPrint->hide();
    fraCustomFields->GetValues(FBond.Bond.BondCustomFieldsVal);
    const TFindResults& client = FindClient->FindResults();
    const bool saved = FBond.Save({edtBondValue->FloatValue(), Currency->Id(), Currency->Rate(), mem_Notes->Text()},
                                  {client.IntVal2, client.IntVal1, FindCostCenter->Id()});
    return saved ? FBond.Bond.Bn_Id : 0;
}

void TfrmBond::AfterSave()
{
    if (WantsPrintAfterSave(FApp.Session, 211_tag))
        Print();
}

}  // namespace

std::optional<int> ShowBond(TDataModule1& app, const BondRequest& request)
{
    if (request.Id == 0 && !CheckUserPrivilege(app.Session, DocumentKind::Bond, request.TypeId, DocumentRight::Add))
        return {};
    // One that another person is editing does not open.
    std::optional<ClientBond> bond;
    try {
        bond.emplace(app, request.Id, request.TypeId);
    } catch (const EAccountException& refusal) {
        ShowErrorDialog(refusal.Message());
        return {};
    }
    if (!bond->Type().IsPaymentBond()) {
        ShowErrorDialog(app.TranslateTag(3521_tag));
        return {};
    }
    return TfrmBond(app, *bond, request.ClientId).Run();
}
