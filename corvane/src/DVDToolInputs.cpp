/*
 * Checks paths before the external DVD tools get them. It tests whether a stream, or a DVD
 * folder's contents, is a kind of file the tools can read. It also tests whether an output lies
 * inside the source it is made from. Kinds come from stat(), which follows links, and liesInside()
 * compares fully resolved paths, so links cannot hide nesting.
 */
#include "corvane/DVDToolInputs.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <optional>

namespace {

// What is at `path` once links are followed; nothing when nothing is.
std::optional<mode_t> kindAt(const QString& path)
{
    struct stat status {};
    // An empty path, a missing target and a dangling link all give nothing.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return status.st_mode;
}

QString kindName(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return QStringLiteral("a folder");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a named pipe");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("a device");
    }
    // Sockets and any other kinds fall through to here.
    return QStringLiteral("not a regular file");
}

// `path` made absolute with every link in it followed, also where its last
// parts do not exist yet.
QString resolved(const QString& path)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    // Example: take /tmp/link/new/dvd.iso, with /tmp/link pointing at /data and new missing. The
    // loop collects "new" and "dvd.iso", /tmp/link is canonicalized to /data, and the result is
    // /data/new/dvd.iso.
    while (!info.exists() && !info.isRoot() && info.fileName() != QString()) {
        missing.prepend(info.fileName());
        info = QFileInfo(info.absolutePath());
    }
    QString base = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    for (const QString& part : missing) {
        base = QDir(base).filePath(part);
    }
    return QDir::cleanPath(base);
}

}  // namespace

QString DVDToolInputs::streamProblem(const QString& path)
{
    const auto mode = kindAt(path);
    if (!mode) {
        return QStringLiteral("The stream %1 is missing.").arg(path);
    }
    // Named pipes are accepted here, while dvdFolderProblem accepts only regular files.
    if (!S_ISREG(*mode) && !S_ISFIFO(*mode)) {
        return QStringLiteral("The stream %1 is %2.").arg(path, kindName(*mode));
    }
    return {};
}

QString DVDToolInputs::dvdFolderProblem(const QString& folder)
{
    const auto mode = kindAt(folder);
    if (!mode || !S_ISDIR(*mode)) {
        return QStringLiteral("There is no DVD folder at %1.").arg(folder);
    }
    const QString videoTs = QDir(folder).filePath(QStringLiteral("VIDEO_TS"));
    const auto videoTsMode = kindAt(videoTs);
    const auto ifoMode = kindAt(QDir(videoTs).filePath(QStringLiteral("VIDEO_TS.IFO")));
    // VIDEO_TS.IFO only has to exist here; the loop below requires it, like every entry, to be a
    // regular file.
    if (!videoTsMode || !S_ISDIR(*videoTsMode) || !ifoMode) {
        return QStringLiteral("%1 is no DVD folder: it holds no VIDEO_TS/VIDEO_TS.IFO.")
            .arg(folder);
    }
    const QStringList names = QDir(videoTs).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString entry = QDir(videoTs).filePath(name);
        const auto entryMode = kindAt(entry);
        if (!entryMode) {
            return QStringLiteral("%1 in the DVD folder leads nowhere.").arg(entry);
        }
        if (!S_ISREG(*entryMode)) {
            return QStringLiteral("%1 in the DVD folder is %2.").arg(entry, kindName(*entryMode));
        }
    }
    return {};
}

bool DVDToolInputs::liesInside(const QString& path, const QString& folder)
{
    const QString inner = resolved(path);
    const QString outer = resolved(folder);
    // The added slash keeps /a/bc from counting as inside /a/b. A folder of / contains every path.
    return inner == outer || outer == QLatin1String("/") ||
           inner.startsWith(outer + QLatin1Char('/'));
}

QString DVDToolInputs::outputInsideProblem(const QString& path, const QString& source)
{
    if (liesInside(path, source)) {
        return QStringLiteral("%1 lies inside %2, which it is made from.").arg(path, source);
    }
    return {};
}
