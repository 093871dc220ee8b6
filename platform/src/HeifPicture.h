#pragma once
// Pictures of the HEIF family (HEIC from phones, AVIF from phones, cameras
// and the web, an animated AVIF's still picture) decoded by libheif: the
// file's primary picture, whole (a grid of tiles joined), turned and mirrored as the file says (its
// own rotation and mirror; an EXIF orientation inside it describes the same turn and is not applied
// again), tagged with the colours the file states.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include "PictureBounds.h"

class HeifPicture {
public:
    HeifPicture() = delete;

    // Whether `bytes` begin as a file of the family libheif reads.
    static bool isHeif(const QByteArray& bytes);

    // What a picture read here may be: as shown, as coded, and a grid as
    // joined; libheif holds its tiles to the side too.
    using Bounds = PictureBounds;

    // The primary picture's size as shown, from the file's boxes alone,
    // nothing decoded; invalid, with the reason in `error`, when the file
    // cannot be read or a size it states is over `bounds`.
    static QSize size(const QByteArray& bytes, const Bounds& bounds, QString* error);

    // What to make of the picture as shown: the part of it (all of it when
    // invalid) and the size to give that part (its own when invalid).
    struct Output {
        QRect clip;
        QSize size;
    };

    // The primary picture in `bytes` (a still picture, or an image
    // sequence's), refused before it is decoded as `size` refuses it; libheif
    // is told `bounds.side` too. Its colour planes are decoded whole, on
    // `tileThreads` threads of libheif's for a grid's tiles (0: on the
    // calling thread alone, for a picture decoded beside others), then
    // converted and scaled to `output` in one pass. Null, with the reason in
    // `error`, when it cannot be read: "the picture is too large (...)"
    // naming the bound it passes, "the file is damaged or cut short
    // (libheif's words)" or "the file is not a picture that can be read
    // (...)". Four bytes a pixel (RGBX or RGBA).
    static QImage read(const QByteArray& bytes, const Bounds& bounds, const Output& output,
                       int tileThreads, QString* error);
};
