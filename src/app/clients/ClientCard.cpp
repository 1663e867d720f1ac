#include "app/clients/ClientCard.h"

#include "app/DataModule.h"
#include "app/clients/CustomFieldsFrame.h"
#include "app/lookup/FindFrame.h"
#include "app/shared/Keyboard.h"
#include "catalogue/Client.h"
#include "touch/Touch.h"

#include <QRegularExpression>
#include <QTabWidget>

namespace {

// Digits, with the blanks, signs and brackets that people write a telephone number with.
bool IsTelephoneNumber(const QString& text)
{
    static const QRegularExpression number(R"(^\+?[0-9٠-٩ ()./-]*[0-9٠-٩][0-9٠-٩ ()./-]*$)");
    return number.match(text).hasMatch();
}

bool IsMailAddress(const QString& text)
{
    static const QRegularExpression address(R"(^[^@\s]+@[^@\s.]+(\.[^@\s.]+)+$)");
    return address.match(text).hasMatch();
}

class TfrmClient : public TQVForm
{
public:
    TfrmClient(TDataModule1& app, int clientId);

    int ClientId() const { return Client.Client_ID; }
    void accept() override;
    void reject() override;

private:
    using Member = QString ClientRecord::*;

    QLayout* Heading();
    QWidget* Pages();
    TQVEdit* Bind(const QString& name, TQVEdit* edit, Member member);
    TQVEdit* Edit(const QString& name, Tag caption, Member member, TInputType type = IT_String);
    TQVEdit* Lookup(const QString& name, int searchTag, Member member);
    bool IsNew() const { return Client.Client_ID == 0; }
    void CopyInputsToClient();
    // A number or an address that was typed and cannot be one; it is refused with its field shown.
    bool RefuseMalformed();
    // What the user may change, as it stands.
    QStringList Inputs() const;

    TDataModule1& FApp;
    TBC_Client Client;
    QList<std::pair<TQVEdit*, Member>> FBindings;
    TFFind* findGroup = nullptr;
    TQVButton* btnCashOnly = nullptr;
    TfraCustomFields* fraCustomFields = nullptr;
    QStringList FShown;
};

TfrmClient::TfrmClient(TDataModule1& app, int clientId) : FApp(app), Client(app.Session, std::max(clientId, 0))
{
    setObjectName("frmClient");
    auto* bar = new TQVToolBar(app.TranslateTag(10_tag), app.StyleToolBar);
    connect(bar->AddLeadingButton("BtnCancel", "close"), &TQVButton::OnClick, this, &TfrmClient::reject);
    AddKeyboardButton(app, *bar);
    connect(bar->AddButton("BtnOk", "check"), &TQVButton::OnClick, this, &TfrmClient::accept);

    SetColor(ThemeColorBG2());
    setLayout(Column({bar, Grow(Padded(Column({Heading(), Grow(Pages())}, Look::Margin)))}, 0));
    btnCashOnly->setHidden(!IsNew());
    FBindings.first().first->setFocus();
    FShown = Inputs();
}

QLayout* TfrmClient::Heading()
{
    TQVEdit* edtName = Edit("edtName", 535_tag, &ClientRecord::Client_Name);
    findGroup = Named("findGroup", new TFFind(FApp, SearchTag::ClientGroups, FApp.TranslateTag(552_tag)));
    findGroup->SetId(IsNew() ? StrToIntDef(FApp.Pocket.client_groups.trimmed(), 0) : Client.ID_GROUP);
    btnCashOnly = Named("btnCashOnly", new TQVButton(FApp.TranslateTag(4984_tag), FApp.StyleCheckBtns));
    btnCashOnly->SetChecked(true);
    return EvenColumns(2, {edtName, Edit("edtCompany", 295_tag, &ClientRecord::Client_F_Name),
                           Edit("edtLatName", 69_tag, &ClientRecord::Client_EName), findGroup, btnCashOnly});
}

QWidget* TfrmClient::Pages()
{
    auto* pages = Named("PageControl", new QTabWidget);
    const auto add = [&](Tag title, QLayout* content) {
        content->setContentsMargins(0, Look::Margin, 0, 0);
        return pages->addTab(new TQVPanel(content), FApp.TranslateTag(title));
    };
    const auto inputs = [](const QList<QWidget*>& edits) {
        return Column({new TQVScrollBox(Column({EvenColumns(2, edits), Spacer()}))});
    };

    add(606_tag, inputs({Edit("edtPhone1", 619_tag, &ClientRecord::Client_TEL, IT_Code),
                         Edit("edtPhone2", 620_tag, &ClientRecord::Client_tel2, IT_Code),
                         Edit("edtMobile", 536_tag, &ClientRecord::Client_Mobile, IT_Code),
                         Edit("edtFax", 621_tag, &ClientRecord::Client_fax, IT_Code),
                         Edit("edtEmail", 623_tag, &ClientRecord::Client_email),
                         Edit("edtWebsite", 622_tag, &ClientRecord::Client_website)}));
    add(624_tag, inputs({Lookup("fndCountry", SearchTag::Countries, &ClientRecord::Client_country),
                         Lookup("fndCity", SearchTag::Cities, &ClientRecord::Client_city),
                         Lookup("fndRegion", SearchTag::Regions, &ClientRecord::Client_region),
                         Lookup("fndStreet", SearchTag::Streets, &ClientRecord::Client_street),
                         Edit("edtAddressDetails", 1693_tag, &ClientRecord::Client_Address)}));

    fraCustomFields = new TfraCustomFields(FApp, false);
    fraCustomFields->SetFields(*Client.CLientCustomField, Client.ClientCustomFieldsVal);
    pages->setTabVisible(add(194_tag, Column({fraCustomFields})), Client.CLientCustomField->Count > 0);
    return pages;
}

TQVEdit* TfrmClient::Bind(const QString& name, TQVEdit* edit, Member member)
{
    edit->SetText(Client.*member);
    FBindings.append({edit, member});
    return Named(name, edit);
}

TQVEdit* TfrmClient::Edit(const QString& name, Tag caption, Member member, TInputType type)
{
    return Bind(name, new TQVEdit(FApp.TranslateTag(caption), type, FApp.StyleEdits), member);
}

TQVEdit* TfrmClient::Lookup(const QString& name, int searchTag, Member member)
{
    return Bind(name, new TFFind(FApp, searchTag), member);
}

QStringList TfrmClient::Inputs() const
{
    QStringList inputs;
    for (const auto& [edit, member] : FBindings)
        inputs << edit->Text().trimmed();
    StrArray fields;
    fraCustomFields->GetValues(fields);
    return inputs + QStringList{QString::number(findGroup->Id()), QString::number(btnCashOnly->Checked())} + fields;
}

void TfrmClient::CopyInputsToClient()
{
    for (const auto& [edit, member] : FBindings)
        Client.*member = edit->Text().trimmed();
    Client.ID_GROUP = findGroup->Id();
    fraCustomFields->GetValues(Client.ClientCustomFieldsVal);
    if (IsNew()) {
        Client.Client_Latitude = FApp.Position().Latitude;
        Client.Client_Longitude = FApp.Position().Longitude;
        Client.PaymentCondition.pc_type = btnCashOnly->Checked() ? PaymentRule::CashOnly : PaymentRule::Terms;
    }
}

bool TfrmClient::RefuseMalformed()
{
    struct Check
    {
        Member Field;
        bool (*IsRight)(const QString&);
        Tag Refusal;
    };
    static const Check checks[] = {{&ClientRecord::Client_TEL, IsTelephoneNumber, 7268_tag},
                                   {&ClientRecord::Client_tel2, IsTelephoneNumber, 7268_tag},
                                   {&ClientRecord::Client_Mobile, IsTelephoneNumber, 7268_tag},
                                   {&ClientRecord::Client_fax, IsTelephoneNumber, 7268_tag},
                                   {&ClientRecord::Client_email, IsMailAddress, 7269_tag}};
    for (const auto& [edit, member] : FBindings) {
        const QString typed = edit->Text().trimmed();
        const auto check = std::ranges::find(checks, member, &Check::Field);
        // What was stored before stays as it is: only what the user typed is looked at.
        if (check == std::end(checks) || typed.isEmpty() || typed == (Client.*member).trimmed() ||
            check->IsRight(typed))
            continue;
        if (auto* pages = findChild<QTabWidget*>("PageControl"))
            for (int page = 0; page < pages->count(); ++page)
                if (pages->widget(page)->isAncestorOf(edit))
                    pages->setCurrentIndex(page);
        ShowErrorDialog(FApp.Session.Labelled(edit->Caption(), typed) + u'\r' + FApp.TranslateTag(check->Refusal));
        edit->setFocus();
        return true;
    }
    return false;
}

void TfrmClient::accept()
{
    if (!FApp.Pocket.client_groups.trimmed().isEmpty() && findGroup->Id() == 0) {
        ShowErrorDialog(FApp.TranslateTag(9951_tag));
        return;
    }
    if (RefuseMalformed())
        return;
    CopyInputsToClient();
    try {
        if (Client.SaveData())
            TQVForm::accept();
    } catch (const EAccountException& refusal) {
        ShowErrorDialog(refusal.Message());
    }
}

void TfrmClient::reject()
{
    // Only what was typed would be lost.
    if (Inputs() == FShown || ShowDialogMsg(DialogKind::Warning, FApp.TranslateTag(7096_tag)))
        TQVForm::reject();
}

}  // namespace

std::optional<int> ShowClientCard(TDataModule1& app, int clientId)
{
    TfrmClient card(app, clientId);
    return card.ShowModal() ? std::optional(card.ClientId()) : std::nullopt;
}
