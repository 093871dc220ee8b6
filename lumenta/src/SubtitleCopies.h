#pragma once
// A movie's copies of the subtitle files it was given: each file read (16 MiB
// at most), copied into a folder of the movie's own that goes with it, and
// checked before the renderer ever sees it. A file is taken when its text is
// UTF-8 (or UTF-16 with a byte order mark) unless an encoding was chosen,
// its format is one FFmpeg reads, it holds at least one cue and no more than
// 32 KiB of cue text shows at one time (the renderer's cost grows with every
// character shown). A file of another format than SubRip and ASS, in no
// chosen encoding, is kept as an ASS script of its cues (SubtitleAssCopy).
//
// A refusal keeps nothing, is logged and tells why in words the user can
// act on. Thread-safe; the copies are named apart under the object's lock.
//
// The folder goes with the object, and at the latest when the program ends:
// a movie still held then (by a worker that has not finished, or a
// production quit half way) never goes, so the folders left are removed at
// exit.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <mutex>
#include <utility>

namespace lumenta {

class SubtitleCopies {
public:
    struct Taken {
        QString file;        // the copy the renderer draws; empty when refused
        QByteArray content;  // the file as read
        QString error;       // why it was refused; empty when taken
    };

    SubtitleCopies() = default;
    ~SubtitleCopies();
    SubtitleCopies(const SubtitleCopies&) = delete;
    SubtitleCopies& operator=(const SubtitleCopies&) = delete;

    // Takes the subtitle file at `path`, its text in `encoding` (an iconv
    // name; empty for UTF-8).
    Taken take(const QString& path, const QString& encoding);

private:
    // Why the file `copy`, whose bytes are `content`, cannot be shown, or
    // empty when it can.
    static QString problem(const QString& copy, const QByteArray& content, const QString& encoding);
    // The most cue bytes shown at one time, from (time, +bytes) where a cue
    // begins and (time, -bytes) where it ends.
    static qint64 mostShownCueBytes(QList<std::pair<qint64, qint64>> changes);

    // A new name in the folder (made at the first copy) for a copy with
    // `suffix`, and whether the folder can be written to.
    std::pair<QString, bool> nextCopy(const QString& suffix);

    std::mutex m_mutex;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_count = 0;
};

}  // namespace lumenta
