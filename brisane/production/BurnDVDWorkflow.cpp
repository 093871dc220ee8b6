/*
 * Drives the three production steps of a DVD, one at a time. The first make renders the titles and
 * streams them into dvdauthor inside a fresh work folder, then moves the DVD folder to the
 * requested name. The second make images a DVD folder with mkisofs, and burn writes an image
 * through an IDiscBurner, offering a retry when it fails. Each step resets progress with beginStep
 * and endStep and runs its long task through runTask, which publishes the task and its weight
 * under m_mutex so that progress and cancel can see it from other threads. cancel marks the
 * workflow, cancels the running task, starts removing a DVD folder marked for removal and wakes
 * any pause waiting on m_changes.
 */
#include "production/BurnDVDWorkflow.h"

#include <sys/stat.h>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "common/FileManagerExtention.h"
#include "common/MainThread.h"
#include "corvane/DVDFSMake.h"
#include "corvane/DVDImageMake.h"
#include "corvane/DVDLibrary.h"
#include "corvane/DVDMenuPage.h"
#include "corvane/DVDTitleVideo.h"
#include "corvane/DVDToolInputs.h"
#include "model/DiscLimitCheck.h"
#include "model/ProjectSourceCheck.h"
#include "platform/TreeRemoval.h"
#include "platform/WorkerThreads.h"
#include "production/DVDTitleCount.h"
#include "production/IDiscBurner.h"
#include "production/MakeDVDVideo.h"
#include "production/ProductionFiles.h"
#include "production/ProductionStepAdapter.h"
#include "production/StreamedAuthoring.h"

namespace {

// Milliseconds from 1970 to the reference date, 1 January 2001.
constexpr qint64 referenceDateOffsetMs = 978307200000;
// Weights within a step (of BurnDVDWorkflow::totalLength()).
constexpr double renderWeight = 90.0;
// Rendering and authoring share one step: 90 + 10 makes 100, the same as the image step or the
// burn step alone.
constexpr double authorWeight = 10.0;
constexpr double imageWeight = 100.0;
constexpr double burnWeight = 100.0;
// The most a step's progress shows.
constexpr double progressCap = 0.98;

void log(const QString& line)
{
    qInfo().noquote() << line;
}

QString listText(const QStringList& names)
{
    return QStringLiteral("(%1)").arg(names.join(QStringLiteral(", ")));
}

QString errorText(const QString& error)
{
    // An empty error is logged as (null), so the field stays visible in the log line.
    return error.isEmpty() ? QStringLiteral("(null)") : error;
}

// Anything at the path, a dangling link too.
bool existsAt(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo::exists follows links, so a link to nothing is counted only through isSymLink.
    return info.exists() || info.isSymLink();
}

QString dvdFolderName()
{
    return QStringLiteral("/dvd.dvdmedia");
}

QString imageName()
{
    return QStringLiteral("/dvd.iso");
}

IProductionInteraction::Message alertWith(const QString& message, const QString& informative)
{
    return {message, informative};
}

double megabytes(qint64 bytes)
{
    return static_cast<double>(bytes) / 1024.0 / 1024.0;
}

// A step that failed where less is free than it needs (its partial files
// already removed) ran out of room, whatever part of it met the full disk
// first: it says so, for the user to make room.
ProductionResult sayWhenDiskIsFull(const ProductionResult& made, const QStringList& places,
                                   qint64 needed)
{
    for (const QString& place : places) {
        // Free space is read only for a failed result; otherwise -1 lets the result through
        // unchanged.
        const qint64 free = made.isFailed() ? ProductionFiles::freeBytesAt(place) : -1;
        if (free >= 0 && free < needed) {
            log(QStringLiteral("too little room in %1: %2").arg(place, made.reason()));
            // Needed megabytes round up and free ones round down, so 4.2 MB needed with 3.9 MB
            // free reads as 5 and 3; the place named is the folder that holds the path.
            return ProductionResult::failed(
                QStringLiteral("The disk is full: making the DVD needs about %1 MB in %2, and "
                               "only %3 MB is free there. Make room and start again.")
                    .arg(std::ceil(megabytes(needed)))
                    .arg(QFileInfo(place).absolutePath())
                    .arg(std::floor(megabytes(free))));
        }
    }
    return made;
}

}  // namespace

BurnDVDWorkflow::BurnDVDWorkflow() = default;
BurnDVDWorkflow::~BurnDVDWorkflow()
{
    // Waits for a DVD folder removal started by cancel; destroying a joinable std::thread would
    // terminate the program.
    if (m_mediaRemoval.joinable()) {
        m_mediaRemoval.join();
    }
}

// --- State ---

void BurnDVDWorkflow::cancel()
{
    // The task is taken under the lock but cancelled after the lock is released, so the task's own
    // cancel never runs while m_mutex is held.
    std::shared_ptr<IProductionStep> running;
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        running = m_task;
        // Runs under the same lock that removeImageWork uses to move the thread out and clear the
        // path, so the two never both start a removal.
        startMediaRemoval();
    }
    if (running) {
        running->cancel();
    }
    // Wakes pauses waiting on m_changes, so the burn loops and the retry question re-test their
    // conditions now rather than at their next interval.
    m_changes->wake();
}

void BurnDVDWorkflow::startMediaRemoval()
{
    // One removal thread at most: a second cancel, or a cancel with no DVD folder marked for
    // removal, starts nothing.
    if (m_mediaToRemove.isEmpty() || m_mediaRemoval.joinable()) {
        return;
    }
    try {
        // The path is captured by value, so clearing m_mediaToRemove later does not change what
        // the thread removes.
        m_mediaRemoval = std::thread([media = m_mediaToRemove] {
            const WorkerThreads::Running worker;
            ProductionFiles::removeItem(media);
        });
    } catch (const std::system_error&) {
        // Removed with the work folder when the step ends.
    }
}

bool BurnDVDWorkflow::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

double BurnDVDWorkflow::progress() const
{
    std::lock_guard lock(m_mutex);
    const double running = m_task ? m_task->progress() : 0.0;
    // Progress is the finished weight plus the running task's share of its own weight, over the
    // total; with rendering done (90), dvdauthor at 0.5 of 10 and a total of 100, that gives 95 /
    // 100 = 0.95. The max with 1 keeps a zero total from dividing by zero.
    const double step =
        (m_convertedLength + m_convertingLength * running) / std::max(totalLength(), 1.0);
    // Never shown lower than before and never above progressCap, until beginStep resets it.
    m_shownProgress = std::max(m_shownProgress, std::min(progressCap, step));
    return m_shownProgress;
}

std::shared_ptr<IProductionStep> BurnDVDWorkflow::task() const
{
    std::lock_guard lock(m_mutex);
    return m_task;
}

double BurnDVDWorkflow::convertedLength() const
{
    std::lock_guard lock(m_mutex);
    return m_convertedLength;
}

double BurnDVDWorkflow::convertingLength() const
{
    std::lock_guard lock(m_mutex);
    return m_convertingLength;
}

QString BurnDVDWorkflow::workPath()
{
    // In whole microseconds (the six decimals of the name), strictly growing,
    // so two calls in one microsecond still differ.
    static std::atomic<qint64> last{0};
    // Milliseconds since 2001 times 1000, so the microsecond part stays a multiple of 1000 unless
    // the +1 below raises it.
    const auto now =
        static_cast<qint64>((QDateTime::currentMSecsSinceEpoch() - referenceDateOffsetMs) * 1000);
    qint64 previous = last.load();
    qint64 micro = 0;
    // If another thread moved `last` in the meantime, compare_exchange_weak refreshes `previous`
    // and the value is computed again, so no two calls get the same number.
    do {
        micro = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, micro));
    // For example, a micro value of 700000000123456 gives the name temp-700000000.123456.
    return FileManagerExtention::tempFileDirectory(
        QStringLiteral("temp-%1.%2")
            .arg(micro / 1000000)
            .arg(micro % 1000000, 6, 10, QLatin1Char('0')));
}

qint64 BurnDVDWorkflow::imageBytes(const QString& media)
{
    // The file system's own records and padding come on top of the files.
    const qint64 files = DVDToolStep::fileSizeForItem(media + QStringLiteral("/VIDEO_TS"));
    // Adds one percent of the files and 1 MiB on top: 500 MiB of files gives 500 + 5 + 1 = 506
    // MiB.
    return files + files / 100 + (qint64(1) << 20);
}

double BurnDVDWorkflow::streamBytes(const DVDLibrary& dvd)
{
    double seconds = 0.0;
    for (const ObjectPtr& title : dvd.titles()) {
        const auto video = std::dynamic_pointer_cast<DVDTitleVideo>(title);
        seconds += video ? video->duration() : 0.0;
    }
    for (const DVDLibrary::MenuPtr& menu : dvd.menus()) {
        seconds += menu ? menu->duration() : 0.0;
    }
    const LMFFMovieFileOutputFormat format = MakeDVDVideo::movieOutputFormat(dvd);
    // Bytes streamed are the seconds of all titles and menus times the video plus audio bit rate,
    // over 8; 3600 s at 5,000,000 + 192,000 bit/s gives about 2.34 GB. Non-video titles and null
    // menus add nothing.
    return seconds * (static_cast<double>(format.video_bitrate) + format.audio_bitrate) / 8.0;
}

QString BurnDVDWorkflow::imageWorkPath(const QString& iso)
{
    const QFileInfo image(iso);
    // A hidden folder, named like a fresh work folder, sits in the folder that will hold the ISO.
    return image.absoluteDir().filePath(QLatin1Char('.') + QFileInfo(workPath()).fileName());
}

void BurnDVDWorkflow::beginStep()
{
    std::lock_guard lock(m_mutex);
    m_convertedLength = 0.0;
    m_convertingLength = 0.0;
    m_shownProgress = 0.0;
}

void BurnDVDWorkflow::endStep()
{
    // Leaves progress at zero between steps, just as a fresh step starts.
    beginStep();
}

template <typename Run>
ProductionResult BurnDVDWorkflow::runTask(const std::shared_ptr<IProductionStep>& step,
                                          double weight, Run run, const NextTask& next)
{
    {
        std::lock_guard lock(m_mutex);
        // A cancel that comes before the step starts means `run` is never called.
        if (m_cancelled) {
            // A step handed over to it goes with it.
            m_task.reset();
            m_convertingLength = 0.0;
            return ProductionResult::cancelled();
        }
        m_task = step;
        // The weight counts as running until the end of the run adds it to what is done.
        m_convertingLength = weight;
    }
    const ProductionResult result = run();
    std::lock_guard lock(m_mutex);
    // One change, so that progress never sees the task gone before its weight.
    m_convertedLength += m_convertingLength;
    m_convertingLength = 0.0;
    m_task.reset();
    // The next task is installed in the same lock, so progress shows no gap between rendering and
    // authoring; after a failure or a cancel, no next task is installed.
    if (next.step && result.isSucceeded() && !m_cancelled) {
        m_task = next.step;
        m_convertingLength = next.weight;
    }
    // A run that succeeded after a cancel still reports cancelled, so a cancel during a run is
    // never reported as success.
    return m_cancelled && result.isSucceeded() ? ProductionResult::cancelled() : result;
}

ProductionResult BurnDVDWorkflow::makeWorkFolder(const QString& work)
{
    // Anything left at the work path is removed first, so the work starts in an empty folder.
    ProductionFiles::removeItem(work);
    if (!QDir().mkpath(work)) {
        return ProductionResult::failed(
            QStringLiteral("The work folder %1 cannot be made.").arg(work));
    }
    return ProductionResult::succeeded();
}

// --- The DVD folder ---

ProductionResult BurnDVDWorkflow::make(const std::shared_ptr<DVDLibrary>& dvd, const QString& media)
{
    beginStep();
    ProductionResult result = ProductionResult::succeeded();
    // The checks run in a fixed order and only the first failing one is reported: missing sources,
    // no titles, disc limits, a taken name, then an unwritable folder. A null dvd gets no source
    // check and fails as having no titles.
    const QList<MissingSource> missing =
        dvd ? ProjectSourceCheck::missingSources(*dvd) : QList<MissingSource>();
    if (!missing.isEmpty()) {
        result = ProductionResult::failed(ProjectSourceCheck::refusalHeading() + QLatin1Char('\n') +
                                          ProjectSourceCheck::describe(missing));
    } else if (!dvd || dvd->titles().isEmpty()) {
        result = ProductionResult::failed(QStringLiteral("The disc has no titles to play."));
    } else if (const QStringList over = DiscLimitCheck::problems(*dvd); !over.isEmpty()) {
        result = ProductionResult::failed(DiscLimitCheck::refusalHeading() + QLatin1Char('\n') +
                                          over.join(QLatin1Char('\n')));
    } else if (!ProductionFiles::isPlaceholder(media)) {
        // Asked for a name that is taken: refused before anything is made.
        result = ProductionResult::failed(
            QStringLiteral("Something is already at %1; it was left alone.").arg(media));
    } else if (const QString refused =
                   ProductionFiles::cannotWriteInto(QFileInfo(media).absolutePath());
               !refused.isEmpty()) {
        result = ProductionResult::failed(refused);
    }
    if (!result.isSucceeded()) {
        log(QStringLiteral("dvd media failed: %1").arg(result.reason()));
        endStep();
        return result;
    }

    // An empty file or folder at the name now is the caller's reservation of
    // it; whatever else comes there meanwhile is someone else's.
    const bool reserved = existsAt(media);
    const QString work = workPath();
    result = makeWorkFolder(work);
    if (result.isSucceeded()) {
        result = renderAndAuthor(dvd, work);
    }
    log(QStringLiteral("work %1").arg(listText(ProductionFiles::entryNames(work))));
    // Runs after a failure too, so a reservation is still removed; the failure itself is passed
    // through.
    result = placeDVDFolder(work + dvdFolderName(), media, reserved, result);
    // The space needed is the streamed size of the titles and menus; a failure becomes a full-disk
    // message only when the work folder or the destination has less free space than that.
    result = sayWhenDiskIsFull(result, {work, media}, dvd ? streamBytes(*dvd) : 0);
    ProductionFiles::removeItem(work);
    log(QStringLiteral("dvd media %1").arg(QFileInfo::exists(media) ? 1 : 0));
    if (!result.isSucceeded()) {
        log(QStringLiteral("dvd media %1").arg(result.toString()));
    }
    endStep();
    return result;
}

ProductionResult BurnDVDWorkflow::renderAndAuthor(const std::shared_ptr<DVDLibrary>& dvd,
                                                  const QString& work)
{
    auto render = std::make_shared<MakeDVDVideo>();
    // A value of zero or below leaves MakeDVDVideo's own setting in place, for each of these three
    // settings.
    if (m_concurrentTitles > 0) {
        render->setMaximumConcurrentTitles(m_concurrentTitles);
    }
    if (m_minimumPieceLength > 0.0) {
        render->setMinimumPieceLength(m_minimumPieceLength);
    }
    if (m_queuedPieceLength > 0.0) {
        render->setQueuedPieceLength(m_queuedPieceLength);
    }
    auto author = std::make_shared<DVDFSMake>();
    author->dvd(dvd, work);
    // A title in pieces is joined straight into dvdauthor as it reads it,
    // and dvdauthor starts once only such titles still encode: it writes the
    // menus and each piece as it comes, beside the encoding of the rest.
    render->setStreamsTitlesInPieces(true);
    StreamedAuthoring authoring(author);
    // The rendering outlives the authoring (ended before it goes), and holds
    // the call: it is not owned here.
    MakeDVDVideo* const rendering = render.get();
    // Runs once the title streams are open: dvdauthor is told the expected byte count and starts
    // reading the streams, and it is handed a call that cancels the rendering.
    render->setWhenStreamsOpen([&authoring, &author, &dvd, rendering] {
        author->setExpectedBytes(static_cast<qint64>(streamBytes(*dvd)));
        authoring.start(rendering->titleStreams(), [rendering] { rendering->cancel(); });
    });
    // dvdauthor has done part of its work by the encoding's end: it becomes
    // the task as the rendering ends.
    const auto authorStep = std::make_shared<ProductionStepAdapter<DVDFSMake>>(author);
    // Rendering runs with weight 90; when it succeeds, runTask installs the author step with
    // weight 10 in the same lock.
    const ProductionResult result = runTask(
        render, renderWeight, [&] { return render->makeDVDVideo(dvd, work); },
        NextTask{authorStep, authorWeight});
    if (!result.isSucceeded()) {
        // A rendering stopped because dvdauthor failed beside it ends with
        // dvdauthor's reason.
        const ProductionResult authored = authoring.stop();
        // Only when the workflow itself was not cancelled does a rendering cancelled beside a
        // failed dvdauthor report dvdauthor's reason; a user's cancel stays cancelled.
        return result.isCancelled() && authored.isFailed() && !isCancelled() ? authored : result;
    }
    // finish is given the rendering's title streams, and its result ends the step.
    return runTask(authorStep, authorWeight,
                   [&] { return authoring.finish(render->titleStreams()); });
}

ProductionResult BurnDVDWorkflow::placeDVDFolder(const QString& folder, const QString& media,
                                                 bool reserved, const ProductionResult& made)
{
    // The parent folder is made even after a failure; its result is not checked, and any problem
    // shows in the move below.
    QDir().mkpath(QFileInfo(media).absolutePath());
    // The reservation goes while it is still empty; anything that took the
    // name meanwhile stays as it is, and the folder takes the next free name.
    if (reserved) {
        ProductionFiles::removePlaceholder(media);
    }
    if (!made.isSucceeded()) {
        return made;
    }
    // A name ending in .dvdmedia, in any case, is numbered before that extension; any other name
    // is numbered at its end.
    const bool package = media.endsWith(QStringLiteral(".dvdmedia"), Qt::CaseInsensitive);
    QString error;
    const QString placed = ProductionFiles::moveToFreeName(
        folder, media, &error,
        package ? ProductionFiles::Numbering::BeforeExtension : ProductionFiles::Numbering::AtEnd);
    if (placed.isEmpty()) {
        return ProductionResult::failed(
            QStringLiteral("The DVD folder cannot be moved to %1: %2").arg(media, error));
    }
    if (placed != media) {
        log(QStringLiteral("dvd media taken, folder at %1").arg(placed));
    }
    // The result carries the path actually used, which differs from `media` when that name was
    // taken.
    return ProductionResult::succeeded(placed);
}

// --- The ISO image ---

ProductionResult BurnDVDWorkflow::make(const QString& media, const QString& iso,
                                       const QString& name, MediaAfterImage after)
{
    beginStep();
    if (after == MediaAfterImage::Removed) {
        std::lock_guard lock(m_mutex);
        // The folder is only marked here: a cancel's thread or removeImageWork at the end of this
        // step removes it, on refusal, failure or success alike.
        m_mediaToRemove = media;
    }
    // Looked at before the work folder is made beside the image: it must
    // not be made inside the DVD folder, nor anything at all for a folder
    // mkisofs cannot image.
    const QString refused = imageRefusal(media, iso, name);
    if (!refused.isEmpty()) {
        log(QStringLiteral("iso make refused: %1").arg(refused));
        // Even a refused image removes a DVD folder that is marked for removal.
        removeImageWork(QString());
        endStep();
        return ProductionResult::failed(refused);
    }
    const QString work = imageWorkPath(iso);
    ProductionResult result = makeWorkFolder(work);
    log(QStringLiteral("start iso make %1").arg(QFileInfo::exists(media) ? 1 : 0));
    log(QStringLiteral("media %1 %2 name:%3 0").arg(media, iso, name));
    const QString label = DVDImageMake::volumeLabel(name);
    // A name that gives no label falls back to defaultVolumeName(); a label that differs from the
    // name is only logged.
    const QString volume = label.isEmpty() ? defaultVolumeName() : label;
    if (!name.isEmpty() && volume != name) {
        log(QStringLiteral("the image's label cannot show the name as it is; labelled: %1")
                .arg(volume));
    }

    if (result.isSucceeded()) {
        auto image = std::make_shared<DVDImageMake>();
        image->setInputPath(media);
        image->volume(volume, work);
        result =
            runTask(std::make_shared<ProductionStepAdapter<DVDImageMake>>(image), imageWeight, [&] {
                // When start returns false, the result is cancelled if the image says so;
                // otherwise it fails with mkisofs's refusal, or with a pointer to the log.
                if (image->start()) {
                    return ProductionResult::succeeded();
                }
                if (image->isCancelled()) {
                    return ProductionResult::cancelled();
                }
                return ProductionResult::failed(
                    image->refusal().isEmpty()
                        ? QStringLiteral("mkisofs could not make the image (see the log).")
                        : image->refusal());
            });
    }
    // Called for every outcome, so the state of the folder and the volume is logged for a failure
    // too.
    result = placeImage(work + imageName(), iso, media, result);
    if (result.isFailed()) {
        // The DVD folder's size is read only for a failure: a cancelled image
        // step has its folder being removed meanwhile, and listing it then
        // waits on the removal.
        result = sayWhenDiskIsFull(result, {work}, imageBytes(media));
    }
    // Removes the work folder and any marked DVD folder, and joins a removal that a cancel
    // started.
    removeImageWork(work);
    endStep();
    return result;
}

void BurnDVDWorkflow::removeImageWork(const QString& work)
{
    std::thread started;
    QStringList paths;
    if (!work.isEmpty()) {
        paths << work;
    }
    {
        std::lock_guard lock(m_mutex);
        // The thread is moved out under the lock and the path is cleared, so a later cancel starts
        // no second removal; when no thread was started, the marked folder is removed here
        // instead.
        started = std::move(m_mediaRemoval);
        if (!started.joinable() && !m_mediaToRemove.isEmpty()) {
            paths << m_mediaToRemove;
        }
        m_mediaToRemove.clear();
    }
    TreeRemoval::removeAll(paths);
    if (started.joinable()) {
        // Joined after the lock is released, so a long removal does not block cancel or progress.
        started.join();
    }
}

QString BurnDVDWorkflow::imageRefusal(const QString& media, const QString& iso, const QString& name)
{
    // Checked in order: the volume name, then the DVD folder, then whether the ISO lies inside it;
    // the first problem is returned, and an empty string means none.
    QString problem = DVDImageMake::volumeNameProblem(name);
    if (problem.isEmpty()) {
        problem = DVDToolInputs::dvdFolderProblem(media);
    }
    if (problem.isEmpty()) {
        problem = DVDToolInputs::outputInsideProblem(iso, media);
    }
    // Whatever is at `iso` is never replaced (placeImage takes the next
    // free name): it is no reason to refuse.
    return problem;
}

ProductionResult BurnDVDWorkflow::placeImage(const QString& image, const QString& iso,
                                             const QString& media, const ProductionResult& made)
{
    // Whether mkisofs left an image, read before the move for the log.
    const bool temp = QFileInfo::exists(image);
    const QString folder = QFileInfo(iso).absolutePath();
    QDir().mkpath(folder);
    log(QStringLiteral("iso dir:%1 %2").arg(QFileInfo(folder).isWritable() ? 1 : 0).arg(folder));

    // Nothing at the ISO path is touched: while anything is there (another
    // run's image of the same name, a link, a folder, also one that appears
    // meanwhile) the image takes the next free name.
    QString error;
    QString placed;
    if (made.isSucceeded()) {
        placed = ProductionFiles::moveToFreeName(image, iso, &error);
        if (!placed.isEmpty() && placed != iso) {
            log(QStringLiteral("iso taken, image at %1").arg(placed));
        }
    }
    const bool isoExists = !placed.isEmpty() && QFileInfo::exists(placed);
    const QString state = QStringLiteral("iso:%1 temp:%2 err:%3")
                              .arg(isoExists ? 1 : 0)
                              .arg(temp ? 1 : 0)
                              .arg(errorText(error));
    log(state);
    // Success needs all three: the step succeeded, the image existed before the move, and the
    // moved image is there.
    if (made.isSucceeded() && temp && isoExists) {
        return ProductionResult::succeeded(placed);
    }
    // The folder's owner, its permissions in hexadecimal and its volume are logged only when the
    // image was not placed.
    const QFileInfo info(folder);
    log(QStringLiteral("dir attr %1")
            .arg(QStringLiteral("{owner = %1; permissions = %2; writable = %3}")
                     .arg(info.owner())
                     .arg(static_cast<int>(info.permissions()), 0, 16)
                     .arg(info.isWritable() ? 1 : 0)));
    const QStorageInfo volume(folder);
    log(QStringLiteral("dir attr %1")
            .arg(QStringLiteral("{device = %1; free = %2; size = %3; readOnly = %4}")
                     .arg(QString::fromUtf8(volume.device()))
                     .arg(volume.bytesAvailable())
                     .arg(volume.bytesTotal())
                     .arg(volume.isReadOnly() ? 1 : 0)));
    log(QStringLiteral("make iso error :%1\ndvd media:%2")
            .arg(state)
            .arg(QFileInfo::exists(media) ? 1 : 0));
    if (!made.isSucceeded()) {
        return made;
    }
    // A successful step whose image could not be moved fails with the move's error.
    return ProductionResult::failed(
        QStringLiteral("The image cannot be put at %1: %2").arg(iso, errorText(error)));
}

// --- The burn ---

bool BurnDVDWorkflow::burnSuccess() const
{
    std::lock_guard lock(m_mutex);
    return m_burnSuccess;
}

ProductionResult BurnDVDWorkflow::burn(const QString& iso,
                                       const std::shared_ptr<IDiscBurner>& burner)
{
    beginStep();
    {
        std::lock_guard lock(m_mutex);
        m_burnSuccess = false;
    }
    // Remains the result when no burner is given.
    ProductionResult result = ProductionResult::failed(QStringLiteral("No burner was chosen."));
    // burnRefusal is asked only when there is a burner; without one the refusal is empty and
    // nothing runs.
    const QString refused = burner ? burnRefusal(iso) : QString();
    if (!refused.isEmpty()) {
        // Nothing is prepared or started for an image that cannot be read
        // as one: a pipe would hold the burner, a device would feed it.
        showAlert(alertWith(QStringLiteral("DVD Burn Failed"), refused));
        result = ProductionResult::failedAndShown(refused);
    } else if (burner) {
        // Burner changes wake m_changes, so watchBurn and the retry question react between
        // intervals; the handler is cleared after the run.
        burner->setChangeHandler([changes = m_changes] { changes->wake(); });
        result = runTask(burner, burnWeight, [&] { return burnIso(iso, *burner); });
        burner->setChangeHandler({});
    }
    log(QStringLiteral("burn %1").arg(result.toString()));
    endStep();
    return result;
}

QString BurnDVDWorkflow::burnRefusal(const QString& iso)
{
    struct stat status {};
    // stat follows links, so a link to a regular file passes; the path is encoded with
    // QFile::encodeName before it is passed to stat.
    if (iso.isEmpty() || ::stat(QFile::encodeName(iso).constData(), &status) != 0) {
        return QStringLiteral("There is no disc image at %1; nothing was burned.").arg(iso);
    }
    if (!S_ISREG(status.st_mode)) {
        return QStringLiteral("The disc image %1 is not a file; nothing was burned.").arg(iso);
    }
    if (status.st_size == 0) {
        return QStringLiteral("The disc image %1 is empty; nothing was burned.").arg(iso);
    }
    return {};
}

ProductionResult BurnDVDWorkflow::burnIso(const QString& iso, IDiscBurner& burner)
{
    const QFileInfo image(iso);
    const bool existed = image.isFile();
    const qint64 isoSize = existed ? image.size() : 0;
    // The comparison is strict, so an image of exactly the writable size is refused; a missing
    // image counts as size 0.
    const bool fits = burner.mediaWritableSpace() > isoSize;
    if (!fits) {
        showAlert(alertWith(QStringLiteral("DVD Disc space is not enough."),
                            QStringLiteral("you can remove some video and try again.")));
    }
    // The burner is prepared on the main thread even when the disc is too small, before that
    // failure is returned.
    MainThread::call([&burner] { burner.prepareForBurn(); });
    if (!fits) {
        return ProductionResult::failedAndShown(
            QStringLiteral("The disc has not enough space for the image."));
    }

    // Loops only for a failed burn that the user chose to retry; every other end returns.
    for (;;) {
        const bool started = startBurn(iso, burner);
        if (!started && isCancelled()) {
            // Nothing was written: the user asked for nothing more.
            log(QStringLiteral("burn cancelled before it started"));
            return ProductionResult::cancelled();
        }
        // A start that failed without a cancel counts as abandoned and is reported as a burn that
        // could not be started.
        const BurnEnd end = started ? watchBurn(burner) : BurnEnd::Abandoned;
        if (end == BurnEnd::Failed) {
            if (askForRetry(isoSize, burner)) {
                continue;
            }
            // Declining the retry, or having no one to ask, ends as cancelled rather than failed.
            return ProductionResult::cancelled();
        }
        const bool success = end == BurnEnd::Finished;
        {
            std::lock_guard lock(m_mutex);
            m_burnSuccess = success;
        }
        reportBurnEnd(success, started, existed, isoSize, iso, burner);
        if (success) {
            return ProductionResult::succeeded();
        }
        return isCancelled() ? ProductionResult::cancelled()
                             : ProductionResult::failedAndShown(
                                   started ? QStringLiteral("The burn failed.")
                                           : QStringLiteral("The burn could not be started."));
    }
}

bool BurnDVDWorkflow::startBurn(const QString& iso, IDiscBurner& burner)
{
    for (int left = StartAttempts; left > 0;) {
        // Each attempt waits startAttempt ms first; a cancel cuts the wait short, and the
        // main-thread test below then stops the attempt.
        pause(m_intervals.startAttempt, [this] { return isCancelled(); });
        bool started = false;
        bool cancelled = false;
        // Tested on the main thread, where a cancel comes from, right before
        // the start: a cancel is never followed by a burn.
        MainThread::call([&] {
            cancelled = isCancelled();
            if (!cancelled) {
                started = burner.burnISOPath(iso);
            }
        });
        if (cancelled) {
            return false;
        }
        --left;
        // Logged before `started` is checked, so with three attempts a first-try success still
        // logs "failed load 2".
        log(QStringLiteral("failed load %1").arg(left));
        if (started) {
            return true;
        }
    }
    return false;
}

BurnDVDWorkflow::BurnEnd BurnDVDWorkflow::watchBurn(IDiscBurner& burner)
{
    // Polling stops on any end state, a cancel, a lost drive or a burner that is no longer
    // burning.
    const auto ended = [&] {
        return burner.isFinished() || burner.isFailed() || isCancelled() || !burner.hasDevice() ||
               !burner.isBurning();
    };
    for (;;) {
        log(QStringLiteral("burn.status %1").arg(burner.statusText()));
        // Logs the status once per statusPoll interval until `ended` holds.
        if (pause(m_intervals.statusPoll, ended)) {
            break;
        }
    }
    // The burner sets its end state and stops burning in one change: read
    // the end states after the others.
    if (isCancelled() && !burner.isFinished() && !burner.isFailed()) {
        return settleCancelledBurn(burner);
    }
    if (burner.isFinished()) {
        return BurnEnd::Finished;
    }
    if (!burner.hasDevice()) {
        log(QStringLiteral("the drive disappeared during the burn"));
        return BurnEnd::Abandoned;
    }
    if (burner.isFailed()) {
        // A failure seen after a cancel counts as abandoned, so no retry is offered for it.
        return isCancelled() ? BurnEnd::Abandoned : BurnEnd::Failed;
    }
    log(QStringLiteral("the burner is idle without having finished"));
    return BurnEnd::Abandoned;
}

BurnDVDWorkflow::BurnEnd BurnDVDWorkflow::settleCancelledBurn(IDiscBurner& burner)
{
    // The cancel may have come before the burn started writing.
    burner.cancel();
    // Waits at most cancelSettle ms for the burner to finish, fail or stop burning.
    const bool settled = pause(m_intervals.cancelSettle, [&] {
        return burner.isFinished() || burner.isFailed() || !burner.isBurning();
    });
    if (!settled) {
        log(QStringLiteral("the cancelled burn did not end in %1 ms; it counts as failed")
                .arg(m_intervals.cancelSettle));
    }
    // A burn that finished despite the cancel still counts as finished; anything else is
    // abandoned.
    return burner.isFinished() ? BurnEnd::Finished : BurnEnd::Abandoned;
}

bool BurnDVDWorkflow::askForRetry(qint64 isoSize, IDiscBurner& burner)
{
    // The burner is prepared again on the main thread before the question is asked or given up.
    MainThread::call([&burner] { burner.prepareForBurn(); });
    log(QStringLiteral("failed:%1").arg(burner.statusText()));
    if (!m_interaction) {
        log(QStringLiteral("no one to ask whether to retry the burn"));
        return false;
    }

    IProductionInteraction::RetryQuestion question;
    question.message = QStringLiteral("Burn Failed");
    question.informativeText = QStringLiteral(
        "It maybe caused by the DVD Disc or the DVD Driver. You can insert a blank disc and try "
        "again.");
    question.retryButton = QStringLiteral("Retry");
    question.cancelButton = QStringLiteral("Cancel");
    // Retry is offered only for a blank disc with more writable space than the image; the question
    // carries this test together with its poll interval and the change signal.
    question.canRetry = [&burner, isoSize] {
        return burner.mediaIsBlank() && burner.mediaWritableSpace() > isoSize;
    };
    question.isCancelled = [this] { return isCancelled(); };
    question.pollMs = m_intervals.sheetPoll;
    question.changes = m_changes;
    const bool retry = m_interaction->askToRetry(question);
    // A cancel while the question is up overrides a Retry answer.
    if (isCancelled()) {
        log(QStringLiteral("burn cancelled while the burn-failed sheet was up"));
        return false;
    }
    return retry;
}

void BurnDVDWorkflow::reportBurnEnd(bool success, bool started, bool existed, qint64 isoSize,
                                    const QString& iso, const IDiscBurner& burner)
{
    if (success) {
        showAlert(alertWith(QStringLiteral("DVD Burn Success"), QString()));
        return;
    }
    if (started) {
        showAlert(alertWith(QStringLiteral("DVD Burn Failed"), burner.statusText()));
        return;
    }
    // For a burn that never started, the alert reports whether the image was a file, its title
    // count, its size and the free space in MB; negative free space shows as 0.
    const qint64 free = QStorageInfo(QFileInfo(iso).absolutePath()).bytesAvailable();
    const QString text =
        QString::asprintf("ISO File Error %d:%ld %.1fM disk:%.1fM \niso path ", existed ? 1 : 0,
                          DVDTitleCount::titleCountAtPath(iso), megabytes(isoSize),
                          megabytes(std::max<qint64>(free, 0))) +
        iso;
    showAlert(alertWith(QStringLiteral("DVD Burn Failed"), text));
}

void BurnDVDWorkflow::showAlert(const IProductionInteraction::Message& alert)
{
    log(QStringLiteral("alert %1 %2").arg(alert.message, alert.informativeText));
    // Without an interaction, the alert is only logged.
    if (m_interaction) {
        m_interaction->report(alert);
    }
}

bool BurnDVDWorkflow::pause(int milliseconds, const std::function<bool()>& until)
{
    // Callers take true to mean that `until` held before the time ran out.
    return m_changes->waitFor(milliseconds, until);
}
