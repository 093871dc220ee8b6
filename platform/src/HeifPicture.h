#pragma once
// Pictures of the HEIF family (HEIC from phones, AVIF from phones, cameras
// and the web) decoded by libheif: the file's primary picture, whole (a grid
// of tiles joined), turned and mirrored as the file says (its own rotation
// and mirror; an EXIF orientation inside it describes the same turn and is
// not applied again), tagged with the colours the file states.

#include <QByteArray>
#include <QImage>
#include <QString>

class HeifPicture {
public:
    HeifPicture() = delete;

    // Whether `bytes` begin as a file of the family libheif reads.
    static bool isHeif(const QByteArray& bytes);

    // The primary picture in `bytes`, refused before it is decoded when it
    // has more than `maximumPixels` pixels. Null, with the reason in `error`,
    // when it cannot be read.
    static QImage read(const QByteArray& bytes, qint64 maximumPixels, QString* error);
};
