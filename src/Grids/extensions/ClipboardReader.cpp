#include "Grids/extensions/ClipboardReader.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>

TQorvanClipboard::TQorvanClipboard(QObject* parent) : QObject(parent)
{
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        ++FChange;
        FBookmarks.clear();
        emit OnClipboardContentChanged();
    });
}

TQorvanClipboard& ClipboardReader()
{
    static auto* reader = new TQorvanClipboard(qApp);
    return *reader;
}

void TQorvanClipboard::Clear()
{
    QApplication::clipboard()->clear();
}

QStringList TQorvanClipboard::Formats() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data ? data->formats() : QStringList();
}

int TQorvanClipboard::FormatCount() const
{
    return int(Formats().size());
}

bool TQorvanClipboard::FindFormat(const QString& format) const
{
    return Formats().contains(format);
}

QString TQorvanClipboard::FindAnyFormat(const QStringList& preferred) const
{
    const QStringList formats = Formats();
    for (const QString& format : preferred)
        if (formats.contains(format))
            return format;
    return {};
}

QString TQorvanClipboard::FindPictureFormat() const
{
    return FindAnyFormat({"application/x-qt-image", "image/png", "image/bmp", "image/jpeg"});
}

QString TQorvanClipboard::FindAnsiStringFormat() const
{
    return FindAnyFormat({"text/plain", "text/plain;charset=utf-8", "TEXT", "STRING"});
}

QString TQorvanClipboard::FindWideStringFormat() const
{
    return FindAnyFormat({"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"});
}

QByteArray TQorvanClipboard::Content(const QString& format) const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(format) ? data->data(format) : QByteArray();
}

bool TQorvanClipboard::GetContentAsBytes(const QString& format, QString& text) const
{
    text = QString::fromUtf8(Content(format));
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].unicode() <= 32)
        ++start;
    while (end > start && text[end - 1].unicode() <= 32)
        --end;
    text = text.mid(start, end - start);
    return !text.isEmpty();
}

bool TQorvanClipboard::GetContentAsAnsiString(const QString& format, QString& text) const
{
    const QByteArray bytes = Content(format);
    text = QString::fromLocal8Bit(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')));
    return !text.isEmpty();
}

bool TQorvanClipboard::GetContentAsWideString(const QString& format, QString& text) const
{
    const QByteArray bytes = Content(format);
    text = QString::fromUtf8(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')));
    return !text.isEmpty();
}

QString TQorvanClipboard::AsText(const QString& format) const
{
    if (format.isEmpty())
        return {};
    QString text;
    for (const QString& name : Formats())
        if (name.compare(format, Qt::CaseInsensitive) == 0 && GetContentAsBytes(name, text))
            return text;
    return {};
}

QString TQorvanClipboard::AsTextPriorty(const QString& format1, const QString& format2) const
{
    for (const QString& format : {format1, format2})
        if (QString text = AsText(format); !text.isEmpty())
            return text;
    return QApplication::clipboard()->text();
}

bool TQorvanClipboard::GetContentAsPicture(QImage& picture) const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    picture = data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
    return !picture.isNull();
}

bool TQorvanClipboard::GetContentHDROP(QStringList& files) const
{
    files.clear();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return true;
}

void TQorvanClipboard::AssignToClipboard(const QString& text)
{
    QApplication::clipboard()->setText(text);
}

void TQorvanClipboard::BookmarkContent(const QString& format)
{
    if (FindFormat(format))
        FBookmarks.append({format, FChange});
}

bool TQorvanClipboard::isContentBookmarked(const QString& format) const
{
    return FBookmarks.contains({format, FChange});
}
