/*
 * Turns a disc model into encoded DVD streams: each title becomes one converter, and each menu
 * becomes a video plus music that DVDMenuMake then turns into a menu file with buttons.
 * makeDVDVideo sets the order. First every title is started within a budget of places. Then the
 * run waits for the conversions that share movies, draws the menus one at a time, may turn the
 * unfinished title outputs into named pipes, and finally drains everything. Converters report
 * their end through converterDidFinished, which only records it. waitUntil then collects those
 * ends under m_mutex, which guards the running list, the finished set, the progress sums and the
 * first failure or cancel.
 */
#include "production/MakeDVDVideo.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <system_error>
#include <utility>

#include "corvane/DVDLibrary.h"
#include "corvane/DVDMenuMake.h"
#include "corvane/DVDMenuPage.h"
#include "lumenta/LMFFMovie.h"
#include "lumenta/LMFunctions.h"
#include "lumenta/LMMedia.h"
#include "media/DVDMenuVideo.h"
#include "media/DVDTitleVideo.h"
#include "media/ImageAudioVideo.h"
#include "media/ImageRenderVideo.h"
#include "model/ProjectSourceCheck.h"
#include "platform/ThreadBudget.h"

namespace {

// The converters take media items, so the movie pointers are copied into a list of that base type.
QList<IMediaItem::Ptr> items(const QList<VCMovie::Ptr>& movies)
{
    return {movies.begin(), movies.end()};
}

// Keeps only the file name, so messages do not show the work directory.
QString nameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

}  // namespace

MakeDVDVideo::MakeDVDVideo() : m_maximumConcurrentTitles(defaultConcurrentTitles()) {}

MakeDVDVideo::~MakeDVDVideo()
{
    // A run always waits for its converters' finish, so none can still
    // report to this object.
    cancel();
    waitForConversions(0);
}

// --- Settings and state ---

void MakeDVDVideo::setMaximumConcurrentTitles(int count)
{
    // Clamps the count to at least one place, so 0 or -3 both give 1 and a run can always start
    // something.
    m_maximumConcurrentTitles = std::max(count, 1);
}

int MakeDVDVideo::defaultConcurrentTitles()
{
    return ThreadBudget::cores();
}

// Like the getters below, this reads under the lock, because collection on production threads
// changes these values.
int MakeDVDVideo::titlesInPieces() const
{
    std::lock_guard lock(m_mutex);
    return m_titlesInPieces;
}

QList<MakeDVDVideo::TitleStream> MakeDVDVideo::titleStreams() const
{
    std::lock_guard lock(m_mutex);
    return m_titleStreams;
}

int MakeDVDVideo::mostConcurrentConversions() const
{
    std::lock_guard lock(m_mutex);
    return m_mostConcurrent;
}

bool MakeDVDVideo::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

double MakeDVDVideo::totalLength() const
{
    std::lock_guard lock(m_mutex);
    return m_totalLength;
}

double MakeDVDVideo::convertedLength() const
{
    std::lock_guard lock(m_mutex);
    return m_convertedLength;
}

double MakeDVDVideo::convertingLength() const
{
    std::lock_guard lock(m_mutex);
    // Sums the weights (seconds of content) of the conversions that have started but are not yet
    // collected.
    double weight = 0.0;
    for (const Conversion& running : m_running) {
        weight += running.weight;
    }
    return weight;
}

VCVideoConverter::Ptr MakeDVDVideo::task() const
{
    std::lock_guard lock(m_mutex);
    // Returns the converter started last among those still running, or null once all have been
    // collected.
    return m_running.isEmpty() ? nullptr : m_running.last().converter;
}

void MakeDVDVideo::cancel()
{
    std::lock_guard lock(m_mutex);
    // The flag and the cancels are set under the same lock that startConversion holds, so no
    // converter starts after this returns.
    m_cancelled = true;
    for (const Conversion& running : m_running) {
        running.converter->cancel();
    }
}

double MakeDVDVideo::progress() const
{
    std::lock_guard lock(m_mutex);
    // Done seconds are the collected weights plus each running weight times its converter's
    // fraction. For example, 40 collected plus 20 at half done, out of 100, gives 0.5.
    double done = m_convertedLength;
    for (const Conversion& running : m_running) {
        done += running.weight * running.converter->progress();
    }
    // The divisor is at least 1, so an empty run gives no division by zero. Keeping the maximum
    // means the value never drops between calls, even if a converter's fraction falls back.
    m_shownProgress = std::max(m_shownProgress, done / std::max(m_totalLength, 1.0));
    return m_shownProgress;
}

// --- The run ---

ProductionResult MakeDVDVideo::makeDVDVideo(const std::shared_ptr<DVDLibrary>& dvd,
                                            const QString& work)
{
    if (!dvd) {
        return ProductionResult::failed(QStringLiteral("There is no disc to render."));
    }
    QList<TitleJob> jobs = titleJobs(*dvd);
    const QList<DVDLibrary::MenuPtr> menus =
        dvd->noMenu() ? QList<DVDLibrary::MenuPtr>() : dvd->menus();
    double total = 0.0;
    for (const auto& menu : menus) {
        // A menu weighs twice its duration, which is the weight its video conversion gets in
        // renderMenu. Two 30-second menus and 600 seconds of titles give 720.
        total += menu ? menu->duration() * 2 : 0.0;
    }
    for (const TitleJob& job : jobs) {
        total += job.length;
    }
    {
        std::lock_guard lock(m_mutex);
        m_totalLength = total;
    }
    // A source gone, cut short or replaced since it was chosen would give a
    // short or broken disc: refused before anything is encoded, whether or
    // not the caller looked.
    const QList<MissingSource> unplayable = ProjectSourceCheck::missingSources(*dvd);
    if (!unplayable.isEmpty()) {
        return ProductionResult::failed(ProjectSourceCheck::refusalHeading() + QLatin1Char('\n') +
                                        ProjectSourceCheck::describe(unplayable));
    }
    // The converters report their finish on the main thread: waiting for
    // them there would wait for ever.
    if (onMainThread() && !isCancelled() && !(jobs.isEmpty() && menus.isEmpty())) {
        // The refusal is skipped once cancelled or when there is nothing to encode, because then
        // no wait for a converter follows.
        qWarning() << "MakeDVDVideo: called on the main thread; nothing is rendered";
        return ProductionResult::failed(
            QStringLiteral("The disc is rendered on a production thread, not on the main "
                           "thread."));
    }
    // A source file gone since it was imported would give a short or broken
    // title: refuse before anything is encoded.
    for (const TitleJob& job : jobs) {
        // The title number in the message counts from 1, while job indices count from 0.
        const QString missing = missingSource(job.movies);
        if (!missing.isEmpty()) {
            return ProductionResult::failed(
                QStringLiteral("The source file %1 of title %2 is missing.")
                    .arg(missing)
                    .arg(job.index + 1));
        }
    }

    // The menus draw the titles' own movies, so they are drawn beside the
    // titles in pieces only (whose encoders read the files through movies of
    // their own), after every other title. With fewer titles than places,
    // one place is kept for them.
    const auto beside =
        std::count_if(jobs.begin(), jobs.end(), [](const TitleJob& job) { return !job.alone; });
    const int places = m_maximumConcurrentTitles;
    // A place is kept only when there are menus, more than two places, and fewer titles to run
    // side by side than places. With 8 places and 3 such titles, the titles get 7.
    const bool keepPlace = !menus.isEmpty() && places > 2 && beside < places;
    ProductionResult result = startTitles(jobs, *dvd, work, keepPlace ? places - 1 : places);
    if (result.isSucceeded()) {
        // Menus start only once no running conversion reads movies it shares with the menus.
        // Conversions that read their own movies may keep running.
        result = waitUntil([this] {
            return std::none_of(m_running.begin(), m_running.end(),
                                [](const Conversion& running) { return running.sharesMovies; });
        });
    }
    // Menus are drawn one after another in disc order, and drawing stops at the first failure or
    // cancel.
    for (qsizetype i = 0; result.isSucceeded() && i < menus.size(); ++i) {
        result = renderMenu(menus[i], i, dvd, work);
    }
    if (result.isSucceeded() && m_streamsTitlesInPieces && m_whenStreamsOpen) {
        result = openRunningStreams();
    }
    // Every conversion is always waited for, even after a failure. The earlier failure wins over
    // the drain's result, and the library's export concurrency set in startTitles goes back to 1.
    const ProductionResult drained = waitForConversions(0);
    lm_set_concurrent_exports(1);
    return result.isSucceeded() ? drained : result;
}

QList<MakeDVDVideo::TitleJob> MakeDVDVideo::titleJobs(const DVDLibrary& dvd) const
{
    QList<TitleJob> jobs;
    const QList<ObjectPtr>& titles = dvd.titles();
    // Makes one job per disc entry, in order. An entry that is not a title, or has no movies,
    // still gets one empty movie to encode.
    for (qsizetype i = 0; i < titles.size(); ++i) {
        TitleJob job;
        job.index = i;
        const auto title = std::dynamic_pointer_cast<brisane::DVDTitleVideo>(titles[i]);
        job.movies = getMoviesFromTitle(title.get());
        // The chapter start times become forced key frames in titleConverter.
        job.chapterStarts = title ? title->chapterStartTimes() : QList<LMMediaTime>();
        job.length = lengthFromMovies(job.movies);
        // Drawn sources (slideshows, pictures) keep state of their own.
        job.alone = std::any_of(job.movies.begin(), job.movies.end(), [](const auto& piece) {
            return !std::dynamic_pointer_cast<LMFFMovie>(piece->movie());
        });
        jobs.append(job);
    }
    markSharedMovies(jobs);
    return jobs;
}

void MakeDVDVideo::markSharedMovies(QList<TitleJob>& jobs)
{
    // Maps each movie object to the first job that uses it. Any other job that uses the same
    // object marks both jobs alone. For example, a movie in jobs 0 and 2 marks 0 and 2, while a
    // movie repeated inside one job marks nothing.
    QHash<const IMovie*, qsizetype> owner;
    QSet<qsizetype> shared;
    for (qsizetype j = 0; j < jobs.size(); ++j) {
        for (const VCMovie::Ptr& piece : jobs[j].movies) {
            const IMovie* movie = piece->movie().get();
            const auto found = owner.constFind(movie);
            if (found == owner.constEnd()) {
                owner.insert(movie, j);
            } else if (found.value() != j) {
                shared << found.value() << j;
            }
        }
    }
    for (const qsizetype j : shared) {
        jobs[j].alone = true;
    }
}

QList<int> MakeDVDVideo::placeShares(const QList<double>& lengths, int places)
{
    // A place each, then the places left by length.
    const int left = std::max(places - static_cast<int>(lengths.size()), 0);
    double total = 0.0;
    for (const double length : lengths) {
        total += std::max(length, 0.0);
    }
    QList<int> shares;
    QList<std::pair<double, qsizetype>> remainders;
    int given = 0;
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        // With lengths 50 and 50 and 5 places, 3 are left and each exact share is 1.5. That gives
        // 2 and 2, and the remainder pass then gives 3 and 2.
        const double exact = total > 0.0 ? left * std::max(lengths[i], 0.0) / total : 0.0;
        shares << 1 + static_cast<int>(exact);
        given += shares.last() - 1;
        remainders.append({exact - (shares.last() - 1), i});
    }
    // The largest remainders take what is still left, the earlier title
    // first among equals.
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // When the total length is zero, every remainder is 0, so the places left go to the first
    // entries in order. Lengths 0 and 0 with 4 places give 2 and 2.
    for (qsizetype k = 0; k < remainders.size() && given < left; ++k, ++given) {
        ++shares[remainders[k].second];
    }
    return shares;
}

ProductionResult MakeDVDVideo::startTitles(QList<TitleJob>& jobs, const DVDLibrary& dvd,
                                           const QString& work, int places)
{
    const LMFFMovieFileOutputFormat format = movieOutputFormat(dvd);
    // The titles encoded side by side share the places by their lengths; a
    // title cut into pieces takes a place for each.
    QList<double> lengths;
    for (const TitleJob& job : jobs) {
        // Alone jobs, or all jobs when there is at most one place, count zero length, so they draw
        // no extra places from the split.
        lengths << (job.alone || places <= 1 ? 0.0 : job.length);
    }
    const QList<int> shares = placeShares(lengths, places);
    // They are all planned before the first starts, so that every encoder
    // sizes its threads for all the encoders beside it: one sized for those
    // started before it would run on more threads than its share, and the
    // last title would end long after the others.
    QList<VCVideoConverter::Ptr> beside;
    for (qsizetype j = 0; j < jobs.size(); ++j) {
        // Only titles that run beside others are built and planned here. Alone titles are built in
        // the loop below, after their slideshow music exists.
        if (!jobs[j].alone && places > 1) {
            jobs[j].converter = titleConverter(jobs[j], format, work, shares[j]);
            beside << jobs[j].converter;
        }
    }
    // The total is the pieces planned for the side-by-side titles plus the places kept for menus.
    // With 8 places, 7 given to titles and 9 planned pieces, 10 is clamped to 8.
    const int encoders = planPieces(beside) + m_maximumConcurrentTitles - places;  // and the menus'
    lm_set_concurrent_exports(std::clamp(encoders, 1, m_maximumConcurrentTitles));
    for (TitleJob& job : jobs) {
        const bool alone = !job.converter;
        // An alone title waits for every conversion to end. A side-by-side title waits until at
        // least one place is free.
        ProductionResult room = waitForConversions(alone ? 0 : places - 1);
        if (!room.isSucceeded()) {
            return room;
        }
        if (alone) {
            const ProductionResult music = renderSlideshowMusic(job, dvd, work);
            if (!music.isSucceeded()) {
                return music;
            }
            // An alone title is built only after renderSlideshowMusic has replaced its slideshow
            // movies, and it may use all the places.
            job.converter = titleConverter(job, format, work, places);
        }
        // The job gives up its converter, so the list of jobs no longer holds it once it runs.
        const VCVideoConverter::Ptr converter = std::exchange(job.converter, nullptr);
        const int taken = converter->planPieces();
        // A converter that takes more than one place counts as a title in pieces.
        if (taken > 1) {
            std::lock_guard lock(m_mutex);
            ++m_titlesInPieces;
        }
        // Waits until this converter's places fit. For example, with 7 places, 3 taken and 5
        // running, it waits until at most 4 are running.
        room = waitForConversions(alone ? 0 : places - taken);
        if (!room.isSucceeded()) {
            return room;
        }
        // The title's length is its progress weight. It is marked as sharing movies when it does
        // not read the files through movies of its own. A false return means a cancel or failure
        // was already recorded.
        if (!startConversion(converter, job.length, taken, !converter->readsMoviesOfItsOwn())) {
            return stopResult();
        }
        if (alone) {
            // An alone conversion is waited for before the next job starts, so it never runs
            // beside another one.
            const ProductionResult done = waitForConversions(0);
            if (!done.isSucceeded()) {
                return done;
            }
        }
    }
    return stopResult();
}

int MakeDVDVideo::planPieces(const QList<VCVideoConverter::Ptr>& converters)
{
    // Each plan reads its title's file (its key frames): the titles' files
    // are read at once, each plan on a thread of its own.
    std::vector<std::future<int>> plans;
    for (const VCVideoConverter::Ptr& converter : converters) {
        try {
            plans.push_back(
                std::async(std::launch::async, [converter] { return converter->planPieces(); }));
        } catch (const std::system_error&) {
            plans.push_back(
                std::async(std::launch::deferred, [converter] { return converter->planPieces(); }));
        }
    }
    int encoders = 0;
    for (std::future<int>& plan : plans) {
        encoders += plan.get();
    }
    return encoders;
}

VCVideoConverter::Ptr MakeDVDVideo::titleConverter(const TitleJob& job,
                                                   const LMFFMovieFileOutputFormat& format,
                                                   const QString& work, int pieces)
{
    // The output is work plus titleN.dvd, with N the job index from 0.
    const VCVideoConverter::Ptr converter =
        convertMovies(items(job.movies), work + titleFileName(job.index), format);
    // Each chapter opens on a group of pictures of its own, so that the
    // authored cell starts on the chapter's first picture.
    converter->setKeyFrameTimes(job.chapterStarts);
    converter->setMaximumPieces(pieces);
    converter->setMinimumPieceLength(m_minimumPieceLength);
    converter->setQueuedPieceLength(m_queuedPieceLength);
    converter->setJoinsPiecesLater(m_streamsTitlesInPieces);
    return converter;
}

ProductionResult MakeDVDVideo::renderSlideshowMusic(TitleJob& job, const DVDLibrary& dvd,
                                                    const QString& work)
{
    // The counter grows for every slideshow, silent ones included, so a file's number follows the
    // slideshow's place. If the first slideshow is silent and the second has music, the second
    // writes -1.
    int counter = 0;
    for (const VCMovie::Ptr& piece : job.movies) {
        const auto slideshow = std::dynamic_pointer_cast<ImageRenderVideo>(piece->movie());
        if (!slideshow) {
            continue;
        }
        const QString path = work + titleMusicFileName(job.index, counter++);
        const QList<VCMovie::Ptr> music = slideshow->musicVcMovies();
        if (music.isEmpty()) {
            continue;  // a silent slideshow
        }
        const ProductionResult made =
            waitForConverter(convertMovies(items(music), path, musicOutputFormat(dvd)), 0);
        if (!made.isSucceeded()) {
            return made;
        }
        const VCMovie::Ptr sound = VCMovie::movieWithPath(path);
        if (!sound) {
            return ProductionResult::failed(
                QStringLiteral("The slideshow music %1 cannot be read back.").arg(nameOf(path)));
        }
        // The piece now plays the slideshow with the rendered sound, so the title converter built
        // after this encodes both together.
        piece->setMovie(std::make_shared<ImageAudioVideo>(slideshow, sound->movie()));
    }
    return ProductionResult::succeeded();
}

ProductionResult MakeDVDVideo::renderMenu(const std::shared_ptr<DVDMenuPage>& page, qsizetype index,
                                          const std::shared_ptr<DVDLibrary>& dvd,
                                          const QString& work)
{
    if (isCancelled()) {
        return stopResult();
    }
    // The last movie in the list is used as the menu's video.
    const QList<DVDMenuVideo::Ptr> videos = DVDMenuVideo::vcmovies(page);
    if (!page || videos.isEmpty()) {
        return ProductionResult::failed(QStringLiteral("Menu %1 cannot be drawn.").arg(index + 1));
    }
    const DVDMenuVideo::Ptr menu = videos.last();
    const QString musicPath = work + menuMusicFileName(index);
    const QString videoPath = work + menuVideoFileName(index);
    const auto removeTemporaryStreams = [&] {
        QFile::remove(videoPath);
        QFile::remove(musicPath);
    };

    const QList<VCMovie::Ptr> music = menu->musicVcMovies();
    if (!music.isEmpty()) {
        const ProductionResult made =
            waitForConverter(convertMovies(items(music), musicPath, musicOutputFormat(*dvd)), 0);
        if (!made.isSucceeded()) {
            removeTemporaryStreams();
            return made;
        }
    }
    // Music is attached whenever a file exists at the music path.
    if (QFileInfo::exists(musicPath)) {
        const VCMovie::Ptr sound = VCMovie::movieWithPath(musicPath);
        if (!sound) {
            removeTemporaryStreams();
            return ProductionResult::failed(
                QStringLiteral("The music of menu %1 cannot be read back.").arg(index + 1));
        }
        menu->setAudioMovie(sound);
    }

    // The video's weight, twice the page duration, matches what makeDVDVideo counted for this menu
    // in the total.
    ProductionResult result = waitForConverter(
        convertMovies({menu}, videoPath, movieOutputFormat(*dvd)), page->duration() * 2);
    if (result.isSucceeded() && !isCancelled()) {
        DVDMenuMake spumux;
        // DVDMenuMake writes menuN.dvd from the encoded video. It runs only after a successful,
        // uncancelled encode.
        spumux.makeMenu(page, dvd, work + menuFileName(index), videoPath, work);
        if (!spumux.start()) {
            result = ProductionResult::failed(
                QStringLiteral("spumux could not add the buttons of menu %1.").arg(index + 1));
        }
    }
    // The temporary video and music are removed on every return after the first check, whether the
    // menu succeeded or not.
    removeTemporaryStreams();
    // Returns the run's state, so a cancel or a failure elsewhere during the menu still shows.
    return result.isSucceeded() ? stopResult() : result;
}

// --- Conversions ---

LMFFMovieFileOutputFormat MakeDVDVideo::movieOutputFormat(const DVDLibrary& dvd)
{
    LMFFMovieFileOutputFormat format;
    lm_get_default_movie_file_ouput_format(&format);
    const QSize size = dvd.dvdVideoSize();
    const QSize timebase = dvd.dvdVideoTimebase();
    // The size, bitrate and aspect come from the disc. A timebase of QSize(1001, 30000) gives
    // framerate 30000 and frameTime 1001. aspectType 1 gives 16:9, and any other value gives 4:3.
    format.width = size.width();
    format.height = size.height();
    format.video_codec = lm_get_codec_id_by_name("mpeg2");
    format.video_bitrate = static_cast<int32_t>(dvd.dvdBitrate() * 1000);
    format.framerate = timebase.height();
    format.frameTime = timebase.width();
    format.aspect = static_cast<float>(dvd.aspectType() == 1 ? 16.0 / 9.0 : 4.0 / 3.0);
    // The audio is always AC-3 at 48000 Hz and 448000 bit/s, whatever the disc settings.
    format.sample_rate = 48000;
    format.audio_codec = lm_get_codec_id_by_name("ac3");
    format.audio_bitrate = 448000;
    return format;
}

LMFFMovieFileOutputFormat MakeDVDVideo::musicOutputFormat(const DVDLibrary& dvd)
{
    LMFFMovieFileOutputFormat format = movieOutputFormat(dvd);
    // Music streams share every setting of the movie format except frameTime, which is 0.
    format.frameTime = 0;
    return format;
}

QList<VCMovie::Ptr> MakeDVDVideo::getMoviesFromTitle(const brisane::DVDTitleVideo* title)
{
    QList<VCMovie::Ptr> movies = title ? title->vcmovies() : QList<VCMovie::Ptr>();
    // A title with no movies gets one movie opened on no media, so it still has something to
    // encode.
    if (movies.isEmpty()) {
        const auto empty = LMFFMovie::create();
        empty->openMedias({});
        movies << VCMovie::movieWithMovie(empty, lm_default_time_base());
    }
    return movies;
}

QString MakeDVDVideo::missingSource(const QList<VCMovie::Ptr>& movies)
{
    // Returns the first source path that no longer exists. Media without a recorded path are
    // skipped, and an empty string means every source was found.
    for (const VCMovie::Ptr& piece : movies) {
        const IMovie::Ptr movie = piece ? piece->movie() : nullptr;
        const QList<LMMedia::Ptr> medias = movie ? movie->medias() : QList<LMMedia::Ptr>();
        for (const LMMedia::Ptr& media : medias) {
            const QString path =
                media ? media->value(QStringLiteral("source.path")).toString().value_or(QString())
                      : QString();
            if (!path.isEmpty() && !QFileInfo::exists(path)) {
                return path;
            }
        }
    }
    return {};
}

double MakeDVDVideo::lengthFromMovies(const QList<VCMovie::Ptr>& movies)
{
    double seconds = 0.0;
    for (const VCMovie::Ptr& movie : movies) {
        // Adds up the trimmed durations in seconds. Null pieces count zero.
        seconds += movie ? lm_ff_time_to_double(movie->trimDuration()) : 0.0;
    }
    return seconds;
}

VCVideoConverter::Ptr MakeDVDVideo::convertMovies(const QList<IMediaItem::Ptr>& movies,
                                                  const QString& path,
                                                  const LMFFMovieFileOutputFormat& format)
{
    auto converter = VCVideoConverter::create();
    converter->setMovies(movies);
    // This object becomes the delegate, so converterDidFinished hears the converter's end.
    converter->setDelegate(this);
    converter->setPath(path);
    // Any old file at the output path is removed, so endedResult's written-file check sees only
    // what this conversion writes.
    QFile::remove(converter->path());
    converter->setMovieOutputFormat(format);
    converter->updateConverterContent();
    return converter;
}

ProductionResult MakeDVDVideo::waitForConverter(const VCVideoConverter::Ptr& converter,
                                                double weight)
{
    // A place of its own, beside the titles still running.
    const ProductionResult room = waitForConversions(m_maximumConcurrentTitles - 1);
    if (!room.isSucceeded()) {
        return room;
    }
    if (!startConversion(converter, weight)) {
        return stopResult();
    }
    return waitUntil([this, &converter] {
        return std::none_of(m_running.begin(), m_running.end(), [&](const Conversion& running) {
            return running.converter == converter;
        });
    });
}

bool MakeDVDVideo::startConversion(const VCVideoConverter::Ptr& converter, double weight,
                                   int places, bool sharesMovies)
{
    std::lock_guard lock(m_mutex);
    // Nothing starts once the run is cancelled or has failed, and the caller then reports
    // stopResult.
    if (m_cancelled || m_failure) {
        return false;
    }
    // Started under the lock, so that a cancel either comes first (nothing
    // starts) or finds the converter running.
    m_running.append({converter, weight, places, sharesMovies});
    // Records the highest number of places ever in use at once.
    m_mostConcurrent = std::max(m_mostConcurrent, runningPlacesLocked());
    converter->startConvert();
    return true;
}

ProductionResult MakeDVDVideo::waitForConversions(int limit)
{
    return waitUntil([this, limit] {
        // Once the run is cancelled or has failed, the limit drops to 0, so the wait lasts until
        // everything running has ended.
        return runningPlacesLocked() <= ((m_cancelled || m_failure) ? 0 : limit);
    });
}

ProductionResult MakeDVDVideo::waitUntil(const std::function<bool()>& done)
{
    // `done` runs with the lock held, so the conditions passed in read m_running directly. Each
    // pass first collects the ends already reported.
    std::unique_lock lock(m_mutex);
    for (;;) {
        collectFinishedLocked();
        if (done()) {
            return stopResultLocked();
        }
        // Only the finish of a running converter (reported under the lock)
        // can make `done` true.
        m_ended.wait(lock, [this] {
            return std::any_of(m_running.begin(), m_running.end(), [this](const Conversion& c) {
                return m_finished.contains(c.converter.get());
            });
        });
    }
}

bool MakeDVDVideo::onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Returns false when there is no application instance.
    return app && QThread::currentThread() == app->thread();
}

void MakeDVDVideo::collectFinishedLocked()
{
    // The index moves on only when nothing is removed, because removeAt shifts the next entry into
    // place i.
    for (qsizetype i = 0; i < m_running.size();) {
        // Copies the entry before removeAt, which would invalidate a reference into the list.
        const Conversion conversion = m_running[i];
        if (!m_finished.remove(conversion.converter.get())) {
            ++i;
            continue;
        }
        m_running.removeAt(i);
        m_convertedLength += conversion.weight;
        ProductionResult ended = endedResult(conversion);
        const VCVideoConverter::PiecesToJoin pieces = conversion.converter->piecesToJoin();
        // A finished converter that leaves pieces to join gets a named pipe at its output, unless
        // openRunningStreams already made one.
        if (ended.isSucceeded() && !pieces.isEmpty() && !conversion.streamOpen) {
            ended = takeTitleStreamLocked(conversion.converter->path(), pieces);
        }
        // Only the first failure is kept, and only when no cancel came first. It cancels every
        // other running converter.
        if (ended.isFailed() && !m_failure && !m_cancelled) {
            qWarning().noquote() << "Production stops:" << ended.reason();
            m_failure = ended;
            for (const Conversion& other : m_running) {
                other.converter->cancel();
            }
        }
    }
}

int MakeDVDVideo::runningPlacesLocked() const
{
    int places = 0;
    for (const Conversion& running : m_running) {
        places += running.places;
    }
    return places;
}

ProductionResult MakeDVDVideo::endedResult(const Conversion& conversion) const
{
    const VCVideoConverter& converter = *conversion.converter;
    // A cancel of the run or of this converter is reported as a cancel, not as a failure.
    if (m_cancelled || converter.isCanceled()) {
        return ProductionResult::cancelled();
    }
    const QString name = nameOf(converter.path());
    if (!converter.isFinished() || !converter.succeeded()) {
        return ProductionResult::failed(
            QStringLiteral("%1 could not be encoded: %2").arg(name, converter.errorText()));
    }
    const VCVideoConverter::PiecesToJoin pieces = converter.piecesToJoin();
    // A stream opened early may have been read, and its pieces freed.
    const QStringList files = pieces.isEmpty() || conversion.streamOpen
                                  ? QStringList()
                                  : pieces.video + QStringList{pieces.audio};
    for (const QString& piece : files) {
        if (!QFileInfo(piece).isFile()) {
            return ProductionResult::failed(
                QStringLiteral("A piece of %1 was not written.").arg(name));
        }
    }
    const QFileInfo written(converter.path());
    // With no pieces, the output itself must be a file with a size above zero.
    if (pieces.isEmpty() && (!written.isFile() || written.size() <= 0)) {
        return ProductionResult::failed(QStringLiteral("%1 was not written.").arg(name));
    }
    return ProductionResult::succeeded();
}

ProductionResult MakeDVDVideo::openRunningStreams()
{
    const auto streamed = [](const Conversion& running) {
        // Waits until every running converter has pieces being written, so each one has something
        // to stream.
        return !running.converter->piecesBeingWritten().isEmpty();
    };
    ProductionResult result =
        waitUntil([&] { return std::all_of(m_running.begin(), m_running.end(), streamed); });
    bool opened = false;
    {
        std::lock_guard lock(m_mutex);
        for (qsizetype i = 0; result.isSucceeded() && i < m_running.size(); ++i) {
            Conversion& running = m_running[i];
            // Each running title's output path becomes a pipe fed by the pieces so far. streamOpen
            // stops collectFinishedLocked from making a second one.
            result = takeTitleStreamLocked(running.converter->path(),
                                           running.converter->piecesBeingWritten());
            running.streamOpen = result.isSucceeded();
            opened = opened || running.streamOpen;
        }
    }
    // A pipe that cannot be made cancels the whole run.
    if (!result.isSucceeded()) {
        cancel();
        return result;
    }
    // The callback runs only when at least one pipe was opened, and it runs outside the lock.
    if (opened) {
        m_whenStreamsOpen();
    }
    return stopResult();
}

ProductionResult MakeDVDVideo::takeTitleStreamLocked(const QString& path,
                                                     const VCVideoConverter::PiecesToJoin& pieces)
{
    // Removes whatever is at the path, then makes a named pipe there that only the owner can read
    // and write. On failure the message carries the system's error text.
    QFile::remove(path);
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
        return ProductionResult::failed(
            QStringLiteral("The stream of %1 cannot be made: %2")
                .arg(nameOf(path), QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Records the path with its pieces, and titleStreams hands these out.
    m_titleStreams.append({path, pieces});
    return ProductionResult::succeeded();
}

ProductionResult MakeDVDVideo::stopResult() const
{
    std::lock_guard lock(m_mutex);
    return stopResultLocked();
}

ProductionResult MakeDVDVideo::stopResultLocked() const
{
    // A recorded failure wins over a cancel, and a cancel wins over success.
    if (m_failure) {
        return *m_failure;
    }
    return m_cancelled ? ProductionResult::cancelled() : ProductionResult::succeeded();
}

void MakeDVDVideo::converterDidFinished(VCVideoConverter* converter)
{
    {
        // This only records the end under the lock and wakes the waiters, because ends can be
        // reported on the main thread. All handling of the end happens in collectFinishedLocked.
        std::lock_guard lock(m_mutex);
        m_finished.insert(converter);
    }
    m_ended.notify_all();
}

// --- File names ---

QString MakeDVDVideo::titleFileName(qsizetype index)
{
    // The names start with a slash because they are appended to the work directory, for example
    // work plus /title0.dvd.
    return QStringLiteral("/title%1.dvd").arg(index);
}

QString MakeDVDVideo::titleMusicFileName(qsizetype index, int counter)
{
    return QStringLiteral("/title_music_temp-%1-%2.dvd").arg(index).arg(counter);
}

QString MakeDVDVideo::menuMusicFileName(qsizetype index)
{
    return QStringLiteral("/menu-music-temp-%1.dvd").arg(index);
}

QString MakeDVDVideo::menuVideoFileName(qsizetype index)
{
    return QStringLiteral("/menu-temp-%1.dvd").arg(index);
}

QString MakeDVDVideo::menuFileName(qsizetype index)
{
    return QStringLiteral("/menu%1.dvd").arg(index);
}
