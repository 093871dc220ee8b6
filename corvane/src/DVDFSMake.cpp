/*
 * Authors a DVD folder from a disc description by running dvdauthor in the work folder, and
 * reports progress from the bytes written and from the tool's stderr. dvd() only stores the job as
 * the step's action. run() checks every stream the description names, writes author.xml and runs
 * the tool through runTask. It then reshapes the menus when needed and cleans up. progress() may
 * be read while run() works, so the output path sits behind m_outputMutex and the fixing share is
 * loaded atomically.
 */
#include "corvane/DVDFSMake.h"

#include <QDir>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtDebug>
#include <algorithm>

#include "corvane/DVDLibrary.h"
#include "corvane/DVDToolInputs.h"
#include "corvane/DVDWideMenuButtons.h"
#include "platform/TreeRemoval.h"

namespace {

const QString authorFile = QStringLiteral("author.xml");
const QString dvdFolder = QStringLiteral("dvd.dvdmedia");

bool writeAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        qWarning("Cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

}  // namespace

void DVDFSMake::dvd(const std::shared_ptr<const DVDLibrary>& dvd, const QString& work)
{
    // A null library makes the action fail without running anything. The captured shared pointer
    // keeps the library alive until the step runs.
    setAction([this, dvd, work]() { return dvd && run(*dvd, work); });
}

double DVDFSMake::progress() const
{
    const qint64 written = fileSizeForItem(output());
    // Only files lying directly in the output folder count. The divisor is at least 1, so a zero
    // total gives no division by zero, and the ratio is capped at 1.
    const double vobs = std::min(1.0, double(written) / double(std::max<qint64>(m_totalSize, 1)));
    // The written bytes fill the first 1 - FixingShare of the bar, and the VOBU fixing pass fills
    // the rest.
    return vobs * (1.0 - FixingShare) + m_fixed.load() * FixingShare;
}

std::optional<double> DVDFSMake::fixedShareOfLine(const QByteArray& line)
{
    // "STAT: fixing VOBU at 16MB (33/34, 94%)", then "STAT: fixed 34 VOBUs".
    static const QRegularExpression fixing(
        QStringLiteral("^STAT: fixing VOBU .*\\((\\d+)/(\\d+),"));
    static const QRegularExpression fixed(QStringLiteral("^STAT: fixed \\d+ VOBUs"));
    const QString text = QString::fromLatin1(line);
    if (fixed.match(text).hasMatch()) {
        return 1.0;
    }
    const QRegularExpressionMatch match = fixing.match(text);
    // Example: "(33/34," gives 33 / 34, about 0.97. A line that matches neither pattern, or a
    // total of 0, yields nothing, so the caller keeps its last share.
    const double total = match.hasMatch() ? match.captured(2).toDouble() : 0.0;
    if (total <= 0.0) {
        return std::nullopt;
    }
    return std::clamp(match.captured(1).toDouble() / total, 0.0, 1.0);
}

QString DVDFSMake::output() const
{
    QMutexLocker lock(&m_outputMutex);
    return m_output;
}

void DVDFSMake::setOutput(const QString& output)
{
    QMutexLocker lock(&m_outputMutex);
    m_output = output;
}

bool DVDFSMake::run(const DVDLibrary& dvd, const QString& work)
{
    const QDir folder(work);
    if (dvd.titles().isEmpty()) {
        return refuse(QStringLiteral("The disc has no titles to author."));
    }
    // dvdauthor reads each stream the description names from the work folder.
    const QString content = dvd.authorContent();
    static const QRegularExpression vob(QStringLiteral("<vob file=\"([^\"]+)\""));
    for (auto match = vob.globalMatch(content); match.hasNext();) {
        const QString problem =
            DVDToolInputs::streamProblem(folder.filePath(match.next().captured(1)));
        if (!problem.isEmpty()) {
            return refuse(problem);
        }
    }
    // progress() divides by the larger of m_expectedBytes and the files lying directly in the work
    // folder.
    m_totalSize = std::max(fileSizeForItem(work), m_expectedBytes.load());
    // This is dvd.dvdmedia/VIDEO_TS under the work folder, so progress() watches the tool's output
    // grow.
    setOutput(work + QStringLiteral("/%1/VIDEO_TS").arg(dvdFolder));

    bool succeeded = false;
    if (writeAtomically(folder.filePath(authorFile), content.toUtf8())) {
        const auto task = dvd.taskCurrentArguments(
            QStringLiteral("dvdauthor"), work,
            {QStringLiteral("-x"), authorFile, QStringLiteral("-o"), dvdFolder});
        if (task) {
            task->setStandardErrorWatcher([this](const QByteArray& line) {
                if (const std::optional<double> share = fixedShareOfLine(line)) {
                    // The watcher is called on the thread running the tool while progress() reads
                    // m_fixed. Taking the maximum keeps the share from going back.
                    m_fixed = std::max(m_fixed.load(), *share);
                }
            });
        }
        succeeded = task && runTask(task) == DVDToolTask::Outcome::Succeeded;
    }
    if (succeeded && !isCancelled() && DVDWideMenuButtons::authorsMenusNarrow(dvd)) {
        const QString problem =
            DVDWideMenuButtons::markMenusWide(folder.filePath(dvdFolder + "/VIDEO_TS"));
        if (!problem.isEmpty()) {
            qWarning("Cannot give the menus their 16:9 shape: %s", qPrintable(problem));
            succeeded = false;
        }
    }

    // author.xml goes whatever the outcome. A cancel that lands after the tool succeeded still
    // counts as failure. A failed dvd.dvdmedia is removed, and DVDImageMake reads
    // work/dvd.dvdmedia by default.
    QFile::remove(folder.filePath(authorFile));
    succeeded = succeeded && !isCancelled();
    if (!succeeded) {
        TreeRemoval::removeRecursively(folder.filePath(dvdFolder));
    }
    return succeeded;
}
