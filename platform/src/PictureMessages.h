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

// The bound of `maximumPixels` in megapixels, rounded down so that the
// words never claim more.
inline QString megapixels(qint64 maximumPixels)
{
    return QString::number(std::floor(double(maximumPixels) / 100000.0) / 10.0, 'f', 1);
}

// A picture of more pixels than `maximumPixels`, the bound said.
inline QString tooLarge(qint64 maximumPixels)
{
    return QStringLiteral("the picture is too large (more than %1 megapixels)")
        .arg(megapixels(maximumPixels));
}

// The same for a decoder told both bounds, which did not say which one the
// picture is over.
inline QString tooLarge(qint64 maximumPixels, int maximumSide)
{
    return QStringLiteral(
               "the picture is too large (more than %1 megapixels, or a side longer "
               "than %2 pixels)")
        .arg(megapixels(maximumPixels))
        .arg(maximumSide);
}

}  // namespace PictureMessages
