#include "core/words/ArabNum.h"
#include "core/words/NumberToWords.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/Languages.h"
#include "session/options/Options.h"

#include <cmath>

namespace {

TCurrency ArabicCurrency(const Row& row, const QString& presetName)
{
    TCurrency currency(CountryByName(presetName));
    currency.SetInSingle(row["CurrInsingle"].AsString());
    currency.SetToOriginCountry(row["cur_origin"].AsString());
    currency.SetInPlural(row["CurrInPlural"].AsString());
    currency.SetFracInSingle(row["FracInsingle"].AsString());
    currency.SetFracInPlural(row["FracInPlural"].AsString());
    if (const int count = row["FracsInUnit"].AsInteger(); count > 0)
        currency.SetFracsInUnit(count);
    return currency;
}

QString ArabicWords(const QString& digits, const TCurrency& currency)
{
    TArabicLingualAmount speller;
    speller.NumberNamingSystem = AmericanSystemWithMilliard;
    speller.Currency = currency;
    speller.SetNumber(digits);
    return speller.LingualNumber();
}

// The fraction is counted in the currency's sub-units, which are called "parts".
QString ArabicWordsWithoutNames(Extended amount, const TCurrency& currency, bool withFraction)
{
    TArabicLingualAmount nameless;
    nameless.Currency = TCurrency(TCountry::Custom);
    nameless.Currency.SetFracsInUnit(currency.Names().FracsInUnit);
    nameless.SetNumber(FloatToStr(withFraction ? amount : std::trunc(amount)));

    const QStringList digits = nameless.Number().split(u'.');
    const QString whole = ArabicWords(digits[0], nameless.Currency);
    return digits.size() == 1 ? whole : whole + " و " + ArabicWords('.' + digits[1], nameless.Currency) + " جزء";
}

QString EnglishWords(Extended amount, const Row& currency, TafkitWording wording)
{
    return NumberToEnglishWords(
        amount, {.AddCurName = wording.AddCurNAme,
                 .AddOnly = wording.addonly,
                 .CurName = (currency["cur_eorigin"].AsString() + ' ' + currency["eCurrInsingle"].AsString()).trimmed(),
                 .FracName = currency["eFracInsingle"].AsString(),
                 .FracsInUnit = currency["FracsInUnit"].AsInteger()});
}

}  // namespace

QString TDc_Functions::GetCurTafkit(int currencyId, const QString& presetName, Extended value, TafkitWording wording)
try {
    const bool basic = currencyId == 0 || currencyId == -1;
    const TQuery currency = Connection().Query(
        Sql("select * from currency where {}", basic ? Sql("IsBasic = 'Y'") : Sql("Cur_id = {}", currencyId)));
    if (currency.IsEmpty())
        return {};
    LastTafkitCurid = currencyId;
    LastTafkitCurCode = presetName.trimmed().isEmpty() ? Options().EsntialCurName : presetName;

    const Extended amount = RoundVal(value);
    if (FSession.Languages && !FSession.Languages->RTL_Layout())
        return EnglishWords(amount, currency, wording);
    const QString words = ArabicTafkit(amount, currency, wording);
    return wording.addonly ? words + "  " + FSession.Text(3402_tag) + "  " + FSession.Text(4662_tag) : words;
} catch (const Exception&) {
    // The document still prints, with its figures.
    return {};
}

QString TDc_Functions::GetTafkitForRep(Extended value, TafkitWording wording)
{
    wording.addonly = false;
    return GetCurTafkit(LastTafkitCurid, LastTafkitCurCode, value, wording);
}

QString TDc_Functions::ArabicTafkit(Extended amount, const Row& row, TafkitWording wording) const
{
    const TCurrency currency = ArabicCurrency(row, LastTafkitCurCode);
    if (!wording.AddCurNAme)
        return ArabicWordsWithoutNames(std::abs(amount), currency, wording.TafkitCompFrac);

    const Extended whole = std::trunc(amount);
    if (wording.TafkitCompFrac || amount <= whole)
        return ArabicWords(FloatToStr(std::abs(amount)), currency);

    const Extended subUnits = RoundVal(amount - whole) * currency.Names().FracsInUnit;
    return QStringList{ArabicWords(FloatToStr(whole), currency), FSession.Text(3361_tag), FloatToStr(subUnits),
                       currency.Names().FracInSingle}
        .join(u' ');
}
