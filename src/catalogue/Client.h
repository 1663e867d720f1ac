// The card of a client or supplier, with its accounts, special prices, payment condition and custom fields.
#pragma once

#include "catalogue/Card.h"
#include "catalogue/PaymentCondition.h"
#include "session/writers/ClientWriters.h"

class TQuery;

struct TDC_Manipulate : ClientAccountLink
{
    QJsonValue MembersToJson() const;
};

// The accounts of a client.
class TDC_Manipulate_List : public QList<TDC_Manipulate>
{
public:
    explicit TDC_Manipulate_List(Tu_session& session) : FSession(&session) {}

    // Appends; client 0 stands for all.
    void Load(int clientId);

private:
    Tu_session* FSession;
};

struct TDC_ClientSpecialPrice
{
    int id = 0;
    int mat_id = 0;
    int unit_id = 0;
    int client_id = 0;
    int group_id = 0;
    Extended price = 0;

    QJsonValue MembersToJson() const;
};

class TDC_ClientSpecialPrice_List : public QList<TDC_ClientSpecialPrice>
{
public:
    explicit TDC_ClientSpecialPrice_List(Tu_session& session) : FSession(&session) {}

    // Appends; an id of 0 does not restrict.
    void Load(int clientId, int groupId = 0);

private:
    Tu_session* FSession;
};

// The lists that a card reads with its row.
struct ClientLists
{
    bool LoadManipulateList = false;
    bool LoadClientSpecialPriceList = false;
};

class TDC_Client : public ClientRecord
{
public:
    // An id that no client has leaves the card new.
    explicit TDC_Client(Tu_session& session, int clientId = 0, ClientLists lists = {});
    // From a row that has all the columns of `client`.
    TDC_Client(Tu_session& session, const Row& row, ClientLists lists = {});
    Q_DISABLE_COPY_MOVE(TDC_Client)

    void Clear();
    // The first rule that is broken raises EAccountException.
    bool CheckData();
    // A card whose id is 0 is new. It is saved whole or not at all.
    bool SaveData(bool checkDataVaildation = true);
    // An empty address is looked up by the coordinates.
    void UpdateClientAddress();
    int GetDefAccFatherId(bool isSupplier) const;
    // Without it every question counts as declined.
    void SetClassExternalEvents(TDialogMsg dialogMsg) { FDialogMsg = std::move(dialogMsg); }

    QJsonValue MembersToJson() const;
    // In the session's language: outside Arabic the Latin name, when the card has one.
    QString ShownName() const;

    int FatherAccId = 0;                     // of its account
    bool AutoGenerateClientAccount = false;  // saving a new card makes its account
    std::shared_ptr<TCustomField> CLientCustomField;
    StrArray ClientCustomFieldsVal;
    TDC_PaymentCondition PaymentCondition;  // what a save writes, whatever the client_pc_ members hold
    std::optional<TDC_Manipulate_List> Manipulate_List;
    std::optional<TDC_ClientSpecialPrice_List> ClientSpecialPrice_List;

protected:
    // False, and the card as it was, when there is no such client.
    bool Load(int id);

    Tu_session& FUsersession;

private:
    // What an edit does to the client's accounts; the person is asked before anything is written.
    struct AccountChange
    {
        bool MoveLinks = false;  // to the new account
        bool LinksStay = false;  // although the card names a new account
        bool ChangeSide = false;
        bool MoveAccount = false;  // under the father of the new side
    };

    void Load(const Row& row);
    // A new card whose save went unanswered may have been stored all the same: saved again, it is that card, which the
    // lost save gave its id and account.
    void AdoptStoredCard();
    void CheckRepeats() const;
    void CheckAccountFather();
    void CheckFigures() const;
    void CheckAccount();
    bool Ask(const QString& question) const { return FDialogMsg && FDialogMsg(question, true); }
    AccountChange PlanAccountChange() const;
    void MoveLinksToNewAccount() const;
    void MoveAccountToNewSide();
    void TurnLinksToNewSide() const;
    void CreateAccount();
    void WriteRow(OPerationMode mode, const AccountChange& change);
    void AdoptAccount() const;

    TDialogMsg FDialogMsg;
    Undo FUndo;
    int FOldClient_Acc_ID = 0;
    bool FOld_IsSuplier = false;
};

// The visits of a client and his last bill, as the clients screen shows them.
struct ClientHistory
{
    int VisitCount = 0;
    DateTime LastVisit = {};
    int LastBillId = 0;
    DateTime LastBillWritten = {};
};

class TBC_Client : public TDC_Client
{
public:
    static ClientHistory History(const Tu_session& session, int clientId);
    // Both raise 1200 for an id that no client has.
    explicit TBC_Client(Tu_session& session, int clientId = 0, ClientLists lists = {});
    void LoadClient(int id);

    TBC_Client(Tu_session& session, const Row& row, ClientLists lists = {}) : TDC_Client(session, row, lists) {}

    // Its business: sales for a customer and purchases for a supplier, less their returns. The periods are those of
    // session/records/Periods.h.
    static constexpr int OwnCurrency = -1;
    Extended TotalSales(int periodId, int curId = OwnCurrency) const;
    Extended LastYearTotalSales(int periodId, int curId = OwnCurrency) const;
    // Its percentage of the business of all.
    Extended SizeOfClientForTheOthers(int periodId, int curId = OwnCurrency) const;
    // Mat_NAme and t, the quantity in base units; the largest first.
    TQuery BestItems(int count, int periodId) const;
    // d and Val of every month that has bills; of every year when `intervalId` is not 0.
    TQuery TotalSalesChart(int intervalId, int curId = OwnCurrency) const;
    Extended GetClientBalance(int curId = OwnCurrency) const;
    QString GetCurCode() const;

    // Lengths of time in words; empty for none.
    QString GetCustomerFrom() const;
    QString GetLastBillInterval() const;
    QString GetPaymentsAvgPeriod() const;

private:
    int CurrencyOrOwn(int curId) const { return curId == OwnCurrency ? Cur_Id : curId; }
    int GetCustomerSinceDays() const;
    int GetLastBillDays() const;
    int GetPaymentsAvgDays() const;
};
