#pragma once
// What a picture decoded whole may be: at most `pixels` pixels and no side
// longer than `side`, the bounds themselves allowed. One rule for every
// format decoded whole (HEIC, AVIF, JPEG XL), checked on every size a file
// states before anything is decoded.

#include <QSize>
#include <QString>

#include "PictureMessages.h"

struct PictureBounds {
    qint64 pixels = 0;
    int side = 0;

    // Why a picture of `size` is refused, naming the bound it passes (a
    // side first, then the pixels); empty when it is within both.
    QString refusal(const QSize& size) const
    {
        if (size.width() > side || size.height() > side) {
            return PictureMessages::sideTooLong(side);
        }
        if (qint64(size.width()) * size.height() > pixels) {
            return PictureMessages::tooLarge(pixels);
        }
        return {};
    }
};
