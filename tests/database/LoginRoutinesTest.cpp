#include "support/RoutinesTest.h"

namespace {

struct Login
{
    QString Name = "sami";
    QString Password = "pw";
    std::optional<int> Branch = {};
    bool PasswordOnly = false;
    QString Computer = "tablet-7";
};

class LoginRoutines : public RoutinesTest
{
protected:
    LoginRoutines()
    {
        Db.Execute(R"(insert into user_permissions (User_Permissions_ID, User_Name, Password, Is_Active)
                      values (5, 'sami', upper(md5('pw')), 'Y'))");
    }

    void SetUser(const Sql& values)
    {
        Db.Execute(Sql("update user_permissions set {} where User_Permissions_ID = 5", values));
    }

    // The result and the branch.
    std::string LogIn(const Login& login)
    {
        return Answer(Sql(R"(set @GV_Branch_br_id = null;
                             call acc_authenticate({}, md5({}), -1, 1, {}, {}, {}, '', 1, @res, @branches);
                             select @res, @GV_Branch_br_id)",
                          login.Name, login.Password, login.Branch, int(login.PasswordOnly), login.Computer));
    }
};

TEST_F(LoginRoutines, NameAndPasswordMustBothMatch)
{
    EXPECT_EQ(LogIn({}), "5|0");
    EXPECT_EQ(LogIn({.Password = "other"}), "-1|NULL");
    EXPECT_EQ(LogIn({.Name = AdminName}), "-1|NULL");
    EXPECT_EQ(LogIn({.Name = "", .PasswordOnly = true}), "5|0");

    SetUser("Password = ''");
    EXPECT_EQ(Result("acc_authenticate('sami', '', 0, 1, null, 0, 'pc', '', 1, @res, @branches)"), "-1");
}

TEST_F(LoginRoutines, InactiveUsersAndForeignComputersAreRefused)
{
    SetUser("Host = 'tablet-%'");
    EXPECT_EQ(LogIn({}), "5|0");
    EXPECT_EQ(LogIn({.Computer = "office"}), "-4|NULL");
    SetUser("Is_Active = 'N'");
    EXPECT_EQ(LogIn({}), "-2|NULL");
}

TEST_F(LoginRoutines, AUserWorksOnlyInPermittedBranches)
{
    AddBranches();
    EXPECT_EQ(LogIn({.Branch = 3}), "5|3");
    EXPECT_EQ(LogIn({.Branch = 9}), "-5|NULL");

    SetUser("user_brid = 1");
    EXPECT_EQ(LogIn({}), "5|1");
    EXPECT_EQ(LogIn({.Branch = 2}), "5|2");
    EXPECT_EQ(LogIn({.Branch = 3}), "-3|NULL");
    EXPECT_EQ(LogIn({.Branch = 0}), "-3|NULL");

    SetUser("Perm_BranchCard = '2,3'");
    EXPECT_EQ(LogIn({}), "5|2");
    EXPECT_EQ(LogIn({.Branch = 1}), "-3|NULL");
    SetUser("Perm_BranchCard = '3'");
    EXPECT_EQ(LogIn({}), "-3|NULL");
}

TEST_F(LoginRoutines, ASupervisorNeedsThePrivilegeInThatApplication)
{
    const auto grants = [&](const QString& password, int privilege, int application) {
        return Db.RunSelect(Sql("select acc_CheckSuperVisor(md5({}), {}, {})", password, privilege, application),
                            false);
    };
    SetUser("Permision = '101,40:11,7:1,40:01,x:001'");
    EXPECT_TRUE(grants("pw", 2, 40));
    EXPECT_FALSE(grants("pw", 1, 40));  // the last segment of an application holds
    EXPECT_FALSE(grants("pw", 3, 40));
    EXPECT_TRUE(grants("pw", 3, 0));
    EXPECT_FALSE(grants("pw", 1, 8));
    EXPECT_FALSE(grants("other", 2, 40));
    EXPECT_TRUE(grants(AdminPassword, 30000, 8));

    SetUser("Permision = '101,40:01'");
    EXPECT_TRUE(grants("pw", 1, 0));
    SetUser("Is_Active = 'N'");
    EXPECT_FALSE(grants("pw", 1, 0));
}

TEST_F(LoginRoutines, OptionsAreKeptByTableAndReadFromTheirOwnDatabase)
{
    const QString value = "it's \\ عربي";
    Db.Execute(Sql("call acc_SaveOption('Motto', 'first', 'a_options'); call acc_SaveOption('MOTTO', {}, 'a_options')",
                   value));

    EXPECT_EQ(MasterDb.RunSelect(Sql("call {}.acc_GetOption('motto', 'none', 'a_options', @res); select @res",
                                     Identifier(CompanyDatabase)),
                                 ""),
              value);
    EXPECT_EQ(Result("acc_GetOption('motto', 'none', 'branch_a_options', @res)"), "none");

    Db.Execute("insert into user_options (USER_ID, CONTROL_ID, CONTROL_VALUE) values (0, 56, 'all'), (5, 56, '')");
    const QString table = CompanyDatabase + ".User_options";
    EXPECT_EQ(Result(Sql("acc_ReadUserOption(56, 'none', 0, {}, @res)", table)), "all");
    EXPECT_EQ(Result(Sql("acc_ReadUserOption(56, 'none', 5, {}, @res)", table)), "");
    EXPECT_EQ(Result(Sql("acc_ReadUserOption(56, 'none', 6, {}, @res)", table)), "none");
}

TEST_F(LoginRoutines, ATableNameCannotCarrySql)
{
    ExpectDatabaseError(DatabaseErrorCode::UnknownTable);
    EXPECT_THROW(Result("acc_GetOption('k', '', 'a_options` where 0) #', @res)"), EDatabaseError);
}

}  // namespace
