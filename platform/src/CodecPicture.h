#pragma once
// JPEG XL pictures decoded by FFmpeg's JPEG XL reader (through libjxl), from
// memory: the first picture of the file, upright as the decoder gives it,
// tagged with the colours of the profile it carries. No other format is
// taken from FFmpeg, whose many single-picture readers are not trusted with
// files the program did not write.

#include <QByteArray>
#include <QImage>
#include <QString>

class CodecPicture {
public:
    CodecPicture() = delete;

    // The picture's size, from its header alone; invalid, with the reason in
    // `error`, when `bytes` are no JPEG XL or it has more than
    // `maximumPixels` pixels ("the picture is too large (...)").
    static QSize size(const QByteArray& bytes, qint64 maximumPixels, QString* error);

    // The picture in `bytes`, refused from its header as `size` refuses it
    // (the decoder is told the bound as well). Null, with the reason in
    // `error`, when it cannot be read.
    static QImage read(const QByteArray& bytes, qint64 maximumPixels, QString* error);
};
