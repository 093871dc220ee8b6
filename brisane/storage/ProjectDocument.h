#pragma once
// A project folder on disk: "project.data" (the keyed archive of the two
// roots) beside the folders holding a copy of every file the project uses
// (ProjectCopies). A load decodes into local objects and refuses anything
// that is not a complete project. No windows.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "model/ProjectRoots.h"

class ProjectDocument {
public:
    static inline const QString DataFileName = QStringLiteral("project.data");
    static inline const QString MediaKey = QStringLiteral("DataResourceData");
    static inline const QString DiscKey = QStringLiteral("DVDData");

    // Points every saved object at its copy in `folder` (not checked).
    static void loadFileSourceWithProject(const ProjectRoots& roots, const QString& folder);
    // Decodes "project.data" of `folder` into new roots; nullopt with `error`
    // when the file is missing, unreadable, or lacks either root.
    static std::optional<ProjectRoots> readDocumentAtPath(const QString& folder, QString* error);
    // The roots an archive holds; nullopt with `error` as above.
    static std::optional<ProjectRoots> rootsOfArchive(const QByteArray& data, QString* error);
    // readDocumentAtPath, then the sources re-pointed, the clips' and page
    // music's media items rebuilt and every page item's edits re-applied.
    static std::optional<ProjectRoots> loadDocumentAtPath(const QString& folder, QString* error);

    static QByteArray archivedProject(const ProjectRoots& roots);
    // Writes `data` whole and synced as the new file `path`; false with
    // `reason` (what the system said) when it could not.
    static bool writeArchive(const QString& path, const QByteArray& data, QString* reason);

    // Replaces how the archive is written (tests make it fail); null
    // restores the synced write.
    using ArchiveWriter = std::function<bool(const QString& path, const QByteArray& data)>;
    static void setArchiveWriter(ArchiveWriter writer);
    // Called with the project folder once "project.data" is written beside
    // its name, right before the change check and the commit (tests write
    // into the folder there); null: nothing is.
    using CommitHook = std::function<void(const QString& project)>;
    static void setBeforeCommit(CommitHook hook);
    static void runBeforeCommit(const QString& project);
};
