#include "app/documents/CashVoucher.h"

#include "accounts/AccFunctions.h"
#include "accounts/types/BondType.h"
#include "app/DataModule.h"
#include "app/shared/Figures.h"
#include "app/shared/Printing.h"
#include "app/visits/DelegateVisit.h"
#include "core/sql/Fields.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/writers/VisitWriters.h"

namespace {

constexpr int InputMissing = 1007;

constexpr auto CustomPaymentFields = std::tuple{
    Field{"cp_id", &TCustomPayment::cp_id},
    Field{"acc_id", &TCustomPayment::acc_id},
    Field{"cash_acc_id", &TCustomPayment::cash_acc_id},
    Field{"cp_type", &TCustomPayment::cp_type},
    Field{"bond_type_id", &TCustomPayment::bond_type_id},
    Field{"cp_showclients", &TCustomPayment::cp_showclients},
};

}  // namespace

CashVoucher::CashVoucher(TDataModule1& app) : Bond(app.Session), FApp(app)
{
    Bond.Clear();
}

Extended CashVoucher::SignedValue() const
{
    return Bond.Acc_moneymovesList.Count() > 0 ? Bond.Acc_moneymovesList.begin()->FMM_Val : 0;
}

void CashVoucher::OpenForChange()
{
    Bond.LockOnEdit = true;
    Bond.SetEditMode(true);
}

void CashVoucher::SetPostings(PostingValues first, PostingValues second)
{
    first.Fmm_RAcc_id = second.FMM_Acc_Id;
    second.Fmm_RAcc_id = first.FMM_Acc_Id;
    second.FIS_Basic = "Y";
    first.Fmm_date = second.Fmm_date = Bond.Bn_Date;
    Bond.Acc_moneymovesList.Clear();
    Bond.Acc_moneymovesList.Add(first);
    Bond.Acc_moneymovesList.Add(second);
}

bool CashVoucher::Store(const CashAmount& amount, Tag field, bool firstDebit, const std::function<void()>& recordEvent)
{
    Tu_session& session = FApp.Session;
    if (amount.CurrencyId == 0)
        session.Refuse(InputMissing, 9544_tag);
    // A stored amount that is shown again as it stands keeps its digits; one typed is kept as the books keep it.
    const Extended value = IsStored() && amount.Value == std::abs(SignedValue())
                               ? amount.Value
                               : session.Functions->StoredAmount(amount.Value, InputMissing, field);
    // A voucher of nothing moves no money, and one below zero would turn a receipt into a payment.
    if (session.Functions->RoundVal(value) <= 0)
        session.Refuse(InputMissing, session.Labelled(field, session.Text(9541_tag)));
    const Extended firstValue = firstDebit ? value : -value;

    const bool isNew = !IsStored();
    if (isNew) {
        Bond.bond_brid = session.Branch->br_id;
        Bond.Bn_UserId = session.user->UserID;
    }
    Bond.Cur_Id = amount.CurrencyId;
    Bond.Cur_Equal = amount.Rate;
    Bond.Bn_Note = amount.Note;
    for (const int index : {0, 1}) {
        TDc_Acc_moneymoves& posting = Bond.Acc_moneymovesList.GetItem(index);
        posting.FMM_Val = index == 0 ? firstValue : -firstValue;
        posting.FCur_Id = amount.CurrencyId;
        posting.FCur_Equal = amount.Rate;
    }
    if (!Bond.CheckData())
        return false;

    bool saved = false;
    WriteWhole(session, [&] {
        BooksTransaction transaction(*session.Connection);
        if (!Bond.SaveData({.Mode = isNew ? MyInsert : Myedit}))
            return;
        if (isNew)
            recordEvent();
        transaction.Commit();
        saved = true;
    });
    return saved;
}

ClientBond::ClientBond(TDataModule1& app, int bondId, int typeId) : CashVoucher(app)
{
    if (bondId > 0 && Bond.LoadBond(bondId)) {
        OpenForChange();
        return;
    }
    Bond.SetBond_Type_ID(typeId);
    Bond.bond_type->LoadBondType(typeId);
}

int ClientBond::CashAccount() const
{
    for (const int account : {FApp.Session.Options->User_PosCash, FApp.Pocket.cash_acc_id, Type().bn_defacc})
        if (account != 0)
            return account;
    FApp.Session.Refuse(InputMissing, 9871_tag);
}

bool ClientBond::Save(const CashAmount& amount, const BondParty& client)
{
    if (Type().Bntype_EnforceCC && client.CostCentre == 0)
        FApp.Session.Refuse(InputMissing, 9870_tag);
    if (!IsStored())
        Bond.Bn_Date = Bond.Bn_CTime = Now();
    if (!KeepsPostings()) {
        SetPostings({.FMM_Acc_Id = client.Account,
                     .FMM_CC = client.CostCentre,
                     .FMM_Note = amount.Note,
                     .FClient_accid = client.AccountLink,
                     .Fmm_mm_delid = FApp.DelegateId},
                    {.FMM_Acc_Id = CashAccount(), .FMM_CC = client.CostCentre});
    }
    return Store(amount, 529_tag, Type().IsPayBond(), [this] {
        if (FApp.Visit->FOpened)
            FApp.Visit->AddEvent(
                {.eve_type = VisitEvent::Bond, .eve_orgin_id = Bond.Bn_Id, .eve_orgin_type = Bond.Bond_Type_ID()});
    });
}

void ClientBond::Delete()
{
    const int id = Bond.Bn_Id;
    WriteWhole(FApp.Session, [&] {
        BooksTransaction transaction(*FApp.Session.Connection);
        if (!Bond.DelBond())
            FApp.Session.Refuse(InputMissing, 6388_tag);
        FApp.Visit->DelEvent(VisitEvent::Bond, id);
        transaction.Commit();
    });
}

void ClientBond::Print(int clientId) const
{
    Tu_session& session = FApp.Session;
    const auto line = [&](Tag caption, const QString& value) { return PrintLine(session.Text(caption), value); };
    const int account = KeepsPostings() ? Bond.Acc_moneymovesList.begin()->FMM_Acc_Id : 0;
    const QString currency = session.AccFunctions->GetCurrencyName(Bond.Cur_Id);
    const Extended value = Type().IsPayBond() ? SignedValue() : -SignedValue();

    QStringList lines{PrintHeading(session.Text(2992_tag)),
                      line(210_tag, Type().Display_Name()),
                      line(2993_tag, QString::number(Bond.Bn_Origin)),
                      line(2994_tag, FApp.DelegateName),
                      line(1338_tag, session.AccFunctions->GetAccName(account)),
                      line(135_tag, currency),
                      line(276_tag, FloatToStr(Bond.Cur_Equal)),
                      line(1307_tag, {}),
                      line(24_tag, session.Functions->Date2Str(Bond.Bn_Date)),
                      line(529_tag, session.Functions->Format_price_print(value)),
                      line(105_tag, Bond.Bn_Note)};
    FillClientBalanceLines(session, clientId, lines);
    PrintDocument(session, {.Variables = lines,
                            .RepName = "TfrmBondR",
                            .RepCaption = Type().Display_Name(),
                            .Param1 = Bond.Bond_Type_ID(),
                            .RepCurId = Bond.Cur_Id,
                            .RepCurCode = currency,
                            .MaxCopiesAllowed = session.Options->User_AllowedBnPrintCount});
}

TCustomPayment TCustomPayment::Load(Tu_session& session, int kindId)
{
    TCustomPayment kind;
    for (const Row& row :
         session.Connection->Query(Sql("select * from tbl_custom_payments where cp_id = {}", kindId))) {
        LoadFields(kind, row, CustomPaymentFields);
        kind.Name = session.Name(row["cp_arname"].AsString(), row["cp_enname"].AsString());
    }
    return kind;
}

CustomPaymentVoucher::CustomPaymentVoucher(TDataModule1& app, int bondId) : CashVoucher(app)
{
    if (bondId > 0 && Bond.LoadBond(bondId))
        OpenForChange();
}

bool CustomPaymentVoucher::Save(const TCustomPayment& kind, const CashAmount& amount,
                                const CustomPaymentDetails& details)
{
    Tu_session& session = FApp.Session;
    if (kind.cp_id == 0)
        session.Refuse(InputMissing, 9545_tag);
    if (!IsStored()) {
        Bond.Bn_Date = Bond.Bn_CTime = details.Date;
        Bond.Bn_Orgin2 = VoucherOrigin::CustomPayment;
        Bond.bn_extref1 = kind.cp_type;
    }
    Bond.Bn_OrginId = kind.cp_id;
    Bond.SetBond_Type_ID(kind.bond_type_id);
    if (!KeepsPostings())
        SetPostings({.FMM_Acc_Id = kind.cash_acc_id},
                    {.FMM_Acc_Id = kind.cp_showclients ? details.ClientAccount : kind.acc_id});

    return Store(amount, 4290_tag, !details.IsPaid, [&] {
        insup_tarvo_events(session,
                           {.eve_Type = VisitEvent::CustomPayment, .eve_orgin_Id = Bond.Bn_Id, .eve_Date = Now()});
    });
}
