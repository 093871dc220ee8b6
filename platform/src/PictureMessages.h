#pragma once
// The reasons every picture reader gives for a picture it refuses.

#include <QString>

namespace PictureMessages {

inline QString unreadable()
{
    return QStringLiteral("the file is not a picture that can be read");
}

// The reason with the decoder's own words after it, when it has any.
inline QString unreadable(const QString& detail)
{
    return detail.isEmpty() ? unreadable() : QStringLiteral("%1 (%2)").arg(unreadable(), detail);
}

inline QString tooLarge()
{
    return QStringLiteral("the picture is too large");
}

}  // namespace PictureMessages
