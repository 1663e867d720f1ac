#include "accounts/AccountChart.h"

#include "accounts/AccFunctions.h"
#include "accounts/TreeCodes.h"
#include "core/QorvanGlobalProcs.h"
#include "core/sql/Fields.h"
#include "server/sync/Ptp.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"

#include <array>

namespace {

// The arguments of acc_insup_account before the creation time, and those after it.
constexpr auto LeadingFields = std::tuple{
    Field{"Acc_Id", &AccountRecord::Acc_Id},
    Field{"Acc_Code", &AccountRecord::Acc_Code, Stored::Trimmed},
    Field{"Acc_Name", &AccountRecord::Acc_Name, Stored::Trimmed},
    Field{"Acc_FatherAcc", &AccountRecord::Acc_FatherAcc},
    Field{"Acc_FinalAcc", &AccountRecord::Acc_FinalAcc},
    Field{"Acc_Type", &AccountRecord::Acc_Type},
    Field{"Acc_Sons", &AccountRecord::Acc_Sons},
    Field{"Acc_IsFreez", &AccountRecord::Acc_IsFreez, Stored::Trimmed},
    Field{"Acc_Balance", &AccountRecord::Acc_Balance},
};
constexpr auto FollowingFields = std::tuple{
    Field{"Acc_UId", &AccountRecord::Acc_UId},
    Field{"Acc_R_ID", &AccountRecord::Acc_R_ID},
    Field{"Cur_Id", &AccountRecord::Cur_Id},
    Field{"Acc_ename", &AccountRecord::Acc_ename, Stored::Trimmed},
    Field{"Acc_direct", &AccountRecord::Acc_direct},
    Field{"acc_alertdirc", &AccountRecord::acc_alertdirc},
    Field{"acc_maxval", &AccountRecord::acc_maxval},
    Field{"acc_madeanBal", &AccountRecord::acc_madeanBal},
    Field{"acc_daenBal", &AccountRecord::acc_daenBal},
    Field{"per_level", &AccountRecord::per_level},
    Field{"acc_note", &AccountRecord::acc_note, Stored::Trimmed},
    Field{"acc_brid", &AccountRecord::acc_brid},
    Field{"acc_uuid", &AccountRecord::acc_uuid, Stored::Trimmed},
};

constexpr auto SonFields = std::tuple{
    Field{"AccSon_Id", &TDC_acc_sons::AccSon_Id},     Field{"Acc_Id", &TDC_acc_sons::Acc_Id},
    Field{"Acc_Per", &TDC_acc_sons::Acc_Per},         Field{"acc_ccid", &TDC_acc_sons::acc_ccid},
    Field{"accson_uuid", &TDC_acc_sons::accson_uuid},
};

constexpr int ReEncodePrivilege = 667;

// The results -1 to -10 of acc_insup_account, which raise the codes from 420 on.
constexpr int FirstSaveRefusal = 420;
constexpr std::array SaveRefusals{2897_tag, 2898_tag, 2899_tag, 2900_tag, 2901_tag,
                                  2902_tag, 2903_tag, 2904_tag, 2905_tag, 2899_tag};

// The results -1 to -15 of DeleteAcc.
struct Refusal
{
    int Code;
    Tag Text;
};
constexpr std::array<Refusal, 15> DeleteRefusals{{
    {400, 2882_tag},
    {401, 2883_tag},
    {402, 2884_tag},
    {403, 2885_tag},
    {404, 2886_tag},
    {405, 2887_tag},
    {406, 2888_tag},
    {407, 2889_tag},
    {408, 2890_tag},
    {409, 2891_tag},
    {410, 2892_tag},
    {411, 2893_tag},
    {412, 2894_tag},
    {412, 4740_tag},
    {421, 9176_tag},
}};
constexpr int IsProtected = -15;

template <class T>
T ValueOf(Tconnection& connection, const Sql& column, int accId, T fallback)
{
    return connection.RunSelect(Sql("select {} from acc_account where Acc_Id = {}", column, accId), fallback);
}

}  // namespace

Tconnection& TDC_acc_chart::Connection() const
{
    return *FSession.Connection;
}

void TDC_acc_chart::Clear()
{
    static_cast<AccountRecord&>(*this) = {};
    clear_sons();
}

bool TDC_acc_chart::SetAccInfo(int id)
{
    Clear();
    const TQuery row = Connection().Query(Sql("select * from acc_account where Acc_Id = {}", id));
    if (row.IsEmpty())
        return false;
    LoadFields(*this, row, std::tuple_cat(LeadingFields, FollowingFields));
    Acc_CTime = row["Acc_CTime"].AsDateTime();
    acc_vatper = row["acc_vatper"].AsFloat();
    acc_curlist = SplitToIntArray(row["acc_curlist"].AsString(), ",", true);
    // Without a list, the next save would give the account the basic currency.
    if (acc_curlist.isEmpty() && Cur_Id > 0)
        acc_curlist << Cur_Id;
    if (OwnsSons())
        LoadSons();
    return true;
}

void TDC_acc_chart::LoadSons()
{
    const Sql select(R"(select acc_sons.*, {},
                               (select {} from acc_costcenter where CC_Id = acc_sons.acc_ccid) as centre_name
                        from acc_sons join acc_account on acc_account.Acc_Id = acc_sons.Acc_Id
                        where acc_sons.Acc_FId = {}
                        order by AccSon_Id)",
                     FSession.Options->AccountNameColumn(), FSession.NameColumn("CC_Name", "CC_eName"), Acc_Id);
    for (const Row& row : Connection().Query(select)) {
        TDC_acc_sons& son = fsons.emplace_back();
        LoadFields(son, row, SonFields);
        son.Acc_name = row["acnc"].AsString();
        son.acc_ccname = row["centre_name"].AsString();
    }
}

void TDC_acc_chart::Set_prev_acc()
{
    SetAccInfo(
        Connection().RunSelect(Sql("select Acc_Id from acc_account where acc_code < {} order by acc_code desc limit 1",
                                   QuotedSqlStr(Acc_Code)),
                               0));
}

QString TDC_acc_chart::GeneratCode(int fatherId, Tconnection& connection)
{
    return GenerateTreeCode(connection, Coded::Accounts, fatherId);
}

bool TDC_acc_chart::CheckIfAccIdExits(int accId, Tconnection& connection)
{
    return ValueOf(connection, "Acc_Id", accId, 0) != 0;
}

bool TDC_acc_chart::check_acc_name_exist(const QString& name, Tconnection& connection)
{
    return connection.CheckIfQueryHaveResult(
        Sql("select 1 from acc_account where Acc_Name = {} limit 1", QuotedSqlStr(name)));
}

int TDC_acc_chart::GetAccFatherId(Tu_session& session, int accId)
{
    return ValueOf(*session.Connection, "Acc_FatherAcc", accId, 0);
}

QString TDC_acc_chart::get_acc_Code(int accId, Tconnection& connection)
{
    return ValueOf(connection, "Acc_Code", accId, QString());
}

int TDC_acc_chart::get_final_accid(int accId, Tconnection& connection)
{
    return ValueOf(connection, "Acc_FinalAcc", accId, 0);
}

bool TDC_acc_chart::IsinMonyMove(int accId, Tconnection& connection)
{
    return connection.RunSelect(Sql("select acc_is_acc_inmoneymoves({})", accId), 0) == 1;
}

int TDC_acc_chart::GetStoredPerLevel() const
{
    return ValueOf(Connection(), "per_level", Acc_Id, 0);
}

int TDC_acc_chart::InsUpAccount(bool isInsert, const AccountSaveOptions& options)
{
    if (acc_curlist.isEmpty())
        acc_curlist << FSession.AccFunctions->GetBasicCurrencyId();
    Cur_Id = acc_curlist.first();

    BooksTransaction transaction(Connection());
    FUndo.Restore(transaction, Acc_Id, acc_uuid);
    const int result = Connection().RunSelect(
        Sql("call acc_insup_account({}, {}, {}, {}, {}, {}, {}, {}, {}, @myres); select @myres", int(isInsert),
            FieldValues(*this, LeadingFields), Acc_CTime.IsZero() ? Sql("NULL") : DateTimeToSql(Acc_CTime),
            FieldValues(*this, FollowingFields), int(options.ManipluateBranch), int(options.issyncimport),
            int(options.CorrectAccBransh), acc_vatper, IntsToCommaText(acc_curlist)),
        0);
    if (result <= 0)
        return result;

    Acc_Id = result;
    if (OwnsSons())
        WriteSons();
    LogAccountChange(isInsert ? MyInsert : Myedit, options.AddToPtpLog, options.TransActionLogUuid);
    transaction.Commit();
    return result;
}

void TDC_acc_chart::WriteSons()
{
    Connection().Execute(Sql("delete from acc_sons where Acc_FId = {}", Acc_Id));
    for (const TDC_acc_sons& son : fsons)
        Connection().Execute(Sql("call acc_insup_acc_sons(1, {}, {}, {}, {}, {}, {}, @myres)", son.AccSon_Id, Acc_Id,
                                 son.Acc_Id, son.Acc_Per, son.acc_ccid, QuotedSqlStr(son.accson_uuid)));
}

void TDC_acc_chart::LogAccountChange(OPerationMode mode, bool addToPtpLog, const QString& transActionLogUuid)
{
    if (addToPtpLog) {
        if (AsksForNewUuid(acc_uuid))
            acc_uuid = FSession.AccFunctions->GetAccountUUid(Acc_Id);
        FSession.Ptp->insup_transactions_log({.Origin = ChangeOrigin::Account,
                                              .Mode = mode,
                                              .Id = Acc_Id,
                                              .Uuid = acc_uuid,
                                              .LogUuid = transActionLogUuid});
    }
    if (mode == MyInsert)
        FSession.user->AddIdToAdvancedPrivilage(CardKind::Account, Acc_Id, Acc_FatherAcc);
}

int TDC_acc_chart::DeleteAcc(bool addToPtpLog, const QString& transActionLogUuid)
{
    if (Acc_Type == AccountType::Protected)
        return IsProtected;
    BooksTransaction transaction(Connection());
    // The log needs the uuid, which goes with the row.
    if (AsksForNewUuid(acc_uuid))
        acc_uuid = FSession.AccFunctions->GetAccountUUid(Acc_Id);
    const int result = Connection().RunSelect(Sql("call acc_delete_account({}, @lvres); select @lvres", Acc_Id), 0);
    if (result > 0)
        LogAccountChange(MyDel, addToPtpLog, transActionLogUuid);
    transaction.Commit();
    return result;
}

void TBC_acc_chart::SetClassExternalEvents(const HostCallbacks& callbacks)
{
    FDialogMsg = callbacks.DialogMsg;
}

bool TBC_acc_chart::DialogMsg(const QString& question, bool defaultResult) const
{
    return FDialogMsg ? FDialogMsg(question, true) : defaultResult;
}

bool TBC_acc_chart::MayReEncode() const
{
    return FSession.user->Check_privileges(ReEncodePrivilege, true);
}

int TBC_acc_chart::SaveAccount(bool isInsert, const AccountSaveOptions& options)
{
    const int result = InsUpAccount(isInsert, options);
    if (const int refusal = -result - 1; refusal >= 0 && refusal < int(SaveRefusals.size()))
        FSession.Refuse(FirstSaveRefusal + refusal, SaveRefusals[refusal]);
    return result;
}

int TBC_acc_chart::insert(const AccountSaveOptions& options)
{
    const int id = SaveAccount(true, options);
    if (id > 0 && Acc_FatherAcc > 0 && options.ReEncodeAccCode && !options.issyncimport)
        OfferToRenumberSiblings();
    return id;
}

// The account is stored by now, so the question holds no lock of its own, and "no" leaves it complete.
void TBC_acc_chart::OfferToRenumberSiblings()
{
    if (IsCodeAsLongAsSiblings(Connection(), Coded::Accounts, Acc_Id, Sql("and Acc_Type <> {}", AccountType::Final)) ||
        !DialogMsg(FSession.Text(2895_tag) + u' ', false) || !MayReEncode())
        return;
    BooksTransaction transaction(Connection());
    FUndo.Restore(transaction, Acc_Code);
    ReEncodeTree(Connection(), Coded::Accounts, Acc_FatherAcc, Acc_Id);
    Acc_Code = get_acc_Code(Acc_Id, Connection());
    LogAccountChange(Myedit, true, NewUuid);
    transaction.Commit();
}

int TBC_acc_chart::update(const AccountSaveOptions& options)
{
    const bool asks = !options.issyncimport;
    const bool renumberSons = asks && options.ReEncodeAccCode && !OwnsSons() &&
                              get_acc_Code(Acc_Id, Connection()) != Acc_Code.trimmed() &&
                              DialogMsg(FSession.Text(2896_tag), false) && MayReEncode();
    const bool passLevelDown = asks && GetStoredPerLevel() != per_level && DialogMsg(FSession.Text(8735_tag), false);

    BooksTransaction transaction(Connection());
    const int id = SaveAccount(false, options);
    if (renumberSons)
        ReEncodeTree(Connection(), Coded::Accounts, Acc_Id);
    if (passLevelDown)
        UpdatePerLevelForSons();
    transaction.Commit();
    return id;
}

bool TBC_acc_chart::Delete(bool addToPtpLog, const QString& transActionLogUuid)
{
    if (Acc_Id <= 0)
        FSession.Refuse(400, 2880_tag, 2881_tag);
    const int result = DeleteAcc(addToPtpLog, transActionLogUuid);
    if (const int refusal = -result - 1; refusal >= 0 && refusal < int(DeleteRefusals.size()))
        FSession.Refuse(DeleteRefusals[refusal].Code, DeleteRefusals[refusal].Text);
    return result == 1;
}

void TBC_acc_chart::ReEncodeAcc(int accId)
{
    if (accId != 0 && MayReEncode())
        ReEncodeTree(Connection(), Coded::Accounts, accId);
}

void TBC_acc_chart::UpdatePerLevelForSons()
{
    BooksTransaction transaction(Connection());
    for (const int id : FSession.AccFunctions->Get_Sons(Acc_Id, true)) {
        TBC_acc_chart son(FSession);
        if (son.SetAccInfo(id) && son.per_level != per_level) {
            son.per_level = per_level;
            son.SaveAccount(false, {});
        }
    }
    transaction.Commit();
}

int TBC_acc_chart::Insert_acc_for_card(Tu_session& session, const CardAccount& card, const AccountSaveOptions& options)
{
    Tconnection& connection = *session.Connection;
    BooksTransaction transaction(connection);

    TBC_acc_chart account(session);
    account.Acc_Name = card.accname.trimmed();
    while (check_acc_name_exist(account.Acc_Name, connection))
        account.Acc_Name += " 1";
    account.Acc_Id = CheckIfAccIdExits(card.Acc_id, connection) ? 0 : card.Acc_id;
    account.Acc_ename = card.acc_ename;
    account.Acc_FatherAcc = card.acc_FatherId;
    account.Acc_Code = GeneratCode(card.acc_FatherId, connection);
    account.Acc_FinalAcc = get_final_accid(card.acc_FatherId, connection);
    account.Acc_Type = card.acctype;
    account.acc_curlist = card.CurId;
    account.Acc_R_ID = card.r_id;
    account.Acc_direct = card.accdirect;
    account.acc_alertdirc = card.accAlertDicrect;
    account.per_level = card.Perlevel;
    account.acc_uuid = card.acc_uuid;

    const int id = account.insert(options);
    transaction.Commit();
    return id;
}
