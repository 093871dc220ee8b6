/*
 * Gives the size and the modification time, to the nanosecond, of what the path names, following
 * links; an empty path or a failed stat leaves the default stamp.
 */
#include "platform/FileStamp.h"

#include <sys/stat.h>

#include <QFile>

FileStamp FileStamp::of(const QString& path)
{
    FileStamp stamp;
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return stamp;
    }
    stamp.m_size = status.st_size;
    stamp.m_modifiedSeconds = status.st_mtim.tv_sec;
    stamp.m_modifiedNanoseconds = status.st_mtim.tv_nsec;
    return stamp;
}
