#pragma once
// The project's own copies a save in place moves into its new folder. On a
// volume without hard links (exFAT, FAT: most USB sticks) every copy the
// new folder takes unchanged would be a full copy, so that a project larger
// than half the volume could be saved once and never again. There the copy
// the previous folder holds at the very place the new folder wants it
// ("dvd-file/NAME" for "dvd-file/NAME") is renamed into the new folder
// instead: the save needs room only for what is new.
//
// Until the swap the previous folder lacks them. A save that ends before its
// swap moves them back (moveBack, or when this is destroyed), over anything
// another program put at their names meanwhile: those places are the
// program's own, as "project.data" is. A save cut short (the process killed)
// leaves them in its working folder; the next open or save of the project
// brings them back (returnTo, through SaveLeftovers) before it reads the
// project or removes that folder.

#include <QList>
#include <QString>

class MovedCopies {
public:
    // Moves from the project folder `previous` into the new folder `fresh`.
    MovedCopies(QString previous, QString fresh);
    ~MovedCopies();
    MovedCopies(const MovedCopies&) = delete;
    MovedCopies& operator=(const MovedCopies&) = delete;

    // Moves `source` to `target` (a path below the new folder) when `source`
    // is the previous folder's own copy at the same place below it, a
    // regular file, and nothing is at `target` yet. False when it was not
    // moved (the caller copies it then).
    bool take(const QString& source, const QString& target);
    // Puts every copy taken back where it was.
    void moveBack();
    // The new folder became the project: nothing is to be moved back.
    void keep();

    // The save's own folders of the ended save's working folder `working`:
    // each file there that the project folder `project` lacks is moved back
    // into it.
    static void returnTo(const QString& working, const QString& project);

private:
    struct Moved {
        QString from;
        QString to;
    };
    QString m_previous;
    QString m_fresh;
    QList<Moved> m_moved;
};
