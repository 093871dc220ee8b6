#pragma once
// What a file's size and modification time were when it was looked at: a
// file that a recorder still writes, or that was replaced, has another
// stamp a moment later. Two stamps of the same file differ when it changed
// in between (the time to the nanosecond the file system keeps).

#include <QString>
#include <QtGlobal>

class FileStamp {
public:
    // The stamp of the file at `path` now, links followed; an invalid stamp
    // when there is nothing there.
    static FileStamp of(const QString& path);

    bool isValid() const { return m_size >= 0; }
    qint64 size() const { return m_size; }

    friend bool operator==(const FileStamp&, const FileStamp&) = default;

private:
    qint64 m_size = -1;
    qint64 m_modifiedSeconds = 0;
    qint64 m_modifiedNanoseconds = 0;
};
