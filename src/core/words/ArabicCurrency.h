// A currency as the Arabic speller needs it: its names, their genders and the number of sub-units in a unit.
#pragma once

#include <QString>

enum class TGender
{
    Masculine,
    Feminine
};

enum class TCountry
{
    Custom,
    Syria,
    Lebanon,
    Jordan,
    Iraq,
    SaudiaArabia,
    UAE,
    Egypt,
    Kuwait,
    Qatar,
    Libya,
    USA,
    UK,
    Europe,
    Algeria,
    Yemen,
    Sudane
};

// The value of exactly that name; Syria for any other text.
TCountry CountryByName(const QString& name);

struct CurrencyNames
{
    QString InSingle{};
    QString InPlural{};
    QString ToOriginCountry{};  // the country adjective, agreeing with the currency
    QString FracInSingle{};
    QString FracInPlural{};
    int FracsInUnit = 100;
};

// Changing any one value makes the country Custom.
class TCurrency
{
public:
    explicit TCurrency(TCountry country = TCountry::Syria);

    TCountry Country() const { return FCountry; }
    const CurrencyNames& Names() const { return FNames; }
    TGender Gender() const { return FGender; }
    TGender FracGender() const { return FFracGender; }
    // The country adjective, agreeing with the sub-unit.
    QString FracOriginCountry() const;

    // Custom keeps the values as they are.
    void SetCountry(TCountry country);
    void SetCustomValue(const CurrencyNames& names, TGender gender, TGender fracGender);
    // Takes the genders from the last letters of the singular names, as do SetInSingle and SetFracInSingle.
    void SetCustomValue(const CurrencyNames& names);

    void SetInSingle(const QString& name);
    void SetInPlural(const QString& name);
    void SetToOriginCountry(const QString& adjective);
    void SetFracInSingle(const QString& name);
    void SetFracInPlural(const QString& name);
    void SetFracsInUnit(int count);
    void SetGender(TGender gender);
    void SetFracGender(TGender gender);

private:
    template <class T>
    void Customize(T& member, const T& value);

    TCountry FCountry = TCountry::Custom;
    CurrencyNames FNames;
    TGender FGender = TGender::Masculine;
    TGender FFracGender = TGender::Masculine;
};

QString FeminineAdjective(const QString& adjective);
