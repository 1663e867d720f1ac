#include "core/words/ArabicCurrency.h"

#include "platform/Exception.h"

namespace {

using enum TGender;

struct Preset
{
    CurrencyNames Names;
    TGender Gender = Masculine;
    TGender FracGender = Masculine;
};

// In the order of TCountry.
const Preset& PresetOf(TCountry country)
{
    static const Preset presets[]{
        {{"ليرة", "ليرات", "سورية", "قرش", "قروش", 100}, Feminine},
        {{"ليرة", "ليرات", "لبنانية", "قرش", "قروش", 100}, Feminine},
        {{"دينار", "دنانير", "أردني", "فلس", "فلوس", 1000}},
        {{"دينار", "دنانير", "عراقي", "فلس", "فلوس", 1000}},
        {{"ريال", "ريالات", "سعودي", "هللة", "هللات", 100}, Masculine, Feminine},
        {{"درهم", "دراهم", "إماراتي", "فلس", "فلوس", 100}},
        {{"جنيه", "جنيهات", "مصري", "قرش", "قروش", 100}},
        {{"دينار", "دنانير", "كويتي", "فلس", "فلوس", 1000}},
        {{"ريال", "ريالات", "قطري", "درهم", "دراهم", 100}},
        {{"دينار", "دنانير", "ليبي", "درهم", "دراهم", 1000}},
        {{"دولار", "دولارات", "أمريكي", "سنت", "سنتات", 100}},
        {{"جنيه", "جنيهات", "استرليني", "بنس", "بنسات", 100}},
        {{"يورو", "يوروهات", "أوروبي", "سنت", "سنتات", 100}},
        {{"دينار", "دنانير", "جزائري", "سنتيم", "سنتيمات", 100}},
        {{"ريال", "ريالات", "يمني", "فلس", "فلوس", 100}, Masculine, Feminine},
        {{"جنيه", "جنيهات", "سوداني", "قرش", "قروش", 100}},
    };
    static_assert(std::size(presets) == size_t(TCountry::Sudane));
    return presets[int(country) - 1];
}

TGender GenderOf(const QString& name)
{
    return name.endsWith(u'ا') || name.endsWith(u'ة') || name.endsWith(u'ى') ? Feminine : Masculine;
}

void CheckFracsInUnit(int count)
{
    if (count > 1000)
        throw Exception("أقصى حد مسموح به هو 1000 جزء");
}

}  // namespace

TCountry CountryByName(const QString& name)
{
    static const QStringList names{"Custom", "Syria",  "Lebanon", "Jordan", "Iraq",  "SaudiaArabia",
                                   "UAE",    "Egypt",  "Kuwait",  "Qatar",  "Libya", "USA",
                                   "UK",     "Europe", "Algeria", "Yemen",  "Sudane"};
    return names.contains(name) ? TCountry(names.indexOf(name)) : TCountry::Syria;
}

QString FeminineAdjective(const QString& adjective)
{
    return adjective.isEmpty() || adjective.endsWith(u'ة') ? adjective : adjective + u'ة';
}

TCurrency::TCurrency(TCountry country)
{
    SetCountry(country);
}

QString TCurrency::FracOriginCountry() const
{
    const QString& adjective = FNames.ToOriginCountry;
    if (FGender == FFracGender)
        return adjective;
    if (FFracGender == Feminine)
        return FeminineAdjective(adjective);
    return adjective.endsWith(u'ة') ? adjective.chopped(1) : adjective;
}

void TCurrency::SetCountry(TCountry country)
{
    if (country != TCountry::Custom) {
        const Preset& preset = PresetOf(country);
        SetCustomValue(preset.Names, preset.Gender, preset.FracGender);
    }
    FCountry = country;
}

void TCurrency::SetCustomValue(const CurrencyNames& names, TGender gender, TGender fracGender)
{
    if (names.InSingle.isEmpty() || names.InPlural.isEmpty())
        throw Exception("يجب تحديد أسماء غير خالية لكل من اسم العملة و جمعه");
    CheckFracsInUnit(names.FracsInUnit);
    Customize(FNames, names);
    FGender = gender;
    FFracGender = fracGender;
}

void TCurrency::SetCustomValue(const CurrencyNames& names)
{
    SetCustomValue(names, GenderOf(names.InSingle), GenderOf(names.FracInSingle));
}

template <class T>
void TCurrency::Customize(T& member, const T& value)
{
    member = value;
    FCountry = TCountry::Custom;
}

void TCurrency::SetInSingle(const QString& name)
{
    Customize(FNames.InSingle, name);
    FGender = GenderOf(name);
}

void TCurrency::SetFracInSingle(const QString& name)
{
    Customize(FNames.FracInSingle, name);
    FFracGender = GenderOf(name);
}

void TCurrency::SetFracsInUnit(int count)
{
    CheckFracsInUnit(count);
    Customize(FNames.FracsInUnit, count);
}

void TCurrency::SetInPlural(const QString& name)
{
    Customize(FNames.InPlural, name);
}

void TCurrency::SetToOriginCountry(const QString& adjective)
{
    Customize(FNames.ToOriginCountry, adjective);
}

void TCurrency::SetFracInPlural(const QString& name)
{
    Customize(FNames.FracInPlural, name);
}

void TCurrency::SetGender(TGender gender)
{
    Customize(FGender, gender);
}

void TCurrency::SetFracGender(TGender gender)
{
    Customize(FFracGender, gender);
}
