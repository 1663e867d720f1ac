// Checking and saving a client, and what that does to its accounts.
#include "accounts/AccFunctions.h"
#include "accounts/AccountChart.h"
#include "catalogue/Client.h"
#include "server/sync/ChangeLog.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"
#include "session/writers/LogWriters.h"

bool TDC_Client::CheckData()
{
    if (!CLientCustomField->CheckCustomFieldsData(Client_ID, ClientCustomFieldsVal))
        return false;
    if (Client_Name.trimmed().isEmpty())
        FUsersession.Refuse(1500, 3290_tag);
    CheckRepeats();
    CheckAccountFather();
    CheckFigures();
    CheckAccount();
    return true;
}

void TDC_Client::CheckRepeats() const
{
    const auto refuseRepeat = [this](int code, const Sql& same) {
        if (FUsersession.Connection->CheckIfQueryHaveResult(
                Sql("select 1 from client where {} and Client_ID <> {} limit 1", same, Client_ID)))
            FUsersession.Refuse(code, 2899_tag);
    };
    const Sql sameBarcode("ClientBarcode = {}", QuotedSqlStr(ClientBarcode));
    if (!FUsersession.Options->AllowRepeatClientName)
        refuseRepeat(1500, Sql("Client_Name = {} and Client_F_Name = {} and {}", QuotedSqlStr(Client_Name),
                               QuotedSqlStr(Client_F_Name), sameBarcode));
    if (!ClientBarcode.trimmed().isEmpty())
        refuseRepeat(1505, sameBarcode);
    if (!Client_Mobile.trimmed().isEmpty())
        refuseRepeat(1506, Sql("Client_Mobile = {}", QuotedSqlStr(Client_Mobile)));
}

void TDC_Client::CheckAccountFather()
{
    const TBC_Options& options = *FUsersession.Options;
    if (FatherAccId == 0) {
        FatherAccId = GetDefAccFatherId(IsSuplier);
        if (!AutoGenerateClientAccount && options.UseSameAccForClients && Client_Acc_ID == 0)
            Client_Acc_ID = options.AllClientsAcc;
    }
    if (FatherAccId == 0)
        FUsersession.Refuse(1501, 2880_tag, 3297_tag);
}

void TDC_Client::CheckFigures() const
{
    if (Client_DisAcc_Acc > 100)
        FUsersession.Refuse(1502, 3298_tag);
    if (therepaytype && paytype == 0 && payval > 100)
        FUsersession.Refuse(1503, 3299_tag);
    if (Cur_Id == 0)
        FUsersession.Refuse(1504, 2880_tag, 76_tag);
}

void TDC_Client::CheckAccount()
{
    if (Client_ID != 0) {
        if (Client_Acc_ID == 0)
            FUsersession.Refuse(1507, 2880_tag, 3301_tag);
        return;
    }
    if (AutoGenerateClientAccount)
        return;
    if (Client_Acc_ID == 0)
        FUsersession.Refuse(1507, 3248_tag);

    // The first client of a company with one account for all names that account.
    TBC_Options& options = *FUsersession.Options;
    if (options.UseSameAccForClients && options.AllClientsAcc == 0) {
        Transaction transaction(*FUsersession.Connection);
        options.SaveOption("DEF_clientsAcc", QString::number(Client_Acc_ID));
        transaction.RestoreOnRollback(options.AllClientsAcc);
        options.AllClientsAcc = Client_Acc_ID;
        transaction.Commit();
    }
}

bool TDC_Client::SaveData(bool checkDataVaildation)
{
    if (Client_ID == 0)
        AdoptStoredCard();
    if (client_curlist.isEmpty())
        client_curlist = {FUsersession.AccFunctions->GetBasicCurrencyId()};
    Cur_Id = client_curlist.first();
    if (checkDataVaildation && !CheckData())
        return false;
    UpdateClientAddress();
    const OPerationMode mode = Client_ID == 0 ? MyInsert : Myedit;
    const AccountChange change = mode == Myedit ? PlanAccountChange() : AccountChange();

    BooksTransaction transaction(*FUsersession.Connection);
    FUndo.Restore(transaction, static_cast<ClientRecord&>(*this), FatherAccId, FOldClient_Acc_ID, FOld_IsSuplier);
    if (change.MoveLinks)
        MoveLinksToNewAccount();
    if (change.MoveAccount)
        MoveAccountToNewSide();
    if (change.ChangeSide)
        TurnLinksToNewSide();
    if (mode == MyInsert && AutoGenerateClientAccount)
        CreateAccount();
    WriteRow(mode, change);
    CLientCustomField->SaveRecord(Client_ID, ClientCustomFieldsVal);
    if (mode == MyInsert)
        AdoptAccount();
    LogClientTransaction(FUsersession, {Client_ID, mode});
    FOldClient_Acc_ID = Client_Acc_ID;
    FOld_IsSuplier = IsSuplier;
    transaction.Commit();
    return true;
}

TDC_Client::AccountChange TDC_Client::PlanAccountChange() const
{
    AccountChange change;
    if (Client_Acc_ID != FOldClient_Acc_ID) {
        change.MoveLinks =
            !FUsersession.AccFunctions->IsClientinMonyMove(Client_ID) || Ask(FUsersession.Text(3292_tag));
        change.LinksStay = !change.MoveLinks;
    } else if (IsSuplier != FOld_IsSuplier) {
        change.ChangeSide = true;
        change.MoveAccount = !FUsersession.Options->UseSameAccForClients && Ask(FUsersession.Text(3293_tag));
    }
    return change;
}

void TDC_Client::MoveLinksToNewAccount() const
{
    FUsersession.Connection->Execute(
        Sql("update client_accs set Acc_Id = {} where Client_Id = {}", Client_Acc_ID, Client_ID));
    Del_ClientAccount(FUsersession, FOldClient_Acc_ID, true);

    TBC_acc_chart account(FUsersession);
    if (FUsersession.Options->UseSameAccForClients || !account.SetAccInfo(Client_Acc_ID))
        return;
    account.Acc_R_ID = Client_ID;
    account.per_level = per_level;
    account.acc_curlist = client_curlist;
    account.update();
}

void TDC_Client::MoveAccountToNewSide()
{
    TBC_acc_chart account(FUsersession);
    if (!account.SetAccInfo(Client_Acc_ID))
        return;
    FatherAccId = account.Acc_FatherAcc = GetDefAccFatherId(IsSuplier);
    account.Acc_Code = TDC_acc_chart::GeneratCode(FatherAccId, *FUsersession.Connection);
    account.update();
}

// The old kind may have been written in another language than this session's.
void TDC_Client::TurnLinksToNewSide() const
{
    FUsersession.Connection->Execute(
        Sql(R"(update client_accs set IsSuplier = {} where IsSuplier = {} and Client_Id = {};
               update client_accs set Client_acc_Type = {} where Client_acc_Type in {} and Client_Id = {})",
            IsSuplier, FOld_IsSuplier, Client_ID, ClientAccountKindName(FUsersession, IsSuplier),
            ClientAccountKindNames(FUsersession, FOld_IsSuplier), Client_ID));
}

void TDC_Client::CreateAccount()
{
    // A save without checks has not chosen a father yet.
    if (FatherAccId == 0)
        FatherAccId = GetDefAccFatherId(IsSuplier);
    if (FatherAccId == 0)
        FUsersession.Refuse(1501, 3019_tag, 3297_tag);
    Client_Acc_ID = TBC_acc_chart::Insert_acc_for_card(
        FUsersession,
        {.accname = Client_Name,
         .acc_ename = Client_EName,
         .acc_FatherId = FatherAccId,
         .acctype = AccountType::Client,
         .CurId = client_curlist,
         .accdirect = int(IsSuplier),
         .accAlertDicrect = int(IsSuplier),
         .Perlevel = per_level},
        {.ReEncodeAccCode = FUsersession.Options->ReEncodeAccCode, .ManipluateBranch = true, .CorrectAccBransh = true});
}

void TDC_Client::WriteRow(OPerationMode mode, const AccountChange& change)
{
    User_ID = FUsersession.user->UserID;
    client_brid = FUsersession.AccFunctions->GetAccBranch(Client_Acc_ID);
    client_pc_type = PaymentCondition.pc_type;
    client_pc_count = PaymentCondition.pc_count;
    client_pc_datetype = PaymentCondition.pc_datetype;
    client_pc_disdayscount = PaymentCondition.pc_daycount;
    client_pc_disper = PaymentCondition.pc_disper;
    client_pc_disval = PaymentCondition.pc_disval;
    client_pc_AllowPaperNote = PaymentCondition.pc_AllowPaperNote;
    client_pc_PaperNoteDayslimit = PaymentCondition.Pc_PaperNoteDayslimit;
    // The exchange format carries none of these, so a card that was filled from it must not reset them.
    const QStringList notEditedHere{"Client_Num_Child", "Client_Age", "Create_Date", "Is_Active"};
    Client_ID = insup_client(
        FUsersession, mode, *this,
        {.WriteAccountLink = mode == MyInsert, .UpdateAccount = !change.LinksStay, .Unchanged = notEditedHere});
}

void TDC_Client::AdoptStoredCard()
{
    if (AsksForNewUuid(client_uuid))
        return;
    const TQuery stored = FUsersession.Connection->Query(
        Sql("select Client_ID, Client_Acc_ID, IsSuplier from client where client_uuid = {} order by Client_ID limit 1",
            client_uuid));
    if (stored.IsEmpty())
        return;
    Client_ID = stored["Client_ID"].AsInteger();
    Client_Acc_ID = FOldClient_Acc_ID = stored["Client_Acc_ID"].AsInteger();
    FOld_IsSuplier = stored["IsSuplier"].AsBoolean();
}

// An account that was there before its client brings its postings and bills along.
void TDC_Client::AdoptAccount() const
{
    Tconnection& connection = *FUsersession.Connection;
    if (Client_Acc_ID == 0)
        return;
    connection.Execute(Sql("update acc_account set Acc_Type = {}, Acc_R_ID = {} where Acc_Id = {}", AccountType::Client,
                           Client_ID, Client_Acc_ID));
    if (AutoGenerateClientAccount || FUsersession.Options->UseSameAccForClients ||
        connection.CheckIfQueryHaveResult(
            Sql("select 1 from client where Client_Acc_ID = {} and Client_ID <> {} limit 1", Client_Acc_ID, Client_ID)))
        return;
    const int link = FirstClientAccountLink(FUsersession, Client_ID);
    connection.Execute(Sql(R"(update acc_moneymoves set Client_accid = {} where MM_Acc_Id = {};
                              update bill set Client_AccId = {}, Client_ID = {}
                              where Bill_Madeen_Acc = {} or Bill_Dean_Acc = {})",
                           link, Client_Acc_ID, link, Client_ID, Client_Acc_ID, Client_Acc_ID));
}
