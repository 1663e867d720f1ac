#include "core/words/ArabNum.h"
#include "core/words/NumberToWords.h"
#include "platform/Exception.h"
#include "support/core/TestProcess.h"

#include <gtest/gtest.h>

namespace {

using enum TCountry;

QString Spell(TCountry country, const QString& digits, TArabicLingualAmount speller = {})
{
    speller.Currency.SetCountry(country);
    speller.SetNumber(digits);
    return speller.LingualNumber();
}

TEST(ArabicSpeller, NounsAgreeWithTheirNumbers)
{
    const std::tuple<TCountry, const char*, const char*> cases[]{
        {Jordan, "0", "صفر"},
        {Jordan, "3", "ثلاثة دنانير أردنية"},
        {Jordan, "11", "أحد عشر ديناراً أردنياً"},
        {Jordan, "1000", "ألف دينار أردني"},
        {Jordan, "2000", "ألفا دينار أردني"},
        {Jordan, "2010", "ألفان و عشرة دنانير أردنية"},
        {Jordan, "11000", "أحد عشر ألف دينار أردني"},
        {Jordan, "21222", "واحد و عشرون ألفاً و مئتان و اثنان و عشرون ديناراً أردنياً"},
        {Jordan, "1000001", "مليون و واحد دينار أردني"},
        {Jordan, "100000005", "مائة مليون و خمسة دنانير أردنية"},
        {Jordan, "0.002", "اثنان فلس أردنيان"},
        {Syria, "3", "ثلاث ليرات سورية"},
        {Syria, "11", "إحدى عشرة ليرة سورية"},
        {Syria, "12.5", "اثنتا عشرة ليرة سورية و خمسون قرشاً"},
        {Syria, "0.5", "خمسون قرشاً سورياً"},
        {SaudiaArabia, ".28", "ثمان و عشرون هللة سعودية"},
    };
    for (const auto& [country, digits, words] : cases)
        EXPECT_EQ(Spell(country, digits), words) << digits;
}

TEST(ArabicSpeller, ARoundHundredKeepsItsNoun)
{
    EXPECT_EQ(Spell(Jordan, "100001"), "مائة ألف و واحد دينار أردني");
    EXPECT_EQ(Spell(Jordan, "101005"), "مائة ألف و ألف و خمسة دنانير أردنية");
    EXPECT_EQ(Spell(Jordan, "100.002"), "مائة دينار أردني و اثنان فلس");
}

TEST(ArabicSpeller, AFractionThatRoundsUpIsCarried)
{
    EXPECT_EQ(Spell(Jordan, "1.9999"), Spell(Jordan, "2"));
    EXPECT_EQ(Spell(Syria, "999.995"), Spell(Syria, "1000"));
    TArabicLingualAmount speller;
    speller.SetNumber("007.125");
    EXPECT_EQ(speller.Number(), "7.12");
}

TEST(ArabicSpeller, FollowsItsSettings)
{
    TArabicLingualAmount speller;
    speller.InflectionalContext = ArbInf_Nasb;
    speller.NumberNamingSystem = EuropeanSystem;
    EXPECT_EQ(Spell(Jordan, "12", speller), "اثني عشر ديناراً أردنياً");
    EXPECT_EQ(Spell(Jordan, "200", speller), "مئتي دينار أردني");
    EXPECT_EQ(Spell(Jordan, "1000000000", speller), "مليار دينار أردني");
    speller.SetTashkeel(ttTanween);
    EXPECT_EQ(Spell(Syria, "305", speller), "ثلاثمائةٍ و خمس ليراتٍ سوريةٍ");
    speller.SetTashkeel(ttNothing);
    speller.SetNumber("200");
    EXPECT_EQ(speller.SpellAmountPS(), "فقط مائتي ليرة سورية لا غير");
}

TEST(ArabicSpeller, RefusesWhatItCannotSpell)
{
    for (const QString& digits : {QString("-1"), QString("1.2.3"), QString(25, u'1'), QString(24, u'9') + ".9999"})
        EXPECT_THROW(Spell(Jordan, digits), Exception);
    EXPECT_THROW(TCurrency().SetFracsInUnit(1001), Exception);
    EXPECT_THROW(TCurrency().SetCustomValue({}), Exception);
}

TEST(EnglishSpeller, SpellsMoneyAndPlainNumbers)
{
    const EnglishWording dinars{.AddCurName = true, .CurName = "Dinar", .FracName = "Fils", .FracsInUnit = 1000};
    const EnglishWording euros{.AddCurName = true, .AddOnly = true, .CurName = "Euro", .FracName = "Cent"};
    EXPECT_EQ(NumberToEnglishWords(1234.5L, dinars),
              "One Thousand Two Hundred and Thirty Four Dinar and Five Hundred Fils");
    EXPECT_EQ(NumberToEnglishWords(0.25L, dinars), "Two Hundred and Fifty Fils");
    EXPECT_EQ(NumberToEnglishWords(-1000010, dinars), "minus One Million Ten Dinar");
    EXPECT_EQ(NumberToEnglishWords(1.999L, euros), "Only One Euro and Ninety Nine Cent No More.");
    EXPECT_EQ(NumberToEnglishWords(1.001L, euros), "Only One Euro No More.");
    EXPECT_EQ(NumberToEnglishWords(-12.34L), "negative Twelve decimal Three Four ");
    EXPECT_EQ(NumberToEnglishWords(1e18L), "ERROR:");
}

}  // namespace
