// Small routines that all the frameworks share: numbers, texts, digests, JSON members and delayed calls.
#pragma once

#include "core/QorvanGlobalTypes.h"
#include "platform/DateTime.h"

#include <QLocale>

class QColor;
class QIODevice;
class QJsonObject;

// Calls once, from the calling thread's event loop, no earlier than `elapse` milliseconds from now.
void RunOnceAfter(int elapse, TProc proc);

// A number text without thousands separators and with "." as its point. With `reformat` it is read and written again,
// `fallback` standing in for a text that is no number.
// The program's own texts never depend on the machine: pass QLocale::system() only for what a person typed.
QString NormalizeFloatStr(const QString& text, bool reformat = false, Extended fallback = 0,
                          const QLocale& writtenIn = QLocale::c());
// "1,234" and "12.0" are whole numbers; "12.5" is not.
int StrToIntDefEx(const QString& text, int fallback, const QLocale& writtenIn = QLocale::c());
qint64 StrToInt64DefEx(const QString& text, qint64 fallback, const QLocale& writtenIn = QLocale::c());

inline Extended SafeDivisor(Extended value)
{
    return value == 0 ? 1 : value;
}
inline Extended PercentOf(Extended total, Extended part)
{
    return part * 100 / SafeDivisor(total);
}
Extended FloatMod(Extended value, Extended divisor);
// To a multiple of 10^digit (-2 gives hundredths), halves going to the even neighbour. `digit` is -20 to 20. The
// figure is taken as the decimal that it stands for, which the database would store: a binary value that only misses
// a half in its last bits is a half, and one a ten-billionth past it is past it.
Extended RoundToDigits(Extended value, int digit);
// The day that a moment belongs to when days begin `hours` after midnight.
DateTime ShiftedDateOf(DateTime value, int hours);

// Empty pieces are kept, but a blank text has no pieces at all.
StrArray SplitText(const QString& text, const QString& delimiter);
QString SplitTextItem(const QString& text, const QString& delimiter, int index);
StrArray SplitToStrArray(const QString& text, const QString& delimiter, bool unique = false);
IntArray SplitToIntArray(const QString& text, const QString& delimiter, bool unique = false);

QString CommaTextItem(const QString& text, int index);
bool InCommaText(const QString& text, const QString& item);
bool InCommaTextCI(const QString& text, const QString& item);

void AddIfNotEmpty(const QString& text, QStringList& list);
// The new index, or -1 when the list already holds the text in any letter case.
int AddUniqueStr(QStringList& list, const QString& text);
void AppendTextLine(const QString& line, QString& text);
// lastIndex + 1 copies.
QString RepeatText(const QString& text, int lastIndex);
QString StripOuterChars(const QString& text);
// `index` counts from 1.
QString CharAt(const QString& text, int index);
QString ValidFileName(const QString& text);

struct CharacterSets
{
    bool Digits = false;
    bool Upper = false;
    bool Lower = false;
};
QString RandomText(int count, CharacterSets sets);

// -1, 0 or 1. The version with more parts is the greater one, whatever the parts are.
int CompareVersionStr(const QString& a, const QString& b);
QString ColorToHtmlHex(const QColor& color);

// Upper-case digits. Every character outside ASCII counts as "?": stored password digests were made so.
QString StrMD5(const QString& text);
// Lower-case digits.
QString FileMD5(const QString& fileName);
QString FileStreamMD5(QIODevice& stream);
QString MemoryStreamMD5(const QByteArray& bytes);
inline constexpr char MD5HexPattern[] = "^[0-9a-fA-F]{32}$";
bool IsMD5Hex(const QString& text);

QByteArray Base64ToBytes(const QByteArray& text);
// In lines of 76 characters.
QByteArray BytesToBase64(const QByteArray& bytes);

// The member, converted where it is of another kind ("12" reads as 12); `fallback` when there is no such member.
bool JsonGetBool(const QJsonObject& object, const QString& name, bool fallback = false);
int JsonGetInt(const QJsonObject& object, const QString& name, int fallback = 0);
Extended JsonGetFloat(const QJsonObject& object, const QString& name, Extended fallback = 0);
QString JsonGetStr(const QJsonObject& object, const QString& name, const QString& fallback = {});

// Each leaves `value` as it is when there is no such member.
void JsonReadStr(const QJsonObject& object, const QString& name, QString& value);
void JsonReadInt(const QJsonObject& object, const QString& name, int& value);
void JsonReadExtended(const QJsonObject& object, const QString& name, Extended& value);
void JsonReadDouble(const QJsonObject& object, const QString& name, double& value);
