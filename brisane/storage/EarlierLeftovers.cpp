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
#include "storage/ProcessMark.h"
#include "storage/ProjectCopies.h"
#include "storage/ProjectDocument.h"
#include "storage/ProjectSaveLock.h"
#include "storage/SaveRoom.h"

namespace {

using Leftovers = EarlierLeftovers;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

bool isThere(const QString& path)
{
    struct stat status {};
    return ::lstat(encoded(path).constData(), &status) == 0;
}

bool isRegularFile(const QString& path)
{
    struct stat status {};
    return ::lstat(encoded(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

bool holdsProject(const QString& folder)
{
    return QFileInfo(QDir(folder).filePath(ProjectDocument::DataFileName)).isFile();
}

// The token of the marker `name` of `folder`: one line of 32 hexadecimal
// digits in a regular file; empty otherwise.
QByteArray markerOf(const QString& folder, const QString& name)
{
    static const QRegularExpression token(QStringLiteral("\\A[0-9a-f]{32}\n\\z"));
    const QString path = QDir(folder).filePath(name);
    const QByteArray line =
        isRegularFile(path) ? BoundedFile::read(path, 64).value_or(QByteArray()) : QByteArray();
    return token.match(QString::fromLatin1(line)).hasMatch() ? line.trimmed() : QByteArray();
}

enum class Owner { None, Running, Ended };

// Whether the save that wrote the owner marker of `folder` still runs.
Owner ownerOf(const QString& folder)
{
    const FileLock owner = FileLock::take(QDir(folder).filePath(Leftovers::OwnerFileName),
                                          FileLock::Open::Existing, FileLock::Kind::Shared);
    switch (owner.state()) {
        case FileLock::State::Held:
            return Owner::Ended;
        case FileLock::State::Busy:
            return Owner::Running;
        case FileLock::State::Unsupported: {
            const std::optional<ProcessMark> mark = ProcessMark::read(owner.file());
            return !mark || mark->mayStillRun() ? Owner::Running : Owner::Ended;
        }
        case FileLock::State::Missing:
        case FileLock::State::Failed:
            break;
    }
    return Owner::None;
}

// The names `prefix` followed by what `rest` matches.
QRegularExpression formOf(const QString& prefix, const QString& rest)
{
    return QRegularExpression(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(prefix) + rest));
}

// Removes `folder`, the marker `marker` last; true when nothing is left.
bool removeMarkedLast(const QString& folder, const QString& marker)
{
    const QDir top(folder);
    for (const QFileInfo& entry :
         top.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == marker) {
            continue;
        }
        if (entry.isDir() && !entry.isSymLink()) {
            QDir(entry.filePath()).removeRecursively();
        } else {
            QFile::remove(entry.filePath());
        }
    }
    QFile::remove(top.filePath(marker));
    return QDir().rmdir(folder) || !QFileInfo(folder).isDir();
}

QMutex toldLock;
QSet<QString> told;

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

struct EarlierLeftovers::Sighted {
    struct Folder {
        QString path;
        Owner owner = Owner::None;
        QByteArray swapToken;
        QByteArray asideToken;
        bool holdsProject = false;
    };
    QString project;
    QByteArray projectSwapToken;
    bool saving = false;
    QList<Folder> working;
    QList<Folder> aside;

    // The copies the ended save at `working` moved out of the project: back
    // into it; the errno of one that could not be, else 0.
    int returnCopies(const QString& working) const;
};

QString EarlierLeftovers::workingPrefix(const QString& projectFileName)
{
    return QLatin1Char('.') + ProjectSaveLock::stem(projectFileName) + QStringLiteral(".saving-");
}

EarlierLeftovers::EarlierLeftovers(const QString& project) : m_sighted(std::make_unique<Sighted>())
{
    const QFileInfo target(ProjectSaveLock::realProjectPath(project));
    Sighted& s = *m_sighted;
    s.project = target.absoluteFilePath();
    s.projectSwapToken = markerOf(s.project, SwapFileName);
    const QRegularExpression working = formOf(workingPrefix(target.fileName()), "[0-9A-Za-z]{6}");
    const QRegularExpression aside =
        formOf(QLatin1Char('.') + ProjectSaveLock::stem(target.fileName()) + ".old-", "[0-9]+");
    const QFileInfoList entries = QDir(target.absolutePath())
                                      .entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System |
                                                     QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (working.match(entry.fileName()).hasMatch()) {
            s.working << Sighted::Folder{path, ownerOf(path), markerOf(path, SwapFileName),
                                         markerOf(path, AsideFileName), holdsProject(path)};
            s.saving = s.saving || s.working.last().owner == Owner::Running;
        } else if (aside.match(entry.fileName()).hasMatch()) {
            s.aside << Sighted::Folder{
                path, Owner::None, {}, markerOf(path, AsideFileName), holdsProject(path)};
        }
    }
}

EarlierLeftovers::~EarlierLeftovers() = default;

int EarlierLeftovers::Sighted::returnCopies(const QString& from) const
{
    const std::optional<QByteArray> list =
        BoundedFile::read(QDir(from).filePath(MovedFileName), qint64(16) << 20);
    QSet<QString> moved;
    for (const QByteArray& line : list.value_or(QByteArray()).split('\n')) {
        moved.insert(QFile::decodeName(line));
    }
    int failure = 0;
    for (const QString& own : ProjectCopies::folders()) {
        const QDir source(QDir(from).filePath(own));
        const QDir target(QDir(project).filePath(own));
        for (const QString& name : source.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString copy = source.filePath(name);
            const QString place = target.filePath(name);
            // The project's own copy wins over what was put at its name.
            const bool listed = moved.contains(own + QLatin1Char('/') + name);
            if (!isRegularFile(copy) || (!listed && isThere(place))) {
                continue;
            }
            if ((!QFileInfo(target.path()).isDir() &&
                 ::mkdir(encoded(target.path()).constData(), 0755) != 0) ||
                ::rename(encoded(copy).constData(), encoded(place).constData()) != 0) {
                failure = errno;
                qWarning().noquote() << "cannot bring" << copy << "back into" << project;
            }
        }
    }
    return failure;
}

bool EarlierLeftovers::bringBack(QStringList* copies, QString* error)
{
    Sighted& s = *m_sighted;
    const QFileInfo target(s.project);
    if (target.isDir() && !target.isSymLink() && !s.saving) {
        for (const Sighted::Folder& folder : std::as_const(s.working)) {
            const int failure = folder.owner == Owner::Ended ? s.returnCopies(folder.path) : 0;
            if (failure == EROFS || failure == EIO || failure == ENODEV || failure == ENXIO) {
                *error = SaveRoom::diskFailure(s.project, failure) +
                         QStringLiteral(
                             " An earlier save kept copies of the project's files in "
                             "\"%1\"; they are put back once the disk can be "
                             "written.")
                             .arg(QDir::toNativeSeparators(folder.path));
                return false;
            }
        }
    }
    if (isThere(s.project)) {
        return true;
    }
    // The newest complete copy: a new folder an ended save was swapping in,
    // else a previous folder it had set aside.
    QStringList complete, setAside, others;
    for (const Sighted::Folder& folder : std::as_const(s.working)) {
        const bool whole = folder.owner == Owner::Ended && !folder.swapToken.isEmpty();
        (whole && folder.holdsProject ? complete : others) << folder.path;
    }
    for (const Sighted::Folder& folder : std::as_const(s.aside)) {
        (!folder.asideToken.isEmpty() && folder.holdsProject ? setAside : others) << folder.path;
    }
    others.removeIf([](const QString& folder) { return !holdsProject(folder); });
    const bool swapping = !complete.isEmpty();
    const QString marker = swapping ? SwapFileName : AsideFileName;
    const QStringList& candidates = swapping ? complete : setAside;
    const auto newest = std::max_element(
        candidates.begin(), candidates.end(), [&](const QString& a, const QString& b) {
            return QFileInfo(QDir(a).filePath(marker)).lastModified() <
                   QFileInfo(QDir(b).filePath(marker)).lastModified();
        });
    if (!s.saving && newest != candidates.end() && QDir().rename(*newest, s.project)) {
        QFile::remove(QDir(s.project).filePath(swapping ? OwnerFileName : AsideFileName));
        QFile::remove(QDir(s.project).filePath(MovedFileName));
        qInfo().noquote() << "brought back" << *newest << "as" << s.project;
        const QString back = *newest;
        s.working.removeIf([&](const Sighted::Folder& one) { return one.path == back; });
        s.aside.removeIf([&](const Sighted::Folder& one) { return one.path == back; });
        s.projectSwapToken = markerOf(s.project, SwapFileName);
        return true;
    }
    *copies = complete + setAside + others;
    return true;
}

QStringList EarlierLeftovers::remove()
{
    const Sighted& s = *m_sighted;
    const bool inPlace = holdsProject(s.project);
    QStringList unremoved;
    QStringList replaced;
    for (const Sighted::Folder& folder : s.working) {
        // A previous folder a swap exchanged with the project folder and was
        // cut before renaming it aside.
        if (!s.projectSwapToken.isEmpty() && folder.asideToken == s.projectSwapToken) {
            replaced << folder.path;
        } else if (folder.owner == Owner::Ended && (inPlace || !folder.holdsProject) &&
                   (!inPlace || s.returnCopies(folder.path) == 0) &&
                   !removeMarkedLast(folder.path, OwnerFileName)) {
            unremoved << firstTime(folder.path);
        }
    }
    for (const Sighted::Folder& folder : s.aside) {
        if (!s.projectSwapToken.isEmpty() && folder.asideToken == s.projectSwapToken) {
            replaced << folder.path;
        } else if (!s.projectSwapToken.isEmpty()) {
            QDir().rmdir(folder.path);  // one whose removal was cut after its marker
        }
    }
    bool allGone = true;
    for (const QString& path : replaced) {
        if (!removeMarkedLast(path, AsideFileName)) {
            unremoved << firstTime(path);
            allGone = false;
        }
    }
    if (allGone && !s.projectSwapToken.isEmpty()) {
        QFile::remove(QDir(s.project).filePath(SwapFileName));
    }
    // A save cut before it set the project folder aside left its marker there.
    if (!s.saving) {
        QFile::remove(QDir(s.project).filePath(AsideFileName));
    }
    return unremoved;
}

void EarlierLeftovers::removeEndedSaves(const QString& project)
{
    // A new folder no swap marked was never the project's only copy.
    const EarlierLeftovers leftovers(project);
    for (const Sighted::Folder& folder : leftovers.m_sighted->working) {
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
