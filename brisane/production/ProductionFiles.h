#pragma once
// The file operations of production that must never lose a user's files:
// what may be cleared from an output path before a result is moved there,
// and a move that also works across file systems. Any thread.

#include <QString>
#include <QStringList>

class ProductionFiles {
public:
    ProductionFiles() = delete;

    // Whether the path holds nothing production could not have put there
    // itself: nothing at all, an empty regular file (a reserved temporary
    // name) or an empty folder. Symbolic links never count.
    static bool isPlaceholder(const QString& path);
    // Removes a placeholder; true when nothing is at the path afterwards.
    // Anything else is left alone and answers false.
    static bool removePlaceholder(const QString& path);

    // Moves a file or a folder with everything in it to `to`, which is made
    // with its parents. Never replaces anything at `to`, also what appears
    // there while the move runs: the name is taken in one step (a rename
    // that refuses a taken name; across file systems a copy under a hidden
    // name beside `to`, renamed the same way). A failed move leaves nothing
    // new behind. False with `error` set on failure ("something is already
    // at <to>" when the name was taken).
    static bool moveItem(const QString& from, const QString& to, QString* error);
    // Where a numbered name takes its number: before the extension
    // (N.iso, N_1.iso), or after the whole name, for a folder whose name
    // has no extension however many dots it holds (v1.2, v1.2_1).
    enum class Numbering { BeforeExtension, AtEnd };
    // moveItem to `to` or, while the name is taken (by anything: a file, a
    // folder, a link, also a dangling one), to the next free numbered name:
    // N.iso, N_1.iso, N_2.iso ... What is at a taken name is never touched.
    // The path it got; empty with `error` set on failure.
    static QString moveToFreeName(const QString& from, const QString& to, QString* error,
                                  Numbering numbering = Numbering::BeforeExtension);
    // `path` numbered `number` ("N.iso", 2 -> "N_2.iso"; at the end: "v1.2",
    // 2 -> "v1.2_2").
    static QString numberedPath(const QString& path, int number,
                                Numbering numbering = Numbering::BeforeExtension);

    // Why nothing can be made in `folder` (or, while it is not there yet, in
    // the nearest folder above it), in words; empty when it can. It is
    // tried for real (a hidden folder made there and removed at once), so a
    // read-only volume or another account's folder is found whatever its
    // permission bits say.
    static QString cannotWriteInto(const QString& folder);

    // The names directly inside a folder, sorted; empty when it cannot be read.
    static QStringList entryNames(const QString& folder);
    // Removes a file or a folder with everything in it; silent when missing.
    static void removeItem(const QString& path);

    // The bytes free to this user on the file system of `path` (of its
    // nearest existing folder); -1 when it cannot be read.
    static qint64 freeBytesAt(const QString& path);
};
