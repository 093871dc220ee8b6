#pragma once
// An authored DVD-Video (a folder holding VIDEO_TS, the VIDEO_TS folder
// itself, or an ISO image) read through libdvdread.
// open() reads the disc's tables once, on the calling thread; what it found
// is then a plain value, read from any thread. A path that holds no
// readable DVD-Video gives null (logged), never a partial disc.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>

#include "platform/Value.h"

class Q_DECL_EXPORT LMDVD {
public:
    using Ptr = std::shared_ptr<LMDVD>;

    // Null when the path holds no readable DVD-Video.
    static Ptr open(const QString& path);

    // Whether the file at `path` is a disc image, whatever its name: a
    // regular file holding the volume descriptors of ISO 9660 ("CD001") or
    // UDF ("BEA01", "NSR02", "NSR03") where a disc keeps them, from 32 KiB
    // on. Only those few sectors are read.
    static bool isImage(const QString& path);
    // Whether the folder at `path` is a DVD folder whatever its name: it
    // holds VIDEO_TS.IFO itself (a VIDEO_TS folder, renamed or not), or in
    // a VIDEO_TS folder. The folder that holds VIDEO_TS.IFO; empty for any
    // other path.
    static QString folderRoot(const QString& path);

    // Why the files of the DVD folder at `path` (a folder holding VIDEO_TS,
    // or VIDEO_TS itself) cannot be handed to libdvdread, which would wait
    // on a named pipe for a writer or read a device without end: one of the
    // entries of its VIDEO_TS is not a regular file once links are followed.
    // Empty when they can, and for a path that is no folder (an image).
    static QString folderProblem(const QString& path);

    // One entry per title of the disc: a dictionary with "title" (number from
    // 1), "titleSet", "chapters", "angles", "duration" (seconds) and
    // "chapterStarts" (seconds from the title's start, one per chapter).
    QList<Value> titleSources() const { return m_titles; }

private:
    QList<Value> m_titles;
};
