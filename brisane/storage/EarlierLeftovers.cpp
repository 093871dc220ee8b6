/*
 * Finds and handles the folders that cut-short saves left beside a project folder. The constructor
 * scans the project's parent folder once, for real folders whose names have the working or
 * set-aside form. For each one it records the owner state, the swap and set-aside tokens, and
 * whether the folder holds a project data file; it also notes whether any save still runs.
 * `bringBack` then returns the copies that ended saves moved out. When the project folder is
 * missing, it renames the newest complete copy into place or names the candidates. `remove`
 * deletes ended working folders and replaced previous folders, markers last. `m_projectSwapToken`
 * links the project folder to the previous folder whose set-aside token equals it.
 */
#include "storage/EarlierLeftovers.h"

#include <stdio.h>
#include <sys/stat.h>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>

#include "platform/BoundedFile.h"
#include "platform/FileLock.h"
#include "platform/TreeRemoval.h"
#include "storage/ProcessMark.h"
#include "storage/ProjectCopies.h"
#include "storage/ProjectDocument.h"
#include "storage/ProjectSaveLock.h"
#include "storage/SaveRoom.h"

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// The type of what is at `path`, links not followed; 0 when nothing is.
mode_t typeAt(const QString& path)
{
    struct stat status {};
    // `lstat` is used, so a link reports `S_IFLNK` and not its target's type. Masking with
    // `S_IFMT` drops the permission bits, so the result can be compared with `S_IFREG` or
    // `S_IFDIR` directly.
    return ::lstat(encoded(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

bool holdsProject(const QString& folder)
{
    return QFileInfo(QDir(folder).filePath(ProjectDocument::DataFileName)).isFile();
}

// The token of the marker `name` of `folder`: one line of 32 hexadecimal
// digits in a regular file; empty otherwise.
QByteArray markerOf(const QString& folder, const QString& name)
{
    // `\A` and `\z` anchor the whole text, so a file with anything beyond the 32 digits and one
    // newline gives an empty token. `trimmed` then drops the newline, leaving 32 bytes to compare
    // between folders.
    static const QRegularExpression token(QStringLiteral("\\A[0-9a-f]{32}\n\\z"));
    const QString path = QDir(folder).filePath(name);
    // Only a regular file is read, so a marker that is a link or a folder counts as absent.
    const QByteArray line =
        S_ISREG(typeAt(path)) ? BoundedFile::read(path, 64).value_or(QByteArray()) : QByteArray();
    return token.match(QString::fromLatin1(line)).hasMatch() ? line.trimmed() : QByteArray();
}

// The names `prefix` followed by what `rest` matches.
QRegularExpression formOf(const QString& prefix, const QString& rest)
{
    // `escape` makes the dots in the prefix literal, and `anchoredPattern` requires the whole name
    // to match. With the prefix ".A.saving-" and the rest "[0-9A-Za-z]{6}", ".A.saving-x1Y2z3"
    // matches but ".A.saving-x1Y2z3.bak" does not.
    return QRegularExpression(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(prefix) + rest));
}

// Removes `folder`, the marker `marker` last; true when nothing is left.
bool removeMarkedLast(const QString& folder, const QString& marker)
{
    const QDir top(folder);
    QStringList entries;
    for (const QString& name :
         top.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        entries << top.filePath(name);
    }
    // The marker is left out of the first pass, so a removal cut short still leaves a marked
    // folder that the next open recognizes and removes again.
    entries.removeAll(top.filePath(marker));
    TreeRemoval::removeAll(entries);
    QFile::remove(top.filePath(marker));
    // `rmdir` fails while anything remains. A folder already gone also counts as removed.
    return QDir().rmdir(folder) || !QFileInfo(folder).isDir();
}

// Process-wide, and guarded by `toldLock` because any thread may use these objects.
QMutex toldLock;
QSet<QString> told;

// Gives a one-element list the first time a path is seen in this run and an empty one after.
// Appending the result with `<<` therefore reports each folder once.
QStringList firstTime(const QString& leftover)
{
    QMutexLocker lock(&toldLock);
    if (told.contains(leftover)) {
        return {};
    }
    told.insert(leftover);
    return {leftover};
}

}  // namespace

EarlierLeftovers::Owner EarlierLeftovers::ownerOf(const QString& folder)
{
    // A shared lock on the existing owner marker: `Held` is read as the save having ended, and
    // `Busy` as it still running.
    const FileLock owner = FileLock::take(QDir(folder).filePath(OwnerFileName),
                                          FileLock::Open::Existing, FileLock::Kind::Shared);
    switch (owner.state()) {
        case FileLock::State::Held:
            return Owner::Ended;
        case FileLock::State::Busy:
            return Owner::Running;
        case FileLock::State::Unsupported: {
            const std::optional<ProcessMark> mark = ProcessMark::read(owner.file());
            // Without lock support, the process mark written in the marker decides. An unreadable
            // mark counts as running, so the folder is kept.
            return !mark || mark->mayStillRun() ? Owner::Running : Owner::Ended;
        }
        case FileLock::State::Missing:
        case FileLock::State::Failed:
            break;
    }
    return Owner::None;
}

QString EarlierLeftovers::workingPrefix(const QString& projectFileName)
{
    // The leading dot hides the folder; the constructor expects six letters or digits after this
    // prefix.
    return QLatin1Char('.') + ProjectSaveLock::stem(projectFileName) + QStringLiteral(".saving-");
}

EarlierLeftovers::EarlierLeftovers(const QString& project)
{
    const QFileInfo target(ProjectSaveLock::realProjectPath(project));
    m_project = target.absoluteFilePath();
    m_projectSwapToken = markerOf(m_project, SwapFileName);
    const QRegularExpression working = formOf(workingPrefix(target.fileName()), "[0-9A-Za-z]{6}");
    const QRegularExpression aside =
        formOf(QLatin1Char('.') + ProjectSaveLock::stem(target.fileName()) + ".old-", "[0-9]+");
    const QFileInfoList entries = QDir(target.absolutePath())
                                      .entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System |
                                                     QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (working.match(entry.fileName()).hasMatch()) {
            m_working << Folder{path, ownerOf(path), markerOf(path, SwapFileName),
                                markerOf(path, AsideFileName), holdsProject(path)};
            // A single running owner marks the whole project as being saved. That blocks bringing
            // copies back, renaming a copy into place and removing the set-aside marker.
            m_saving = m_saving || m_working.last().owner == Owner::Running;
        } else if (aside.match(entry.fileName()).hasMatch()) {
            m_aside << Folder{
                path, Owner::None, {}, markerOf(path, AsideFileName), holdsProject(path)};
        }
    }
}

int EarlierLeftovers::returnCopies(const QString& from) const
{
    // The list is read up to 16 MiB (16 << 20 = 16777216 bytes). Each line names a copy as
    // "folder/name".
    const std::optional<QByteArray> list =
        BoundedFile::read(QDir(from).filePath(MovedFileName), qint64(16) << 20);
    QSet<QString> moved;
    for (const QByteArray& line : list.value_or(QByteArray()).split('\n')) {
        moved.insert(QFile::decodeName(line));
    }
    int failure = 0;
    for (const QString& own : ProjectCopies::folders()) {
        const QDir source(QDir(from).filePath(own));
        const QDir target(QDir(m_project).filePath(own));
        for (const QString& name : source.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString copy = source.filePath(name);
            const QString place = target.filePath(name);
            // The project's own copy wins over what was put at its name.
            const bool listed = moved.contains(own + QLatin1Char('/') + name);
            // Copies that are not regular files are skipped. An unlisted copy comes back only
            // where nothing sits at its name; a listed one is renamed over whatever is there.
            if (!S_ISREG(typeAt(copy)) || (!listed && typeAt(place) != 0)) {
                continue;
            }
            if ((!QFileInfo(target.path()).isDir() &&
                 ::mkdir(encoded(target.path()).constData(), 0755) != 0) ||
                ::rename(encoded(copy).constData(), encoded(place).constData()) != 0) {
                // The loop goes on after a failure, so other copies still come back. The errno of
                // the last failure is what is returned.
                failure = errno;
                qWarning().noquote() << "cannot bring" << copy << "back into" << m_project;
            }
        }
    }
    return failure;
}

bool EarlierLeftovers::bringBack(QStringList* copies, QString* error)
{
    const QFileInfo target(m_project);
    // Copies are returned only into a real project folder and only while no save runs.
    if (target.isDir() && !target.isSymLink() && !m_saving) {
        for (const Folder& folder : std::as_const(m_working)) {
            const int failure = folder.owner == Owner::Ended ? returnCopies(folder.path) : 0;
            // Only a read-only, I/O or vanished-device error stops the open. Other failures were
            // logged, and the open goes on.
            if (failure == EROFS || failure == EIO || failure == ENODEV || failure == ENXIO) {
                *error = SaveRoom::diskFailure(m_project, failure) +
                         QStringLiteral(
                             " An earlier save kept copies of the project's files in "
                             "\"%1\"; they are put back once the disk can be "
                             "written.")
                             .arg(QDir::toNativeSeparators(folder.path));
                return false;
            }
        }
    }
    // Anything at the project's path, even a file, means nothing is renamed into place.
    if (typeAt(m_project) != 0) {
        return true;
    }
    // The newest complete copy: a new folder an ended save was swapping in,
    // else a previous folder it had set aside.
    QStringList complete, setAside, others;
    for (const Folder& folder : std::as_const(m_working)) {
        // A swap token in an ended save's working folder shows that the swap had begun, so that
        // folder held the complete new project.
        const bool whole = folder.owner == Owner::Ended && !folder.swapToken.isEmpty();
        (whole && folder.holdsProject ? complete : others) << folder.path;
    }
    for (const Folder& folder : std::as_const(m_aside)) {
        (!folder.asideToken.isEmpty() && folder.holdsProject ? setAside : others) << folder.path;
    }
    // Folders lacking a token or a project data file are named to the user only if they hold a
    // project.
    others.removeIf([](const QString& folder) { return !holdsProject(folder); });
    // A new folder being swapped in is preferred; set-aside previous folders are used only when
    // there is none.
    const bool swapping = !complete.isEmpty();
    const QString marker = swapping ? SwapFileName : AsideFileName;
    const QStringList& candidates = swapping ? complete : setAside;
    // The newest candidate is chosen by its marker's modification time. An empty list gives
    // `end()`, and then nothing is renamed.
    const auto newest = std::max_element(
        candidates.begin(), candidates.end(), [&](const QString& a, const QString& b) {
            return QFileInfo(QDir(a).filePath(marker)).lastModified() <
                   QFileInfo(QDir(b).filePath(marker)).lastModified();
        });
    if (!m_saving && newest != candidates.end() && QDir().rename(*newest, m_project)) {
        // Removing the markers and the moved list keeps the restored folder from being taken for a
        // leftover of another save.
        QFile::remove(QDir(m_project).filePath(swapping ? OwnerFileName : AsideFileName));
        QFile::remove(QDir(m_project).filePath(MovedFileName));
        qInfo().noquote() << "brought back" << *newest << "as" << m_project;
        const QString back = *newest;
        // Dropping the restored folder from both lists keeps a later `remove` from deleting the
        // project.
        m_working.removeIf([&](const Folder& one) { return one.path == back; });
        m_aside.removeIf([&](const Folder& one) { return one.path == back; });
        // A working folder brought back keeps its swap marker. `remove` then matches that token
        // against the set-aside folders.
        m_projectSwapToken = markerOf(m_project, SwapFileName);
        return true;
    }
    *copies = complete + setAside + others;
    return true;
}

QStringList EarlierLeftovers::remove()
{
    const bool inPlace = holdsProject(m_project);
    QStringList unremoved;
    QStringList replaced;
    for (const Folder& folder : m_working) {
        // A previous folder a swap exchanged with the project folder and was
        // cut before renaming it aside.
        if (!m_projectSwapToken.isEmpty() && folder.asideToken == m_projectSwapToken) {
            replaced << folder.path;
        } else if (folder.owner == Owner::Ended && (inPlace || !folder.holdsProject) &&
                   (!inPlace || returnCopies(folder.path) == 0) &&
                   !removeMarkedLast(folder.path, OwnerFileName)) {
            unremoved << firstTime(folder.path);
        }
    }
    for (const Folder& folder : m_aside) {
        if (!m_projectSwapToken.isEmpty() && folder.asideToken == m_projectSwapToken) {
            replaced << folder.path;
        } else if (!m_projectSwapToken.isEmpty()) {
            QDir().rmdir(folder.path);  // one whose removal was cut after its marker
        }
    }
    // The project's swap marker is removed only when every replaced folder went. Otherwise the
    // token stays, and the next open retries the removal.
    bool allGone = true;
    for (const QString& path : replaced) {
        if (!removeMarkedLast(path, AsideFileName)) {
            unremoved << firstTime(path);
            allGone = false;
        }
    }
    if (allGone && !m_projectSwapToken.isEmpty()) {
        QFile::remove(QDir(m_project).filePath(SwapFileName));
    }
    // A save cut before it set the project folder aside left its marker there.
    if (!m_saving) {
        QFile::remove(QDir(m_project).filePath(AsideFileName));
    }
    return unremoved;
}

void EarlierLeftovers::removeEndedSaves(const QString& project)
{
    // A new folder no swap marked was never the project's only copy.
    const EarlierLeftovers leftovers(project);
    for (const Folder& folder : leftovers.m_working) {
        // A missing swap token means the working folder never became the project's only copy.
        if (folder.owner == Owner::Ended && folder.swapToken.isEmpty()) {
            removeMarkedLast(folder.path, OwnerFileName);
        }
    }
}

QString EarlierLeftovers::describeCopies(const QStringList& copies)
{
    if (copies.isEmpty()) {
        return {};
    }
    return QStringLiteral(
               "\n\nAn earlier save that ended before its time kept copies of the project "
               "beside it; rename the one you want to the project's name to open it:\n") +
           copies.join(QLatin1Char('\n'));
}
