#include "core/Images.h"

#include <QBuffer>
#include <QImageReader>

QImage LoadPictureFromField(const QByteArray& blob)
{
    return QImage::fromData(blob, "JPEG");
}

QImage LoadJpegFile(const QString& fileName)
{
    QImageReader reader(fileName, "JPEG");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QByteArray PictureToJpeg(const QImage& picture)
{
    QBuffer buffer;
    picture.save(&buffer, "JPEG");
    return buffer.data();
}

QImage ShrinkPictureToWidth(const QImage& picture, int maxWidth)
{
    if (picture.width() <= maxWidth || picture.isNull())
        return picture;
    const int height = std::max(1, int(qint64(picture.height()) * maxWidth / picture.width()));
    return LoadPictureFromField(
        PictureToJpeg(picture.scaled(maxWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}
