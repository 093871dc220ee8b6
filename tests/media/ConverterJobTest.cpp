/*
 * Runs whole VCVideoConverter jobs and checks what they leave on disk. Each job is built by
 * makeJob from generated clips or a DrawnSource and started with startConvert. waitForFinish then
 * pumps the main event loop until RecordingDelegate has counted a finish. The written title is
 * read back with ffprobe, ffmpeg or dvdauthor to check its streams, sound levels, length and
 * pictures. Other tests drive pause, resume and cancel, and unwritable, occupied or full
 * destinations, and stale part-files, checking the job's state and the files in the folder
 * afterwards.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <cmath>
#include <vector>

#include "ChildTestRun.h"
#include "EncodeTestSupport.h"
#include "TestSupport.h"
#include "lumenta/LMFunctions.h"
#include "media/VCMovie.h"
#include "media/VCVideoConverter.h"

using encodetest::dvdFormat;
using encodetest::loudness;

namespace {

// Media times are in millionths of a second: trims of 2 * kSecond and a job duration of 6 *
// kSecond match a probed length of 6.0 s.
constexpr LMMediaTime kSecond = 1000000;

// A movie-like source without sound that draws its frames itself: a grey
// level that follows the time.
class DrawnSource : public IMovie {
public:
    explicit DrawnSource(LMMediaTime length) : m_length(length) {}
    LMMediaTime duration() const override { return m_length; }
    QList<LMMedia::Ptr> videos() const override { return {m_media}; }
    QList<LMMedia::Ptr> medias() const override { return {m_media}; }
    QSizeF outputVideoSize() const override { return {854, 480}; }
    void decodeImageAtTime(LMMediaTime time, IFrameProvider* provider, bool) override
    {
        ++requests;
        // Grey rises linearly from 0 at the start toward 200 at the end; a 2 s source at 1 s gives
        // 100. qMax keeps a zero length from dividing by zero.
        const int grey = static_cast<int>(time * 200 / qMax<LMMediaTime>(m_length, 1));
        provider->fillImageBufferWithBlock(
            [grey](LMDrawContext& context) { context.image().fill(QColor(grey, grey, grey)); });
    }

    std::atomic<int> requests{0};

private:
    LMMediaTime m_length;
    // The single media that both videos() and medias() return.
    LMMedia::Ptr m_media = std::make_shared<LMMedia>(nullptr, QStringLiteral("drawn"));
};

// Counts finishes and notes the thread they arrive on.
class RecordingDelegate : public VCVideoConverterDelegate {
public:
    void converterDidPaused(VCVideoConverter*) override { ++paused; }
    void converterDidResume(VCVideoConverter*) override { ++resumed; }
    void converterDidFinished(VCVideoConverter*) override
    {
        ++finished;
        // Stays true only if every finish came on the application's thread; one finish from
        // another thread clears it for good.
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
    }
    int paused = 0;
    int resumed = 0;
    int finished = 0;
    bool onMainThread = true;
};

// Configures the job but does not start it; callers call startConvert themselves.
VCVideoConverter::Ptr makeJob(const QList<IMediaItem::Ptr>& items, const QString& path,
                              const LMFFMovieFileOutputFormat& format, RecordingDelegate* delegate)
{
    auto job = VCVideoConverter::create();
    job->setMovies(items);
    job->setDelegate(delegate);
    job->setPath(path);
    job->setMovieOutputFormat(format);
    job->updateConverterContent();
    return job;
}

// Runs the main loop until the delegate heard the finish; the progress seen
// meanwhile is collected.
bool waitForFinish(RecordingDelegate& delegate, VCVideoConverter* job = nullptr,
                   std::vector<double>* progress = nullptr, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    // Each round lets queued events run for up to 5 ms so calls such as the delegate's finish can
    // arrive; progress is sampled after each round.
    while (delegate.finished == 0 && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (job && progress) {
            progress->push_back(job->progress());
        }
        QThread::msleep(2);
    }
    // A second finish would be queued right behind the first.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // True if at least one finish arrived before the timeout; callers check the exact count
    // themselves.
    return delegate.finished > 0;
}

// Authors a one-title disc from `file` into a "dvd" folder inside `folder`. It returns false if
// the XML cannot be opened, if dvdauthor does not end within 60 s, if it exits non-zero, or if its
// output reports ERR:. The log is filled only once the process has finished.
bool runDvdauthor(const QString& folder, const QString& file, bool pal, QString* log)
{
    QFile xml(QDir(folder).filePath("author.xml"));
    if (!xml.open(QIODevice::WriteOnly)) {
        return false;
    }
    xml.write(QStringLiteral("<dvdauthor dest=\"dvd\"><vmgm/><titleset><titles><pgc>"
                             "<vob file=\"%1\"/></pgc></titles></titleset></dvdauthor>")
                  .arg(file)
                  .toUtf8());
    xml.close();
    const QString dvdauthor = QStandardPaths::findExecutable("dvdauthor");
    EXPECT_FALSE(dvdauthor.isEmpty()) << "dvdauthor is not installed";
    QProcess process;
    process.setWorkingDirectory(folder);
    // A fresh, empty environment, so dvdauthor sees only VIDEO_FORMAT, which selects PAL or NTSC.
    QProcessEnvironment env;
    env.insert("VIDEO_FORMAT", pal ? "PAL" : "NTSC");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(dvdauthor, {"-x", "author.xml"});
    if (!process.waitForFinished(60000)) {
        return false;
    }
    *log = QString::fromLocal8Bit(process.readAll());
    return process.exitCode() == 0 && !log->contains("ERR:");
}

class ConverterJob : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The clips are made once for the whole suite and removed with their folder in
        // TearDownTestSuite.
        s_dir = new QTemporaryDir(testsupport::makeTempDir().path() + "-clips");
        ASSERT_TRUE(testsupport::makeTestClip(clipA(), 2.2, 160, 120, true));
        ASSERT_TRUE(testsupport::makeTestClip(clipB(), 3.0, 160, 90, true));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString clipA() { return s_dir->filePath("a.mp4"); }
    static QString clipB() { return s_dir->filePath("b.mp4"); }

    // [A 0-2 s, B 1-3 s with a 1 s fade-in, a drawn source of 2 s without sound]
    static QList<IMediaItem::Ptr> titleItems()
    {
        auto a = VCMovie::movieWithPath(clipA());
        auto b = VCMovie::movieWithPath(clipB());
        EXPECT_TRUE(a && b);
        // Returns an empty list when either clip fails to open, after the EXPECT has recorded the
        // failure.
        if (!a || !b) {
            return {};
        }
        a->setTrimStop(2 * kSecond);
        b->setTrimStart(kSecond);
        b->setTrimStop(3 * kSecond);
        b->setFadeIn(kSecond);
        b->setVideoOutputSize(QSizeF(720, 576));  // another shape: composed
        auto drawn =
            VCMovie::movieWithMovie(std::make_shared<DrawnSource>(2 * kSecond), 2 * kSecond);
        return {a, b, drawn};
    }

    QTemporaryDir m_out = testsupport::makeTempDir();
    static QTemporaryDir* s_dir;
};

QTemporaryDir* ConverterJob::s_dir = nullptr;

}  // namespace

TEST_F(ConverterJob, TitleStreamHasTheDiscFormatAndDvdauthorTakesIt)
{
    struct Case {
        bool pal, wide;
        const char* sar;
        const char* rate;
    };
    // These are the SAR and rate strings ffprobe reports: 64:45 at 25/1 for PAL 16:9, and 8:9 at
    // 30000/1001 for NTSC 4:3.
    for (const Case& c :
         {Case{true, true, "64:45", "25/1"}, Case{false, false, "8:9", "30000/1001"}}) {
        SCOPED_TRACE(c.pal ? "PAL 16:9" : "NTSC 4:3");
        const QString folder = m_out.filePath(c.pal ? "pal" : "ntsc");
        const QString path = QDir(folder).filePath("title0.dvd");
        RecordingDelegate delegate;
        auto job = makeJob(titleItems(), path, dvdFormat(c.pal, c.wide), &delegate);
        EXPECT_TRUE(job->hasAudio());
        EXPECT_TRUE(job->hasVideo());
        EXPECT_EQ(job->duration(), 6 * kSecond);
        std::vector<double> progress;
        job->startConvert();
        ASSERT_TRUE(waitForFinish(delegate, job.get(), &progress));
        EXPECT_TRUE(job->isFinished());
        EXPECT_TRUE(job->succeeded()) << job->errorText().toStdString();
        EXPECT_EQ(delegate.finished, 1);
        EXPECT_TRUE(delegate.onMainThread);
        // One past the last of the three items, with no current movie left.
        EXPECT_EQ(job->currentMovieIndex(), 3);
        EXPECT_EQ(job->currentMovie(), nullptr);
        // Progress, sampled once per event round, never goes backwards.
        for (size_t i = 1; i < progress.size(); ++i) {
            ASSERT_GE(progress[i], progress[i - 1]);
        }
        ASSERT_FALSE(progress.empty());
        EXPECT_LE(progress.back(), 0.99);
        // Hidden files are listed too, so no temporary part-file may remain beside the title.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"title0.dvd"});
        EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadOther);

        const QJsonObject info = testsupport::probeMedia(path);
        EXPECT_EQ(info["format"].toObject()["format_name"].toString(), "mpeg");
        EXPECT_NEAR(info["format"].toObject()["duration"].toString().toDouble(), 6.0, 0.1);
        int streams = 0;
        for (const auto& s : info["streams"].toArray()) {
            const QJsonObject stream = s.toObject();
            if (stream["codec_type"] == "video") {
                ++streams;
                EXPECT_EQ(stream["codec_name"].toString(), "mpeg2video");
                EXPECT_EQ(stream["width"].toInt(), 720);
                EXPECT_EQ(stream["height"].toInt(), c.pal ? 576 : 480);
                EXPECT_EQ(stream["sample_aspect_ratio"].toString(), c.sar);
                EXPECT_EQ(stream["r_frame_rate"].toString(), c.rate);
            } else if (stream["codec_type"] == "audio") {
                ++streams;
                EXPECT_EQ(stream["codec_name"].toString(), "ac3");
                EXPECT_EQ(stream["sample_rate"].toString(), "48000");
                EXPECT_EQ(stream["channels"].toInt(), 2);
                EXPECT_EQ(stream["bit_rate"].toString(), "448000");
            }
        }
        EXPECT_EQ(streams, 2);

        // A's tone, then B fading in from silence, then the silent source.
        const double tone = loudness(path, 1.0, 1.5);
        EXPECT_GT(tone, 0.05);
        EXPECT_LT(loudness(path, 2.03, 2.06), tone * 0.1);
        EXPECT_GT(loudness(path, 2.9, 2.95), tone * 0.7);
        EXPECT_LT(loudness(path, 4.1, 5.9), 0.002);

        QString log;
        EXPECT_TRUE(runDvdauthor(folder, "title0.dvd", c.pal, &log)) << log.toStdString();
    }
}

// A cancel ends a running job, and a paused one (held until told), and
// leaves no file behind.
TEST(ConverterJobControl, CancelLeavesNoFile)
{
    // One run cancels a running job; the other pauses it just before the cancel.
    for (const bool pausedFirst : {false, true}) {
        QTemporaryDir out = testsupport::makeTempDir();
        const QString path = out.filePath("title1.dvd");
        RecordingDelegate delegate;
        auto longSource =
            VCMovie::movieWithMovie(std::make_shared<DrawnSource>(60 * kSecond), 60 * kSecond);
        auto job = makeJob({longSource}, path, dvdFormat(true, true), &delegate);
        job->startConvert();
        QElapsedTimer timer;
        timer.start();
        // Waits up to 20 s until at least 1 % is converted, so the cancel reaches a job that has
        // begun; no events are pumped meanwhile.
        while (job->progress() < 0.01 && timer.elapsed() < 20000) {
            QThread::msleep(5);
        }
        if (pausedFirst) {
            job->pause();
        }
        job->cancel();
        EXPECT_TRUE(job->isCanceled()) << pausedFirst;
        ASSERT_TRUE(waitForFinish(delegate)) << pausedFirst;
        EXPECT_EQ(delegate.finished, 1) << pausedFirst;
        EXPECT_TRUE(job->isCanceled()) << pausedFirst;
        EXPECT_FALSE(job->succeeded()) << pausedFirst;
        EXPECT_EQ(job->errorText(), "canceled") << pausedFirst;
        // No file at all may be left, hidden ones included.
        EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << pausedFirst;
        // A second cancel after the finish keeps the canceled state.
        job->cancel();
        EXPECT_TRUE(job->isCanceled()) << pausedFirst;
    }
}

TEST(ConverterJobControl, UnwritableDestinationFailsWithoutFile)
{
    QTemporaryDir out = testsupport::makeTempDir();
    // A plain file with the name of the folder the destination needs.
    QFile blocker(out.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecordingDelegate delegate;
    auto source = VCMovie::movieWithMovie(std::make_shared<DrawnSource>(kSecond), kSecond);
    auto job = makeJob({source}, out.filePath("not-a-folder/title0.dvd"), dvdFormat(true, true),
                       &delegate);
    job->startConvert();
    ASSERT_TRUE(waitForFinish(delegate));
    EXPECT_TRUE(job->isFinished());
    EXPECT_FALSE(job->succeeded());
    EXPECT_FALSE(job->errorText().isEmpty());
    // Only the blocking file remains; the failed job left no part-file.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"not-a-folder"});

    // An existing file at the destination is never replaced.
    QFile existing(out.filePath("taken.dvd"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    RecordingDelegate second;
    // The second job aims at a file that already exists.
    auto again = makeJob({source}, existing.fileName(), dvdFormat(true, true), &second);
    again->startConvert();
    ASSERT_TRUE(waitForFinish(second));
    EXPECT_FALSE(again->succeeded());
    QFile kept(existing.fileName());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep");
    // Only not-a-folder and taken.dvd remain, so this failed job left no part-file either.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A disk that fills up early in a minute-long title (a small tmpfs of the
// test's own; its flat pictures fill 1 MiB in about 15 s) fails the writer:
// the job ends then, with the reason and no file, instead of encoding the
// rest of the minute for nothing.
TEST(ConverterJobControl, AFailedWriteEndsTheJobAtOnce)
{
    // The body below runs only in the child run that rerunWithOwnMounts starts for this test,
    // where the tmpfs can be mounted.
    if (!testsupport::isOwnMountsChild()) {
        testsupport::rerunWithOwnMounts("ConverterJobControl.AFailedWriteEndsTheJobAtOnce");
        return;
    }
    QTemporaryDir out = testsupport::makeTempDir();
    const QString disk = out.filePath("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    // A tmpfs of 1 MiB (1 << 20 bytes), which the minute-long title overflows.
    ASSERT_TRUE(testsupport::mountSmallTmpfs(disk, 1 << 20));
    RecordingDelegate delegate;
    auto source =
        VCMovie::movieWithMovie(std::make_shared<DrawnSource>(60 * kSecond), 60 * kSecond);
    auto job = makeJob({source}, disk + "/title1.dvd", dvdFormat(true, true), &delegate);
    job->startConvert();
    // Allows 120 s instead of the default 60 s.
    ASSERT_TRUE(waitForFinish(delegate, nullptr, nullptr, 120000));
    EXPECT_FALSE(job->succeeded());
    EXPECT_TRUE(job->errorText().startsWith("the output could not be written completely"))
        << qPrintable(job->errorText());
    // Less than half of the minute converted shows that the job stopped at the write failure.
    EXPECT_LT(job->convertedShare(), 0.5) << "the job went on past its writer's failure";
    EXPECT_TRUE(QDir(disk).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A job killed mid-way leaves its hidden part-file beside the destination;
// the next job for that destination removes it, and nothing else.
TEST(ConverterJobControl, StalePartFilesOfTheDestinationAreRemovedAtStart)
{
    QTemporaryDir out = testsupport::makeTempDir();
    // A stale name is a dot, the base name title1, a dash, six characters and .dvd. Each of the
    // others breaks one of these: another base name, an extra suffix, no dot, or four characters.
    const QStringList stale = {".title1-Ab3dE9.dvd", ".title1-zzzzzz.dvd"};
    const QStringList others = {".title10-Ab3dE9.dvd", ".title1-Ab3dE9.dvd.keep",
                                "title1-Ab3dE9.dvd", ".title1-Ab3d.dvd"};
    for (const QString& name : stale + others) {
        QFile file(out.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("part");
    }
    RecordingDelegate delegate;
    auto source = VCMovie::movieWithMovie(std::make_shared<DrawnSource>(kSecond), kSecond);
    auto job = makeJob({source}, out.filePath("title1.dvd"), dvdFormat(true, true), &delegate);
    job->startConvert();
    ASSERT_TRUE(waitForFinish(delegate));
    EXPECT_TRUE(job->succeeded()) << job->errorText().toStdString();
    // What is left must be exactly the other files plus the new title.
    QStringList expected = others;
    expected << "title1.dvd";
    expected.sort();
    QStringList left = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, expected);
}

TEST(ConverterJobControl, PauseResumeAndStartFollowTheStateTable)
{
    QTemporaryDir out = testsupport::makeTempDir();
    auto job = VCVideoConverter::create();
    RecordingDelegate delegate;
    job->setDelegate(&delegate);
    // A new job reports 1. Pausing before any start gives 3, which counts as paused and ready at
    // once.
    EXPECT_EQ(job->statusType(), 1);
    job->pause();
    EXPECT_EQ(job->statusType(), 3);
    EXPECT_TRUE(job->isPaused());
    EXPECT_TRUE(job->isReady());
    job->resume();
    EXPECT_EQ(job->statusType(), 1);
    job->resume();  // not paused: told anyway, nothing changes
    EXPECT_EQ(job->statusType(), 1);
    EXPECT_EQ(delegate.paused, 1);
    EXPECT_EQ(delegate.resumed, 2);

    const QString path = out.filePath("title2.dvd");
    auto source = VCMovie::movieWithMovie(std::make_shared<DrawnSource>(2 * kSecond), 2 * kSecond);
    job->setMovies({source});
    job->setPath(path);
    job->setMovieOutputFormat(dvdFormat(true, true));
    job->startConvert();
    EXPECT_EQ(job->statusType(), 4);
    EXPECT_TRUE(job->isRunning());
    job->pause();
    // Pausing a started job gives 6, which is no longer running but still executing.
    EXPECT_EQ(job->statusType(), 6);
    EXPECT_FALSE(job->isRunning());
    EXPECT_TRUE(job->isExecuting());
    QThread::msleep(100);
    const int64_t held = job->convert_frames();
    QThread::msleep(200);
    EXPECT_EQ(job->convert_frames(), held);  // a paused job neither reads nor writes
    job->resume();
    // Resuming a started, paused job gives 5, not 4; work stays held until startConvert is called
    // again.
    EXPECT_EQ(job->statusType(), 5);
    QThread::msleep(150);
    EXPECT_EQ(job->convert_frames(), held);  // resumed but not started again
    job->startConvert();
    EXPECT_EQ(job->statusType(), 4);
    ASSERT_TRUE(waitForFinish(delegate));
    // The status is 16 once the finish is heard, and a later cancel leaves it there.
    EXPECT_EQ(job->statusType(), 16);
    EXPECT_TRUE(job->succeeded()) << job->errorText().toStdString();
    EXPECT_EQ(delegate.finished, 1);
    job->cancel();
    EXPECT_EQ(job->statusType(), 16);
}

TEST_F(ConverterJob, FiftyPiecesKeepTheTracksTogether)
{
    // 50 segments of 0.12 s (5.625 audio blocks each; three PAL frames, 3.6 NTSC
    // frames), on both roads.
    struct Case {
        const char* name;
        bool composed, pal;
    };
    // The composed cases flip the picture; the direct case leaves it unedited.
    for (const Case& c : {Case{"direct", false, true}, Case{"composed", true, true},
                          Case{"composed NTSC", true, false}}) {
        SCOPED_TRACE(c.name);
        auto item = VCMovie::movieWithPath(clipA());
        ASSERT_TRUE(item);
        if (c.composed) {
            item->movie()->setHflip(true);
        }
        VCMovie::TrimArray segments;
        for (int i = 0; i < 50; ++i) {
            // Segment starts cycle through 0, 0.05, ..., 0.95 s of A. Each segment is 0.12 s long,
            // so the 50 segments make 6.0 s.
            segments << std::make_shared<MovieTrimItem>(0.05 * (i % 20), 0.12);
        }
        item->setTrimArray(segments);
        const QString path = m_out.filePath(QString(c.name).replace(' ', '-') + ".dvd");
        RecordingDelegate delegate;
        auto job = makeJob({item}, path, dvdFormat(c.pal, true), &delegate);
        job->startConvert();
        ASSERT_TRUE(waitForFinish(delegate));
        ASSERT_TRUE(job->succeeded()) << job->errorText().toStdString();
        const double video = lm_ff_time_to_double(job->writtenVideoTime());
        // The audio length comes from the frames written at 48 kHz.
        const double audio = job->writtenAudioFrames() / 48000.0;
        const double block = 1024.0 / 48000.0;
        // For PAL, 6 s is exactly 150 frames, so video must be within 1 ms and audio within one
        // 1024-frame block of it. For NTSC, 6 s is 179.82 frames, so video may miss by up to one
        // frame (1001 / 30000 s), and audio is held to 6 s instead.
        if (c.pal) {
            EXPECT_NEAR(video, 6.0, 0.001);
            EXPECT_NEAR(audio, video, block);
        } else {
            EXPECT_NEAR(video, 6.0, 1001.0 / 30000.0);
            EXPECT_NEAR(audio, 6.0, block);
        }
        EXPECT_NEAR(
            testsupport::probeMedia(path)["format"].toObject()["duration"].toString().toDouble(),
            6.0, 0.1);
    }
}

// A phone video recorded upright (stored landscape with a rotation flag)
// comes out upright in the title: every frame read back shows the picture
// standing, blue above red, inside a pillarbox.
TEST(ConverterJobControl, RotatedSourceIsUprightInEveryFrameOfTheTitle)
{
    QTemporaryDir out = testsupport::makeTempDir();
    const QString plain = out.filePath("plain.mp4");
    const QString portrait = out.filePath("portrait.mp4");
    ASSERT_TRUE(testsupport::generateMedia(
        plain, {"-f", "lavfi", "-i",
                "color=c=red:size=160x90:rate=25:duration=1[a];"
                "color=c=blue:size=80x90:rate=25:duration=1[b];[a][b]overlay=x=80",
                "-c:v", "libx264", "-pix_fmt", "yuv420p"}));
    // The same stream is copied and only tagged with a 90 degree rotation. It stays stored as 160
    // x 90, while the source reports 90 x 160.
    ASSERT_TRUE(testsupport::generateMedia(
        portrait, {"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90"}));
    auto source = VCMovie::movieWithPath(portrait);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->rotatedVideoSize(), QSizeF(90, 160));
    source->setVideoOutputSize(QSizeF(720, 576));  // as production sizes a title's clips

    const QString title = out.filePath("title.dvd");
    RecordingDelegate delegate;
    // PAL 4:3, so the upright picture is narrower than the frame and gets bars at its sides.
    auto job = makeJob({source}, title, dvdFormat(true, false), &delegate);
    job->startConvert();
    ASSERT_TRUE(waitForFinish(delegate));
    ASSERT_TRUE(job->succeeded()) << job->errorText().toStdString();

    // Every frame, shrunk to 72 x 48 RGB (each column ten source columns).
    QProcess ffmpeg;
    ffmpeg.start(QStandardPaths::findExecutable("ffmpeg"),
                 {"-v", "error", "-i", title, "-vf", "scale=72:48", "-f", "rawvideo", "-pix_fmt",
                  "rgb24", "-"});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    const QByteArray rgb = ffmpeg.readAllStandardOutput();
    const int frameBytes = 72 * 48 * 3;
    // At least 20 of the 25 frames of the 1 s clip must decode.
    ASSERT_GE(rgb.size() / frameBytes, 20);
    QImage first(reinterpret_cast<const uchar*>(rgb.constData()), 72, 48, 72 * 3,
                 QImage::Format_RGB888);
    // The first frame, enlarged, is kept for inspection.
    testsupport::writeArtifact(first.scaled(720, 480), "rotated-title-frame.png");
    // Pixel (x, y) of frame `frame` in the packed RGB24 output, at three bytes per pixel and 72
    // pixels per row.
    auto at = [&](int frame, int x, int y) {
        const auto* p =
            reinterpret_cast<const uchar*>(rgb.constData()) + frame * frameBytes + (y * 72 + x) * 3;
        return QColor(p[0], p[1], p[2]);
    };
    for (int f = 0; f < rgb.size() / frameBytes; ++f) {
        SCOPED_TRACE(f);
        // The middle column is sampled near the top and near the bottom of the 48-row frame;
        // columns 2 and 69 lie in the bars.
        const QColor top = at(f, 36, 8);
        const QColor bottom = at(f, 36, 40);
        EXPECT_TRUE(top.blue() > 150 && top.red() < 90) << top.name().toStdString();
        EXPECT_TRUE(bottom.red() > 150 && bottom.blue() < 90) << bottom.name().toStdString();
        EXPECT_LT(at(f, 2, 24).value(), 40) << "the sides are black";
        EXPECT_LT(at(f, 69, 24).value(), 40) << "the sides are black";
    }
}
