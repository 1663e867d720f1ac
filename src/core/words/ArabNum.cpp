#include "core/words/ArabNum.h"

#include "core/QorvanGlobalProcs.h"
#include "platform/Exception.h"
#include "platform/Pictures.h"

#include <QRegularExpression>

namespace {

constexpr int MaxDigits = 24;
const QString And = " و ";

struct Amount
{
    QString Whole;  // without leading zeros
    int SubUnits = 0;
};

QString Incremented(QString digits)
{
    qsizetype at = digits.size() - 1;
    for (; at >= 0 && digits[at] == u'9'; --at)
        digits[at] = u'0';
    if (at < 0)
        return u'1' + digits;
    digits[at] = QChar(digits[at].unicode() + 1);
    return digits;
}

Amount Rounded(const QString& whole, int tenThousandths, int fracsInUnit)
{
    const int subUnits = int(RoundToDigits(Extended(tenThousandths) * std::max(fracsInUnit, 0) / 10000, 0));
    if (subUnits > 0 && subUnits == fracsInUnit)
        return {Incremented(whole), 0};
    return {whole, subUnits};
}

// What three digits count: the currency, its sub-unit, or a power of a thousand.
struct Noun
{
    QString Single;
    QString Plural;
    TGender Gender = TGender::Masculine;
    bool IsPower = false;
};

Noun PowerNoun(TNumberNamingSystem system, int power)
{
    static const QStringList singles[]{
        {"ألف", "مليون", "بليون", "ترليون", "كَدْريليون", "كِنتِليون", "سَّكْسْتِلْيُوْن"},
        {"ألف", "مليون", "مليار", "ترليون", "كَدْريليون", "كِنتِليون", "سَّكْسْتِلْيُوْن"},
        {"ألف", "مليون", "مليار", "بليون", "بليار", "ترليون", "ترليار"},
    };
    const QString& single = singles[system][power - 1];
    const QString plural = power == 1 ? "آلاف" : power == 2 ? "ملايين" : single + "ات";
    return {single, plural, TGender::Masculine, true};
}

// The form of a counted noun follows the last two digits before it.
enum class Count
{
    RoundHundred,
    One,
    Two,
    ThreeToTen,
    ElevenOrMore
};

Count CountOf(int number)
{
    const int last = number % 100;
    return last > 10 ? Count::ElevenOrMore : last > 2 ? Count::ThreeToTen : Count(last);
}

class Speller
{
public:
    explicit Speller(const TArabicLingualAmount& settings)
        : Currency(settings.Currency), System(settings.NumberNamingSystem), Case(settings.InflectionalContext),
          Tashkeel(settings.Tashkeel())
    {
    }

    QString Spell(const Amount& amount) const
    {
        const CurrencyNames& names = Currency.Names();
        QStringList parts;
        AddIfNotEmpty(Whole(amount.Whole), parts);
        if (amount.SubUnits > 0) {
            QString words = Group(amount.SubUnits, {names.FracInSingle, names.FracInPlural, Currency.FracGender()});
            // The country is named once, after the first noun.
            if (parts.isEmpty())
                words += ' ' + SubUnitAdjective(CountOf(amount.SubUnits));
            parts << words;
        }
        return parts.isEmpty() ? "صفر" : parts.join(And).simplified();
    }

private:
    QString Whole(const QString& digits) const
    {
        const QString places = digits.right(MaxDigits).rightJustified(MaxDigits, u'0');
        const CurrencyNames& names = Currency.Names();
        const Noun unit{names.InSingle, names.InPlural, Currency.Gender()};
        QStringList groups;
        for (int at = 0; at < MaxDigits; at += 3) {
            const int number = places.mid(at, 3).toInt();
            const int power = (MaxDigits - at) / 3 - 1;
            const bool last = places.mid(at + 3).count(u'0') == power * 3;
            if (number > 0)
                groups << (power == 0 ? Group(number, unit) : Group(number, PowerNoun(System, power), last));
        }
        if (groups.isEmpty())
            return {};

        const int units = places.right(3).toInt();
        const QString noun = units == 0 ? Counted(unit, Count::RoundHundred, false) : QString();
        return groups.join(And) + ' ' + noun + ' ' + Adjective(names.ToOriginCountry, CountOf(units));
    }

    // `construct`: another noun follows at once, so this one takes neither nunation nor the dual's last letter.
    QString Group(int number, const Noun& noun, bool construct = false) const
    {
        const int hundreds = number / 100;
        const int rest = number % 100;
        QStringList parts;
        if (hundreds > 0 && rest < 3)
            parts << Hundreds(hundreds, true) + ' ' + Counted(noun, Count::RoundHundred, construct && rest == 0);
        else if (hundreds > 0)
            parts << Hundreds(hundreds, false);
        if (rest > 0)
            parts << BelowHundred(rest, noun.Gender == TGender::Masculine) + ' ' +
                         Counted(noun, CountOf(rest), construct);
        return parts.join(And);
    }

    QString Hundreds(int digit, bool construct) const
    {
        static const QStringList words{"ثلاثمائة", "أربعمائة", "خمسمائة", "ستمائة", "سبعمائة", "ثمانمائة", "تسعمائة"};
        if (digit == 1)
            return "مائة";
        if (digit == 2)
            return Dual("مئة", construct);
        return construct ? words[digit - 3] : Tanween(words[digit - 3], ArbInf_Jar);
    }

    // One and two are said by the noun.
    QString BelowHundred(int number, bool masculine) const
    {
        static const QStringList tens{"عشر", "ثلاث", "أربع", "خمس", "ست", "سبع", "ثمان", "تسع"};
        const int digit = number % 10;
        if (number < 3)
            return {};
        if (number < 10)
            return ThreeToNine(digit, masculine);
        if (number == 10)
            return masculine ? "عشرة" : "عشر";
        if (number < 20)
            return UnitOfTeen(digit, masculine) + (masculine ? " عشر" : " عشرة");
        const QString ten = tens[number / 10 - 2] + (Case == ArbInf_Raf3 ? "ون" : "ين");
        return digit == 0 ? ten : UnitBeforeTens(digit, masculine) + And + ten;
    }

    static QString ThreeToNine(int digit, bool masculine)
    {
        static const QStringList words{"ثلاث", "أربع", "خمس", "ست", "سبع", "ثماني", "تسع"};
        return words[digit - 3] + (masculine ? "ة" : "");
    }

    QString UnitOfTeen(int digit, bool masculine) const
    {
        if (digit == 1)
            return masculine ? "أحد" : "إحدى";
        return digit == 2 ? Dual(masculine ? "اثن" : "اثنت", true) : ThreeToNine(digit, masculine);
    }

    QString UnitBeforeTens(int digit, bool masculine) const
    {
        if (digit == 1)
            return masculine ? Tanween("واحد", Case) : "إحدى";
        if (digit == 2)
            return Dual(masculine ? "اثن" : "اثنت", false);
        if (digit == 8 && !masculine)
            return Case == ArbInf_Nasb ? "ثماني" : Tanween("ثمان", ArbInf_Jar);
        return Tanween(ThreeToNine(digit, masculine), Case);
    }

    QString Counted(const Noun& noun, Count count, bool construct) const
    {
        if (count == Count::Two)
            return noun.IsPower ? Dual(noun.Single, construct) : "اثنان " + noun.Single;
        const QString& word = count == Count::ThreeToTen ? noun.Plural : noun.Single;
        const QString inflected = construct ? word : Tanween(word, CaseAfter(count));
        return count == Count::One && !noun.IsPower ? "واحد " + inflected : inflected;
    }

    QString Adjective(const QString& adjective, Count count) const
    {
        if (count == Count::Two)
            return adjective;
        return Tanween(count == Count::ThreeToTen ? FeminineAdjective(adjective) : adjective, CaseAfter(count));
    }

    QString SubUnitAdjective(Count count) const
    {
        const QString adjective = Currency.FracOriginCountry();
        return count == Count::Two && !adjective.isEmpty() ? Dual(adjective, false) : Adjective(adjective, count);
    }

    TArabicInflection CaseAfter(Count count) const
    {
        return count == Count::One ? Case : count == Count::ElevenOrMore ? ArbInf_Nasb : ArbInf_Jar;
    }

    QString Dual(QString word, bool construct) const
    {
        if (word.endsWith(u'ة'))
            word.back() = u'ت';
        return word + (Case == ArbInf_Raf3 ? "ا" : "ي") + (construct ? "" : "ن");
    }

    QString Tanween(const QString& word, TArabicInflection inflection) const
    {
        static const QStringList withoutNunation{"", "ملايين", "دنانير", "دراهم", "يورو"};
        constexpr QChar Fathatan(0x064B), Dammatan(0x064C), Kasratan(0x064D);
        if (withoutNunation.contains(word))
            return word;

        const bool everyMark = Tashkeel >= ttTanween;
        if (inflection != ArbInf_Nasb)
            return everyMark ? word + (inflection == ArbInf_Jar ? Kasratan : Dammatan) : word;
        if (word.endsWith(u'ا') || word.endsWith(u'ة'))
            return everyMark ? word + Fathatan : word;
        return Tashkeel == ttNothing ? word + u'ا' : word + u'ا' + Fathatan;
    }

    const TCurrency& Currency;
    TNumberNamingSystem System;
    TArabicInflection Case;
    TTashkeelType Tashkeel;
};

QString WithChequeHundreds(QString words)
{
    return words.replace("مئة", "مائة").replace("مئت", "مائت");
}

}  // namespace

void TArabicLingualAmount::SetNumber(const QString& digits)
{
    static const QRegularExpression pattern(R"(^0*+([0-9]*)(?:\.([0-9]*))?$)");
    const auto match = pattern.match(digits.trimmed());
    if (!match.hasMatch())
        throw Exception("الرقم المعطى لكائن التفقيط يحتوي رموزاً غير رقمية");

    FWhole = match.captured(1);
    FTenThousandths = match.captured(2).leftJustified(4, u'0', true).toInt();
    if (Rounded(FWhole, FTenThousandths, Currency.Names().FracsInUnit).Whole.size() > MaxDigits)
        throw Exception("الرقم المدخل أكبر من أن يستطيع كائن التفقيط تفقيطه");
}

QString TArabicLingualAmount::Number() const
{
    const int fracsInUnit = Currency.Names().FracsInUnit;
    const Amount amount = Rounded(FWhole, FTenThousandths, fracsInUnit);
    return amount.Whole.rightJustified(1, u'0') + FormatFloat(".###", amount.SubUnits / SafeDivisor(fracsInUnit));
}

void TArabicLingualAmount::SetTashkeel(TTashkeelType tashkeel)
{
    FTashkeel = tashkeel;
    if (tashkeel == ttFull)
        throw Exception("التشكيل الكامل غير مدعوم في الإصدار الحالي");
}

QString TArabicLingualAmount::LingualNumber() const
{
    return Speller(*this).Spell(Rounded(FWhole, FTenThousandths, Currency.Names().FracsInUnit));
}

QString TArabicLingualAmount::SpellAmount() const
{
    return WithChequeHundreds(LingualNumber());
}

QString TArabicLingualAmount::SpellAmountPS() const
{
    return WithChequeHundreds(LingualNumberWithPS());
}
