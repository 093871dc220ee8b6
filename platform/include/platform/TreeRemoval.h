#pragma once
// Removes a folder with everything in it, as fast as the file system lets
// it: a production's work folders hold a few files of gigabytes each, and
// freeing one such file takes the file system most of a second, so the
// regular files are unlinked side by side (the largest first, on up to four
// threads) before the folders go. Links are removed, never followed.
//
// A file of 64 MiB or more is unlinked while held open, and closed on a
// thread of its own: its name is gone when the call returns, and the file
// system frees its room (a quarter of a second for each gigabyte) a moment
// later, as it closes.
//
// Any thread; it blocks until the names are gone. removeRecursively answers
// whether nothing is left at `path` (true when there was nothing);
// removeAll, whether nothing is left at any of `paths`, whose files it
// unlinks in one pass, side by side.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class Q_DECL_EXPORT TreeRemoval {
public:
    static bool removeRecursively(const QString& path);
    static bool removeAll(const QStringList& paths);
    // Removes the files at `paths` (links themselves, never what they point
    // to) side by side; those not there are passed over.
    static void removeFiles(const QStringList& paths);

    static constexpr int Threads = 4;
};
