#pragma once
// The leftovers of a project's earlier saves that ended before their time
// (the process killed, the machine stopped, a folder that could not be
// removed): working folders (".NAME.saving-XXXXXX") and previous project
// folders set aside (".NAME.old-N") beside the project folder, named as
// SaveWorkFolder names them. A save and an open of the project take them
// away:
//
// - a working folder goes when no running save owns it (of this copy of the
//   program or another);
// - a previous folder goes once the project folder holds its "project.data"
//   again (the swap that set it aside was completed).
//
// Nothing else beside the project is touched: only real folders (no links)
// whose names have exactly those forms.

#include <QString>
#include <QStringList>

class SaveLeftovers {
public:
    SaveLeftovers() = delete;

    // Removes the leftovers of the project folder `project` (where it leads
    // when it is a symbolic link). Answers those that could not be
    // removed, each only the first time it is met in this run, so that the
    // user is told of it once.
    static QStringList removeFor(const QString& project);
    // The alert's informative text naming `leftovers`.
    static QString describe(const QStringList& leftovers);
    // The alert's message.
    static QString heading()
    {
        return QStringLiteral("Files left by an earlier save could not be removed.");
    }
};
