#pragma once
// The project's own copies ("dvd-file/NAME", a slideshow's photos and
// sounds) that a save in place takes into its new folder unchanged. They
// are taken first, before any other file is copied: what another program
// renames to a copy's name once the save has begun is never taken for the
// project's own, which the saved project keeps, as it keeps its
// "project.data".
//
// Where files can be hard links they are linked. On a volume without them
// (exFAT, FAT: most USB sticks) every copy would be a full one, so that a
// project larger than half the volume could be saved once and never again:
// there they are renamed into the new folder, and the save needs room only
// for what is new.
//
// Until the swap the previous folder lacks the moved ones. A save that ends
// before its swap moves them back (moveBack, or when this is destroyed),
// over anything put at their names meanwhile. A save cut short (the process
// killed) leaves them in its working folder, each named in its list there
// once moved (SaveWorkFolder::MovedFileName); the next open or save of the
// project brings them back (returnTo, through SaveLeftovers) before it reads
// the project or removes that folder: those the list names over anything
// put at their names meanwhile, as above, and the others only where the
// project folder lacks them.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

class OwnCopies {
public:
    // Takes from the project folder `previous` into the new folder `fresh`;
    // moves only when `mayMove`: where the working folder's lock will tell
    // any later open that a cut save has ended, so that its copies come
    // back (SaveWorkFolder::isLocked; a process mark alone may name a
    // process of another machine).
    OwnCopies(QString previous, QString fresh, bool mayMove);
    ~OwnCopies();
    OwnCopies(const OwnCopies&) = delete;
    OwnCopies& operator=(const OwnCopies&) = delete;

    // Links or moves `source` to `target` (a path below the new folder) when
    // `source` is the previous folder's own copy at the same place below
    // it, a regular file, and nothing is at `target` yet. False when it was
    // not taken (the caller copies it then).
    enum class Way { Link, Move };
    bool take(const QString& source, const QString& target, Way way);
    // Whether the copy at `target` was taken.
    bool took(const QString& target) const;
    // Puts every copy moved back where it was in the previous folder,
    // wherever that folder is now.
    void moveBack();
    // The new folder became the project: nothing is to be moved back.
    void keep();

    // The save's own folders of the ended save's working folder `working`:
    // each file there that its list names as moved, or that the project
    // folder `project` lacks, is moved back into it. False when one of them
    // could not be (the working folder then holds the only copy of it).
    static bool returnTo(const QString& working, const QString& project);

private:
    // Adds `relative` to the new folder's list of moved copies.
    void noteMoved(const QByteArray& relative) const;

    QString m_previous;
    QString m_fresh;
    bool m_mayMove;
    // Both folders, open: a copy moved back follows the previous folder
    // wherever it is now.
    int m_previousFolder;
    int m_freshFolder;
    // The paths below both folders of the copies moved.
    QList<QByteArray> m_moved;
    QSet<QString> m_taken;
};
