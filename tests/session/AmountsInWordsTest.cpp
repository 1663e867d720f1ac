#include "session/Dc_Functions.h"
#include "support/SessionTest.h"

namespace {

struct AmountsInWords : SessionTest
{
    AmountsInWords()
    {
        session.Connection->Execute(R"(
            update currency set CurrInsingle = 'ليرة', CurrInPlural = 'ليرات', cur_origin = 'سورية',
                                FracInsingle = 'قرش', FracInPlural = 'قروش', FracsInUnit = 100;
            insert into currency set Cur_id = 9, CurrInsingle = 'دينار', CurrInPlural = 'دنانير', cur_origin = 'أردني',
                                FracInsingle = 'فلس', FracInPlural = 'فلوس', FracsInUnit = 1000,
                                eCurrInsingle = 'Dinar', cur_eorigin = 'Jordanian', eFracInsingle = 'Fils')");
    }

    QString Words(int currency, Extended amount, TafkitWording wording = {})
    {
        return session.Functions->GetCurTafkit(currency, "", amount, wording);
    }
};

TEST_F(AmountsInWords, AreSpelledInTheNamesOfTheCurrency)
{
    EXPECT_EQ(Words(0, -12.5L, {.addonly = true}), "اثنتا عشرة ليرة سورية و خمسون قرشاً  فقط  لا غير");
    EXPECT_EQ(Words(-1, 12.5L, {.TafkitCompFrac = false}), "اثنتا عشرة ليرة سورية و 50 قرش");
    EXPECT_EQ(Words(1, 12.5L, {.AddCurNAme = false}), "اثنا عشر و خمسون جزء");
    EXPECT_EQ(Words(1, 12.5L, {.AddCurNAme = false, .TafkitCompFrac = false}), "اثنا عشر");
    EXPECT_EQ(Words(9, 3e9L), "ثلاثة مليارات دينار أردني");
    EXPECT_EQ(Words(9, 1e30L), "");

    UseEnglish();
    EXPECT_EQ(Words(9, 5.25L, {.addonly = true}), "Only Five Jordanian Dinar and Two Hundred and Fifty Fils No More.");
}

TEST_F(AmountsInWords, ReportsGoOnInTheLastCurrencyThatWasFound)
{
    EXPECT_EQ(session.Functions->GetTafkitForRep(3), "ثلاث ليرات سورية");
    Words(9, 1);
    EXPECT_EQ(Words(404, 1), "");
    EXPECT_EQ(session.Functions->GetTafkitForRep(3), "ثلاثة دنانير أردنية");
}

}  // namespace
