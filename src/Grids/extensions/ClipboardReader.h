// Reads the system clipboard in the forms that a paste from other programs needs: its formats by name, the text of a
// format, pictures and dropped files, and marks that tell whether a format's content has been taken before.
#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>

class TQorvanClipboard : public QObject
{
    Q_OBJECT
public:
    explicit TQorvanClipboard(QObject* parent = nullptr);

    void Clear();
    int FormatCount() const;
    /// The formats on the clipboard, as their MIME names.
    QStringList Formats() const;
    QString GeTClipbrdFormatName(int index) const { return Formats().value(index); }
    bool FindFormat(const QString& format) const;
    /// The first of the formats, in the given order, that the clipboard holds; empty when none.
    QString FindAnyFormat(const QStringList& preferred) const;
    QString FindPictureFormat() const;
    QString FindAnsiStringFormat() const;
    QString FindWideStringFormat() const;

    /// The content of the first format of that name (letter case aside) that is not empty.
    QString AsText(const QString& format) const;
    /// The content of the first format that is there and not empty, else the plain text.
    QString AsTextPriorty(const QString& format1, const QString& format2) const;
    /// The whole content, trimmed of blanks and control characters, closing zeros included; false when empty.
    bool GetContentAsBytes(const QString& format, QString& text) const;
    /// Up to the first zero; false when empty.
    bool GetContentAsAnsiString(const QString& format, QString& text) const;
    bool GetContentAsWideString(const QString& format, QString& text) const;
    bool GetContentAsPicture(QImage& picture) const;
    /// The local files of a drop list.
    bool GetContentHDROP(QStringList& files) const;
    void AssignToClipboard(const QString& text);

    /// Marks the format's current content as taken. Any change of the clipboard forgets the marks.
    void BookmarkContent(const QString& format);
    bool isContentBookmarked(const QString& format) const;
    void ClearContentBookmarks() { FBookmarks.clear(); }

signals:
    void OnClipboardContentChanged();

private:
    QByteArray Content(const QString& format) const;

    quint64 FChange = 0;  // counts the changes of the clipboard, and stands for its data handles
    QList<QPair<QString, quint64>> FBookmarks;
};

/// The program's one reader, made on first use.
TQorvanClipboard& ClipboardReader();
