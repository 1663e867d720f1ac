// The branch of the login, and the SQL conditions that keep queries inside it. Branch 0 is the main branch, which sees
// everything. A condition is returned with its joining word, ready to be appended, and is empty when nothing limits.
#pragma once

#include "core/sql/Sql.h"

#include <QString>

class Tconnection;
class TQuery;
class Tu_session;

// The document types that a branch lists as its own.
enum class BranchRecordType
{
    Bill,
    Bond,
    Order,
    PointOfSale,
    PaperNote
};

enum class FinalAccountType
{
    Trading,
    ProfitAndLoss,
    Operating,
    BalanceSheet,
};

struct BranchRecord
{
    int br_id = 0;
    int br_fatherid = 0;
    QString br_uuid;
    QString br_name;  // in the session's language
    int br_ccid = 0;
    int br_curid = 1;
    int Br_Cashid = 0;
    int br_currentid = 0;
    int br_balancid = 0;
    int br_wingsid = 0;
    int br_mot = 0;
    int br_emp = 0;

    // An empty list sets no limit.
    IdList br_sotre;
    IdList br_mats;
    IdList br_classes;

    // Document types. Outside the main branch an empty list allows none.
    IdList br_bills;
    IdList br_Refbills;
    IdList br_JustRefbills;
    IdList br_bn;
    IdList br_Pn;
    IdList br_orders;
    IdList br_pos;

    IdList br_subbr;              // the branch and its sub-branches
    IdList br_Fatherbr{0};        // the branch and its fathers
    IdList br_AllBranshSeris{0};  // both
    int br_count = 0;             // of the company, the main branch aside
    int br_SubBranchCount = 0;    // the branch itself included
    bool Br_HaveSpecialItemVat = false;
};

class TBC_branch : public BranchRecord
{
public:
    explicit TBC_branch(Tu_session& session) : FSession(session) {}

    void clear();
    void SetBranshInfo(int id);

    bool IsMainBranch() const { return br_id == 0; }
    bool IsThereBranches() const { return br_count > 0; }
    bool ShowBranch() const { return IsThereBranches(); }
    bool IsThereCustomClassInBranches() const;

    // Rows of br_id and br_name; company 0 is the current one.
    TQuery GetBranchList() const;
    TQuery GetCompanyBranchList(int companyId) const;
    QString Getbrname(int branchId) const;
    int GetBranchCurrentID(int branchId) const;

    IdList GetAllBranshSeris(int branchId) const;
    IdList GetBranshFatherList(int branchId) const;
    IdList GetBranchSonList(int branchId, Tconnection* connection = nullptr) const;
    int GetSubBranchCount(int branchId) const;

    int DefaultInputBranch() const;
    int GetDefaultCashAccForBranch(int branchId, int defaultAccount) const;
    int GetFinallAccForBransh(int branchId, FinalAccountType type) const;
    IdList GetDefBranchesForType(BranchRecordType type, int typeId) const;
    int GetDefBranshForType(BranchRecordType type, int typeId) const;
    int GetDefBranshForTypeSessionBranchIfMultiDefaults(BranchRecordType type, int typeId) const;
    // The login branch when the section is not one of its own or of its sub-branches.
    int GetDefSectionBransh(int sectionId) const;
    bool CheckIfBranchHaveBillType(int branchId, int billTypeId) const;

    bool CheckIfZBranchUseSpecailMatVat(const IdList& branchAndFathers) const;
    // Whether a material's VAT is a percentage in a branch (0: the login branch), given the material's own setting.
    bool GetBranshSpecialVatIsUsePecent(int branchId, int materialId, bool mat_usevatper) const;

    bool CheckIfbranchIsLocked(int branchId) const;
    // Raises 1326 when a branch is required, 1327 when it is locked or not allowed here.
    bool CheckTransActionOverBranch(int branchId) const;

    // Documents of the branch or its sub-branches. `extra` goes inside the parentheses, such as "or x = 0".
    Sql addbranshConditionToSql(const Sql& column, const Sql& extra = {}, const Sql& joiner = "and") const;
    static Sql Get_SQl_addbranshConditionToSql(int branchId, const IdList& subBranches, const Sql& column,
                                               const Sql& extra = {}, const Sql& joiner = "and");
    Sql addbranshSonsoSql(int branchId, const Sql& column, const Sql& joiner = "and",
                          Tconnection* connection = nullptr) const;

    // Cards of the branch, of its fathers and sub-branches, or of no branch.
    Sql adbranshConditionForCardToSql(const Sql& column, const Sql& extra = {}) const;
    Sql adbranshConditionForCardToSql(int branchId, const Sql& column, const Sql& extra = {}) const;
    Sql addbranshConditionForPayTypeToSql() const;

    Sql AddBranchConditionForBranch(const Sql& table) const;
    Sql AddBranchConditionForCC(const Sql& table) const;
    Sql AddBranchConditionForClass(const Sql& column) const;
    // For the column "material.Material_id" the branch's classes limit too.
    Sql AddBranchConditionForMat(const Sql& column) const;
    Sql AddBranchConditionForStor(const Sql& table, const Sql& column, int branchId = 0) const;

private:
    void LoadLists();
    void LoadRow();
    int ReadNumber(const char* column, int branchId) const;
    Sql ShownName() const;
    Sql WithinLoginBranch() const;

    Tu_session& FSession;
    IdList FBr_SubClasses;
};

using TDC_Branch = TBC_branch;
