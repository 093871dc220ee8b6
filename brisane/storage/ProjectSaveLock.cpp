/*
 * Names and takes the lock that lets only one save of a project run at a time. lockPathFor follows
 * links to the real project, then builds ".<stem>.save-lock" beside it; stem keeps a short name
 * whole and shortens a long one with part of its hash. take tries ProcessMark::tryLock again and
 * again: a held lock makes it wait and poll, an abandoned one is cleared and tried again, and
 * anything else in the way ends in a lock carrying failure(). takeIfFree is take with a wait that
 * cancels at once.
 */
#include "storage/ProjectSaveLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "storage/ProcessMark.h"
#include "storage/SaveRoom.h"

namespace {

// How often a waiting save looks at the lock again.
constexpr std::chrono::milliseconds LookAgain(100);
// Rounds of taking away a lock nobody holds before giving up: another copy
// may be making or taking one over at the same moment.
constexpr int Rounds = 16;

// `bytes` cut to at most `limit` bytes without splitting a UTF-8 character.
QByteArray cutOnCharacter(const QByteArray& bytes, qsizetype limit)
{
    // A UTF-8 continuation byte has the form 10xxxxxx. If the cut would land on one, the loop
    // backs up to the start of that character. Example: "abcdé" is 6 bytes, because é is 2 bytes
    // at indexes 4 and 5. With limit 5, bytes[5] is a continuation byte, so end drops to 4 and the
    // result is "abcd".
    qsizetype end = std::min(limit, bytes.size());
    while (end > 0 && end < bytes.size() && (static_cast<uchar>(bytes[end]) & 0xC0) == 0x80) {
        --end;
    }
    return bytes.left(end);
}

}  // namespace

QString ProjectSaveLock::stem(const QString& projectFileName)
{
    const QByteArray whole = QFile::encodeName(projectFileName);
    // With MaximumStemBytes at 239, a long name keeps at most 230 bytes, then '~' and 8 hex
    // digits. The hash is of the whole name, so long names that share their first 230 bytes
    // usually still get different stems.
    if (whole.size() <= MaximumStemBytes) {
        return projectFileName;
    }
    const QByteArray digest =
        QCryptographicHash::hash(whole, QCryptographicHash::Sha256).toHex().left(8);
    const QByteArray kept = cutOnCharacter(whole, MaximumStemBytes - digest.size() - 1);
    return QFile::decodeName(kept + '~' + digest);
}

QString ProjectSaveLock::lockPathFor(const QString& project)
{
    const QFileInfo target(realProjectPath(project));
    return QDir(target.absolutePath())
        .filePath(QLatin1Char('.') + stem(target.fileName()) + QStringLiteral(".save-lock"));
}

QString ProjectSaveLock::realProjectPath(const QString& destination)
{
    QFileInfo info(QDir::cleanPath(destination));
    // A loop of links ends somewhere: the last link reached is written over.
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops) {
        info = QFileInfo(info.symLinkTarget());
    }
    return QDir::cleanPath(info.absoluteFilePath());
}

std::unique_ptr<ProjectSaveLock> ProjectSaveLock::take(const QString& project, const Wait& wait)
{
    const QString path = lockPathFor(project);
    const auto failed = [](const QString& failure) {
        return std::unique_ptr<ProjectSaveLock>(new ProjectSaveLock(FileLock(), failure));
    };
    bool waiting = false;
    // Only Cleared rounds count, so waiting on a held lock has no bound of its own; at most Rounds
    // + 1 clears are made before giving up.
    for (int cleared = 0; cleared <= Rounds;) {
        ProcessMark::Tried tried = ProcessMark::tryLock(path, {.keepForeign = true});
        switch (tried.found) {
            case ProcessMark::Found::Taken:
                return std::unique_ptr<ProjectSaveLock>(
                    new ProjectSaveLock(std::move(tried.lock), {}));
            case ProcessMark::Found::Held:
                // std::exchange lets `began` fire only on the first Held round.
                if (!std::exchange(waiting, true) && wait.began) {
                    wait.began();
                }
                // Checked each round before the sleep, so a cancel is seen within about LookAgain.
                if (wait.cancelled && wait.cancelled()) {
                    return nullptr;
                }
                std::this_thread::sleep_for(LookAgain);
                break;
            case ProcessMark::Found::Cleared:
                ++cleared;
                break;
            case ProcessMark::Found::NotAFile:
            case ProcessMark::Found::Foreign:
                return failed(QStringLiteral("\"%1\" is in the way of the save lock: move it "
                                             "away and save again.")
                                  .arg(QDir::toNativeSeparators(path)));
            case ProcessMark::Found::Failed:
                return failed(SaveRoom::diskFailure(QFileInfo(path).absolutePath(), tried.error));
        }
    }
    return failed(QStringLiteral("\"%1\" is made anew again and again by another program.")
                      .arg(QDir::toNativeSeparators(path)));
}

std::unique_ptr<ProjectSaveLock> ProjectSaveLock::takeIfFree(const QString& project)
{
    Wait once;
    // The first Held round returns null; `began` is unset, so nothing is told.
    once.cancelled = [] { return true; };
    std::unique_ptr<ProjectSaveLock> lock = take(project, once);
    // A failed lock becomes null too, so callers get either a held lock or nothing.
    return lock && lock->failure().isEmpty() ? std::move(lock) : nullptr;
}

ProjectSaveLock::~ProjectSaveLock()
{
    m_lock.remove();
}
