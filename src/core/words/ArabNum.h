// Spells an amount of money in Arabic words, with the currency's name, its sub-unit and its country adjective in the
// forms that the number before them demands.
#pragma once

#include "core/words/ArabicCurrency.h"

enum TNumberNamingSystem
{
    AmericanSystem,
    AmericanSystemWithMilliard,
    EuropeanSystem
};
// Nominative, accusative, genitive.
enum TArabicInflection
{
    ArbInf_Raf3,
    ArbInf_Nasb,
    ArbInf_Jar
};
// Which nunation marks are written.
enum TTashkeelType
{
    ttNothing,
    ttTanweenNasbOnAlef,
    ttTanween,
    ttFull
};

class TArabicLingualAmount
{
public:
    TCurrency Currency;
    TNumberNamingSystem NumberNamingSystem = AmericanSystem;
    TArabicInflection InflectionalContext = ArbInf_Raf3;
    QString Prefix = "فقط ";
    QString Suffix = " لا غير";

    // Up to 24 digits, then optionally "." and a fraction; no sign. It reads back rounded to whole sub-units.
    void SetNumber(const QString& digits);
    QString Number() const;

    // ttFull is not supported and raises; it then spells as ttTanween.
    void SetTashkeel(TTashkeelType tashkeel);
    TTashkeelType Tashkeel() const { return FTashkeel; }

    QString LingualNumber() const;
    QString LingualNumberWithPS() const { return Prefix + LingualNumber() + Suffix; }
    // The same, with every hundred in the spelling that cheques use.
    QString SpellAmount() const;
    QString SpellAmountPS() const;

private:
    QString FWhole;
    int FTenThousandths = 0;
    TTashkeelType FTashkeel = ttTanweenNasbOnAlef;
};
