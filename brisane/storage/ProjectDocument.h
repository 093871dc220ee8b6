#pragma once
// A project folder on disk: "project.data" (the keyed archive of the two
// roots) beside "dvd-file", "slideshow-photo" and "slideshow-audio", which
// hold a copy (hard link where the volume allows) of every file the project
// uses. No windows: the storage's door (ProjectStorage) drives it and tests
// call it directly.
//
// The saved objects, visited in this order by a save and by the re-pointing
// after a save or a load: for each imported source its file source, then its
// slideshow; for each menu page with music, the music's file source; for
// each user button picture, its file source; for each clip with a subtitle,
// the subtitle's file source (MediaData::subtitleFileSource). A subtitle whose
// chosen file is gone while its clip still shows it is kept: its copy is
// written from the text the clip holds (MediaData::keepSubtitleText).
//
// A save never touches the previous folder until the new one is complete:
// the whole project is written into a fresh sibling folder and read back,
// then swapped in (see saveAndReplace); the hidden folders it
// keeps beside the project meanwhile are SaveWorkFolder's. A load decodes into local
// objects and refuses anything that is not a complete project.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "model/ProjectRoots.h"

class ProjectDocument {
public:
    static inline const QString DataFileName = QStringLiteral("project.data");
    static inline const QString MediaKey = QStringLiteral("DataResourceData");
    static inline const QString DiscKey = QStringLiteral("DVDData");

    // The project folder's extension, without the dot.
    static QString documentExtension();
    // The folder's name without its extension ("Holiday.brisane" -> "Holiday").
    static QString projectName(const QString& folder);
    // A chosen path as a project folder: the "project.data" inside a folder
    // stands for the folder. Trailing separators are dropped.
    static QString projectFolderForChosenPath(const QString& chosen);

    // Writes the project into `folder` (made when missing): every saved
    // object's copies, then "project.data" atomically (whole, synced, then
    // renamed). False with `error` set when a copy of an existing file or
    // the archive could not be made;
    // the folder is then as it was before (a folder made here is removed).
    // A volume without room for the copies that cannot be hard links and
    // the archive is refused before anything is written, and a save that
    // ran out of room says that there is not enough and how much it needs. A
    // copy is made only whole (WholeFileCopy) or the save fails; when any
    // file was copied, the volume must take all of it (one sync) too.
    //
    // A source file that is missing (moved or removed since it was chosen)
    // cannot be copied: the save is refused naming it, unless `missing` is
    // Allow (the user chose to save without it), when its copy is left out.
    enum class MissingFiles { Refuse, Allow };
    static bool saveDocumentAtPath(const ProjectRoots& roots, const QString& folder, QString* error,
                                   MissingFiles missing = MissingFiles::Refuse);
    // The whole save into `destination` (where it leads, when it is a
    // symbolic link): a fresh sibling folder in the same parent is written
    // and its "project.data" read back, whatever else the previous folder
    // holds is carried into it (CarriedEntries); then the new folder takes
    // the previous one's place (ProjectSwap, which says what reaches the
    // disk when). The room check counts what is carried too. The previous
    // folder's own copies are taken first (OwnCopies): linked, or on a
    // volume without hard links moved into the new folder and back unless
    // the swap is made. A project folder that a save cut between its renames
    // left hidden is brought back first (SaveLeftovers::bringBack). On any
    // failure before the swap the previous folder is left as it was and
    // nothing else remains; a project folder moved or deleted meanwhile is
    // said to be. The leftovers of earlier saves that ended before their
    // time are removed (SaveLeftovers), at the start only under the
    // project's save lock (ProjectSaveLock, not waited for), and at the end
    // when the start could not; those that cannot be are added to
    // `leftovers`. `earlier` tells what the caller did of them before (the
    // project's siblings are looked at once). The roots' sources are not
    // re-pointed.
    //
    // `mayReplace`, when given, is asked once the new folder is complete and
    // read back, before anything beside it changes, and again right before
    // the swap (after the carry and the syncs, which may take seconds on a
    // slow stick); when it says no, the save ends there, nothing replaced and
    // no error set.
    // What the caller did of the leftovers of earlier saves before the save
    // (SaveLeftovers::beforeSave): nothing (the save looks first), removed
    // them, or found the save lock held (the save's end removes them).
    enum class EarlierLeftovers { NotLookedAt, Removed, LeftWhileSaving };
    static bool saveAndReplace(const ProjectRoots& roots, const QString& destination,
                               QString* error, MissingFiles missing = MissingFiles::Refuse,
                               QStringList* leftovers = nullptr,
                               const std::function<bool()>& mayReplace = {},
                               EarlierLeftovers earlier = EarlierLeftovers::NotLookedAt);
    // The files a save would copy that are not there, each once.
    static QStringList missingSourceFiles(const ProjectRoots& roots);
    // The refusal of a save for `missing` files.
    static QString missingFilesText(const QStringList& missing);
    // Points every saved object at its copy in `folder` (not checked).
    static void loadFileSourceWithProject(const ProjectRoots& roots, const QString& folder);
    // Decodes "project.data" of `folder` into new roots; nullopt with `error`
    // when the file is missing, unreadable, or lacks either root.
    static std::optional<ProjectRoots> readDocumentAtPath(const QString& folder, QString* error);
    // readDocumentAtPath, then the sources re-pointed, the clips' and page
    // music's media items rebuilt and every page item's edits re-applied.
    static std::optional<ProjectRoots> loadDocumentAtPath(const QString& folder, QString* error);

    static QByteArray archivedProject(const ProjectRoots& roots);

    // Replaces how the archive is written (tests make it fail); null
    // restores the atomic file write.
    using ArchiveWriter = std::function<bool(const QString& path, const QByteArray& data)>;
    static void setArchiveWriter(ArchiveWriter writer);
    // Called with the project folder once the new folder is complete and
    // the previous one's entries were carried, right before the swap (tests
    // write into the folder there); null: nothing is.
    using SwapHook = std::function<void(const QString& project)>;
    static void setBeforeSwap(SwapHook hook);
};
