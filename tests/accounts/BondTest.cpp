#include "accounts/papers/MultiPaper.h"
#include "accounts/types/BondType.h"
#include "accounts/vouchers/PostingsTogether.h"
#include "platform/Pictures.h"
#include "session/MereonRtti.h"
#include "session/records/CustomFields.h"
#include "session/writers/CustomFieldWriter.h"
#include "session/writers/PaymentConditions.h"
#include "session/writers/VoucherDeletes.h"
#include "support/VoucherTest.h"
#include "support/core/ChildProcess.h"

using namespace Template;
using testing::ElementsAre;

namespace {

class Bond : public VoucherTest
{
protected:
    void ChangeType(int type, const Sql& assignments)
    {
        Db.Execute(Sql("update bond_type set {} where bn_typeid = {}", assignments, type));
        session.ClearCash();
    }
    IdList Column(const Sql& column) { return Db.SelectIds(Sql("select {} from acc_bonds order by Bn_Id", column)); }
};

TEST_F(Bond, IsSavedEditedAndDeletedWithItsBalancesAndItsLog)
{
    SetOption("EnableTranactionLog", 1);
    insup_custom_fields(session, {.CardID = CustomCard::Bond, .FieldName = "van"});
    insup_custom_fields(session, {.CardID = CustomCard::MoneyMove, .FieldName = "slip"});
    ChangeType(Receipt, "Bntype_customfields = '-'");
    auto receipt = NewReceipt(100);
    receipt->Bn_Note = "It's paid";
    receipt->BondCustomFieldsVal = {"V7"};
    TDc_Acc_moneymoves& cash = receipt->Acc_moneymovesList.GetItem(1);
    cash.BnDetailsFieldsVal = {"S1"};
    cash.AddMmDet(60, Day(3, 1));
    cash.AddMmDet(40, Day(4, 1));
    receipt->SaveData({.FixAgainstAcc = true});
    EXPECT_THAT(company.Balance(Clients), IsAmount(-100));

    auto loaded = Loaded(receipt->Bn_Id);
    EXPECT_EQ(loaded->Bn_Note, "It's paid");
    EXPECT_EQ(loaded->BondCustomFieldsVal, StrArray{"V7"});
    TDc_Acc_moneymoves& first = loaded->Acc_moneymovesList.GetItem(0);
    TDc_Acc_moneymoves& second = loaded->Acc_moneymovesList.GetItem(1);
    EXPECT_EQ(first.FClient_Name, "Samir");
    EXPECT_EQ(first.FRAccName, Db.RunSelect("select Acc_Name from acc_account where Acc_Id = 16", ""));
    EXPECT_EQ(second.BnDetailsFieldsVal, StrArray{"S1"});
    EXPECT_THAT(second.GetMMDetTotal(), IsAmount(100));

    first.FMM_Val = -70;
    second.FMM_Val = 70;
    loaded->SaveData({.Mode = Myedit});
    EXPECT_THAT(company.Postings(receipt->Bn_Id), ElementsAre(Credit(client, 70), Debit(Cash, 70)));
    EXPECT_EQ(company.Count("acc_mmdet"), 0) << "due dates that no longer add up";
    EXPECT_EQ(Column("Bn_Origin"), IdList{1});

    EXPECT_TRUE(loaded->DelBond());
    EXPECT_THAT(company.Balance(Cash), IsAmount(0));
    EXPECT_FALSE(Del_BondById(session, receipt->Bn_Id));
    EXPECT_EQ(
        Db.SelectIds(Sql("select tran_type from transactions_log where tran_uuid = {} order by 1", receipt->bn_uuid)),
        IdList({1, 2, 3}));

    loaded->SaveData({.Mode = Myedit});
    EXPECT_EQ(Column("Bn_Id"), IdList{receipt->Bn_Id}) << "an edit of a deleted voucher brings it back";
}

TEST_F(Bond, AFailedEditLeavesTheBooksAndTheObjectAsTheyWere)
{
    auto receipt = Saved(NewReceipt(100));
    receipt->Bn_Note = "changed";
    receipt->Acc_moneymovesList.GetItem(1).FMM_Acc_Id = 99'999;
    ExpectDatabaseError("A posting needs");
    EXPECT_THROW(receipt->SaveData({.Mode = Myedit, .FixAgainstAcc = true}), EDatabaseError);

    EXPECT_THAT(company.Postings(receipt->Bn_Id), ElementsAre(Credit(client, 100), Debit(Cash, 100)));
    EXPECT_EQ(company.Count("acc_bonds", "Bn_Note = 'changed'"), 0);
    EXPECT_EQ(receipt->Acc_moneymovesList.GetItem(0).Fmm_RAcc_id, 0);
}

// Postings written together are refused with the code and text of postings written one by one, and leave nothing.
TEST_F(Bond, PostingsThatCannotBeStoredAreRefusedAsOneByOne)
{
    const int stored = Saved(NewReceipt(100))->Bn_Id;
    const struct
    {
        const char* Case;
        int Voucher, Account;
        qsizetype Note;
        const char* Error;
    } cases[] = {
        {"no voucher", 99'999, Sales, 0, "1644 A posting needs a stored voucher and a stored account"},
        {"no account", stored, 99'999, 0, "1644 A posting needs a stored voucher and a stored account"},
        {"long note", stored, Sales, 513, "1406 Data too long for column 'MM_Note' at row 1"},
    };
    ExpectDatabaseError("A posting needs");
    ExpectDatabaseError("Data too long");
    for (const auto& [name, voucher, account, note, error] : cases) {
        QStringList errors;
        for (const bool together : {true, false}) {
            PostingsTogether::Allowed = together;
            auto bond = NewVoucher({{Cash, 10}, {account, -10}});
            bond->Bn_Id = voucher;
            bond->Acc_moneymovesList.GetItem(1).FMM_Note.fill(u'x', note);
            try {
                const Transaction transaction(*session.Connection);
                bond->Acc_moneymovesList.InsertAll();
                ADD_FAILURE() << name << ": written";
            } catch (const EDatabaseError& error) {
                errors << QString::number(error.Code) + u' ' + error.Message();
            }
            PostingsTogether::Allowed = true;
        }
        ASSERT_EQ(errors.size(), 2) << name;
        EXPECT_EQ(errors[0], errors[1]) << name;
        EXPECT_TRUE(errors[0].startsWith(error)) << name << ": " << errors[0].toStdString();
    }
    EXPECT_THAT(company.Postings(stored), ElementsAre(Credit(client, 100), Debit(Cash, 100)));
    EXPECT_EQ(company.Count("acc_moneymoves"), 2);
}

TEST_F(Bond, TheCallersRollbackPutsBackTheVouchersThatStillLive)
{
    auto receipt = NewReceipt(100);
    {
        const Transaction undone(*session.Connection);
        Saved(NewReceipt(5));
        receipt->SaveData();
        EXPECT_EQ(receipt->Bn_Origin, 2);
    }
    EXPECT_EQ(receipt->Bn_Id, 0);
    receipt->SaveData();
    EXPECT_EQ(Column("Bn_Origin"), IdList{1});
}

TEST_F(Bond, OnlyRoundingIsCorrected)
{
    const struct
    {
        Extended Client, Sales, ClientAfter;
    } rounding[] = {
        {10.004L, -10.001L, 10.001L},  // the heavier side gives it up
        {10.001L, -10.004L, 10.001L},
        {10.01L, -10.0051L, 10.01L},  // a rounded total against an unrounded sum
        {-10.01L, 10.0051L, -10.01L},
    };
    for (const auto& [owed, sales, after] : rounding) {
        const auto bond = Saved(NewVoucher(
            {{.FMM_Acc_Id = client.Account, .FMM_Val = owed, .FClient_accid = client.AccountLink}, {Sales, sales}}));
        EXPECT_THAT(company.Postings(bond->Bn_Id), ElementsAre(Debit(client, after), Credit(Sales, after)));
    }

    EXPECT_REFUSED(Saved(NewVoucher({{Cash, 10.01L}, {Sales, -10}})), 1008);
    EXPECT_REFUSED(Saved(NewVoucher({{Cash, 10}, {Sales, -500}})), 1008);
    EXPECT_REFUSED(Saved(NewVoucher({{Cash, 10}, {0, -10}})), 1007);
    EXPECT_EQ(company.Count("acc_bonds"), 4);
}

TEST_F(Bond, AForeignCurrencyCountsAtTheRateOfItsDay)
{
    const int dollar = AddDollar();
    const int safe = company.AddAccount({.Currency = dollar});
    auto bond = NewVoucher({{.FMM_Acc_Id = safe, .FMM_Val = 100, .FCur_Id = dollar}, {Capital, -300}});
    bond->Bn_Date = Day(3, 10);
    bond->AdjustCurEqualToDate();
    bond->SaveData();
    auto april = NewVoucher({{safe, 200}, {Cash, -200}});
    april->Bn_Date = Day(4, 10);
    april->SaveData();

    EXPECT_THAT(company.Balance(safe), IsAmount(100 + 200 / 4));
    EXPECT_THAT(company.Balance(OtherDebtors), IsAmount(300 + 200));
}

TEST_F(Bond, InAnotherCurrencyEachAccountComesToTheCentInTheBasicOne)
{
    const int pound = company.AddCurrency({.Rate = 3.75});
    const auto line = [&](int account, Extended value, Extended rate = 3.75) {
        return PostingValues{.FMM_Acc_Id = account,
                             .FMM_Val = value,
                             .FCur_Id = rate == 1 ? 1 : pound,
                             .FCur_Equal = rate,
                             .FClient_accid = account == client.Account ? client.AccountLink : 0};
    };
    const struct
    {
        const char* Name;
        QList<PostingValues> Lines;
        int Cents;                       // the postings in the basic currency alone
        QList<Extended> AtTheCent = {};  // each account, in the order of the lines
    } cases[] = {
        // 11.3625 against 3.7875 and 7.575: each account to its own cent.
        {"cash in two", {line(client.Account, -3.03), line(Cash, 1.01), line(Cash, 2.02)}, 2, {-11.36, 11.36}},
        // -11.36, 3.79 and 7.58 leave a cent: the largest account that is no client's takes it.
        {"three accounts", {line(client.Account, -3.03), line(Cash, 1.01), line(Sales, 2.02)}, 3, {-11.36, 3.79, 7.57}},
        {"at the cent", {line(client.Account, -4), line(Cash, 4)}, 0},
        {"basic", {line(client.Account, -3.03, 1), line(Cash, 3.03, 1)}, 0},
    };
    for (const auto& [name, lines, cents, atTheCent] : cases) {
        SCOPED_TRACE(name);
        const auto bond = Saved(NewVoucher(lines, Receipt));
        const auto count = [&] {
            return Db.RunSelect(
                Sql("select count(*) from acc_moneymoves where MM_Bn_Id = {} and mm_curdiff = 'Y'", bond->Bn_Id), 0);
        };
        const auto accounts = [&] {
            QList<Extended> sums;
            for (const Row& row : Db.Query(Sql("select sum(MM_Val * Cur_Equal) from acc_moneymoves where MM_Bn_Id = {} "
                                               "group by MM_Acc_Id order by min(MM_Id)",
                                               bond->Bn_Id)))
                sums << row[0].AsFloat();
            return sums;
        };
        EXPECT_EQ(count(), cents);
        if (cents == 0)
            continue;
        const QList<Extended> before = accounts();
        ASSERT_EQ(before.size(), atTheCent.size());
        for (int i = 0; i < before.size(); ++i)
            EXPECT_THAT(before[i], IsAmount(atTheCent[i])) << i;
        // What the client owes in pounds stays what the voucher says.
        EXPECT_THAT(Db.RunSelect(Sql("select sum(MM_Val) from acc_moneymoves where MM_Bn_Id = {} and MM_Acc_Id = {} "
                                     "and mm_curdiff = 'N'",
                                     bond->Bn_Id, client.Account),
                                 0.0L),
                    IsAmount(-3.03));
        // An unchanged reopen-save makes the same cents again, and no more.
        const auto stored = [&] {
            return Db.RunSelect(Sql("select group_concat(MM_Acc_Id, ' ', MM_Val, ' ', MM_RAcc_Id order by MM_Acc_Id) "
                                    "from acc_moneymoves where MM_Bn_Id = {} and mm_curdiff = 'Y'",
                                    bond->Bn_Id),
                                QString());
        };
        const QString centsBefore = stored();
        // Reopened, the voucher shows the user's lines alone, in their order, and not its cents.
        const auto reopened = Loaded(bond->Bn_Id);
        ASSERT_EQ(reopened->Acc_moneymovesList.Count(), lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            EXPECT_FALSE(reopened->Acc_moneymovesList.GetItem(i).Fmm_curdiff) << i;
            EXPECT_EQ(reopened->Acc_moneymovesList.GetItem(i).FMM_Acc_Id, lines[i].FMM_Acc_Id) << i;
        }
        reopened->SaveData({.Mode = Myedit});
        EXPECT_EQ(count(), cents);
        EXPECT_EQ(stored(), centsBefore);
        const QList<Extended> after = accounts();
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i)
            EXPECT_THAT(after[i], IsAmount(before[i])) << i;
    }
}

TEST_F(Bond, ALineIsSpreadOverCostCentresThenSonsThenVat)
{
    const int north = company.AddCostCentre(), south = company.AddCostCentre(), office = company.AddCostCentre();
    const int shared = company.AddAccount(), first = company.AddAccount(), second = company.AddAccount();
    Db.Execute(Sql("insert into cc_acc values ({}, {}, 50), ({}, {}, 30)", north, shared, south, shared));
    Db.Execute(Sql("insert into acc_sons (Acc_FId, Acc_Id, Acc_Per, acc_ccid) values ({}, {}, 25, 0), ({}, {}, 75, {})",
                   shared, first, shared, second, office));

    EXPECT_THAT(company.Postings(Saved(NewVoucher({{shared, 200}, {Cash, -200}, {Bank, 0}}))->Bn_Id),
                ElementsAre(Debit(first, 25, north), Debit(second, 75, office), Debit(first, 15, south),
                            Debit(second, 45, office), Debit(first, 10, 0), Debit(second, 30, office),
                            Credit(Cash, 200)));

    SetOption("EnableVat", 1);
    ChangeType(Payment, Sql("bn_usevat = 'Y', bn_vat_Acc = {}", VatOnPurchases));
    auto bond =
        NewVoucher({{.FMM_Acc_Id = shared, .FMM_Val = 460, .FMM_CC = south, .Fmm_vatper = 15}, {Cash, -460}}, Payment);
    bond->SetLoadVatAccs(false);
    bond->SaveData();
    const auto split = ElementsAre(Debit(first, 100, south), Debit(VatOnPurchases, 15, south),
                                   Debit(second, 300, office), Debit(VatOnPurchases, 45, office), Credit(Cash, 460));
    EXPECT_THAT(company.Postings(bond->Bn_Id), split);

    bond->LoadBond(bond->Bn_Id);
    EXPECT_THAT(bond->Acc_moneymovesList.GetItem(1).FMM_Val, IsAmount(345));
    bond->SaveData({.Mode = Myedit});
    EXPECT_THAT(company.Postings(bond->Bn_Id), split);

    Db.Execute(Sql("update acc_account set acc_vatper = 10 where Acc_Id = {}", Rent));
    bond = NewVoucher({{Rent, 110}, {Cash, -110}}, Payment);
    bond->SetLoadVatAccs(false);
    bond->LoadVatPerOnSave = true;
    bond->SaveData();
    EXPECT_THAT(company.Postings(bond->Bn_Id),
                ElementsAre(Debit(Rent, 100), Debit(VatOnPurchases, 10), Credit(Cash, 110)));
}

TEST_F(Bond, CounterAccountsFollowEqualValues)
{
    const int x = Cash, y = Bank, z = Sales;
    const std::pair<QList<PostingValues>, IdList> cases[] = {
        {{{y, -60}, {z, -40}, {x, 100}}, {x, x, 0}},
        {{{x, 100}, {y, -60}, {z, -40}}, {0, 0, 0}},
        {{{x, 100}, {x, -100}}, {x, x}},
        {{{x, 100}, {y, 50}, {z, -50}}, {0, z, y}},
    };
    for (const auto& [lines, expected] : cases) {
        const auto bond = NewVoucher(lines);
        bond->Acc_moneymovesList.CorrectAgainstAcc();
        IdList counterAccounts;
        for (const PostingValues& line : bond->Acc_moneymovesList)
            counterAccounts << line.Fmm_RAcc_id;
        EXPECT_EQ(counterAccounts, expected);
    }
}

TEST_F(Bond, EqualLinesMergeIntoTheFirst)
{
    const auto bond = NewVoucher({{Cash, 1, 0, "a"}, {Bank, 2}, {Cash, 3, 0, "b"}, {Cash, 4, 0, "a"}});
    TDc_Acc_moneymovesList& lines = bond->Acc_moneymovesList;
    lines.Compress(true);
    EXPECT_EQ(lines.Count(), 3);
    lines.Compress(false);
    EXPECT_EQ(lines.Count(), 2);
    EXPECT_EQ(PostingValues(lines.GetItem(0)), (PostingValues{Cash, 8}));
}

TEST_F(Bond, NumbersRunByTypePrefixAndBranch)
{
    const int branch = company.AddBranch(), other = company.AddBranch();
    SetOption("BondSeriPerBranch", 1);
    LoginAsAdmin();
    ChangeType(Receipt, "Bntype_idformat = 'MM###', bn_startbnid = 5");
    const auto save = [&](int month, int branchId, int level = 0) {
        auto receipt = NewReceipt(1, Day(month, 1));
        receipt->bond_brid = branchId;
        receipt->per_level = level;
        receipt->SaveData();
    };
    save(11, branch);
    save(10, branch);
    save(10, branch, 1000);
    save(10, branch);
    save(10, other);
    Saved(NewVoucher({}));
    EXPECT_EQ(Column("Bn_Origin"), IdList({11005, 10005, 0, 10006, 10005, 5}));
    EXPECT_EQ(Column("bn_series"), IdList({1, 2, 0, 3, 4, 5}));
}

// A number of a date prefix stays within it: when its running part runs out it grows by a digit, so that no number is
// given twice, and a prefix that begins another's (January's 1, October's 10) counts only its own. 1 October's "0110"
// is 110, so it grows into 11000, the numbers whose first four digits are no day's.
TEST_F(Bond, NumbersOfADatePrefixStayWithinItWhenTheyRunOutAndAcrossTheYearsEnd)
{
    struct Case
    {
        const char* Format;
        int Start;
        QList<DateTime> Days;
        IdList Numbers;
    };
    const Case cases[] = {
        {"MM###",
         5,
         {Day(12, 30), Day(12, 31), DateTime::FromDate(2027, 1, 2), Day(10, 5)},
         {12005, 12006, 1005, 10005}},
        {"ddMM#", 8, {Day(10, 1), Day(10, 1), Day(10, 1), Day(10, 1), Day(10, 2)}, {1108, 1109, 11000, 11001, 2108}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Format);
        ChangeType(Receipt, Sql("Bntype_idformat = {}, bn_startbnid = {}", QString(test.Format), test.Start));
        IdList saved;
        for (const DateTime& day : test.Days)
            saved << Db.RunSelect(
                Sql("select Bn_Origin from acc_bonds where Bn_Id = {}", Saved(NewReceipt(1, day))->Bn_Id), 0);
        EXPECT_EQ(saved, test.Numbers);
    }
}

// A day's numbers are its own: 1 October's prefix "0110" is read as 110, so that its numbers, once they have grown by
// a digit, must leave out those that 11 January's prefix 1101 begins (11010 to 11019), and those of 11 February to
// 11 September likewise.
TEST_F(Bond, TheNumbersOfADayThatRanOutAreNeverThoseOfAnotherDaysPrefix)
{
    ChangeType(Receipt, "Bntype_idformat = 'ddMM#', bn_startbnid = 8");
    IdList saved;
    for (const DateTime& day : {Day(10, 1), Day(10, 1), Day(10, 1), Day(1, 11), Day(10, 1)})
        saved << Db.RunSelect(Sql("select Bn_Origin from acc_bonds where Bn_Id = {}", Saved(NewReceipt(1, day))->Bn_Id),
                              0);
    EXPECT_EQ(saved, IdList({1108, 1109, 11000, 11018, 11001}));
}

// The fewest digits a range may have (one, from 9) over several days, on the day the clock gives, before and after the
// program starts again: every number once, and each tells its day by its leading digits, the longest that are a day's
// and leave the running part its digit. 10 February's "0210" begins no other day's, so it grows as a full prefix does.
// 12 January's "0112" could grow only into 20 to 29 November's (1120 to 1129), so it goes on into them as before, still
// never giving a number twice.
TEST_F(Bond, TheFewestDigitsOverSeveralDaysGiveEveryNumberOnceAndTellTheirDay)
{
    ChangeType(Receipt, "Bntype_idformat = 'MMdd#', bn_startbnid = 9");
    struct Save
    {
        DateTime Day;
        int Count;
    };
    const auto save = [&](Tu_session& on, const QList<Save>& saves) {
        for (const Save& each : saves) {
            Clock.Set(each.Day.At(DateTime::FromTime(9, 0)));
            for (int count = 0; count < each.Count; ++count) {
                TBC_Bond receipt(on);
                receipt.Clear();
                receipt.SetBond_Type_ID(Receipt);
                receipt.Acc_moneymovesList.Add({client.Account, -1});
                receipt.Acc_moneymovesList.Add({Cash, 1});
                receipt.SaveData();
            }
        }
    };
    save(session, {{Day(1, 10), 3}, {Day(11, 1), 2}, {Day(2, 10), 12}, {Day(1, 12), 1}});
    {
        Tu_session restarted({.AppDir = ProgramFolder()});
        restarted.ConnectToCompany(SessionTest::CompanyId);
        restarted.authenticate(SessionTest::AdminName, SessionTest::AdminPassword);
        save(restarted, {{Day(1, 10), 2}, {Day(11, 1), 1}, {Day(1, 12), 2}, {Day(10, 1), 1}, {Day(2, 10), 1}});
    }
    QMap<QString, IdList> byDay;
    for (const Row& row : Db.Query("select date_format(Bn_Date, '%m%d'), Bn_Origin from acc_bonds order by Bn_Id"))
        byDay[row[0].As<QString>()] << row[1].As<qint64>();
    EXPECT_EQ(byDay["0110"], IdList({1109, 11000, 11001, 11002, 11003}));
    EXPECT_EQ(byDay["1101"], IdList({11019, 110110, 110111}));
    EXPECT_EQ(byDay["0210"],
              IdList({2109, 21010, 21011, 21012, 21013, 21014, 21015, 21016, 21017, 21018, 21019, 21020, 21021}));
    EXPECT_EQ(byDay["0112"], IdList({1129, 11210, 11211}));
    EXPECT_EQ(byDay["1001"], IdList({10019}));
    EXPECT_EQ(Db.RunSelect("select count(distinct Bn_Origin) = count(*) from acc_bonds", 0), 1);
}

// The database tells the numbers a day's prefix owns for bills and vouchers alike: it reads a text of digits as the
// program reads the date picture and writes it again. Every day's text, the same with a digit dropped or changed, and
// numbers of no day, read as a day's there exactly when they do here.
TEST_F(Bond, TheDatabaseReadsADaysTextAsTheProgramsDatePictureDoes)
{
    const QStringList pictures{"ddMM",   "MMdd",    "yyMMdd", "ddMMyy", "yyyyMM", "Mdd",  "dMM",
                               "hhnnDD", "'7'mmdd", "ddmmg",  "ddmmm",  "yyyy",   "dd-MM"};
    int days = 0;
    for (const QString& picture : pictures) {
        QStringList texts;
        for (DateTime day = DateTime::FromDate(2027, 12, 30).At(DateTime::FromTime(7, 5));
             day < DateTime::FromDate(2029, 1, 3); day = day.AddDays(11)) {
            const QString text = FormatDateTime(picture, day);
            texts << text << text.mid(1)
                  << text.left(1) + QString::number((text.mid(1, 1).toInt() + 3) % 10) + text.mid(2);
        }
        texts << FormatDateTime(picture, DateTime::FromDate(2028, 2, 29)) << "0229"
              << "3112"
              << "1301"
              << "0000"
              << "101"
              << "1011"
              << "12345";
        for (const QString& text : texts) {
            const std::optional<DateTime> day = TryParseDateTime(picture, text);
            // Only digits can make a number's prefix.
            const bool here = day && FormatDateTime(picture, *day) == text && text.toULongLong() > 0;
            days += here;
            EXPECT_EQ(Db.RunSelect(Sql("select acc_IsADaysText({}, {})", picture, text), -1), int(here))
                << picture.toStdString() << " " << text.toStdString();
        }
    }
    EXPECT_GT(days, 300);
}

TEST_F(Bond, RenumberingFollowsTheDates)
{
    for (const int month : {5, 2, 4, 3})
        Saved(NewReceipt(1, Day(month, 1)));
    auto journal = NewVoucher({});
    journal->Bn_Date = Day(1, 20);
    journal->SaveData();
    Db.Execute("update acc_bonds set per_level = 1000 where bn_series = 3; call acc_checkacctree(1)");

    TDC_Bond::ReserialBonds(session, {-100}, Day(3, 1), {});
    EXPECT_EQ(Column("Bn_Origin"), IdList({4, 2, 0, 3, 5}));
    TDC_Bond::ReserialGeneranlBond(session, {}, {});
    EXPECT_EQ(Column("bn_series"), IdList({4, 2, 0, 3, 1}));
    EXPECT_EQ(Column("Bn_Origin").last(), 1);
}

constexpr int Processes = 4, Receipts = 10;

const ChildWork SaveReceipts("save-receipts", [](const QStringList& account) {
    Tu_session own({.AppDir = ProgramFolder()});
    own.ConnectToCompany(SessionTest::CompanyId);
    own.authenticate(SessionTest::AdminName, SessionTest::AdminPassword);
    for (int count = 0; count < Receipts; ++count) {
        TBC_Bond receipt(own);
        receipt.Clear();
        receipt.SetBond_Type_ID(Receipt);
        receipt.Acc_moneymovesList.Add({account[0].toInt(), -1});
        receipt.Acc_moneymovesList.Add({Cash, 1});
        receipt.SaveData();
    }
});

TEST_F(Bond, ProcessesThatSaveAtOnceNeverShareANumber)
{
    SaveReceipts.RunAtOnce(Processes, {QString::number(client.Account)});

    EXPECT_EQ(Db.RunSelect("select count(distinct Bn_Origin) from acc_bonds", 0), Processes * Receipts);
    EXPECT_THAT(company.Balance(Cash), IsAmount(Processes * Receipts));
}

// The books stay locked until the outermost transaction ends, whether the scope that took them ends before it, lies in
// another that took them, or is undone inside one.
TEST_F(Bond, TheBooksStayLockedUntilTheTransactionEnds)
{
    Tconnection other(Db.Settings());
    ExpectDatabaseError(DatabaseErrorCode::LockWaitTimeout);
    const auto locked = [&] {
        try {
            other.Query("select lock_id from books_lock for update nowait");
            return false;
        } catch (const EDatabaseError&) {
            return true;
        }
    };
    Tconnection& connection = *session.Connection;
    {
        Transaction outer(connection);
        BooksTransaction(connection).Commit();
        EXPECT_TRUE(locked()) << "a scope that ended before the transaction";
        outer.Commit();
    }
    EXPECT_FALSE(locked());
    {
        BooksTransaction outer(connection);
        BooksTransaction(connection).Commit();
        {
            const BooksTransaction undone(connection);
        }
        EXPECT_TRUE(locked()) << "scopes inside one that took the lock";
        outer.Commit();
    }
    EXPECT_FALSE(locked());
    {
        const Transaction undone(connection);
        {
            BooksTransaction books(connection);
            {
                const BooksTransaction inner(connection);
            }
            books.Commit();
        }
        EXPECT_TRUE(locked()) << "an inner scope undone";
    }
    EXPECT_FALSE(locked());
}

TEST_F(Bond, CountsOnlyOncePosted)
{
    ChangeType(Receipt, "Bntype_autopost = 'N'");
    const auto receipt = Saved(NewReceipt(100));
    Saved(NewReceipt(7), {.BnPostType = BEA_Posted});
    EXPECT_THAT(company.Balance(Cash), IsAmount(7));
    receipt->SetBnPosted();
    receipt->SetBnPosted();
    EXPECT_THAT(company.Balance(Cash), IsAmount(107));
}

TEST_F(Bond, ChecksNotesAndTheAccountsMaximum)
{
    auto bond = NewReceipt(1);
    bond->Acc_moneymovesList.GetItem(1).FMM_Note.fill(u'x', 251);
    EXPECT_REFUSED(bond->CheckData(), 1006);
    bond->Bn_Note.fill(u'x', 251);
    EXPECT_REFUSED(bond->CheckData(), 1005);

    SetOption("AuditClientMax", 1);
    Db.Execute(Sql("update acc_account set acc_maxval = 1000, acc_alertdirc = 0 where Acc_Id = {}", client.Account));
    const auto stored = Saved(NewReceipt(-900));
    EXPECT_REFUSED(NewReceipt(-150)->CheckData(), 1333);
    EXPECT_TRUE(NewReceipt(-100)->CheckData());
    EXPECT_TRUE(NewReceipt(150)->CheckData());
    EXPECT_TRUE(stored->CheckData()) << "its own stored value does not count";
}

TEST_F(Bond, ASignedOffVoucherIsDeletedOnlyByForce)
{
    company.Insert("user_sign_type",
                   Sql("user_id = 1, sign_type = 1, sign_orgin_typeid = {}, user_order = 1", Receipt));
    const auto receipt = Saved(NewReceipt(100));
    EXPECT_EQ(Db.Execute("update user_sign set user_sign_isAudit = 'Y'"), 1);
    EXPECT_REFUSED(receipt->DelBond(), 901);
    EXPECT_TRUE(receipt->DelBond({.ForeceDelete = true}));
    EXPECT_EQ(company.Count("user_sign") + company.Count("acc_bonds"), 0);
}

TEST_F(Bond, TravelsAsTextAndAsMembers)
{
    auto receipt = NewReceipt(12.35L, Day(3, 9));
    receipt->Acc_moneymovesList.GetItem(0).AddMmDet(-12.35L, Day(4, 1));
    const QString text = receipt->GetAsString();
    EXPECT_EQ(receipt->Acc_moneymovesList.GetItem(0).FClient_ID, client.Id);

    TBC_Bond copy(session);
    copy.SetAsString(text);
    EXPECT_EQ(copy.GetAsString(), text);
    EXPECT_EQ(copy.Bn_Date, Day(3, 9));
    EXPECT_TRUE(copy.bond_type->IsReciveBond());
    // A posting that corrects the books in the basic currency alone stays one, in the text and in the members; a text
    // written before the mark was carried reads without it.
    receipt->Acc_moneymovesList.GetItem(1).Fmm_curdiff = true;
    copy.SetAsString(receipt->GetAsString());
    EXPECT_FALSE(copy.Acc_moneymovesList.GetItem(0).Fmm_curdiff);
    EXPECT_TRUE(copy.Acc_moneymovesList.GetItem(1).Fmm_curdiff);
    TBC_Bond member(session);
    member.MembersFromJson(receipt->MembersToJson());
    EXPECT_TRUE(member.Acc_moneymovesList.GetItem(1).Fmm_curdiff);
    QJsonObject before = QJsonDocument::fromJson(receipt->GetAsString().toUtf8()).object();
    QJsonArray lines = before["Acc_moneymoves"].toArray();
    for (QJsonValueRef line : lines) {
        QJsonObject kept = line.toObject();
        EXPECT_TRUE(kept.contains("mm_curdiff"));
        kept.remove("mm_curdiff");
        line = kept;
    }
    before["Acc_moneymoves"] = lines;
    copy.SetAsString(QJsonDocument(before).toJson());
    ASSERT_EQ(copy.Acc_moneymovesList.Count(), 2);
    EXPECT_FALSE(copy.Acc_moneymovesList.GetItem(1).Fmm_curdiff);
    EXPECT_THAT(copy.Acc_moneymovesList.GetItem(1).FMM_Val, IsAmount(receipt->Acc_moneymovesList.GetItem(1).FMM_Val));

    copy.SetAsString("{}");
    EXPECT_FALSE(copy.bn_isposted);
    EXPECT_THROW(copy.SetAsString("[]"), EConvertError);

    TMereonRtti::DeSerialize(copy, TMereonRtti::ExtractTemplate(session, "TBC_Bond"));
    ASSERT_EQ(copy.Acc_moneymovesList.Count(), 2);
    EXPECT_THAT(copy.Acc_moneymovesList.GetItem(1).FMM_Val, IsAmount(-1000));
    EXPECT_EQ(copy.Acc_moneymovesList.GetItem(1).Fmm_date, Today());
}

TEST_F(Bond, TermsThatStandAloneCarryAVoucher)
{
    PaymentConditionRow terms{.pc_Orgin = ConditionOrigin::Standalone,
                              .pc_value = 80,
                              .pc_Date = Today(),
                              .pc_raccid = Sales,
                              .pc_accid = client.Account};
    terms.pc_id = insup_payment_conditions(session, terms);
    terms.pc_value = 50;
    insup_payment_conditions(session, terms);
    EXPECT_THAT(company.Postings(Db.RunSelect("select pc_Bnid from payment_conditions", 0)),
                ElementsAre(Debit(client, 50), Credit(Sales, 50)));
    EXPECT_TRUE(Del_PaymentCondition(session, terms.pc_id, terms.pc_Orgin, 0));
    EXPECT_EQ(company.Count("acc_bonds"), 0);

    terms = {.pc_Orginid = 7, .pc_MaturityDate = Today(), .pc_count = 1, .pc_Clientid = client};
    EXPECT_EQ(insup_payment_conditions(session, terms), insup_payment_conditions(session, terms));
    terms.pc_count = 0;
    insup_payment_conditions(session, terms);
    EXPECT_EQ(company.Count("payment_conditions"), 0);
}

TEST_F(Bond, OfAnInstalmentPlanIsReleasedUnlessThePersonWantsItDeleted)
{
    for (const bool answer : {false, true}) {
        const int plan = company.Insert("installment", "Ins_Orgin = 1");
        auto receipt = NewReceipt(10);
        receipt->Bn_Orgin2 = VoucherOrigin::Installment;
        receipt->Bn_OrginId = company.Insert("installment_details", Sql("Ind_Ins_Id = {}", plan));
        receipt->MutiPaper->SetPaperTypeId(Cheque);
        TBC_PaperNote& cheque = receipt->MutiPaper->CreatePaperNote();
        cheque.pn_number = "C1";
        cheque.pn_value = 5;
        cheque.pn_fto_accid = client.Account;
        cheque.pn_Client_accid = client.AccountLink;
        receipt->SaveData();
        Del_Installments(session, plan, false, [&](const QString&, bool) { return answer; });
        EXPECT_EQ(Column("Bn_Orgin2"), IdList{0});
        EXPECT_EQ(company.Count("installment") + company.Count("installment_details"), 0);
        EXPECT_EQ(company.Count("paper_note"), 1) << "a released voucher keeps the notes that it books";
    }
}

}  // namespace
