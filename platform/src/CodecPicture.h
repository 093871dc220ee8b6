#pragma once
// JPEG XL pictures decoded by FFmpeg's JPEG XL reader (through libjxl), from
// memory: the first picture of the file, upright as the decoder gives it,
// tagged with the colours of the profile it carries. No other format is
// taken from FFmpeg, whose many single-picture readers are not trusted with
// files the program did not write.

#include <QByteArray>
#include <QImage>
#include <QString>

#include "PictureBounds.h"

class CodecPicture {
public:
    CodecPicture() = delete;

    // The picture's size, from its header alone; invalid, with the reason in
    // `error`, when `bytes` are no JPEG XL or it is over `bounds` ("the
    // picture is too large (...)", naming the bound it passes).
    static QSize size(const QByteArray& bytes, const PictureBounds& bounds, QString* error);

    // The picture in `bytes`, refused from its header as `size` refuses it
    // (the decoder is told the bound of pixels as well). Null, with the
    // reason in `error`, when it cannot be read.
    static QImage read(const QByteArray& bytes, const PictureBounds& bounds, QString* error);
};
