// The helpers that the whole business layer shares, reached as session.Functions: rights as SQL conditions, rounding,
// number and date texts, tree levels, identifiers and write guards. The bodies are in session/functions/, by subject.
#pragma once

#include "core/Tag.h"
#include "session/functions/FunctionTypes.h"

#include <QLocale>

class DataSet;
class DbValue;
class Row;
class TBC_Options;
class Tconnection;
class Tu_session;
struct TreeTable;

class TDc_Functions
{
public:
    explicit TDc_Functions(Tu_session& session) : FSession(session) {}

    // The cards that the login branch and the user may see. Each condition begins with "and", or is empty:
    //     sql += functions.AddGeneralAccCondtions({.FilterDisActiveItems = true});
    Sql AddGeneralAccCondtions(const AccountScope& scope = {}) const;
    Sql AddGeneralCLientCondtions(const ClientScope& scope = {}) const;
    Sql AddGeneralCCCondtions(const CostCentreScope& scope = {}) const;
    Sql AddGeneralStorCondtions(const StoreScope& scope = {}) const;
    Sql AddGeneralClassCondtions(const ClassScope& scope = {}) const;
    Sql AddGeneralMatCondtions(const MaterialScope& scope = {}) const;
    Sql AddGeneralBranchCondtions(const BranchScope& scope = {}) const;
    // A line is of the stores that it takes goods out of or brings them into, else of the store that it is meant for;
    // a delivery store that it names must be permitted as well.
    Sql AddGeneralBillDetailsCondtions(const Sql& lines = "bill_detail",
                                       StorelessLines storeless = StorelessLines::Hidden) const;
    Sql AddGeneralDelegateCondtions() const;
    Sql AddGeneralDriverCondtions() const;
    Sql AddGeneralPayTypeCondtions() const;
    Sql AddGeneralUserCondtions() const;

    // The document types that they may use. These too begin with "and", or are empty.
    Sql AddBranshBill(const BillTypeScope& scope = {}) const;
    Sql AddBranshOrder(bool addUserPermissions = true) const;  // on or_type
    Sql AddBranshBn() const;                                   // on bond_type
    Sql AddBranshPn(const Sql& typeColumn, bool addUserPermissions = true) const;
    Sql AddBranshPos(bool onlyCurrentPos = false) const;  // on pos
    // The same for lists of any origin; without `userTypes` only the branch limits.
    static Sql Get_SQl_BranshBill(const Sql& typeColumn, int branchId, const IdList& branchTypes,
                                  const std::optional<IdList>& userTypes);
    // On acc_bonds; begins with "and".
    static Sql AddAccResourceFilter(const PostingOrigins& origins);

    // Select-list items, without a leading comma.
    Sql GetBnOrginName(const OriginNaming& naming = {}) const;
    Sql GetBaseBnOrginName(const OriginNaming& naming = {}) const;
    // A posting's note. In a bill's voucher the bill's note stands in for an empty one, or with `getBillNote` for all.
    static Sql GetBondNoteSQl(bool getBillNote);
    // The column, or 0.00 when the user may not see that kind of price.
    Sql AddPricetoSql(int priceIndex, const Sql& column, PriceColumnOptions options = {}) const;

    // Conditions that pick one unit of a material, WITHOUT "and". A position past the last unit picks the last one.
    static Sql Get_SQl_FirstUnitCondition(const Sql& units = "units");
    static Sql Get_SQl_SpecialUnitOrder(int orderIndex, const Sql& units = "units");

    // Counts of decimals.
    int GetRoundPriceDigits() const;
    int GetRoundCountDigits() const;
    int GetRoundPRiceExtraDigits() const;
    int GetRoundDigit(Rounding rounding) const;
    static constexpr int GetRoundCurrencyDigits() { return 4; }
    static constexpr int GetMiniumRound() { return 3; }

    // Halves go to the even digit. What cannot be rounded gives 0.
    Extended RoundVal(Extended value, bool useExtendedRound = false) const;
    Extended RoundVal(Extended value, Rounding rounding) const;
    Extended RoundValExt(Extended value) const { return RoundVal(value, true); }
    Extended RoundValMid(Extended value) const;
    Extended RoundCount(Extended value, bool useExtendedRound = false) const;
    // A sum of money that a person typed, as the books keep it: at the price decimals, a half to the even digit, the
    // figure that its print, the statement and every report then show. What those decimals cannot keep exactly is
    // refused with `code`, naming the field.
    Extended StoredAmount(Extended typed, int code, Tag field) const;
    // The same, leaving one too large to keep as it is, for a later check to refuse.
    Extended StoredAmount(Extended typed) const;
    // The same rounding in SQL, of a DECIMAL, a DOUBLE or an integer; ROUND alone takes a DECIMAL tie away from zero
    // and rounds a DOUBLE in binary. The value stands in the text three times. `decimals` is -20 to 20.
    static Sql RoundValSql(const Sql& value, int decimals);
    // Equal when rounded, a positive half counting both ways: at two decimals 1.375 equals 1.37 and 1.38.
    bool CompareVal(Extended first, Extended second, bool useExtendedRound = false) const;

    // Trees (session/Trees.h names them). A root is at level 1.
    IdList GetBranch(int id, const TreeTable& tree, const Sql& condition = {}) const;
    int GetSonLevel(const TreeTable& tree, int id) const;
    // The ancestor at level wantedLevel + 1 (so 0 asks for the root), or the node itself when it is not deeper.
    TreeAncestor GetSpecificLevelOFSon(const TreeTable& tree, int id, int wantedLevel) const;
    // Two select-list items, each WITH a leading comma, that give every row the id and the name of its ancestor at
    // the level, under the names of the id and name columns. Level 0 leaves the rows their own.
    Sql GetSpecificLevelOfFatherSQL(const TreeTable& tree, int level, const Sql& nameColumn,
                                    const Sql& latinNameColumn) const;
    bool IsInBranch(int son, int ancestor, const TreeTable& tree) const;

    QString GetNewUuid(bool fromDatabase = false) const;
    bool CheckIfGuidIsExists(const UuidTable& table, const QString& uuid) const { return GetIdByGuid(table, uuid); }
    int GetIdByGuid(const UuidTable& table, const QString& uuid) const;
    QString GetGuidByid(const UuidTable& table, int id) const;
    int GetRelatedColID(const Sql& table, const Sql& idColumn, const Sql& column, const QString& value,
                        int fallback = 0) const;
    // The key that an insert must use under replication; 0 leaves it to the table.
    int GetIdForMultiBranches(const ReplicatedKey& key) const;
    int GetLastUpdateNumber(Tconnection* connection = nullptr) const;
    // The last entry of the change log; origin -1 stands for any origin and type, type 0 for any type.
    qint64 GetMaxTrnlID(int origin = -1, int type = 0) const;
    static bool IsTblCashAble(const QString& table);

    bool CheckIfUseAlternateServer() const;
    // Raises 1407 on an alternate or report copy, and 1408 when the table's cards are added on another computer.
    void CheckInUpCard(int tableId, bool allowBranshToAdd = false) const;
    // Raises 1402 when the accounting file is closed.
    void CheckReadOnlymod(bool checkClosedFile = true) const;

    // A negative template id names a user whose rights are copied. Both are all or nothing, and raise.
    void applytemplatetouser(int userId, int templateId) const;
    void updateuserTemplate(int templateId) const;

    void SetUpdatePassword(const QString& password) const;
    QString GetUpdatePassword() const;  // its digest
    bool CheckUpdatePassword(const QString& password) const;

    // The area of the most specific part of the address that has one.
    std::optional<AddressArea> GetPolygon(const AddressNames& address) const;
    static bool pointInPolygon(const FloatArray& polyX, const FloatArray& polyY, Extended x, Extended y);
    // The most specific address whose area holds the position.
    std::optional<AddressNames> CoordinatesToAddress(const QString& latitude, const QString& longitude) const;
    std::optional<AddressNames> GetClientAddressDetails(int addressId) const;

    // The amount in words, in the interface language; empty when it cannot be spelled. Currency 0 or -1 is the basic
    // one. `presetName` names the speller's country preset; a blank one is the basic currency's.
    QString GetCurTafkit(int currencyId, const QString& presetName, Extended value, TafkitWording wording = {});
    // In the currency of the call before, and without the closing formula.
    QString GetTafkitForRep(Extended value, TafkitWording wording = {});
    int LastTafkitCurid = 0;
    QString LastTafkitCurCode;

protected:
    Tconnection& Connection() const;
    const TBC_Options& Options() const;

    Tu_session& FSession;

private:
    Sql UserLimits(const Sql& table, const Sql& idColumn, const IdList& permitted) const;
    IdList LineToRoot(const TreeTable& tree, int id) const;
    int FreeReplicatedId(const ReplicatedKey& key) const;
    QString ArabicTafkit(Extended amount, const Row& currency, TafkitWording wording) const;
};

class TBc_Functions : public TDc_Functions
{
public:
    using TDc_Functions::TDc_Functions;

    QString Format_price_thousand(Extended value, PriceFormat format = {}) const;
    QString Format_count_thousand(Extended value) const;
    // An amount on a printed document. Every decimal place of the company's picture is written, also where the screens
    // drop trailing zeros, so that the figures of a page stand under each other by their last digit.
    QString Format_price_print(Extended value) const;
    static QString FixZeroAfterPoint(QString text);
    // Rounded to the extended decimals. Pass QLocale::system() only for what a person typed.
    Extended MyFloat(const QString& text, Extended fallback = 0, const QLocale& writtenIn = QLocale::c()) const;
    Extended GetVatForItem(Extended value, Extended percent, bool valueIncludesVat) const;
    // 0 to 5: = != > >= < <=; empty for any other.
    static Sql GetOPeration(int operation);

    // A document number with its date prefix: "yyMM####", 7 and May 2024 give 24050007.
    static FormattedNumber GetIdForamt(const QString& format, qint64 startId, DateTime date);

    // Dates are shown, read and counted in the company's calendar, Gregorian or Hijri.
    QString Date2Str(DateTime date) const;  // empty for zero
    QString Time2Str(DateTime time) const;
    QString DateTime2Str(DateTime moment) const;
    DateTime Str2Date(const QString& text, DateTime fallback = {}) const;  // a zero fallback means now
    DateTime Str2Time(const QString& text) const;                          // zero when unreadable
    static DateTime DateTimeStrEval(const QString& picture, const QString& text);
    // Completes a date that was typed in part; empty when it is none.
    QString trystrtoQorvanDate(const QString& text) const;

    // Makes the date fields show and read Hijri texts, if the company does.
    void SetHijriField(DataSet& rows) const;
    QString HDateFromGetText(const DbValue& value) const;
    DateTime HDateFromSetText(const QString& text) const;  // raises EConvertError

    DateTime IncQorvanMonth(DateTime date, int months) const;
    DateTime IncQorvanYear(DateTime date, int years) const { return IncQorvanMonth(date, 12 * years); }
    int YearOfQorvanDate(DateTime date) const;
    int MonthOfQorvanDate(DateTime date) const;
    int DayOfQorvanDate(DateTime date) const;

    // Never empty. A length below 1 raises.
    TPeriodsArr GetPeriod(DateTime from, DateTime to, PeriodSplit split) const;
    // In years of 360 days and months of 30.
    QString PeriodToString(int days) const;

    // False for a day that is locked.
    bool CheckLockDate(DateTime date) const;
    // False when the person declines a date after today; a date that is not allowed raises the given code.
    bool CheckTransactionDate(DateTime date, const TransactionDateCheck& check) const;

    QString GetTempVar(const QString& key, const QString& fallback) const;
    bool SaveTempVar(const QString& key, const QString& value) const;
    // A folder directly inside the attachments folder; without a name, the company's.
    QString GetAttachamentFolder(const QString& name = {}) const;
    // The cash account of this point of sale, if it has one.
    int GetspecialCashID(int fallback) const;
    bool Is_Test_Project(const QString& fileName) const;

    void AddException(const QString& text, ExceptionType type = ExceptionType::Ordinary, bool critical = false) const;
    void AddExceptionLog(const QString& text, ExceptionType type) const;
    // Through the utility endpoint to the mailbox of the setting SupportMailbox; raises what the call raises.
    void SendEmailToQorvan(const QString& subject, const QString& body) const;

    // A service on the application server's computer. In the background both answer false at once; `afterwards` runs on
    // the main thread when the call has finished.
    bool DataServiceServiceStart(const QString& name, int waitMilliseconds = 0, bool inBackground = false,
                                 const std::function<void()>& afterwards = {}) const;
    bool DataServiceServiceRestart(const QString& name, int waitMilliseconds = 0, bool inBackground = false,
                                   const std::function<void()>& afterwards = {}) const;
    // Whether it had to start the data service, which runs where the database is.
    bool CheckDataService() const;
    // The online map's login page; empty when no service is set. It holds a password: never show or log it.
    QString GetGpsUrl(const QString& mode) const;

private:
    std::optional<DateTime> TryStr2Date(const QString& text) const;
    QString PeriodCaption(const TPeriods& period, PeriodSplit split) const;
    void SortPeriodsByYear(TPeriodsArr& periods, int years) const;
};
