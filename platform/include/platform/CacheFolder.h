#pragma once
// A folder of the program's own in the user's cache folder
// (QStandardPaths::CacheLocation), where it keeps what it learnt for its
// later runs. What is there is read as files the program did not write, and
// nothing is written outside the folder:
// - the folder is opened without following a link in its own name (a link
//   there, or anything but a folder, and it is not open);
// - a file is read only where its name is no link, only a regular file,
//   without blocking, and no more than the caller's bound;
// - a file is written whole into a new file beside its name, synced (unless
//   the caller leaves that to the system), and renamed over that name: a link at the name is
//   replaced, never what it leads to. A write cut short (the program killed between its write and
//   its rename) leaves its new file ("<name>.new-<random>"); after each
//   write those older than an hour go (a younger one may be another copy's,
//   still writing).
//
// Failures are results with a reason in words; nothing here logs. One
// object holds the folder open while it lives; any thread, a folder shared
// by processes is written through renames.

#include <QByteArray>
#include <QString>
#include <optional>

class Q_DECL_EXPORT CacheFolder {
public:
    // The folder `name` of the user's cache folder, opened (made first when
    // `make`); see isOpen().
    CacheFolder(const QString& name, bool make);
    ~CacheFolder();
    CacheFolder(const CacheFolder&) = delete;
    CacheFolder& operator=(const CacheFolder&) = delete;

    // The path of the folder `name` in the user's cache folder as it is
    // now; empty when there is no cache folder.
    static QString pathOf(const QString& name);

    // Whether the folder is open: false when there is no cache folder, it
    // cannot be made, or its name is a link or no folder (reason() says;
    // empty when nothing is at its name and it was not to be made).
    bool isOpen() const { return m_fd >= 0; }
    QString reason() const { return m_reason; }
    QString path() const { return m_path; }

    // The content of the file `file` in the folder, when it is a regular
    // file of no more than `limit` bytes whose name is no link; nothing
    // otherwise, with the reason in `error` (left empty when nothing is at
    // the name).
    std::optional<QByteArray> read(const QByteArray& file, qint64 limit,
                                   QString* error = nullptr) const;
    // Whether a write waits until its file is on the disk before it takes
    // the name, or leaves that to the system: for a caller that must not
    // wait for the disk (the main thread), of a file that proves itself
    // when read (one cut by a power loss is then no record).
    enum class Sync { ToDisk, Later };
    // Writes `content` as the file `file` (see above); the reason when it
    // cannot, empty once written.
    QString write(const QByteArray& file, const QByteArray& content,
                  Sync sync = Sync::ToDisk) const;
    // Sets the modification time of the entry `file` to now (of the entry
    // itself where it is a link).
    void touch(const QByteArray& file) const;
    // Removes the entry `file` (the entry itself where it is a link).
    void remove(const QByteArray& file) const;

private:
    // Removes the new files of writes cut short an hour ago or more.
    void pruneUnfinished() const;

    QString m_path;
    QString m_reason;
    int m_fd = -1;
};
