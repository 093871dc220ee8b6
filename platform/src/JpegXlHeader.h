#pragma once
// What the header of a JPEG XL file states, read from its first bytes
// without decoding anything: whether the bytes are JPEG XL at all (a bare
// codestream, or one in the format's box container) and the picture's size
// as its size header gives it, before any turn its metadata asks for.

#include <QByteArray>
#include <QSize>

class JpegXlHeader {
public:
    JpegXlHeader() = delete;

    // Whether `bytes` begin as a JPEG XL codestream or container.
    static bool isJpegXl(const QByteArray& bytes);

    // The picture's size in its size header; invalid when `bytes` are no
    // JPEG XL or end before it.
    static QSize size(const QByteArray& bytes);
};
