#pragma once
// The reasons every picture reader gives for a picture it refuses, each on
// one line.

#include <QString>
#include <cmath>

namespace PictureMessages {

inline QString unreadable()
{
    return QStringLiteral("the file is not a picture that can be read");
}

// The reason with the decoder's own words after it, when it has any.
inline QString unreadable(const QString& detail)
{
    const QString words = detail.simplified();
    return words.isEmpty() ? unreadable() : QStringLiteral("%1 (%2)").arg(unreadable(), words);
}

// A file whose structure or coded data its decoder stumbled on, with the
// decoder's words after it.
inline QString damaged(const QString& detail)
{
    const QString words = detail.simplified();
    const QString reason = QStringLiteral("the file is damaged or cut short");
    return words.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, words);
}

// The bound of `maximumPixels` in megapixels of 2^20 pixels (8192 × 8192
// is 64), whole when it is whole, else rounded down to a tenth so that the
// words never claim more.
inline QString megapixels(qint64 maximumPixels)
{
    constexpr qint64 Megapixel = qint64(1) << 20;
    if (maximumPixels % Megapixel == 0) {
        return QString::number(maximumPixels / Megapixel);
    }
    return QString::number(std::floor(double(maximumPixels) * 10.0 / Megapixel) / 10.0, 'f', 1);
}

// A picture of more pixels than `maximumPixels`, the bound said.
inline QString tooLarge(qint64 maximumPixels)
{
    return QStringLiteral("the picture is too large (more than %1 megapixels)")
        .arg(megapixels(maximumPixels));
}

// A picture with a side longer than `maximumSide` pixels, the bound said.
inline QString sideTooLong(int maximumSide)
{
    return QStringLiteral("the picture is too large (a side longer than %1 pixels)")
        .arg(maximumSide);
}

}  // namespace PictureMessages
