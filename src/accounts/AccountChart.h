// One account of the chart, with the members of a collective or distributive one. The account rules themselves are in
// the stored routines (database/company/routines/accounts.sql).
#pragma once

#include "accounts/vouchers/Undo.h"
#include "core/QorvanGlobalTypes.h"
#include "platform/DateTime.h"

#include <deque>

class Tconnection;
class Tu_session;
struct HostCallbacks;

// Values of Acc_Type.
namespace AccountType {
enum : int
{
    Ordinary = 0,
    Final = 1,
    Client = 2,
    Collective = 10,
    Distributive = 11,
    Protected = 14  // can never be deleted
};
}

struct TDC_acc_sons
{
    int AccSon_Id = 0;
    int Acc_Id = 0;
    QString Acc_name;
    Extended Acc_Per = 0;
    int acc_ccid = 0;
    QString acc_ccname;
    QString accson_uuid;
};
using TBC_acc_sons = TDC_acc_sons;

struct AccountRecord
{
    int Acc_Id = 0;
    QString Acc_Code;
    QString Acc_Name;
    QString Acc_ename;
    int Acc_FatherAcc = 0;
    int Acc_FinalAcc = 0;
    int Acc_Type = AccountType::Ordinary;
    int Acc_Sons = 0;
    QString Acc_IsFreez = "N";
    Extended Acc_Balance = 0;
    DateTime Acc_CTime = Now();
    int Acc_UId = 0;
    int Acc_R_ID = 0;
    int Acc_direct = 2;
    int acc_alertdirc = 2;
    Extended acc_maxval = 0;
    Extended acc_madeanBal = 0;
    Extended acc_daenBal = 0;
    Extended acc_vatper = 0;
    int per_level = 0;
    QString acc_note;
    int acc_brid = 0;
    QString acc_uuid = "getnewuuid";
    IntArray acc_curlist;
    int Cur_Id = 1;  // every save sets it to the first of acc_curlist
};

struct AccountSaveOptions
{
    bool ReEncodeAccCode = false;   // offers to renumber when the code does not fit its place
    bool ManipluateBranch = false;  // under replication a new key comes from this site's block
    bool issyncimport = false;      // accepted at another site already: no questions, fewer rules
    bool CorrectAccBransh = false;  // an account without a branch takes its father's
    bool AddToPtpLog = true;
    QString TransActionLogUuid = "getnewuuid";
};

// The account that a client, a delegate or another card gets.
struct CardAccount
{
    QString accname;
    QString acc_ename;
    int acc_FatherId = 0;
    int acctype = AccountType::Ordinary;
    IntArray CurId;
    int r_id = 0;
    int accdirect = 2;
    int accAlertDicrect = 2;
    int Perlevel = 0;
    QString acc_uuid = "getnewuuid";
    int Acc_id = 0;  // kept when it is free
};

class TDC_acc_chart : public AccountRecord
{
public:
    explicit TDC_acc_chart(Tu_session& session) : FSession(session) {}

    void Clear();
    void clear_sons() { fsons.clear(); }
    bool SetAccInfo(int id);
    // Loads the account whose code comes before this one's.
    void Set_prev_acc();
    // 1 when deleted, 0 when there is no such account, else the negative reason.
    int DeleteAcc(bool addToPtpLog = true, const QString& transActionLogUuid = "getnewuuid");

    // The next free code below a father; -1 for a top account.
    static QString GeneratCode(int fatherId, Tconnection& connection);
    static bool CheckIfAccIdExits(int accId, Tconnection& connection);
    static bool check_acc_name_exist(const QString& name, Tconnection& connection);
    static int GetAccFatherId(Tu_session& session, int accId);
    static QString get_acc_Code(int accId, Tconnection& connection);
    static int get_final_accid(int accId, Tconnection& connection);
    static bool IsinMonyMove(int accId, Tconnection& connection);

protected:
    Tconnection& Connection() const;
    bool OwnsSons() const { return Acc_Type == AccountType::Collective || Acc_Type == AccountType::Distributive; }
    int GetStoredPerLevel() const;
    // The id, or the negative reason of a refusal.
    int InsUpAccount(bool isInsert, const AccountSaveOptions& options);
    void LogAccountChange(OPerationMode mode, bool addToPtpLog, const QString& transActionLogUuid);

    Tu_session& FSession;
    std::deque<TDC_acc_sons> fsons;
    Undo FUndo;

private:
    void LoadSons();
    void WriteSons();
};

// Refusals raise EAccountException (400 to 412, 420 to 429), and leave the database and Acc_Id as they were.
class TBC_acc_chart : public TDC_acc_chart
{
public:
    using TDC_acc_chart::TDC_acc_chart;

    // Without a DialogMsg every question is answered no.
    void SetClassExternalEvents(const HostCallbacks& callbacks);

    TBC_acc_sons& add_son() { return fsons.emplace_back(); }
    int soncount() const { return int(fsons.size()); }
    TBC_acc_sons& Get(int index) { return fsons.at(index); }

    // Both answer the id.
    int insert(const AccountSaveOptions& options = {});
    int update(const AccountSaveOptions& options = {});
    bool Delete(bool addToPtpLog = true, const QString& transActionLogUuid = "getnewuuid");
    // Renumbers all below an account, if the user may.
    void ReEncodeAcc(int accId);
    void UpdatePerLevelForSons();

    // A name that is taken gets " 1" appended until it is free.
    static int Insert_acc_for_card(Tu_session& session, const CardAccount& card,
                                   const AccountSaveOptions& options = {});

private:
    bool DialogMsg(const QString& question, bool defaultResult) const;
    bool MayReEncode() const;
    int SaveAccount(bool isInsert, const AccountSaveOptions& options);
    void OfferToRenumberSiblings();

    TDialogMsg FDialogMsg;
};
