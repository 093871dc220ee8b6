#pragma once
// A project folder's hidden siblings, as a save names them (SaveWorkFolder),
// classified in one pass: the parent folder listed once, and each of its
// folders' owner and markers read once. The steps that put a cut save's
// copy back and remove earlier saves' leftovers (SaveLeftovers) read this,
// and note here what they change themselves, so that a save or an open
// looks at the folders once.
//
// It tells the folders as they were when classified: it is taken where no
// other save of the project can change them meanwhile (under the project's
// save lock), or read only to leave alone what a running save owns. Only
// real folders (no links) whose names have exactly a save's forms are
// classified; anything else beside the project is none of its business.

#include <QByteArray>
#include <QList>
#include <QString>

#include "storage/SaveWorkFolder.h"

class ProjectSiblings {
public:
    // A working folder (".NAME.saving-XXXXXX").
    struct Working {
        QString path;
        SaveWorkFolder::Owner owner = SaveWorkFolder::Owner::None;
        // The tokens of its swap marker (a complete new folder being swapped
        // in) and of its set-aside marker (the previous folder a save
        // exchanged with the project and was cut before renaming it aside).
        QByteArray swapToken;
        QByteArray asideToken;
        bool holdsProject = false;
    };
    // A previous folder set aside (".NAME.old-N").
    struct Aside {
        QString path;
        QByteArray asideToken;
        bool holdsProject = false;
    };

    // The siblings of the project folder `project` (where it leads when it
    // is a symbolic link).
    static ProjectSiblings of(const QString& project);

    // The real project folder.
    const QString& project() const { return m_project; }
    // Whether a folder is at the project's name, and whether it holds a
    // project ("project.data").
    bool projectThere() const { return m_projectThere; }
    bool projectInPlace() const { return m_projectInPlace; }
    // The token of the project folder's swap marker: the save that swapped
    // it in was cut before it removed the previous folder. Empty when none.
    const QByteArray& projectSwapToken() const { return m_projectSwapToken; }
    // Whether a running save owns one of the working folders.
    bool isSaving() const { return m_saving; }

    const QList<Working>& working() const { return m_working; }
    const QList<Aside>& aside() const { return m_aside; }

    // Notes that the sibling at `folder` was renamed to the project's name:
    // it is no sibling any more, and the project folder is read again.
    void broughtBack(const QString& folder);

private:
    void classifyProject();

    QString m_project;
    bool m_projectThere = false;
    bool m_projectInPlace = false;
    QByteArray m_projectSwapToken;
    bool m_saving = false;
    QList<Working> m_working;
    QList<Aside> m_aside;
};
