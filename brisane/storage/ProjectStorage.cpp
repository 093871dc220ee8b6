/*
 * Stands between the shell and the save and open steps. open brings back a cut save's copy, reads
 * the document and removes leftovers; save fills ProjectSave's options from the handed-in Folder
 * and gives a Folder back. Folder keeps its path, the stamp of "project.data" and its mark in a
 * State behind a unique_ptr, so an empty Folder has none and each accessor answers empty for it.
 * The stamp taken by open or by a successful save is what a later save into the same folder
 * compares with.
 */
#include "storage/ProjectStorage.h"

#include <QDir>
#include <QFileInfo>

#include "storage/EarlierLeftovers.h"
#include "storage/ProcessMark.h"
#include "storage/ProjectDocument.h"
#include "storage/ProjectLock.h"
#include "storage/ProjectSave.h"
#include "storage/ProjectSaveLock.h"

struct ProjectStorage::Folder::State {
    QString path;
    // The stamp as read or last written; digest() answers its digest.
    ProjectSave::Stamp stamp;
    ProjectLock mark;
};

ProjectStorage::Folder::Folder() = default;
ProjectStorage::Folder::~Folder() = default;
ProjectStorage::Folder::Folder(Folder&& other) noexcept = default;
ProjectStorage::Folder& ProjectStorage::Folder::operator=(Folder&& other) noexcept = default;

ProjectStorage::Folder::Folder(std::unique_ptr<State> state) : m_state(std::move(state)) {}

QString ProjectStorage::Folder::path() const
{
    return m_state ? m_state->path : QString();
}

QByteArray ProjectStorage::Folder::digest() const
{
    return m_state ? m_state->stamp.digest : QByteArray();
}

std::optional<ProjectStorage::Owner> ProjectStorage::Folder::markOpen()
{
    if (!m_state) {
        return std::nullopt;
    }
    // The mark is claimed for this Folder's own path, and what claim answers goes back unchanged.
    return m_state->mark.claim(m_state->path);
}

QString ProjectStorage::Folder::markedPath() const
{
    return m_state ? m_state->mark.folder() : QString();
}

ProjectStorage::Opened ProjectStorage::open(const QString& folder)
{
    Opened opened;
    // What saves of earlier versions left beside the project is looked at
    // once, under the save lock while no save holds it: a copy a cut save
    // left comes back before the project is read, and the leftovers go once
    // it has been read.
    std::unique_ptr<ProjectSaveLock> lock = ProjectSaveLock::takeIfFree(folder);
    EarlierLeftovers earlier(folder);
    QStringList copies;
    // A copy that cannot be brought back stops the open before anything is read.
    if (!earlier.bringBack(&copies, &opened.error)) {
        return opened;
    }
    auto state = std::make_unique<Folder::State>();
    state->path = QDir::cleanPath(folder);
    // Stamped before the document is read, so a change landing between the two shows at the next
    // save as changed on disk.
    state->stamp = ProjectSave::stampOf(folder);
    opened.roots = ProjectDocument::loadDocumentAtPath(folder, &opened.error);
    if (!opened.roots) {
        // The hidden copies brought back are named, so the user can find them.
        opened.error += EarlierLeftovers::describeCopies(copies);
        return opened;
    }
    // Leftovers go only under the lock and only after a successful read; the lock is let go right
    // after, before the sources are checked.
    if (lock) {
        opened.leftovers = earlier.remove();
        lock.reset();
    }
    opened.folder = Folder(std::move(state));
    opened.missing = ProjectSourceCheck::missingSources(*opened.roots);
    return opened;
}

ProjectStorage::Saved ProjectStorage::save(const ProjectRoots& roots, const QString& path,
                                           MissingFiles missing, Folder open, Changed changed,
                                           const Wait& wait)
{
    Saved save;
    const QString folder = QDir::cleanPath(path);
    // Both paths are cleaned, so a folder opened as "/p/a/" and saved to "/p/a" count as the same
    // folder.
    const bool sameFolder = open.m_state && open.m_state->path == folder;
    save.folder = std::move(open);
    ProjectSave::Options options;
    options.allowMissing = missing == MissingFiles::Allow;
    // Only a save into the Folder's own folder with Ask carries its stamp; with Replace or another
    // folder no stamp is passed.
    if (sameFolder && changed == Changed::Ask) {
        options.expected = save.folder.m_state->stamp;
    }
    options.wait = wait;
    const ProjectSave::Result result = ProjectSave::save(roots, path, options);
    save.outcome = result.outcome;
    save.error = result.error;
    save.missing = result.missing;
    if (save.outcome == Outcome::Saved) {
        ProjectDocument::loadFileSourceWithProject(roots, path);
        if (!sameFolder) {
            // The Folder handed in (another folder's) lets go of its mark.
            save.folder = Folder(std::make_unique<Folder::State>());
            save.folder.m_state->path = folder;
        }
        // Whichever Folder is kept, it now holds the stamp of what was just written.
        save.folder.m_state->stamp = result.stamp;
        // A fresh State marks nothing, so a save into another folder always tries the claim; the
        // same folder already marked is not claimed again.
        if (save.folder.markedPath() != folder) {
            save.folder.m_state->mark.claim(folder);  // quiet while another copy holds it
        }
    } else if (save.outcome == Outcome::Failed && sameFolder && result.stamp.exists) {
        // Failed after its commit: the project there now is this copy's own.
        save.folder.m_state->stamp = result.stamp;
    }
    return save;
}

QString ProjectStorage::documentExtension()
{
    return QStringLiteral("brisane");
}

QString ProjectStorage::projectName(const QString& folder)
{
    QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    const QString suffix = QLatin1Char('.') + documentExtension();
    // Chopped only when something remains: "a.brisane" gives "a", while ".brisane" stays
    // ".brisane".
    if (name.endsWith(suffix) && name.size() > suffix.size()) {
        name.chop(suffix.size());
    }
    return name;
}

QString ProjectStorage::projectFolderForChosenPath(const QString& chosen)
{
    if (chosen.isEmpty()) {
        return {};
    }
    const QFileInfo info(QDir::cleanPath(chosen));
    // A file named "project.data" stands for its folder: "/p/a.brisane/project.data" gives
    // "/p/a.brisane"; a folder of that name is taken as itself.
    if (info.fileName() == ProjectDocument::DataFileName && !info.isDir()) {
        return info.absolutePath();
    }
    return info.absoluteFilePath();
}

QString ProjectStorage::takeLockNotice()
{
    return ProcessMark::takeLockNotice();
}
