#pragma once
// What reading a file found, kept on disk for the later runs of the program:
// one small record for each file, in a folder of the user's cache folder
// (QStandardPaths::CacheLocation), so that a reading that costs the whole
// file is done once and not again at each start.
//
// A record is named after the file's canonical path and holds, after a line
// naming its format (with its version), that path and what the file holds
// (identityOf: its size, modification time, and a digest of its first and
// last mebibyte); it serves only the same path with the same identity, so a
// file changed in any of those is read again. What a save in place (a hard
// link made and removed) or a remount (a new inode on exFAT and FAT) moves,
// the change time and the inode, is not in it: a file is not read again for
// them. What a record says of the rest of the file is checked there by its
// reader. A record
// is read as a file the program did not write: no more than maxBytes(), and
// anything of another format, path or identity is no record. After each
// record written, the least recently used beyond the folder's capacity go (a
// record recalled counts as used).
//
// Nothing in the folder is opened through a link, and nothing is written
// outside it (CacheFolder): the folder itself is no link, a record is opened
// only where it is no link, and one is written whole into a new file beside
// its name and renamed over that name (a link there is replaced, never what
// it leads to).
//
// Nothing here fails a reading: a record that cannot be written is a line in
// the log, and the file is read again next time. Thread-safe (no state of
// its own; a folder shared by processes is written through renames).

#include <QByteArray>
#include <QString>
#include <optional>

class CacheFolder;

namespace lumenta {

class FileRecords {
public:
    // The records in the folder `folder` of the user's cache folder, of the
    // format `format` (one line, no line break: a name and a version).
    FileRecords(QString folder, QByteArray format, int capacity);

    // What a record of the regular file open at `fd` is kept for (see
    // above); empty when the file cannot be read.
    static QString identityOf(int fd);

    // The body recorded for the file at `path`, whose identity now is
    // `identity`; nothing when no record holds for it as it is.
    std::optional<QByteArray> recalled(const QString& path, const QString& identity) const;

    // Records `body` for the file at `path` whose identity is `identity`;
    // false, with a line in the log, when it cannot be recorded.
    bool record(const QString& path, const QString& identity, const QByteArray& body) const;

    // The folder of the records (in the user's cache folder as it is now).
    QString folder() const;

    // The bound of a record file, its head included.
    static constexpr qint64 maxBytes() { return 1024 * 1024; }

private:
    // The name of the record file of `path` in the folder, empty when it has
    // no canonical path.
    static QByteArray recordOf(const QString& path, QByteArray* canonical);
    // The head a record of the file `canonical` as it is (`identity`) starts with.
    QByteArray headOf(const QByteArray& canonical, const QString& identity) const;
    // Removes the least recently used records of the folder beyond the
    // capacity.
    void prune(const CacheFolder& records) const;

    QString m_folder;
    QByteArray m_format;
    int m_capacity;
};

}  // namespace lumenta
