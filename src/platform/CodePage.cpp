#include "platform/CodePage.h"

#include "platform/Exception.h"

#include <QStringDecoder>

namespace {

// The character of each of the 256 bytes.
const QString& AnsiCharacters()
{
    static const QString characters = [] {
        QStringDecoder decoder("windows-1256");
        if (!decoder.isValid())
            throw Exception("This system does not know the code page 1256.");
        QByteArray bytes;
        for (int byte = 0; byte < 256; ++byte)
            bytes += char(byte);
        return QString(decoder(bytes));
    }();
    return characters;
}

}  // namespace

QString FromAnsi(QByteArrayView bytes)
{
    const QString& characters = AnsiCharacters();
    QString text(bytes.size(), Qt::Uninitialized);
    std::transform(bytes.begin(), bytes.end(), text.begin(), [&](char byte) { return characters[uchar(byte)]; });
    return text;
}

QByteArray ToAnsi(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    std::transform(text.begin(), text.end(), bytes.begin(), [](QChar character) {
        const qsizetype byte = character.unicode() < 128 ? character.unicode() : AnsiCharacters().indexOf(character);
        return byte < 0 ? '?' : char(byte);
    });
    return bytes;
}

QString DecodeText(QByteArrayView bytes, TextEncoding unmarked)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16)(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    return unmarked == TextEncoding::Utf8 ? QString::fromUtf8(bytes) : FromAnsi(bytes);
}

QByteArray EncodeText(const QString& text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Ansi) {
        const QByteArray ansi = ToAnsi(text);
        if (DecodeText(ansi) == text)
            return ansi;
    }
    return "\xEF\xBB\xBF" + text.toUtf8();
}

QStringList TextToLines(const QString& text)
{
    QStringList lines = QString(text).replace("\r\n", "\n").replace('\r', '\n').split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString LinesToText(const QStringList& lines)
{
    return lines.isEmpty() ? QString() : lines.join("\r\n") + "\r\n";
}
