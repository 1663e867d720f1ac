#include "core/GridGeometry.h"
#include "core/Images.h"
#include "core/MultiLangString.h"
#include "core/QorvanGlobalProcs.h"
#include "core/sql/Sql.h"
#include "support/core/TestProcess.h"

#include <QEventLoop>
#include <QJsonObject>
#include <QRandomGenerator>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(Numbers, OnlyTypedTextsFollowTheLocale)
{
    const QLocale german(QLocale::German);
    QLocale::setDefault(german);
    EXPECT_EQ(NormalizeFloatStr("1,012.50", true), "1012.5");
    EXPECT_EQ(StrToIntDefEx("12.5", -1), -1);
    QLocale::setDefault(QLocale::c());

    EXPECT_EQ(StrToIntDefEx("1.234,0", -1, german), 1234);
    EXPECT_EQ(NormalizeFloatStr("١٢٫٥", true, 0, QLocale(QLocale::Arabic, QLocale::Egypt)), "12.5");
    EXPECT_EQ(StrToIntDefEx("3000000000", -1), -1);
    EXPECT_EQ(StrToInt64DefEx("9223372036854775807", -1), 9223372036854775807);
}

TEST(Numbers, EveryDecimalHalfGoesToTheEvenNeighbour)
{
    for (int cents = -20000; cents <= 20000; ++cents)
        ASSERT_EQ(RoundToDigits((cents * 10 + 5) / 1000.0L, -2), (cents + (cents & 1)) / 100.0L) << cents;
    EXPECT_EQ(RoundToDigits(1.0050000001L, -2), 1.01L);
    EXPECT_EQ(RoundToDigits(1250, 2), 1200);
    EXPECT_EQ(RoundToDigits(123456789012.5L, -11), 123456789012.5L);
    // Below a whole number, beyond the 64-bit ones, and never -0.
    for (const auto& [value, rounded] : {std::pair{-0.3L, 0.0L},
                                         {-0.5L, 0.0L},
                                         {-1.5L, -2.0L},
                                         {-2.5L, -2.0L},
                                         {-2.51L, -3.0L},
                                         {0x1p63L + 2048, 0x1p63L + 2048},
                                         {-1e30L, -1e30L},
                                         {0x1p62L - 0.5L, 0x1p62L},
                                         {0x1p62L - 1.5L, 0x1p62L - 2}})
        EXPECT_EQ(RoundToDigits(value, 0), rounded) << double(value);
    EXPECT_FALSE(std::signbit(RoundToDigits(-0.004L, -2)));
}

namespace {

// A decimal text rounded by hand to `places` decimals (below 0 to tens and beyond), a half to the even digit.
Extended RoundedByHand(const QString& text, int places)
{
    const bool negative = text.startsWith(u'-');
    const QStringList parts = text.mid(negative ? 1 : 0).split(u'.');
    const qsizetype kept = parts.value(0).size() + places;
    if (kept < 0)
        return 0;  // less than a tenth of the place
    const QString digits = (parts.value(0) + parts.value(1)).leftJustified(kept, u'0');
    QString whole = digits.left(kept);
    const QString rest = digits.mid(kept);
    const bool half = rest.startsWith(u'5') && rest.count(u'0') == rest.size() - 1;
    const bool odd = !whole.isEmpty() && whole.back().digitValue() % 2 == 1;
    if ((rest.startsWith(u'5') && (!half || odd)) || (!rest.isEmpty() && rest[0] > u'5')) {
        qsizetype at = whole.size() - 1;
        for (; at >= 0 && whole[at] == u'9'; --at)
            whole[at] = u'0';
        if (at < 0)
            whole.prepend(u'1');
        else
            whole[at] = QChar(whole[at].unicode() + 1);
    }
    const Extended rounded = whole.isEmpty() ? 0 : *TryStrToFloat(QString("%1e%2").arg(whole).arg(-places));
    return negative ? -rounded : rounded;
}

}  // namespace

// Whatever a figure has been through, it rounds as the decimal that it stands for: one of up to seventeen digits and
// ten decimals, as a database would send it; one of up to sixteen a last bit off; and one of up to fourteen digits
// that came through a double. Of every size, near halves at every place and on them, at every number of decimals.
TEST(Numbers, AFigureRoundsAsTheDecimalThatItStandsFor)
{
    QRandomGenerator random(20261228);
    for (int n = 0; n < 20000; ++n) {
        const int length = int(random.bounded(1, 18));
        const int places = int(random.bounded(0, std::min(length, 10) + 1));
        QString digits;
        for (int i = 0; i < length; ++i)
            digits += QChar(u'0' + random.bounded(10));
        // A third lie on a half at some place, or the last digit next to one.
        if (random.bounded(3) == 0) {
            const int at = int(random.bounded(length));
            digits = digits.left(at) + u'5' + QString(length - at - 1, u'0');
            if (random.bounded(2) == 0)
                digits.back() = digits.back() == u'0' ? u'1' : u'4';
        }
        const QString text = (random.bounded(2) ? "-" : "") + digits.left(length - places) +
                             (places > 0 ? "." + digits.right(places) : QString());
        const Extended read = *TryStrToFloat(text);
        // One that is exactly a double, a whole number below 2^53 say, may have come through a double, which cannot
        // tell its fifteenth digit and beyond.
        if (length > 14 && Extended(double(read)) == read)
            continue;
        QList<std::pair<Extended, const char*>> forms{{read, "as read"}};
        // From 2^29 to 2^30 the tenth decimal is less than two of a long double's last bits: a figure a bit off a
        // half stands for the decimal beside it.
        const bool hairline = std::abs(read) >= 0x1p29L && std::abs(read) < 0x1p30L;
        if (read != 0 && length <= 16 && !hairline)
            forms += {{std::nextafter(read, 1e30L), "a bit above"}, {std::nextafter(read, -1e30L), "a bit below"}};
        if (length <= 14)
            forms.append({Extended(text.toDouble()), "through a double"});
        for (int digit = -10; digit <= 3; ++digit) {
            const Extended expected = RoundedByHand(text, -digit);
            for (const auto& [value, form] : forms) {
                const Extended rounded = RoundToDigits(value, digit);
                // Where no digit goes, the figure stays: as the decimal that it stands for, or as it is.
                if (-digit >= places)
                    ASSERT_LE(std::abs(rounded - value), std::abs(value) * 1e-15L) << text.toStdString() << form;
                else
                    ASSERT_EQ(rounded, expected) << text.toStdString() << " " << form << " at " << digit << ": "
                                                 << FloatToStr(rounded).toStdString();
                ASSERT_FALSE(rounded == 0 && std::signbit(rounded)) << text.toStdString();
            }
        }
    }
}

// What the database is given of a figure that it gave is that figure: far from zero, past a half by a ten-billionth,
// below zero and with twelve whole digits. Only a figure that is exactly a double stands for its 15 digits.
TEST(Numbers, AStoredFigureIsWrittenAsItWasRead)
{
    QRandomGenerator random(20261231);
    for (int n = 0; n < 20000; ++n) {
        const int length = int(random.bounded(1, 19));
        const int places = int(random.bounded(0, std::min(length, 10) + 1));
        QString digits;
        for (int i = 0; i < length; ++i)
            digits += QChar(u'0' + random.bounded(10));
        const QString text = (random.bounded(2) ? "-" : "") + digits.left(length - places) +
                             (places > 0 ? "." + digits.right(places) : QString());
        const Extended read = *TryStrToFloat(text);
        if (length > 15 && Extended(double(read)) == read)
            continue;
        const QString written = StoredFloatToStr(read);
        ASSERT_EQ(*TryStrToFloat(written), read) << text.toStdString() << " written " << written.toStdString();
        ASSERT_EQ(QString(SqlValue(read).Text), written);
    }
    EXPECT_EQ(StoredFloatToStr(1234567.0050000005L), "1234567.0050000005");
    EXPECT_EQ(StoredFloatToStr(-123456789012.0050001L), "-123456789012.0050001");
    EXPECT_EQ(StoredFloatToStr(1234567.005), "1234567.005");
    EXPECT_EQ(StoredFloatToStr(Extended(1) / 3), "0.333333333333333");
    // Just below a power of ten, where the logarithm rounds up to it, every whole digit and decimal stays; and so they
    // do in the twenty digits of the books' figures from 10^9 to 2^30, where a long double still tells each of them
    // from its neighbours.
    for (const char* text :
         {"999999999.9999999999", "-99999999.9999999999", "9999.9999999999", "999999999999.9999999",
          "1014814310.9549999999", "-1073741823.0049999999", "1000000000.0000000001", "1073741823.9999999999"}) {
        const Extended read = *TryStrToFloat(text);
        EXPECT_EQ(*TryStrToFloat(StoredFloatToStr(read)), read) << text;
        EXPECT_EQ(StoredFloatToStr(read), text);
    }
}

// The rounding through a whole number against the library's, on every kind of value: below zero, halves and what
// misses them in the last bits, tiny, beyond the 64-bit whole numbers, and at every number of digits.
TEST(Numbers, RoundingThroughAWholeNumberGivesWhatTheLibraryGives)
{
    const auto library = [](Extended value, int digit) {
        Extended scale = 1;
        for (int i = 0; i < std::abs(digit); ++i)
            scale *= 10;
        // A half within the error of a double's last bits, never beyond a thousandth; or, for a value that is no
        // double where that error passes half a unit of the tenth decimal, within that half unit of the half itself,
        // unscaled, and from 2^30 up within a long double's last bits.
        const auto round = [&](Extended v) {
            const Extended half = std::floor(v) + 0.5L;
            const Extended asDouble = std::min(std::abs(v) * 4 * std::numeric_limits<double>::epsilon(), 1e-3L);
            Extended rounded = std::nearbyint(std::abs(v - half) <= asDouble ? half : v);
            if (Extended(double(value)) != value && asDouble > 5 * std::pow(10.0L, -11 - digit) &&
                std::abs(value) < 1e18L) {
                const Extended unscaled =
                    digit < 0 ? (2 * std::floor(v) + 1) / (2 * scale) : (2 * std::floor(v) + 1) * scale / 2;
                const Extended noise = std::max(
                    5e-11L,
                    std::abs(value) < 0x1p30L ? 0 : std::abs(value) * 4 * std::numeric_limits<Extended>::epsilon());
                rounded = std::abs(value - unscaled) <= noise ? std::nearbyint(half)
                          : value > unscaled                  ? std::floor(v) + 1
                                                              : std::floor(v);
            }
            return rounded == 0 ? 0 : rounded;
        };
        return digit < 0 ? round(value * scale) / scale : round(value / scale) * scale;
    };
    QRandomGenerator random(20260615);
    QList<Extended> values{
        0.0L,      -0.0L,         0.5L,     -0.5L,   1.5L,     -1.5L,     2.5L,
        -2.5L,     0x1p62L,       -0x1p62L, 0x1p63L, 1e-4930L, -1e-4930L, std::numeric_limits<Extended>::denorm_min(),
        -0x1p-70L, 0x1p62L - 0.5L};
    for (int exponent = -80; exponent <= 80; ++exponent)
        for (int i = 0; i < 40; ++i) {
            const Extended value = std::ldexp(Extended(random.generateDouble()) + 0.5L, exponent);
            const Extended half = std::floor(value) + 0.5L;
            values << value << -value << half << -half << std::nextafter(half, 0.0L) << -std::nextafter(half, 1e30L)
                   << half + half * 3 * std::numeric_limits<Extended>::epsilon();
        }
    for (int cents = -3000; cents <= 3000; ++cents)
        values << (cents * 10 + 5) / 1000.0L << cents / 7.0L;
    for (const Extended value : values)
        for (const int digit : {-6, -3, -2, -1, 0, 1, 2}) {
            // Scaled beyond 2^62, a value has lost the bits that its rounding needs, and is rounded unscaled; the
            // database's rounding of stored figures holds those.
            const Extended scaled = std::abs(value) * std::pow(10.0L, -digit);
            if (digit < 0 && scaled >= 0x1p62L && scaled < 0x1p64L)
                continue;
            const Extended ours = RoundToDigits(value, digit), theirs = library(value, digit);
            ASSERT_TRUE(ours == theirs && std::signbit(ours) == std::signbit(theirs))
                << double(value) << " at " << digit << ": " << double(ours) << " against " << double(theirs);
            ASSERT_FALSE(ours == 0 && std::signbit(ours)) << double(value);
        }
}

TEST(Texts, SplitAndCompare)
{
    EXPECT_EQ(SplitText("a;;b;", ";"), (StrArray{"a", "", "b", ""}));
    EXPECT_TRUE(SplitText(" ", ";").isEmpty());
    EXPECT_EQ(SplitToIntArray("3::1::3::x", "::", true), (IntArray{3, 1, 0}));
    EXPECT_EQ(CommaTextToIntArray(R"(1,x, "7")"), (IntArray{1, 0, 7}));
    EXPECT_EQ(ValidFileName("a:b/c?.txt"), "abc.txt");
    EXPECT_EQ(CompareVersionStr("5.6.13", "5.6.9"), 1);
    EXPECT_EQ(CompareVersionStr("2.0", "1.0.0"), -1);
}

TEST(Digests, KeepTheirStoredForms)
{
    EXPECT_EQ(StrMD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(StrMD5("éس"), StrMD5("??"));
    EXPECT_TRUE(IsMD5Hex(MemoryStreamMD5("abc")));
    EXPECT_FALSE(IsMD5Hex(StrMD5("abc") + "\n"));
    const QByteArray bytes(100, '\xff');
    EXPECT_EQ(BytesToBase64(bytes).indexOf("\r\n"), 76);
    EXPECT_EQ(Base64ToBytes(BytesToBase64(bytes)), bytes);
}

TEST(JsonMembers, AreConvertedOrLeftAlone)
{
    const QJsonObject json{{"text", "12"}, {"tenth", 0.1}, {"million", 1000000}, {"no", false}};
    EXPECT_EQ(JsonGetInt(json, "text"), 12);
    EXPECT_EQ(JsonGetFloat(json, "tenth"), 0.1L);
    EXPECT_EQ(JsonGetStr(json, "million"), "1000000");
    EXPECT_FALSE(JsonGetBool(json, "no", true));
    EXPECT_EQ(JsonGetInt(json, "missing", 7), 7);
}

TEST(RunOnceAfter, CallsFromTheEventLoop)
{
    QEventLoop loop;
    RunOnceAfter(1, [&] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);
}

TEST(Images, ShrinkInProportionAndRefuseWhatIsNoJpeg)
{
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    EXPECT_EQ(ShrinkPictureToWidth(picture, 100).size(), QSize(100, 66));
    EXPECT_TRUE(LoadPictureFromField("no picture").isNull());
}

TEST(MultiLangString, KeepsTheLastTextOfEachLanguage)
{
    TMultiLangString text;
    text.SetAsJSONStr(R"([{"Key":1,"Value":"a"},{"Key":0,"Value":""},{"Key":1,"Value":"b"}])");
    EXPECT_EQ(text.AsJSONStr(), R"([{"Key":1,"Value":"b"}])");
    text.SetAsJSONStr("{");
    EXPECT_EQ(text.GetStr(1), "");
}

TEST(GridGeometry, CornersMayComeInEitherOrder)
{
    const GridRect rect{5, 2, 3, 2};
    EXPECT_EQ(GridRectCellCount(rect), 3);
    EXPECT_TRUE(GridRectContains(rect, 4, 2));
    EXPECT_FALSE(GridRectContains(rect, 4, 3));
}

}  // namespace
