// The query library of accounts, currencies, clients and delegates, reached as session.AccFunctions. What is missing
// answers 0 or an empty text. The bodies are in accounts/functions/, by subject.
#pragma once

#include "accounts/functions/AccFunctionTypes.h"
#include "core/sql/Query.h"

class TDc_Functions;
class Tu_session;
class WorkTables;
struct TreeTable;

class TDc_AccFunctions
{
public:
    explicit TDc_AccFunctions(Tu_session& session) : FSession(session) {}

    // A rate is the worth of one unit in the basic currency; it is 1 for a currency that does not exist.
    // The dated rate, else the standing one. Without a date GetCurEqual takes today, GetCurrencyEqual the standing
    // rate.
    Extended GetCurEqual(int curId, DateTime date) const;
    Extended GetCurrencyEqual(int curId, DateTime date = {}) const;
    // One row of Cur_Name, Cur_Code, Cur_Equal (at the date), Cur_id and IsBasic.
    TQuery GetCurrencyInfo(int curId, DateTime date) const;
    void UpdateCurrBulletin(int curId, Extended rate, DateTime date) const;
    void ReBuildCurrBulletinjoin() const;
    bool GetCurrencyIsBasic(int curId) const;
    QString GetCurrencyCode(int curId) const;
    QString GetCurrencyName(int curId) const;
    int getaccCurId(int accId) const;
    bool ISThereCurrencies() const;
    bool CheckClientCurrencyValidation(int accId, int curId) const;
    static Extended CorrectCurEqual(Extended rate) { return rate; }

    // The left join of a currency's rate on a day. `table` may carry an alias: "Currency_Bulletin cb".
    // `when` further limits the rows that look for a rate.
    static Sql AddCurrBulletinjoin(const Sql& dateField, const Sql& curIdField, const Sql& table = "Currency_Bulletin",
                                   const Sql& when = {});
    static Sql AddCurrBulletinjoin(const Sql& dateField, int curId, const Sql& table = "Currency_Bulletin");
    static Sql AddCurrBulletinjoin(DateTime date, const Sql& curIdField, const Sql& table = "Currency_Bulletin");
    // The joined rate, or this one where there is none.
    static Sql GetCurrBulletinEqual(const Sql& rate) { return CorrectFieldCurEqual(rate); }
    static Sql CorrectFieldCurEqual(const Sql& rate, const RateSource& source = {});
    // An amount in another currency; one that is in that currency already keeps its value.
    //     CorrectFieldCurrency({"bill.Total", "bill.Cur_Id", "bill.Cur_Equal"}, {curId, rate}, {.CurBullTbl = "cb"})
    static Sql CorrectFieldCurrency(const AmountColumns& amount, const TargetCurrency& target,
                                    const RateSource& source = {});
    // The same for a posting. With `checkCurFixBn` a currency difference (a voucher of that origin, or a posting marked
    // mm_curdiff) counts only in the basic currency, for which the query must join acc_bonds.
    static Sql CorrectMMValForCurrency(const TargetCurrency& target, const RateSource& source = {},
                                       const AmountColumns& posting = {}, bool checkCurFixBn = true);
    // A posting converted into `currency`, as a balance there counts it: in the basic currency to the extended
    // decimals, which the figure shown is rounded from again (its voucher comes to the cent by postings of its own); in
    // another one at the cent, as its row shows it, so that the balance is the sum of the rows as shown.
    static Sql PostingAsCounted(const TDc_Functions& functions, const Sql& converted, int currency);
    static Sql PostingAsCounted(const TDc_Functions& functions, const Sql& converted, const Sql& curIdField);
    // MM_Val, or 0 for a currency difference when the currency is not the basic one.
    static Sql CorrectMMvalCurrency(int curId);
    static Sql CorrectMMvalCurrency(const Sql& curIdField);
    // Conditions that leave such postings out. Like all conditions here they begin with "and", or are empty.
    static Sql CorrectCurrency(int curId);
    static Sql CorrectCurrency(const Sql& curIdField, const Sql& bondTable = {});

    static QString GeneratName(const QString& name, const QString& code) { return code + u' ' + name; }
    // Empty too for an account that the user may not see.
    QString GetAccName(int accId, bool justAccName = true) const;
    QString getacccode(int accId) const;
    int GetAccBranch(int accId) const;
    int GetAccType(int accId) const;  // -1 when there is no such account
    QString GetAccountUUid(int accId) const;
    QString Getccname(int ccId) const;
    QString GetPnname(int paperTypeId) const;
    QString GetPnOPname(int operationTypeId) const;
    QString GetBondUUid(int bondId) const;
    qint64 GetBondOriginid(int bondId, bool getSeriesId = false) const;
    int GetNewPcId() const;
    // Whether the voucher has settlements made by hand that matter.
    bool CheckIfThereIsPaymentOverBn(int bondId) const;
    static int GetDtSampleArrColINdexByName(const TAccAgeDtSampleArr& columns, const QString& fieldName);

    // All below an account, level by level and without itself; a leaf answers itself. Of a distributive account, its
    // members and all below them. Without `frmupdate` the user's level limits the direct sons.
    IdList Get_Sons(int accId, bool frmupdate = false) const;
    IdList Get_Accsons(int accId, bool addFatherAcc = false) const;
    // The father first, the root last.
    IdList Get_AccFathers(int accId, bool addAccToFather = false) const;
    // A final account, and the final accounts that close into it without being its sons.
    IdList Get_FinallAccSonsList(int accId) const;
    IdList GetFatherList(int id, const TreeTable& tree) const;
    // The nodes with all above and below them.
    IdList GetSeriesList(const IdList& ids, const TreeTable& tree) const;
    TreeAncestor GetSpecificLevelOFAccSon(int accId, int wantedLevel) const;
    TreeAncestor GetSpecificLevelOFCcSon(int ccId, int wantedLevel) const;
    int GetSonLevelFOrAccount(int accId) const;
    int GetSunLevelForSpecificFinalAcc(int accId, int finalAccId) const;
    // The centre and all below it; empty for 0.
    IdList Get_CCsons(int ccId) const;

    // The account with that path, and all below it; WITHOUT "and". A path that is a text goes in as QuotedSqlStr(path).
    static Sql GetAccDomainCondition(const Sql& domain, const Sql& accTable = "acc_account");
    static Sql GetAccountLevel(const Sql& accTable = "acc_account");
    // Those that make a work table answer its name. This one has acc_domain and acc_id of the accounts and of their
    // members; for an empty list there is no table and no name.
    static Sql GetAccDomainTblForAccList(WorkTables& tables, const IdList& accounts);
    // Acc_Id and FinalAccLevel of every account of the chart.
    static Sql GetAccAccountTblWithFinalAccLevel(WorkTables& tables, const Sql& name);
    // Replaces the report's table; does nothing without a level, unless the accounts above are asked for.
    void ChangeAccountQueryToSpecialLevel(WorkTables& tables, const LevelRollUp& rollUp) const;

    QList<AccountChoice> GetCashAccList() const;
    QList<AccountChoice> GetBanksAccList() const;
    // Once for each branch that offers the account's bill type.
    QList<AccountChoice> GetSalesAccList() const;
    // Open queries whose first two columns are the id and the name.
    TQuery GetCurrencyList() const;  // of the bill types
    TQuery GePaperNoteList(const IdList& specialIds = {}) const;
    TQuery GePaperOperationsList(bool addNotCollect = false) const;
    TQuery GeUsersList() const;
    TQuery GeCompanyList() const;
    // Begins with the two rows 0 and -10, which are no stored types.
    TQuery GetBondtypesList(const IdList& specialIds = {}) const;
    IdList GetBeginningBondtypesList() const;
    QList<NamedId> GetGeneratBondtype() const;

    int GetDelIdAccId(int delId) const;
    Extended GetDelPercent(int delId) const;
    QString GetDelName(int delId) const;
    QString GetDelGroupName(int groupId) const;
    bool ISThereDelegates() const;
    IdList GetDelGroupsSons(int groupId) const;
    // The supervisor and everyone under him; and their accounts, or {0}.
    IdList GetSupDelsList(int supervisorId) const;
    IdList GetSupDelsAccList(int supervisorId) const;
    // The commission percent set for the material, else for its class.
    std::optional<Extended> GetDelMatPer(int matId, int delId, int classId = 0) const;

    int GetClientAccid(int clientId) const;
    int GetClientId(int accId) const;
    int GetClientGroupId(int clientId) const;
    QString GetClientGroup(int groupId) const;
    // The first row of client_accs with that client and account; either may be 0.
    int GetClientManipulateId(int clientId, int accId = 0) const;
    QString GetClientName(int clientId, int clientManipulateId = 0) const;
    bool CheckIFAccForClient(int accId) const;
    bool CheckIFClientHaveMultiManipulate(int clientId) const;
    bool CheckIFClientHaveSpeicalItems(int clientId) const;
    bool ISThereClientRegion() const;
    bool IsClientinMonyMove(int clientId) const;
    IdList Get_ClientGorupsFatherList(int groupId) const;
    IdList Get_ClientGorupssons(int groupId) const { return Get_ClientGorupssons(IdList{groupId}); }
    IdList Get_ClientGorupssons(const IdList& groups) const;
    // {-1} when no client matches.
    IdList GetClients(const ClientFilter& filter) const;
    // The discount percent that the client's turnover and collection earn.
    Extended GetClientDisCountByClasses(const ClientTurnover& client) const;

    bool ISTherePaperNotes() const;
    Extended GetPaperNOteRemainValByPnNumber(const QString& number) const;
    // The join condition between paper_note and a posting; WITHOUT "and".
    static Sql GetPaperJoinwithMMCondition(const Sql& bondTable = "acc_bonds", const Sql& moves = "acc_moneymoves");
    // RemainPnVal by accid (and Client_id); received notes count negative.
    Sql OpenNotesSelect(const OpenNotesFilter& filter) const;
    Sql GetAccRemainPaperNoteTbl(WorkTables& tables, const OpenNotesFilter& filter) const;
    Extended GetAccRemainPaperNote(const OpenNotesFilter& filter) const;

    // A balance, summed from the postings at the rate of each one's day; debit is positive.
    Extended Teacher_BookF(const BalanceFilter& filter) const;
    // Against the posted vouchers up to that day.
    bool CheckAccBalanceMatching(int accId, int curId, DateTime upDate, Extended balance, int clientId = 0) const;
    // mDate and mm_Val of each group's latest posting, with MM_Acc_Id, Client_accid (and Client_id).
    Sql LastMovesSelect(const LastMoveFilter& filter) const;
    Sql GetLastAccMoveTbl(WorkTables& tables, const Sql& name, const LastMoveFilter& filter) const;
    LastMove GetLastAccMove(const LastMoveFilter& filter) const;
    static Sql AddPostedBnCondition() { return "and bn_isposted = 'Y'"; }
    static Sql AddUnPostedBnCondition() { return "and bn_isposted = 'N'"; }
    // The join that keeps the vouchers of the bills in a table with a column billid; empty without a table.
    static Sql AddBillListFilter(const Sql& billTable);
    // Postings of bills: 1 those linked -1 or -50, 2 those linked -1, 3 those linked -50; 0 sets no limit.
    static Sql FilterBondForSpecialBillAcss(int typeIndex);

protected:
    Tconnection& Connection() const;

    Tu_session& FSession;

private:
    QString NameOf(const Sql& table, const Sql& idColumn, int id, const Sql& name, const Sql& latinName) const;
    Sql NameItem(const Sql& name, const Sql& latinName) const;
    QList<AccountChoice> VisibleAccounts(const IdList& accounts) const;
};

class TBc_AccFunctions : public TDc_AccFunctions
{
public:
    using TDc_AccFunctions::TDc_AccFunctions;

    // The login branch's currency in a company with branches.
    int GetBasicCurrencyId() const;
    QString GetBasicCurrencyCode() const { return GetCurrencyCode(GetBasicCurrencyId()); }
    Extended RoundCurrencyRate(Extended rate) const;

    // Raises 1403 when the user's time for editing or deleting a document has run out, then checks the lock date.
    // Where that limit applies, a zero `createdAt` becomes the server's time.
    bool CheckEditPermissionByPeriod(DateTime& createdAt, DateTime transactionDate, OPerationMode mode) const;
    // True, or it raises 1404 for a locked day (unlike TDc_Functions::CheckLockDate, which answers false).
    bool CheckLockDate(DateTime transactionDate) const;
};
