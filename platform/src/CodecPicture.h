#pragma once
// Still pictures decoded by FFmpeg's image readers (JPEG XL through libjxl,
// and the other formats FFmpeg reads as a single picture), from memory:
// the first picture of the file, upright as the decoder gives it, tagged
// with the colours of the profile it carries.

#include <QByteArray>
#include <QImage>
#include <QString>

class CodecPicture {
public:
    CodecPicture() = delete;

    // The picture in `bytes`; the decoder refuses one of more than
    // `maximumPixels` pixels from its header, before decoding it. Null, with
    // the reason in `error`, when no image reader of FFmpeg reads it.
    static QImage read(const QByteArray& bytes, qint64 maximumPixels, QString* error);
};
