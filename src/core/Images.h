// The pictures of materials and clients, which are stored as JPEG.
#pragma once

#include <QImage>

// Both give a null image for what is empty or is no JPEG.
QImage LoadPictureFromField(const QByteArray& blob);
QImage LoadJpegFile(const QString& fileName);

QByteArray PictureToJpeg(const QImage& picture);
// Keeps the proportions; a picture that is narrow enough stays as it is.
QImage ShrinkPictureToWidth(const QImage& picture, int maxWidth);
