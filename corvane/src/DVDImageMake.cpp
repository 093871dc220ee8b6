/*
 * Makes a DVD-Video ISO image from a DVD folder with mkisofs, and reports progress as the image's
 * size against the size of the folder's VIDEO_TS files. volume() stores the job as the step's
 * action. run() checks the name, the folder and the image path, then runs the tool while a
 * WriteBehind pushes the image to disk. The input and output paths are guarded by m_mutex, since
 * progress() reads the output while run() sets it.
 */
#include "corvane/DVDImageMake.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QtDebug>
#include <algorithm>

#include "corvane/DVDToolInputs.h"
#include "corvane/DVDToolLocator.h"
#include "platform/TreeRemoval.h"
#include "platform/WriteBehind.h"

QString DVDImageMake::inputPath() const
{
    QMutexLocker lock(&m_mutex);
    return m_inputPath;
}

void DVDImageMake::setInputPath(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    m_inputPath = path;
}

void DVDImageMake::volume(const QString& name, const QString& work)
{
    setAction([this, name, work]() { return run(name, work); });
}

double DVDImageMake::progress() const
{
    const qint64 written = fileSizeForFile(output());
    // A zero total is taken as 1, so an empty folder gives no division by zero.
    return double(written) / double(std::max<qint64>(m_totalSize, 1));
}

QString DVDImageMake::output() const
{
    QMutexLocker lock(&m_mutex);
    return m_output;
}

void DVDImageMake::setOutput(const QString& output)
{
    QMutexLocker lock(&m_mutex);
    m_output = output;
}

QString DVDImageMake::volumeNameProblem(const QString& name)
{
    // The limit counts UTF-8 bytes, not characters: "é" counts as 2.
    if (name.toUtf8().size() > MaximumVolumeNameBytes) {
        return QStringLiteral("The disc name \"%1\" is too long: a disc name has at most %2 bytes.")
            .arg(name)
            .arg(MaximumVolumeNameBytes);
    }
    return {};
}

QString DVDImageMake::volumeLabel(const QString& name)
{
    // A QChar is one UTF-16 unit, so every character outside the Basic Multilingual Plane, such as
    // an emoji, appears as two surrogates and is dropped. Invisible non-space characters and
    // variation selectors U+FE00 to U+FE0F are dropped too.
    const auto showsNothing = [](QChar c) {
        const bool variationSelector = c.unicode() >= 0xfe00 && c.unicode() <= 0xfe0f;
        return c.isSurrogate() || (!c.isPrint() && !c.isSpace()) || variationSelector;
    };
    // A name with nothing to drop is kept exactly, spaces included.
    if (std::none_of(name.begin(), name.end(), showsNothing)) {
        return name;
    }
    QString label;
    for (const QChar c : name) {
        if (!showsNothing(c)) {
            label += c;
        }
    }
    label = label.simplified();
    const bool readable = std::any_of(label.begin(), label.end(), [](QChar c) {
        return c.isLetterOrNumber() || c.isPunct() || c.isSymbol();
    });
    // Example: "Trip 🎉" loses its surrogates and then its trailing space, giving "Trip". "🎉" alone
    // leaves nothing readable and gives an empty label.
    return readable ? label : QString();
}

std::shared_ptr<DVDToolTask> DVDImageMake::taskCurrentArguments(const QString& tool,
                                                                const QString& folder,
                                                                const QStringList& arguments)
{
    auto task = std::make_shared<DVDToolTask>();
    task->setLaunchPath(DVDToolLocator::pathForTool(tool));
    task->setArguments(arguments);
    task->setCurrentDirectoryPath(folder);
    return task;
}

bool DVDImageMake::run(const QString& name, const QString& work)
{
    QString input = inputPath();
    if (input.isEmpty()) {
        // This is the folder DVDFSMake writes in the same work folder.
        input = work + QStringLiteral("/dvd.dvdmedia");
    }
    const QString image = QDir(work).filePath(QStringLiteral("dvd.iso"));
    // mkisofs would wait on a pipe in the folder, read a device without end,
    // or take in the image it is writing.
    QString problem = volumeNameProblem(name);
    if (problem.isEmpty()) {
        problem = DVDToolInputs::dvdFolderProblem(input);
    }
    if (problem.isEmpty()) {
        problem = DVDToolInputs::outputInsideProblem(image, input);
    }
    if (!problem.isEmpty()) {
        return refuse(problem);
    }
    // Only files lying directly in VIDEO_TS make up the total.
    m_totalSize = fileSizeForItem(input + QStringLiteral("/VIDEO_TS"));
    setOutput(image);

    // The tool runs in work, so the relative "dvd.iso" names the same file as image.
    const auto task =
        taskCurrentArguments(QStringLiteral("mkisofs"), work,
                             {QStringLiteral("-dvd-video"), QStringLiteral("-V"), volumeLabel(name),
                              QStringLiteral("-o"), QStringLiteral("dvd.iso"), input});
    // The image goes to the disk as mkisofs writes it, rather than into
    // gigabytes of memory first.
    WriteBehind behind(image);
    behind.start();
    bool succeeded = runTask(task) == DVDToolTask::Outcome::Succeeded && !isCancelled();
    if (succeeded && !behind.finish()) {
        qWarning("%s", qPrintable(behind.error()));
        succeeded = false;
    }
    // stop() runs on every path; finish() runs only after the tool succeeded.
    behind.stop();
    if (!succeeded) {
        // A half-made image may be gigabytes: its name goes at once, its
        // room a moment later.
        TreeRemoval::removeFiles({image});
    }
    return succeeded;
}
