/*
 * Implements a project's source file record. sourceWithPath splits an imported path into a display
 * name and a saved name built from a hash of the path; copyPath joins that saved name under the
 * project's dvd-file folder, and both save methods and loadSourceAtPath go through it.
 * saveSourceAtPath and saveContentAtPath write the copy there, and loadSourceAtPath points path()
 * at it. After decoding, only name and savedFileName are set, so path() stays empty until
 * loadSourceAtPath runs.
 */
#include "model/DVDFileSource.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "common/CommonFunction.h"
#include "media/SlideshowFiles.h"
#include "platform/ClassRegistry.h"

BRISANE_REGISTER_CLASS(DVDFileSource)

namespace {

// The copy no longer shows the source: the source was changed after the copy
// was made (a newer time, or the same time and another size). A hard link
// shares both with its source and is never stale; an older source (such as a
// previous copy of the same path) never replaces a newer copy.
bool isStale(const QFileInfo& source, const QFileInfo& copy)
{
    // Example: a source changed at 10:05 and a copy from 10:00 is stale. Equal times with sizes
    // 100 and 120 are stale too. A source older than the copy never is.
    const QDateTime sourceTime = source.lastModified();
    const QDateTime copyTime = copy.lastModified();
    return sourceTime > copyTime || (sourceTime == copyTime && source.size() != copy.size());
}

}  // namespace

std::shared_ptr<DVDFileSource> DVDFileSource::sourceWithPath(const QString& path)
{
    auto source = std::make_shared<DVDFileSource>();
    const QString fileName = QFileInfo(path).fileName();
    // The last dot splits the name: "a.tar.gz" gives name "a.tar" and extension "gz", and
    // ".bashrc" gives an empty name and extension "bashrc".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    source->m_filePath = path;
    source->m_name = dot < 0 ? fileName : fileName.left(dot);
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    // With no dot the extension is empty, so the saved name ends in a bare dot ("<hash>.").
    // userFileName then finds no suffix and answers the name alone.
    source->m_savedFileName = shaString(path) + QLatin1Char('.') + extension;
    return source;
}

QString DVDFileSource::userFileName() const
{
    const QString extension = QFileInfo(m_savedFileName).suffix();
    return extension.isEmpty() ? m_name : m_name + QLatin1Char('.') + extension;
}

QString DVDFileSource::copyPath(const QString& projectFolder) const
{
    // The saved name can come from a decoded archive. Any name isPlainFileName rejects yields an
    // empty path, and every caller treats an empty path as failure.
    if (!SlideshowFiles::isPlainFileName(m_savedFileName)) {
        qWarning().noquote() << "not a file name of a project copy:" << m_savedFileName;
        return {};
    }
    return projectFolder + QLatin1Char('/') + FolderName + QLatin1Char('/') + m_savedFileName;
}

bool DVDFileSource::saveSourceAtPath(const QString& projectFolder) const
{
    const QString target = copyPath(projectFolder);
    if (target.isEmpty()) {
        return false;
    }
    const QFileInfo source(m_filePath);
    if (m_filePath.isEmpty() || !source.isFile()) {
        qWarning().noquote() << "source file missing, no copy made:" << m_filePath;
        // With the imported file gone, the save still succeeds if an earlier copy is in place.
        return QFileInfo(target).isFile();
    }
    const QFileInfo copy(target);
    // Once loadSourceAtPath has run, the source path is the copy itself. The canonical-path test
    // keeps remove() from deleting the only file.
    if (copy.exists() && source.canonicalFilePath() != copy.canonicalFilePath() &&
        isStale(source, copy)) {
        QFile::remove(target);  // the imported file changed since the copy was made
    }
    return SlideshowFiles::linkOrCopy(m_filePath, target);
}

bool DVDFileSource::saveContentAtPath(const QString& projectFolder, const QByteArray& content) const
{
    const QString target = copyPath(projectFolder);
    if (target.isEmpty() || !QDir().mkpath(QFileInfo(target).absolutePath())) {
        return false;
    }
    QSaveFile copy(target);
    // The && chain stops at the first failure. A short write skips commit(), and an uncommitted
    // QSaveFile leaves any existing copy untouched.
    return copy.open(QIODevice::WriteOnly) && copy.write(content) == content.size() &&
           copy.commit();
}

void DVDFileSource::loadSourceAtPath(const QString& projectFolder)
{
    m_filePath = copyPath(projectFolder);
}

QString DVDFileSource::shaString(const QString& text)
{
    // An empty path still hashes to a usable saved name, because it is replaced by five spaces
    // first.
    return CommonFunction::shaString(text.isEmpty() ? QStringLiteral("     ") : text);
}

QStringList DVDFileSource::allCoderKeys() const
{
    // file_path is in the property table but not listed here, because the path is rebuilt by
    // loadSourceAtPath.
    return {"name", "savedFileName"};
}

const PropertyTable& DVDFileSource::properties()
{
    using F = DVDFileSource;
    static const PropertyTable table =
        PropertyTable(CodingBase::properties())
            .add("file_path", &F::file_path, &F::setFile_path)
            .add("name", &F::name, &F::setName)
            .add("savedFileName", &F::savedFileName, &F::setSavedFileName);
    return table;
}
