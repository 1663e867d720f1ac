// Texts in files: the ANSI code page, which is always 1256 (Arabic), and the Unicode forms with a byte-order mark.
#pragma once

#include <QByteArray>
#include <QStringList>

enum class TextEncoding
{
    Ansi,
    Utf8,
};

QString FromAnsi(QByteArrayView bytes);

// A character outside the code page becomes "?".
QByteArray ToAnsi(QStringView text);

// A UTF-8 or UTF-16 byte-order mark decides; `unmarked` holds for a text without one.
QString DecodeText(QByteArrayView bytes, TextEncoding unmarked = TextEncoding::Ansi);

// UTF-8 is written with its mark, and also takes the place of ANSI when that would lose a character.
QByteArray EncodeText(const QString& text, TextEncoding encoding = TextEncoding::Ansi);

// Lines end at CR LF, LF or CR. The end of the last line does not start another.
QStringList TextToLines(const QString& text);

// Every line followed by CR LF.
QString LinesToText(const QStringList& lines);
