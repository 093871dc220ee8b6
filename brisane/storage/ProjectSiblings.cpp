/*
 * Lists the project folder's parent once and sorts its real subfolders by name form into working
 * folders and set-aside folders, reading for each its owner, its markers and whether it holds a
 * "project.data". of() resolves the project to its real path, classifies the project folder itself
 * through classifyProject, then walks the entries. broughtBack drops a renamed sibling from both
 * lists and reads the project folder again, so a caller keeps one classification in step with its
 * own renames.
 */
#include "storage/ProjectSiblings.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "storage/ProjectDocument.h"

namespace {

bool isAsciiAlphanumeric(QChar c)
{
    return c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The name of a working folder of the project: the prefix and six letters
// or digits (as mkdtemp makes them).
bool isWorkingName(const QString& name, const QString& prefix)
{
    // Exactly the prefix and six characters: for a prefix P, P+"a1B2c3" passes, while P+"a1B2c"
    // fails on size and P+"a1B2c_" fails on the underscore.
    if (!name.startsWith(prefix) || name.size() != prefix.size() + 6) {
        return false;
    }
    const QStringView rest = QStringView(name).mid(prefix.size());
    return std::all_of(rest.begin(), rest.end(), isAsciiAlphanumeric);
}

// The name of a previous folder set aside: the prefix and a number.
bool isAsideName(const QString& name, const QString& prefix)
{
    // The prefix alone is no aside name; any count of digits after it is, such as P+"0" or P+"12".
    if (!name.startsWith(prefix) || name.size() == prefix.size()) {
        return false;
    }
    const QStringView rest = QStringView(name).mid(prefix.size());
    return std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit(); });
}

bool holdsProject(const QString& folder)
{
    // A folder holds a project only when its "project.data" is a file; a folder of that name does
    // not count.
    return QFileInfo(QDir(folder).filePath(ProjectDocument::DataFileName)).isFile();
}

}  // namespace

ProjectSiblings ProjectSiblings::of(const QString& project)
{
    // Working from the real path looks for siblings beside the folder a link leads to, not beside
    // the link.
    const QFileInfo target(SaveWorkFolder::realProjectPath(project));
    const QString name = target.fileName();
    const QDir parent(target.absolutePath());
    const QString working = SaveWorkFolder::workingPrefix(name);
    const QString aside = SaveWorkFolder::asidePrefix(name);
    ProjectSiblings siblings;
    siblings.m_project = target.absoluteFilePath();
    siblings.classifyProject();
    const QFileInfoList entries =
        parent.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Links are skipped, so a link named like a save's folder is never classified as one.
        if (!entry.isDir() || entry.isSymLink()) {
            continue;
        }
        const QString path = entry.absoluteFilePath();
        if (isWorkingName(entry.fileName(), working)) {
            const Working folder{path, SaveWorkFolder::ownerOf(path),
                                 SaveWorkFolder::markerOf(path, SaveWorkFolder::SwapFileName),
                                 SaveWorkFolder::markerOf(path, SaveWorkFolder::AsideFileName),
                                 holdsProject(path)};
            // Latches: one working folder with a Running owner is enough to mark the project as
            // being saved.
            siblings.m_saving = siblings.m_saving || folder.owner == SaveWorkFolder::Owner::Running;
            siblings.m_working << folder;
        } else if (isAsideName(entry.fileName(), aside)) {
            siblings.m_aside << Aside{path,
                                      SaveWorkFolder::markerOf(path, SaveWorkFolder::AsideFileName),
                                      holdsProject(path)};
        }
    }
    return siblings;
}

void ProjectSiblings::classifyProject()
{
    const QFileInfo target(m_project);
    m_projectThere = target.exists() || target.isSymLink();
    m_projectInPlace = holdsProject(m_project);
    m_projectSwapToken = SaveWorkFolder::markerOf(m_project, SaveWorkFolder::SwapFileName);
}

void ProjectSiblings::broughtBack(const QString& folder)
{
    // The caller names the folder by path only, so it is dropped from both lists; the project is
    // read again because its name now holds that folder.
    m_working.removeIf([&](const Working& one) { return one.path == folder; });
    m_aside.removeIf([&](const Aside& one) { return one.path == folder; });
    classifyProject();
}
