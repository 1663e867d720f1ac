// The type of amounts, and numbers in the program's own format: "." before the decimals and no thousands separator,
// whatever the machine's locale.
#pragma once

#include <QString>
#include <optional>
#include <string_view>

// Amounts, prices, quantities and rates.
using Extended = long double;

// The shortest text without an exponent. It keeps 15 significant digits, which hides binary noise, and up to 18 where
// a large amount would otherwise lose its decimals.
QString FloatToStr(Extended value);
// The text that the database is given: as FloatToStr, or where that does not read back as the figure, the fewest of the
// ten decimals that a stored figure keeps that do. So a figure read from the database is written back as it was read:
// 1234567.0050000005 is past the half, where 1234567.005 would be a tie. A figure that is exactly a double may have
// come through one, and stands for its 15 digits, as in the rounding.
QString StoredFloatToStr(Extended value);

// Blanks around the number and an exponent are allowed; infinity and NaN are not numbers.
std::optional<Extended> TryStrToFloat(QStringView text);
std::optional<Extended> TryStrToFloat(std::string_view text);
Extended StrToFloatDef(QStringView text, Extended fallback);
// The figure that a column of ten decimals keeps of the text that it is given, which rounds a half away from zero.
Extended AsStored(Extended figure);
int StrToIntDef(QStringView text, int fallback);

// The decimal number that a double stands for: 0.1 gives 0.1L, which a plain conversion does not.
Extended FromDouble(double value);

// Figures travel through the database, through Extended and as JSON numbers, which are doubles: all three keep 15
// significant digits exactly, and no more. The largest figure kept to `decimals` is therefore 10^(15 - decimals) less
// its last decimal: 9,999,999,999,999.99 with two.
inline constexpr int ExactDigits = 15;
Extended LargestExactFigure(int decimals);
