#include "core/QorvanGlobalProcs.h"

#include "platform/CommaText.h"
#include "platform/Exception.h"

#include <QColor>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

template <class Integer>
bool Fits(Extended value)
{
    return value >= std::numeric_limits<Integer>::min() && value <= std::numeric_limits<Integer>::max();
}

template <class Integer>
Integer WholeNumber(const QString& text, Integer fallback, const QLocale& writtenIn)
{
    const auto value = TryStrToFloat(NormalizeFloatStr(text, false, 0, writtenIn));
    return value && *value == std::trunc(*value) && Fits<Integer>(*value) ? Integer(*value) : fallback;
}

// Each power of ten as the products of tens give it.
constexpr int MostDigits = 20;
constexpr auto Powers = [] {
    std::array<Extended, MostDigits + 1> powers{1};
    for (size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

constexpr int StoredDecimals = 10;

// Half a unit of the tenth decimal, in units of each digit from -20.
constexpr auto HalfTenths = [] {
    std::array<Extended, 2 * MostDigits + 1> halves{};
    for (int digit = -MostDigits; digit <= MostDigits; ++digit) {
        const int places = StoredDecimals + digit < 0 ? -(StoredDecimals + digit) : StoredDecimals + digit;
        Extended unit = 1;
        for (int place = 0; place < places; ++place)
            unit *= 10;
        halves[digit + MostDigits] = StoredDecimals + digit <= 0 ? unit / 2 : 1 / unit / 2;
    }
    return halves;
}();

// How near a half a scaled value may lie and still stand for it: within the error of a double's last bits, and never
// beyond a thousandth. A figure that is exactly a double may have come through one (a JSON number, a literal); a
// figure of money has far fewer digits than a double, so what lies that near a half is one.
Extended DoubleNoise(Extended scaled)
{
    constexpr Extended Widest = 1e-3L;
    return std::min(std::abs(scaled) * 4 * Extended(std::numeric_limits<double>::epsilon()), Widest);
}

// Below 2^30 (1,073,741,824) a long double tells every figure of ten decimals from its neighbours; beyond, only what
// lies a few of its last bits from a half is one.
constexpr Extended TellsTenths = 0x1p30L;

// How near a half a figure of the books may lie, unscaled, and be one: when the figure is not exactly a double, and
// a double's noise would reach half a unit of its tenth decimal, it stands for its nearest figure of ten decimals.
std::optional<Extended> StoredNoise(Extended figure, Extended scaled, int digit)
{
    constexpr Extended StoredWhole = 1e18L;  // the whole digits that the books' DECIMAL(28,10) columns hold
    if (DoubleNoise(scaled) <= HalfTenths[digit + MostDigits] || Extended(double(figure)) == figure ||
        std::abs(figure) >= StoredWhole)
        return std::nullopt;
    constexpr Extended HalfTenth = 0.5e-10L;
    return std::abs(figure) < TellsTenths
               ? HalfTenth
               : std::max(HalfTenth, std::abs(figure) * 4 * std::numeric_limits<Extended>::epsilon());
}

// Rounds by the figure itself, not by its scaled value, whose last bits the scaling costs: its neighbours and the half
// between them are each one division or product away. What lies within `noise` of the half goes to the even one.
// The result is in units of the digit.
Extended RoundUnscaled(Extended figure, Extended scaled, int digit, Extended scale, Extended noise)
{
    const auto at = [&](Extended units) { return digit < 0 ? units / scale : units * scale; };
    Extended below = std::floor(scaled);
    if (figure < at(below))
        --below;
    else if (figure >= at(below + 1))
        ++below;
    const Extended half = digit < 0 ? (2 * below + 1) / (2 * scale) : (2 * below + 1) * scale / 2;
    if (std::abs(figure - half) <= noise)
        return std::fmod(below, 2) == 0 ? below : below + 1;
    return figure > half ? below + 1 : below;
}

// A decimal half is seldom exact in binary: what misses it by no more than `noise` is a half too.
Extended RoundHalfToEven(Extended value, Extended noise)
{
    // Through a whole number, which is many times faster than the library's rounding and gives the same; the floor and
    // the fraction of such a value are exact.
    if (std::abs(value) < 0x1p62L) {
        auto whole = static_cast<qint64>(value);
        if (Extended(whole) > value)
            --whole;
        const Extended fraction = value - Extended(whole);
        whole += std::abs(fraction - 0.5L) <= noise ? whole & 1 : qint64(fraction > 0.5L);
        return Extended(whole);
    }
    const Extended half = std::floor(value) + 0.5L;
    const Extended rounded = std::nearbyint(std::abs(value - half) <= noise ? half : value);
    return rounded == 0 ? 0 : rounded;  // never -0
}

QString JsonText(const QJsonValue& value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isDouble() && value.toDouble() == double(value.toInteger()))
        return QString::number(value.toInteger());
    return value.toVariant().toString();
}

}  // namespace

void RunOnceAfter(int elapse, TProc proc)
{
    QTimer::singleShot(elapse, Qt::PreciseTimer, std::move(proc));
}

QString NormalizeFloatStr(const QString& text, bool reformat, Extended fallback, const QLocale& writtenIn)
{
    QString plain = text;
    const QString groupSeparator = writtenIn.groupSeparator();
    plain.remove(groupSeparator).replace(writtenIn.decimalPoint(), ".");
    if (groupSeparator.trimmed().isEmpty())
        plain.remove(u' ');  // nobody types the locale's no-break space
    for (QChar& c : plain)
        if (c.isDigit())
            c = QChar(u'0' + c.digitValue());
    return reformat ? FloatToStr(TryStrToFloat(plain).value_or(fallback)) : plain;
}

int StrToIntDefEx(const QString& text, int fallback, const QLocale& writtenIn)
{
    return WholeNumber(text, fallback, writtenIn);
}

qint64 StrToInt64DefEx(const QString& text, qint64 fallback, const QLocale& writtenIn)
{
    return WholeNumber(text, fallback, writtenIn);
}

Extended FloatMod(Extended value, Extended divisor)
{
    return divisor == 0 ? value : value - divisor * std::trunc(value / divisor);
}

Extended RoundToDigits(Extended value, int digit)
{
    if (digit < -MostDigits || digit > MostDigits)
        throw Exception(QString("Cannot round to digit %1").arg(digit));
    const Extended scale = Powers[std::abs(digit)];
    const Extended scaled = digit < 0 ? value * scale : value / scale;
    // Scaled beyond 2^62, a figure has lost bits that its rounding to a decimal needs; beyond 2^64 a whole number
    // holds no more decimals to round.
    std::optional<Extended> noise;
    if (std::abs(scaled) < 0x1p64L) {
        noise = StoredNoise(value, scaled, digit);
        if (!noise && digit < 0 && std::abs(scaled) >= 0x1p62L)
            noise = 0;
    }
    if (noise) {
        const Extended rounded = RoundUnscaled(value, scaled, digit, scale, *noise);
        return rounded == 0 ? 0 : digit < 0 ? rounded / scale : rounded * scale;
    }
    const Extended rounded = RoundHalfToEven(scaled, DoubleNoise(scaled));
    return digit < 0 ? rounded / scale : rounded * scale;
}

DateTime ShiftedDateOf(DateTime value, int hours)
{
    return value.AddMinutes(-60LL * hours).Date();
}

StrArray SplitText(const QString& text, const QString& delimiter)
{
    if (text.trimmed().isEmpty())
        return {};
    return delimiter.isEmpty() ? StrArray{text} : text.split(delimiter);
}

QString SplitTextItem(const QString& text, const QString& delimiter, int index)
{
    return SplitText(text, delimiter).value(index);
}

StrArray SplitToStrArray(const QString& text, const QString& delimiter, bool unique)
{
    StrArray pieces = SplitText(text, delimiter);
    if (unique)
        pieces.removeDuplicates();
    return pieces;
}

IntArray SplitToIntArray(const QString& text, const QString& delimiter, bool unique)
{
    IntArray values;
    for (const QString& piece : SplitText(text, delimiter))
        values << StrToIntDefEx(piece, 0);
    if (unique)
        RemoveIntArrayDuplicates(values);
    return values;
}

QString CommaTextItem(const QString& text, int index)
{
    return SplitCommaText(text).value(index);
}

bool InCommaText(const QString& text, const QString& item)
{
    return SplitCommaText(text).contains(item);
}

bool InCommaTextCI(const QString& text, const QString& item)
{
    return SplitCommaText(text).contains(item, Qt::CaseInsensitive);
}

void AddIfNotEmpty(const QString& text, QStringList& list)
{
    if (!text.isEmpty())
        list << text;
}

int AddUniqueStr(QStringList& list, const QString& text)
{
    if (list.contains(text, Qt::CaseInsensitive))
        return -1;
    list << text;
    return int(list.size()) - 1;
}

void AppendTextLine(const QString& line, QString& text)
{
    text += text.isEmpty() ? line : "\n\r " + line;
}

QString RepeatText(const QString& text, int lastIndex)
{
    return text.repeated(qsizetype(lastIndex) + 1);
}

QString StripOuterChars(const QString& text)
{
    return text.size() < 3 ? QString() : text.mid(1, text.size() - 2);
}

QString CharAt(const QString& text, int index)
{
    return index < 1 ? QString() : text.mid(index - 1, 1);
}

QString ValidFileName(const QString& text)
{
    return QString(text).removeIf([](QChar c) { return QStringView(u"<>\"?*:/\\|").contains(c); });
}

QString RandomText(int count, CharacterSets sets)
{
    const QString pool = QString(sets.Digits ? "0123456789" : "") + (sets.Upper ? "ABCDEFGHIJKLMNOPQRSTUVWXYZ" : "") +
                         (sets.Lower ? "abcdefghijklmnopqrstuvwxyz" : "");
    QString text;
    while (!pool.isEmpty() && text.size() < count)
        text += pool[QRandomGenerator::global()->bounded(pool.size())];
    return text;
}

int CompareVersionStr(const QString& a, const QString& b)
{
    const IntArray left = SplitToIntArray(a, ".");
    const IntArray right = SplitToIntArray(b, ".");
    if (left.size() != right.size())
        return left.size() > right.size() ? 1 : -1;
    return (left > right) - (left < right);
}

QString ColorToHtmlHex(const QColor& color)
{
    return color.name().toUpper();
}

QString StrMD5(const QString& text)
{
    QByteArray ascii;
    for (const QChar c : text)
        ascii += c.unicode() > 127 ? '?' : c.toLatin1();
    return MemoryStreamMD5(ascii).toUpper();
}

QString FileMD5(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QString("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    return FileStreamMD5(file);
}

QString FileStreamMD5(QIODevice& stream)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!stream.seek(0) || !hash.addData(&stream))
        throw Exception("Stream read error: " + stream.errorString());
    return hash.result().toHex();
}

QString MemoryStreamMD5(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

bool IsMD5Hex(const QString& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QString(MD5HexPattern)));
    return pattern.match(text).hasMatch();
}

QByteArray Base64ToBytes(const QByteArray& text)
{
    return QByteArray::fromBase64(text);
}

QByteArray BytesToBase64(const QByteArray& bytes)
{
    constexpr qsizetype LineLength = 76;
    const QByteArray encoded = bytes.toBase64();
    QByteArrayList lines;
    for (qsizetype at = 0; at < encoded.size(); at += LineLength)
        lines << encoded.mid(at, LineLength);
    return lines.join("\r\n");
}

bool JsonGetBool(const QJsonObject& object, const QString& name, bool fallback)
{
    return object.contains(name) ? JsonText(object[name]) != "false" : fallback;
}

int JsonGetInt(const QJsonObject& object, const QString& name, int fallback)
{
    const Extended value = JsonGetFloat(object, name, fallback);
    return Fits<int>(value) ? int(value) : fallback;
}

// Through its shortest text, so that 0.1 becomes the nearest Extended and not a widened double.
Extended JsonGetFloat(const QJsonObject& object, const QString& name, Extended fallback)
{
    const QJsonValue value = object[name];
    if (value.isUndefined())
        return fallback;
    return value.isBool() ? value.toBool() : TryStrToFloat(JsonText(value)).value_or(0);
}

QString JsonGetStr(const QJsonObject& object, const QString& name, const QString& fallback)
{
    return object.contains(name) ? JsonText(object[name]) : fallback;
}

void JsonReadStr(const QJsonObject& object, const QString& name, QString& value)
{
    value = JsonGetStr(object, name, value);
}

void JsonReadInt(const QJsonObject& object, const QString& name, int& value)
{
    value = JsonGetInt(object, name, value);
}

void JsonReadExtended(const QJsonObject& object, const QString& name, Extended& value)
{
    value = JsonGetFloat(object, name, value);
}

void JsonReadDouble(const QJsonObject& object, const QString& name, double& value)
{
    value = double(JsonGetFloat(object, name, value));
}
