// Users, branches and delegates.
#include "support/company/TestCompany.h"

namespace {

constexpr int PrivilegeCount = 20001;
constexpr int DocumentSwitchCount = 100;

QString WithSwitches(QString switches, const IdList& positions, QChar value)
{
    for (const int position : positions)
        switches[position - 1] = value;
    return switches;
}

}  // namespace

int TestCompany::AddUser(const UserSpec& user)
{
    const QString login = NameOr(user.Login, "User");
    const QString granted =
        WithSwitches(QString(PrivilegeCount, user.Granted ? u'0' : u'1'), user.Granted.value_or(IdList()), u'1');
    const int id = AddRow("user_permissions", "User_Permissions_ID",
                          Sql(R"(Name = {}, User_Name = {}, Password = upper(md5({})), Permision = {}, per_level = {},
                         user_brid = {}, Perm_BranchCard = {}, Perm_AccCard = {}, Perm_CcCard = {},
                         Perm_ClassCard = {}, Perm_StorCard = {})",
                              login, login, user.Password, WithSwitches(granted, user.Denied, u'0'), user.Level,
                              user.Branch, user.Branches.ToText(), user.Accounts.ToText(), user.CostCentres.ToText(),
                              user.Classes.ToText(), user.Stores.ToText()),
                          user.Set);
    FPasswords[id] = user.Password;
    return id;
}

void TestCompany::DenyDocumentRights(int userId, int kind, int typeId, const IdList& positions)
{
    Db.Execute(Sql("delete from permission_details where user_id = {} and per_type = {} and per_type_det = {}", userId,
                   kind, typeId));
    Insert("permission_details", Sql("user_id = {}, per_type = {}, per_type_det = {}, permission = {}", userId, kind,
                                     typeId, WithSwitches(QString(DocumentSwitchCount, u'1'), positions, u'0')));
}

int TestCompany::AddBranch(const BranchSpec& branch)
{
    const auto types = [this](const std::optional<IdList>& given, const Sql& all) {
        return (given ? *given : Db.SelectIds(all)).ToQuotedText();
    };
    return AddRow("comp_branchs", "br_id",
                  Sql(R"(br_name = {}, br_code = {}, br_uuid = uuid(), br_fatherid = {}, br_bills = {}, br_bonds = {},
                         br_Pn = {}, br_sotre = {}, br_Class = {}, br_mat = {}, br_cc = {}, br_cashacc = {},
                         br_fbalance = {}, br_fwings = {}, br_fmot = {}, br_femp = {})",
                      NameOr(branch.Name, "Branch"), NextCode(), branch.Father,
                      types(branch.BillTypes, "select BType_ID from bill_type"),
                      types(branch.BondTypes, "select bn_typeid from bond_type"),
                      types(branch.PaperNoteTypes, "select pnt_id from paper_notetype"), branch.Stores.ToText(),
                      branch.Classes.ToText(), branch.Materials.ToText(), branch.CostCentre, branch.CashAccount,
                      Template::BalanceSheet, Template::ProfitAndLoss, Template::Trading, Template::Operating),
                  branch.Set);
}

int TestCompany::AddDelegate(const DelegateSpec& delegate)
{
    const QString name = NameOr(delegate.Name, "Delegate");
    return AddRow(
        "delegate", "del_ID",
        Sql("del_Name = {}, del_uuid = uuid(), del_Acc_ID = {}, Del_UserId = {}, del_brid = {}, Del_Cur_id = 1", name,
            AddAccount({.Name = name}), delegate.User, delegate.Branch),
        delegate.Set);
}
