// Spells an amount in English words.
#pragma once

#include "platform/Numbers.h"

#include <QString>

struct EnglishWording
{
    bool AddCurName = false;  // without it the fraction is read out digit by digit
    bool AddOnly = false;     // "Only ... No More."
    QString CurName{};
    QString FracName{};
    int FracsInUnit = 100;
};

// Digits beyond the sub-unit are dropped. An amount of 19 digits or more gives "ERROR:".
QString NumberToEnglishWords(Extended value, const EnglishWording& wording = {});
// 0 to 999; every word is followed by a blank, and 0 has none.
QString ThreeDigitsToWords(int number);
