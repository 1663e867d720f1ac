#include "session/options/Options.h"
#include "session/records/Activities.h"
#include "session/records/Currency.h"
#include "session/records/DocSignIn.h"
#include "session/records/Periods.h"
#include "support/SessionTest.h"

namespace {

class Currencies : public SessionTest
{
protected:
    TBC_currency NewDollar()
    {
        TBC_currency dollar(*session.Connection, session);
        dollar.Cur_Name = "Test dollar";
        dollar.Cur_Code = " TSD ";
        dollar.Cur_Equal = 3.75L;
        dollar.CurrInsingle = "dollar";
        dollar.CurrInPlural = "dollars";
        dollar.FracInsingle = "cent";
        dollar.FracInPlural = "cents";
        return dollar;
    }

    TBC_currency Stored(int id)
    {
        TBC_currency currency(*session.Connection, session);
        currency.SetCurInfo(id);
        return currency;
    }
};

TEST_F(Currencies, ACurrencyIsSavedEditedAndDeleted)
{
    const int id = NewDollar().Save();
    TBC_currency dollar = Stored(id);
    const QString uuid = dollar.cur_uuid;
    EXPECT_EQ(QStringList({dollar.Cur_Code, dollar.IsBasic, dollar.CurrInsingle, dollar.CurrInPlural,
                           dollar.FracInsingle, dollar.FracInPlural}),
              QStringList({"TSD", "N", "dollar", "dollars", "cent", "cents"}));
    EXPECT_EQ(uuid.size(), 36);

    dollar.Cur_Equal = 0.00007692307692L;
    dollar.FracsInUnit = 0;
    dollar.cur_uuid.clear();
    EXPECT_EQ(dollar.Save(), id);
    EXPECT_THAT(Stored(id).Cur_Equal * 1e9L, IsAmount(76923.07692L));
    EXPECT_EQ(Stored(id).cur_uuid, uuid);
    EXPECT_EQ(TDC_currency::get_all_currency(Db).RecordCount(), 2);

    Db.Execute(Sql("call Acc_UpdateCurrBulletin({}, 4, '2024-01-01', 1)", id));
    EXPECT_TRUE(dollar.Delete());
    EXPECT_FALSE(dollar.Delete());
    EXPECT_EQ(Db.RunSelect("select count(*) from currency_bulletin", -1), 0);
    dollar.SetCurInfo(id);
    EXPECT_EQ(dollar.Cur_id, 0);
}

TEST_F(Currencies, EveryRefusalHasItsCode)
{
    const TBC_currency basic = Stored(1);
    const std::pair<std::function<void(TBC_currency&)>, int> cases[] = {
        {[](auto& currency) { currency.Cur_Name = " "; }, 503},
        {[](auto& currency) { currency.Cur_Equal = 0; }, 504},
        {[](auto& currency) { currency.IsBasic = "Y"; }, 505},
        {[](auto& currency) { currency.Cur_id = 1; }, 505},
        {[](auto& currency) { currency.CurrInsingle.clear(); }, 506},
        {[](auto& currency) { currency.FracInsingle.clear(); }, 507},
        {[](auto& currency) { currency.CurrInPlural.clear(); }, 508},
        {[](auto& currency) { currency.FracInPlural.clear(); }, 509},
        {[&](auto& currency) { currency.Cur_Name = basic.Cur_Name; }, 510},
        {[&](auto& currency) { currency.Cur_Code = basic.Cur_Code; }, 511},
        {[](auto& currency) { currency.Cur_id = 99; }, 512},
    };
    for (const auto& [spoil, code] : cases) {
        TBC_currency currency = NewDollar();
        spoil(currency);
        EXPECT_REFUSED(currency.Save(), code);
    }

    const int used = NewDollar().Save();
    Db.Execute(Sql("insert into bill (Cur_Id) values ({})", used));
    EXPECT_REFUSED(NewDollar().Delete(), 500);
    EXPECT_REFUSED(Stored(1).Delete(), 501);
    EXPECT_REFUSED(Stored(used).Delete(), 502);
}

class SignOff : public SessionTest
{
protected:
    static constexpr SignedDocument Sale{SignKind::Bill, 1, 70};

    // User 5 of branch 2 signs sales first, user 6 of every branch second.
    SignOff()
    {
        Db.Execute(R"(insert into user_permissions (User_Permissions_ID, User_Name, user_brid)
                      values (5, 'five', 2), (6, 'six', 0);
                      insert into user_sign_type (user_id, sign_type, sign_orgin_typeid, user_order)
                      values (6, 3, 1, 2), (5, 3, 1, 1))");
    }

    // Document, position and signer.
    QStringList Rows()
    {
        return Db.SelectTexts(
            "select concat_ws(' ', sign_orgin_id, user_sign_order, user_id) from user_sign order by user_sign_id");
    }
};

TEST_F(SignOff, TheNextSignerOfTheDocumentsBranchIsAsked)
{
    TDC_DocSignIn::CheckDocSignIn(session, 2, {.Document = Sale});
    TDC_DocSignIn::CheckDocSignIn(session, 3, {.Document = {SignKind::Bill, 1, 71}});
    TDC_DocSignIn::CheckDocSignIn(session, 2, {.Document = Sale, .UserOrder = 2});
    TDC_DocSignIn::CheckDocSignIn(session, 2, {.Document = Sale, .UserOrder = 3});
    TDC_DocSignIn::CheckDocSignIn(session, 2, {.Document = {SignKind::Bond, 1, 70}});
    EXPECT_EQ(Rows(), QStringList({"70 1 5", "71 1 6", "70 2 6"}));

    TDC_DocSignIn::DeleteDocSignIn(session, Sale, 2);
    EXPECT_EQ(Rows(), QStringList({"70 1 5", "71 1 6"}));
}

TEST_F(SignOff, PendingRowsGoButAGivenSignOffStays)
{
    TDC_DocSignIn::CheckDocSignIn(session, 2, {.Document = Sale});
    EXPECT_FALSE(TDC_DocSignIn::checkSignExist(session, Sale, true));
    EXPECT_EQ(Rows().size(), 1);
    EXPECT_FALSE(TDC_DocSignIn::checkSignExist(session, Sale, false));
    EXPECT_EQ(Rows().size(), 0);

    TDC_DocSignIn::InsertSginIn(session, {.Document = Sale}, 5, true);
    EXPECT_TRUE(TDC_DocSignIn::checkSignExist(session, Sale, false));
    EXPECT_EQ(Rows().size(), 1);
}

class Periods : public SessionTest
{
protected:
    Periods()
    {
        Db.Execute(R"(insert into acc_periods (acper_id, acper_name, acper_ename, acper_sdate, acper_esdate)
                      values (3, 'الموسم', 'Season', '2023-09-01', '2023-11-15'))");
    }

    std::string Range(int periodId)
    {
        DateTime from = DateTime::FromDate(2000, 1, 1);
        DateTime to = from;
        TBC_date::PeriodtoDate(session, periodId, from, to);
        return (SqlDateStr(from) + ' ' + (to == to.Date() ? SqlDateStr(to) : SqlDateTimeStr(to))).toStdString();
    }

    const FixedClock Clock{DateTime(QDate(2024, 5, 15), QTime(10, 30))};
};

TEST_F(Periods, EachIdHasItsDates)
{
    session.Options->AccFileStartDate = DateTime::FromDate(2022, 7, 1);
    const std::pair<int, const char*> cases[] = {
        {Period::Today, "2024-05-15 2024-05-15"},
        {Period::Yesterday, "2024-05-14 2024-05-14"},
        {Period::ThisMonth, "2024-05-01 2024-05-31"},
        {Period::MonthToDate, "2024-05-01 2024-05-15"},
        {Period::ThisQuarter, "2024-04-01 2024-06-30"},
        {Period::QuarterToDate, "2024-04-01 2024-05-15 10:30:00"},
        {Period::ThisYear, "2024-01-01 2024-12-31"},
        {Period::YearToDate, "2024-01-01 2024-05-15"},
        {Period::BooksToDate, "2022-07-01 2024-05-15"},
        {203, "2023-09-01 2023-11-15"},
        {Period::None, "2000-01-01 2000-01-01"},
        {150, "2000-01-01 2000-01-01"},
        {204, "2000-01-01 2000-01-01"},
    };
    for (const auto& [id, range] : cases)
        EXPECT_EQ(Range(id), range) << id;
}

TEST_F(Periods, AHijriCompanyCountsHijriMonths)
{
    // Today is 7 Dhu al-Qadah 1445.
    session.Options->UseHijriDate = true;
    EXPECT_EQ(Range(Period::ThisMonth), "2024-05-09 2024-06-06");
    EXPECT_EQ(Range(Period::ThisQuarter), "2024-04-10 2024-07-06");
    EXPECT_EQ(Range(Period::QuarterToDate), "2024-04-10 2024-05-15");
    EXPECT_EQ(Range(Period::ThisYear), "2023-07-19 2024-07-06");
}

TEST_F(Periods, TheListHasTheFixedPeriodsAndThenTheStoredOnes)
{
    UseEnglish();
    TBC_date dates(session);
    const auto list = [&](bool withNonPeriod) {
        dates.get_periods(withNonPeriod);
        QStringList rows;
        for (const Row& row : dates.periods)
            rows << row["acper_id"].AsString() + ' ' + row["acper_name"].AsString();
        return rows;
    };
    EXPECT_EQ(list(false).first(), "0 Today");
    EXPECT_EQ(list(false).mid(9), QStringList({"203 Season"}));
    EXPECT_EQ(list(true).mid(9), QStringList({"9 " + session.Text(4392_tag), "203 Season"}));
}

TEST(WindowRegistry, TheFirstWindowOfAnIdIsFound)
{
    TActivities registry;
    registry.AddItem(4, "first");
    registry.AddItem(4, "second");
    EXPECT_EQ(registry.GetActivityByWindowsId(4)->Windows_name, "first");
    registry.Clear();
    EXPECT_EQ(registry.GetActivityByWindowsId(4), nullptr);
}

}  // namespace
