#pragma once
// What saves of earlier versions left beside a project folder when they
// were cut short, brought back or named by the open of the project. Those
// saves wrote the project into a working folder (".NAME.saving-XXXXXX",
// with an owner marker locked while its save ran and naming its process)
// and swapped it in, setting the previous folder aside (".NAME.old-N"),
// one token written into both (".brisane-swap" in the new one,
// ".brisane-set-aside" in the previous one); without hard links they first
// moved the project's copies into the working folder, listing them there.
//
// The open, under the project's save lock taken without waiting:
// - moves an ended save's copies back (those its list names over anything
//   put at their names since, the others where the project lacks them); a
//   disk that is read-only then is said so, and the project not opened;
// - when the project folder is missing, renames the newest complete copy
//   to its name (the new folder an ended save was swapping in, else the
//   previous one it set aside), or names the hidden copies holding one;
// - once the project is read, removes the working folders of ended saves
//   (one holding a project only while the project folder is there) and the
//   previous folders the project's token shows were replaced, markers last,
//   so that the next open finishes a removal cut short.
// A save into a folder not there yet writes and marks its new folder under
// the working folder's name: it goes the same way (removeEndedSaves).
//
// Only real folders (no links) whose names have exactly those forms are
// looked at; the user's own folders, and previous folders no swap marked,
// are left alone whatever their names. Any thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class EarlierLeftovers {
public:
    static inline const QString OwnerFileName = QStringLiteral(".brisane-save-owner");
    static inline const QString SwapFileName = QStringLiteral(".brisane-swap");
    static inline const QString AsideFileName = QStringLiteral(".brisane-set-aside");
    static inline const QString MovedFileName = QStringLiteral(".brisane-moved");
    static QString workingPrefix(const QString& projectFileName);  // ".NAME.saving-"

    // The leftovers beside the project folder `project`, looked at once.
    explicit EarlierLeftovers(const QString& project);

    // Brings back what is to be brought back (see above). False with
    // `error` set when the project cannot be opened without what could not
    // be; `copies` names the hidden copies of a missing project.
    bool bringBack(QStringList* copies, QString* error);
    // Removes the leftovers; answers those that could not be removed, each
    // only the first time in this run.
    QStringList remove();
    // Removes the working folders of ended saves beside `project` that no
    // swap marked (never a project's only copy).
    static void removeEndedSaves(const QString& project);

    // Text to add to a failed open naming `copies` (empty when none).
    static QString describeCopies(const QStringList& copies);

private:
    // Whether the save that wrote a working folder's owner marker still runs.
    enum class Owner { None, Running, Ended };
    static Owner ownerOf(const QString& folder);
    struct Folder {
        QString path;
        Owner owner = Owner::None;
        QByteArray swapToken;
        QByteArray asideToken;
        bool holdsProject = false;
    };
    // The copies the ended save at `working` moved out of the project: back
    // into it; the errno of one that could not be, else 0.
    int returnCopies(const QString& working) const;

    QString m_project;
    QByteArray m_projectSwapToken;
    bool m_saving = false;
    QList<Folder> m_working;
    QList<Folder> m_aside;
};
