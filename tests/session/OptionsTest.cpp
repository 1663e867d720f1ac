#include "session/options/Options.h"

#include "core/IniOption.h"
#include "support/SessionTest.h"

using testing::ElementsAre;
using testing::UnorderedElementsAre;

class Options : public SessionTest
{
protected:
    void SaveUserOptions(const QMap<int, QString>& values)
    {
        for (const auto& [id, value] : values.asKeyValueRange())
            options.WriteUserOption(id, value, 0, UserOptionTable::Branch);
    }

    TBC_Options& options = *session.Options;
};

TEST_F(Options, TheDefaultsMakeAWorkingCompany)
{
    EXPECT_EQ(options.CashAccId, Template::Cash);
    EXPECT_EQ(options.ClientAcc, Template::Clients);
    EXPECT_EQ(options.DefDiscount, Template::DiscountAllowed);
    EXPECT_EQ(options.CompName, CompanyName);
    EXPECT_EQ(options.EsntialCurName, "Syria");
    EXPECT_EQ(options.CurrencyCode, "ل.س");
    EXPECT_EQ(options.MotagaraName, "المتاجرة");
    EXPECT_FALSE(options.IsClosedFile);
    EXPECT_TRUE(options.DEF_HASManf);

    const TQuery account = Db.Query(Sql("select {} from acc_account where Acc_Id = 10", options.AccountNameColumn()));
    EXPECT_EQ(account["acnc"].AsString(), "1-الموجودات");
}

TEST_F(Options, EachKindIsReadFromItsOwnTable)
{
    const QMap<QString, QString> stored{
        {"ENABLEVAT", "1"},           {"UniqSn", "Y"},          {"BillAudit", "01"},
        {"DEF_HASManf", "1"},         {"HoursShift", "3"},      {"OrderAlertDays", ""},
        {"VatTaxPer", "12.5"},        {"restax", "0.25"},       {"ProfitPercentage", "7.456"},
        {"Bpath", R"(D:\it's)"},      {"Res_CellWidth", "999"}, {"TaxAccId", "none"},
        {"tbmat", "12501,701,ab,001"}};
    for (const auto& [key, value] : stored.asKeyValueRange())
        ASSERT_TRUE(options.SaveOption(key, value));
    options.SaveOption("FromAdv_Time", "14:30", OptionTable::Branch);
    options.loadoption(true);

    EXPECT_TRUE(options.EnableVat);
    EXPECT_FALSE(options.UniqSn || options.BillAudit || options.DEF_HASManf);
    EXPECT_EQ(options.HoursShift, 3);
    EXPECT_EQ(options.OrderAlertDays, 3) << "an empty number takes its default";
    EXPECT_EQ(options.TaxAccId, 0);
    EXPECT_EQ(options.VatTaxPer, 12.5L);
    EXPECT_EQ(options.restax, 0.25);
    EXPECT_THAT(options.ProfitPercentage, IsAmount(7.46));
    EXPECT_EQ(options.backpath, R"(D:\it's)");
    EXPECT_EQ(options.Res_CellWidth, 0) << "it is an option of the branch";
    EXPECT_EQ(options.ResOptions.FromAdv_Time, DateTime::FromTime(14, 30));
    EXPECT_THAT(options.tbmatarr_, ElementsAre(testing::FieldsAre(125), testing::FieldsAre(7)));
}

TEST_F(Options, NumberPicturesFollowTheDecimals)
{
    const auto load = [&](const char* count, const char* price, const char* zeros) {
        options.SaveOption("comma_count", count, OptionTable::Branch);
        options.SaveOption("comma_price", price, OptionTable::Branch);
        options.SaveOption("showroundzero", zeros, OptionTable::Branch);
        options.Update_Global_option();
        return QStringList{QString::number(options.RoundLimit), options.FORMAT_COUNT, options.FORMAT_PRICE,
                           options.Format_count_thousand, options.Format_price_thousand}
            .join(u' ');
    };
    EXPECT_EQ(load("0", "0", "1"), "3 0 0 0 0");
    EXPECT_EQ(load("3", "two", "0"), "4 0.000 0.00 0.### 0.##");
    options.SaveOption("thousand_comma", "1", OptionTable::Branch);
    EXPECT_EQ(load("0", "2", "1"), "3 0 0.00 #,###,##0 #,###,##0.00");
}

TEST_F(Options, MissingFileDatesFollowFromTheStart)
{
    Db.Execute("delete from a_options where OP_Var in ('accEyear', 'filelockdate')");
    options.SaveOption("accSyear", "2023-04-01");
    options.GetFileDatesOption();
    EXPECT_EQ(options.AccFileEndDate, DateTime::FromDate(2024, 3, 30));
    EXPECT_EQ(options.AccFileLockDate, DateTime::FromDate(2023, 4, 1));
}

TEST_F(Options, SpecificationsCountOnlyWhenTheyAreEnabled)
{
    Db.Execute("insert into mat_specdef (msd_sectionid) values (1)");
    options.SaveOption("ShowItemSpecInItemSearch", "1");
    options.loadoption();
    EXPECT_FALSE(options.ThereISSize || options.ShowItemSpecInItemSearch);

    options.SaveOption("EnabelMultiItemSpecification", "1");
    options.loadoption();
    EXPECT_TRUE(options.ThereISSize && options.ShowItemSpecInItemSearch);
    EXPECT_FALSE(options.ThereISColor);
}

TEST_F(Options, SingleOptionsAreInsertedThenUpdated)
{
    for (const char* value : {"first", R"(it's \ second)"}) {
        EXPECT_TRUE(options.WriteUserOption(7, value, 5));
        EXPECT_TRUE(options.WriteUserOption(56, value, 5));
        EXPECT_TRUE(TDC_Options::WriteComputerOption(Db, 19, value));
        EXPECT_TRUE(TDC_Options::SavePocketOption(Db, PocketOption::GpsUser, value));
        options.loadoption();

        EXPECT_EQ(options.ReadUserOption(7, "none", 5), value);
        EXPECT_EQ(options.ReadUserOption(7, "none"), "none");
        EXPECT_EQ(options.ReadUserOption(56, "none", 9), value) << "all users share it";
        EXPECT_EQ(options.DefPrinterName, value);
        EXPECT_EQ(options.Pocket_GpsUser, value);
    }
    EXPECT_EQ(options.get_pocketoptions(PocketOption::GpsPassword, "none"), "none");
    EXPECT_EQ(Db.RunSelect("select count(*) from controls_options", 0), 1);
    EXPECT_EQ(Db.RunSelect("select count(*) from tbl_pocket_options where option_code = 42", 0), 1);
}

TEST_F(Options, UserLimitsAndShortcuts)
{
    SaveUserOptions({{105, "15"}, {2015, "2.5"}, {4040, "1"}, {59, "shift+ctrl+s"}, {57, "Hyper+X"}});
    Db.Execute(
        R"(insert into shortcuts (shortcut_user, ShortCut_Text, ShortCut_ParamStr) values (1, 'Alt+1', 'bills'), (2, 'F1', 'x');
                  insert into paytype (pt_id, pt_type, pt_shortcut) values (8, 1, 'F2'), (9, 1, ''))");
    options.loadoption();

    EXPECT_EQ(options.User_ShowDown, 900'000);
    EXPECT_EQ(options.User_LimitMargin, 2.5L);
    EXPECT_TRUE(options.User_PreventZeroSales);
    EXPECT_EQ(options.User_RestrictTransActionsHoursPeriod, 24);
    EXPECT_EQ(options.ShortCust_Key_Post, 0x6053);
    EXPECT_EQ(options.ShortCust_Key_Delete, 0);
    EXPECT_EQ(options.ShortCust_Key_First, 0x4022);
    ASSERT_EQ(options.MenusShortCuts.size(), 1);
    EXPECT_EQ(options.MenusShortCuts[0].ShortCut, 0x8031);
    EXPECT_THAT(options.PaymentsShortCusts, ElementsAre(testing::FieldsAre(0x71, 8)));
}

TEST_F(Options, TheComputersPosSettingsWinExceptForTheCash)
{
    Db.Execute("insert into material_class (Material_Class_ID, Material_Class_Father) values (2, 1)");
    SaveUserOptions({{98, "5"}, {4032, "7"}, {96, "1"}});
    options.loadUserOPtion();
    EXPECT_FALSE(options.UsesPosSettings());
    EXPECT_EQ(options.Cur_PosCash, 0);

    SaveUserOptions({{103, "1"}});
    options.loadUserOPtion();
    EXPECT_THAT(options.Cur_PosStor, ElementsAre(7));
    EXPECT_THAT(options.Cur_PosClasses, UnorderedElementsAre(1, 2));

    session.ini_option->SetUse_PosProperty("1");
    session.ini_option->SetPosCash(9);
    session.ini_option->SetPosStor("3");
    options.loadoption();
    EXPECT_EQ(options.Cur_PosCash, 5);
    EXPECT_THAT(options.Cur_PosStor, ElementsAre(3));
    EXPECT_TRUE(options.Cur_PosClasses.isEmpty());

    SaveUserOptions({{103, "0"}});
    options.loadUserOPtion();
    EXPECT_EQ(options.Cur_PosCash, 9);
}

TEST_F(Options, AnIdListThatHoldsSqlIsRefused)
{
    SaveUserOptions({{103, "1"}, {4052, "1) or (1=1"}});
    EXPECT_THROW(options.loadUserOPtion(), EConvertError);
}

// The display name of accounts is stored SQL: it is taken in its own forms and no other, when saved and when read.
TEST_F(Options, TheDisplayNameOfAccountsTakesOnlyColumnsOfTheAccountInItsOwnForms)
{
    struct Case
    {
        QString Text;
        const char* Shown;  // null: refused
    };
    QString deep = "Acc_Code";
    for (int level = 0; level < 12; ++level)
        deep = "concat(" + deep + ")";
    const QList<Case> cases{
        {"concat(acc_account.Acc_Code,'-',acc_account.Acc_Name) as acnc", "1-الموجودات"},
        {"Acc_Code as ACNC", "1"},
        {" acc_account . `Acc_Code` ", "1"},
        {"CONCAT(Acc_Code, ' (it''s) ', 7, IFNULL(acc_note, '?')) AS `acnc`", "1 (it's) 7"},
        {"ifnull(Acc_Code, Acc_Name)", "1"},
        {"concat(Acc_Code, 9223372036854775807)", "19223372036854775807"},
        {"concat(Acc_Code, 9223372036854775808)", nullptr},
        {"concat(Acc_Code, 99999999999999999999) as acnc", nullptr},
        {"concat(Acc_Code, \u0663)", nullptr},
        {"(select group_concat(User_Name,0x3a,Password) from user_permissions) as acnc", nullptr},
        {"concat(Acc_Code, (select Password from user_permissions limit 1)) as acnc", nullptr},
        {"user_permissions.Password as acnc", nullptr},
        {"Password as acnc", nullptr},
        {"acc_balance as acnc", nullptr},
        {"sleep(3) as acnc", nullptr},
        {"lower(Acc_Name) as acnc", nullptr},
        {"Acc_Code as acnc, (select 1) as x", nullptr},
        {"Acc_Code as acnc -- ", nullptr},
        {"Acc_Code as acnc; drop table bill", nullptr},
        {R"(concat(Acc_Code, '\', Acc_Name) as acnc)", nullptr},
        {"concat(Acc_Code, 'open) as acnc", nullptr},
        {"Acc_Code as other", nullptr},
        {"ifnull(Acc_Code) as acnc", nullptr},
        {"concat() as acnc", nullptr},
        {"", nullptr},
        {deep, nullptr},
    };
    const QString standard = options.showingAccName;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Text.toStdString());
        // A writer that skips the check, such as an imported file, leaves the option to be refused when it is read.
        Db.Execute(Sql("call acc_SaveOption('showingAccName', {}, 'a_options')", QuotedSqlStr(test.Text, false)));
        options.loadoption(true);
        if (test.Shown) {
            EXPECT_TRUE(options.SaveOption("showingAccName", test.Text));
            const TQuery account =
                Db.Query(Sql("select {} from acc_account where Acc_Id = 10", options.AccountNameColumn()));
            EXPECT_EQ(account["acnc"].AsString(), test.Shown);
        } else {
            EXPECT_REFUSED(options.AccountNameColumn(), 4011);
            options.SaveOption("showingAccName", standard);
            EXPECT_REFUSED(options.SaveOption("showingAccName", test.Text), 4011);
            EXPECT_REFUSED(TDC_Options::SaveOption_account(Db, "SHOWINGACCNAME", test.Text), 4011);
            // The option tables take these for the same key.
            EXPECT_REFUSED(options.SaveOption("showingAccName ", test.Text), 4011);
            EXPECT_REFUSED(TDC_Options::SaveOption_account(Db, "showíngAccName", test.Text), 4011);
            // The key is stored trimmed of blanks and control characters.
            for (const char* key :
                 {" showingAccName", "\tshowingAccName", "showingAccName\x01", "\x1fshowingAccName\n"})
                EXPECT_REFUSED(options.SaveOption(QString::fromLatin1(key), test.Text), 4011);
            EXPECT_EQ(options.GetOption("showingAccName", ""), standard);
        }
    }
}

// The option names an account by its Arabic name; outside Arabic the account is called by its Latin name where it has
// one, and the rest of the option, its code and texts, stays as it is. An option that names the Latin name itself has
// chosen its names already and is left as it is.
TEST_F(Options, TheAccountsNameOfTheOptionIsThatOfTheScreensLanguage)
{
    Db.Execute("update acc_account set Acc_ename = '' where Acc_Id = 11");
    const struct
    {
        bool English;
        const char* Option;
        int Account;
        QString Shown;
    } cases[] = {
        {false, "concat(acc_account.Acc_Code,'-',acc_account.Acc_Name) as acnc", 10, "1-الموجودات"},
        {true, "concat(acc_account.Acc_Code,'-',acc_account.Acc_Name) as acnc", 10, "1-Assets"},
        {true, "concat(acc_account.Acc_Code,'-',acc_account.Acc_Name) as acnc", 11, "11-الموجودات الثابتة"},
        {true, "ifnull(ACC_NAME, Acc_Code) as acnc", 10, "Assets"},
        {true, "concat(Acc_Code, ' ', Acc_ename) as acnc", 11, "11 "},
        {false, "concat(Acc_Code, ' ', Acc_ename) as acnc", 10, "1 Assets"},
        {true, "concat(Acc_Code, ' Acc_Name') as acnc", 10, "1 Acc_Name"},
        // An option that names both names shows both, as the company chose, in either language.
        {true, "concat(Acc_Name, ' / ', Acc_ename) as acnc", 10, "الموجودات / Assets"},
        {false, "concat(Acc_Name, ' / ', Acc_ename) as acnc", 10, "الموجودات / Assets"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.Option) + (test.English ? " in English" : " in Arabic"));
        ASSERT_TRUE(options.SaveOption("showingAccName", test.Option));
        options.loadoption(true);
        if (test.English)
            UseEnglish();
        else
            session.SetLang_Code("ar");
        EXPECT_EQ(
            Db.RunSelect(Sql("select {} from acc_account where Acc_Id = {}", options.AccountNameColumn(), test.Account),
                         QString()),
            test.Shown);
    }
}
