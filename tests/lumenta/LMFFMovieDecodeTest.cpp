/*
 * Tests of how LMFFMovie answers picture requests: synchronous and asynchronous ones through a
 * RecordingProvider, thumbnails, and the direct path that hands LMFFItems to a callback. Each test
 * makes a clip in a temporary directory, opens it with openMovie, asks for times counted in kFrame
 * steps, and checks the frame index that lumentatest::frameIndex reads from each picture returned.
 * Other tests check files without video, files that are short or cut off, switching media on one
 * movie, how many descriptors stay open on a file, and decoders that come back after being freed
 * while idle.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <vector>

#include "LumentaMedia.h"
#include "RecordingProvider.h"
#include "TestSupport.h"
#include "lumenta/LMFFMovie.h"
#include "lumenta/LMFFMovieFileOutput.h"
#include "lumenta/LMFunctions.h"

namespace {

// Nothing here checks that opening worked, so each test checks hasVideo or its answers itself.
LMFFMovie::Ptr openMovie(const QString& path)
{
    auto movie = LMFFMovie::create();
    movie->openMedias(LMMediaSource::mediaWithPath(path)->createMedias());
    return movie;
}

// One frame at 25 a second, in microseconds: 40000 µs is 1/25 s.
constexpr LMMediaTime kFrame = 40000;

// The parameter is the clip's file name, and its extension picks the container.
class Decode : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(Decode, FramesAtATimeCarryTheirIndex)
{
    auto dir = testsupport::makeTempDir();
    const QString path = dir.filePath(QString::fromUtf8(GetParam()));
    ASSERT_TRUE(lumentatest::makeIndexedClip(path, 2.0));
    auto movie = openMovie(path);
    ASSERT_TRUE(movie->hasVideo());

    // Synchronous, forwards, with a jump back and a jump ahead.
    for (int index : {0, 1, 2, 3, 10, 24, 5, 49, 30, 31}) {
        RecordingProvider provider;
        // The true argument makes the call synchronous, so the provider already holds the answer
        // when it returns. The list jumps back (24 to 5) and ahead (5 to 49).
        movie->decodeImageAtTime(index * kFrame, &provider, true);
        const QList<QImage> images = provider.images();
        ASSERT_EQ(images.size(), 1);
        EXPECT_EQ(lumentatest::frameIndex(images.first()), index) << "frame " << index;
    }
    // A time between two frames gives the nearer one.
    RecordingProvider between;
    // 7 × 40000 + 15000 = 295000 µs, which is 15000 µs past frame 7 and 25000 µs before frame 8.
    // Frame 7 is nearer.
    movie->decodeImageAtTime(7 * kFrame + 15000, &between, true);
    EXPECT_EQ(lumentatest::frameIndex(between.images().value(0)), 7);
}

TEST_P(Decode, AsynchronousRequestsAreAnsweredOnceInOrder)
{
    auto dir = testsupport::makeTempDir();
    const QString path = dir.filePath(QString::fromUtf8(GetParam()));
    ASSERT_TRUE(lumentatest::makeIndexedClip(path, 2.0));
    auto movie = openMovie(path);
    RecordingProvider provider;
    QList<int> expected;
    // Indices 0, 3, …, 48 make 17 requests, all queued before any answer is awaited.
    for (int index = 0; index < 50; index += 3) {
        movie->decodeImageAtTime(index * kFrame, &provider);
        expected << index;
    }
    // Past the end: a null answer, never silence.
    movie->decodeImageAtTime(5 * lm_default_time_base(), &provider);
    // Waits for 18 answers: the 17 frames plus the null one.
    const QList<QImage> images = provider.wait(expected.size() + 1);
    ASSERT_EQ(images.size(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lumentatest::frameIndex(images[i]), expected[i]);
    }
    EXPECT_TRUE(images.last().isNull());
    // Frame 48 was decoded, so the furthest time reached is at least 48 × 40000 µs.
    EXPECT_GE(movie->currentVideoMediaMaxTime(), 48 * kFrame);
}

// substr(5) drops "clip.", so the cases are named "mp4" and "avi".
INSTANTIATE_TEST_SUITE_P(Lumenta, Decode, ::testing::Values("clip.mp4", "clip.avi"),
                         [](const auto& info) { return std::string(info.param).substr(5); });

// A screen recording's variable rate: ten frames at 30 a second, ten at 3
// (a slow stretch), nothing for five seconds (the screen still), ten at 30
// again, and one key frame only. Asked for at the disc's 25 a second, each
// time shows the last frame begun by it (within half a frame): a pause shows
// the frame it began with, never the one that ends it, and going forward
// through it reads the file once, not again from its key frame for each
// time asked.
TEST(LMFFMovie, AVariableRateStreamShowsEachFrameUntilTheNextBegins)
{
    auto dir = testsupport::makeTempDir();
    const QString path = dir.filePath("pauses.webm");
    // "-fps_mode vfr" keeps the timestamps setpts gives the frames instead of filling them out to
    // a constant rate.
    ASSERT_TRUE(testsupport::generateMedia(
        path, {"-f", "lavfi", "-i",
               "color=black:size=320x240:rate=30,trim=end_frame=30,format=yuv420p,"
               "geq=lum='if(lt(Y\\,H/8)\\,16+random(1)*219\\,"
               "16+if(lt(X,W/2),mod(N,10),floor(N/10))*20)':cb=128:cr=128,"
               "setpts='(if(lt(N\\,10)\\,N/30\\,if(lt(N\\,20)\\,1/3+(N-10)/3\\,"
               "9+(N-20)/30)))/TB'",
               "-c:v", "libvpx-vp9", "-deadline", "realtime", "-lossless", "1", "-g", "1000",
               "-fps_mode", "vfr"}));
    // Where each frame begins, as the file has it.
    QList<double> begins;
    // videoPackets gives one line per video packet holding its pts_time.
    for (const QString& line : testsupport::videoPackets(path, "pts_time")) {
        begins << line.toDouble();
    }
    ASSERT_EQ(begins.size(), 30);

    auto movie = openMovie(path);
    ASSERT_TRUE(movie->hasVideo());
    // Counted from the first picture on: opening the file and finding where
    // its pictures start read what they read.
    int64_t before = -1;
    // Steps of 0.04 s, the disc's 25 a second, up to the start of the last frame.
    for (int step = 0; step * 0.04 < begins.last(); ++step) {
        const double time = step * 0.04;
        int expected = 0;
        // The expected frame is the last one that begins no later than the time plus 1/60 s, which
        // is half a frame at 30 a second. At 0.32 s, frame 10 begins at 1/3 ≈ 0.333, and 0.333 ≤
        // 0.32 + 0.0167, so frame 10 is expected, not 9.
        while (expected + 1 < begins.size() && begins[expected + 1] <= time + 1.0 / 60) {
            ++expected;
        }
        RecordingProvider provider;
        movie->decodeImageAtTime(llround(time * lm_default_time_base()), &provider, true);
        ASSERT_EQ(provider.images().size(), 1);
        EXPECT_EQ(lumentatest::frameIndex(provider.images().first()), expected) << time << " s";
        // The count is taken only after the first request, so opening the file and its first seek
        // are left out.
        before = before < 0 ? lm_video_bytes_read() : before;
    }
    const double read = static_cast<double>(lm_video_bytes_read() - before);
    // Going back to the single key frame for each of the many times asked would read far more than
    // 1.5 times the file.
    EXPECT_LT(read, 1.5 * QFileInfo(path).size()) << "bytes read for one pass";
}

TEST(LMFFMovie, MovieWithoutVideoAnswersNull)
{
    auto dir = testsupport::makeTempDir();
    const QString path = dir.filePath("tone.wav");
    ASSERT_TRUE(testsupport::generateMedia(
        path, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1"}));
    auto movie = openMovie(path);
    RecordingProvider provider;
    // Without video, both an asynchronous and a synchronous request must each get exactly one null
    // answer.
    movie->decodeImageAtTime(0, &provider);
    movie->decodeImageAtTime(kFrame, &provider, true);
    const QList<QImage> images = provider.images();
    ASSERT_EQ(images.size(), 2);
    EXPECT_TRUE(images[0].isNull());
    EXPECT_TRUE(images[1].isNull());
    EXPECT_TRUE(movie->thumbnailAtTime(0, QSize(16, 16)).isNull());
}

TEST(LMFFMovie, ShortClipAndDestructionAnswerEveryRequest)
{
    auto dir = testsupport::makeTempDir();
    const QString path = dir.filePath("short.mp4");
    // A 0.1 s clip holds only the first few frames, so most of the 20 requests ask for times past
    // its end.
    ASSERT_TRUE(lumentatest::makeIndexedClip(path, 0.1));
    RecordingProvider provider;
    {
        auto movie = openMovie(path);
        for (int i = 0; i < 20; ++i) {
            movie->decodeImageAtTime(i * kFrame, &provider);
        }
    }
    const QList<QImage> images = provider.images();
    ASSERT_EQ(images.size(), 20);
    EXPECT_EQ(lumentatest::frameIndex(images[0]), 0);
    EXPECT_EQ(lumentatest::frameIndex(images[1]), 1);
    EXPECT_TRUE(images[19].isNull());
}

TEST(LMFFMovie, ThumbnailIsScaledToTheSize)
{
    auto dir = testsupport::makeTempDir();
    const QString path = dir.filePath("clip.mp4");
    // A 128×96 clip, so the 64×48 thumbnail is a downscale by half each way.
    ASSERT_TRUE(lumentatest::makeIndexedClip(path, 1.0, 128, 96));
    auto movie = openMovie(path);
    const QImage thumb = movie->thumbnailAtTime(12 * kFrame, QSize(64, 48));
    ASSERT_EQ(thumb.size(), QSize(64, 48));
    EXPECT_EQ(lumentatest::frameIndex(thumb), 12);
}

// The descriptors this process holds open on the file at `path`.
int openDescriptorsOf(const QString& path)
{
    // Canonical form, so that it compares equal to the targets of the /proc links.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    // On Linux each entry of /proc/self/fd is a link to what that descriptor has open.
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files)) {
        count += fd.symLinkTarget() == target ? 1 : 0;
    }
    return count;
}

// A project keeps a movie for every clip, and a film cut into chapters has
// dozens: only the last few thumbnail readers stay open (each holds a
// decoder and its pictures); an older one opens again at its next thumbnail
// and gives the same picture.
TEST(LMFFMovie, OnlyTheLastFewThumbnailReadersStayOpen)
{
    auto dir = testsupport::makeTempDir();
    const QString path = dir.filePath("clip.mp4");
    ASSERT_TRUE(lumentatest::makeIndexedClip(path, 1.0, 128, 96));
    std::vector<LMFFMovie::Ptr> clips;
    QList<QImage> first;
    for (int i = 0; i < 10; ++i) {
        clips.push_back(openMovie(path));
        // Each clip takes its thumbnail at its own frame, 5 + i, so a reader reopened later must
        // land on the same frame again.
        first << clips.back()->thumbnailAtTime((5 + i) * kFrame, QSize(64, 48));
        EXPECT_EQ(lumentatest::frameIndex(first.last()), 5 + i);
    }
    // Ten movies are alive, yet at most two descriptors stay open on the file.
    EXPECT_LE(openDescriptorsOf(path), 2);
    for (int i = 0; i < 10; ++i) {
        // Readers closed meanwhile are opened again here, and each must give a picture equal to
        // its first one.
        const QImage again = clips[i]->thumbnailAtTime((5 + i) * kFrame, QSize(64, 48));
        EXPECT_EQ(again, first[i]) << "clip " << i;
    }
    EXPECT_LE(openDescriptorsOf(path), 2);

    // An export starting closes the readers meanwhile idle.
    LMFFMovieFileOutput output;
    output.setPath(dir.filePath("title.dvd"));
    LMFFMovieFileOutputFormat format;
    lm_get_default_movie_file_ouput_format(&format);
    output.setMovieFormat(format);
    output.openAudio();
    ASSERT_TRUE(output.startOutput());
    // Starting the export must leave no reader open on the source.
    EXPECT_EQ(openDescriptorsOf(path), 0);
    EXPECT_EQ(clips[3]->thumbnailAtTime(8 * kFrame, QSize(64, 48)), first[3]);
    output.stopOutput();
    clips.clear();
    EXPECT_EQ(openDescriptorsOf(path), 0);
}

TEST(LMFFMovie, DirectPathHandsFramesUpToTheTime)
{
    auto dir = testsupport::makeTempDir();
    const QString path = dir.filePath("clip.mp4");
    ASSERT_TRUE(lumentatest::makeIndexedClip(path, 1.0));
    auto movie = openMovie(path);
    // The clip is positioned at 0 and what was queued is flushed before the direct path is read,
    // the same order writePiece uses.
    movie->setCurrentTime(0);
    movie->flushOperation();
    QList<LMMediaTime> times;
    int nulls = 0;
    // 50 requests over 2 s of a 1 s clip: 25 of them get frames, and the rest, past the end, get
    // null.
    for (LMMediaTime t = 0; t < 2 * lm_default_time_base(); t += kFrame) {
        // With true the callback gets decoded frames, not packets. A null item means nothing was
        // handed out for that call.
        movie->decodeImageAtTime(t, true, [&](LMFFItem* item) {
            if (item) {
                EXPECT_FALSE(item->isPacket());
                times << item->time();
            } else {
                ++nulls;
            }
        });
    }
    ASSERT_EQ(times.size(), 25);
    for (int i = 0; i < times.size(); ++i) {
        // Frames come out in order, each once, at i × 40000 µs.
        EXPECT_EQ(times[i], i * kFrame);
    }
    EXPECT_GT(nulls, 0);
    // Packets: the first one is a key packet.
    movie->flushOperation();
    bool first = true;
    // With false the callback gets packets. The first one must be a key packet, so decoding or
    // copying can start from it. An ASSERT failing here only returns from the lambda.
    movie->decodeImageAtTime(0, false, [&](LMFFItem* item) {
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isPacket());
        if (first) {
            EXPECT_TRUE(item->isKeyPacket());
            first = false;
        }
    });
}

TEST(LMFFMovie, PictureStandsForAnyTimeAndReopeningSwitchesMedia)
{
    auto dir = testsupport::makeTempDir();
    const QString picture = dir.filePath("picture.png");
    ASSERT_TRUE(testsupport::generateMedia(
        picture, {"-f", "lavfi", "-i", "color=white:size=40x30", "-frames:v", "1"}));
    const QString clip = dir.filePath("clip.mp4");
    ASSERT_TRUE(lumentatest::makeIndexedClip(clip, 1.0));

    auto movie = openMovie(clip);
    RecordingProvider first;
    movie->decodeImageAtTime(3 * kFrame, &first, true);
    EXPECT_EQ(lumentatest::frameIndex(first.images().value(0)), 3);

    // Opening other media on the same movie replaces the clip's streams with the picture's.
    movie->openMedias(LMMediaSource::mediaWithPath(picture)->createMedias());
    ASSERT_TRUE(movie->hasVideo());
    EXPECT_FALSE(movie->hasAudio());
    RecordingProvider provider;
    movie->decodeImageAtTime(0, &provider, true);
    // A still picture answers for a time far beyond 0 with the same image.
    movie->decodeImageAtTime(3 * lm_default_time_base(), &provider, true);
    const QList<QImage> images = provider.images();
    ASSERT_EQ(images.size(), 2);
    for (const QImage& image : images) {
        ASSERT_EQ(image.size(), QSize(40, 30));
        // The centre pixel must be near white, the colour the picture was made with.
        EXPECT_GT(qGray(image.pixel(20, 15)), 240);
    }
}

TEST(LMFFMovie, DecodersFreedWhenIdleComeBack)
{
    auto dir = testsupport::makeTempDir();
    const QString path = dir.filePath("clip.mp4");
    ASSERT_TRUE(lumentatest::makeIndexedClip(path, 1.0));
    auto movie = openMovie(path);
    RecordingProvider provider;
    movie->decodeImageAtTime(10 * kFrame, &provider, true);
    EXPECT_FALSE(movie->thumbnailAtTime(5 * kFrame, QSize(32, 24)).isNull());
    // Waits past the 5 s idle limit so that both preview decoders are freed before the next
    // requests.
    QThread::msleep(5500);  // the preview decoders are freed after 5 s
    movie->decodeImageAtTime(11 * kFrame, &provider, true);
    const QList<QImage> images = provider.images();
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(lumentatest::frameIndex(images[0]), 10);
    EXPECT_EQ(lumentatest::frameIndex(images[1]), 11);
    // The thumbnail reader must come back too, on the right frame.
    EXPECT_EQ(lumentatest::frameIndex(movie->thumbnailAtTime(6 * kFrame, QSize(32, 24))), 6);
}

TEST(LMFFMovie, FileCutShortStillAnswersEverything)
{
    auto dir = testsupport::makeTempDir();
    const QString clip = dir.filePath("clip.mkv");
    ASSERT_TRUE(lumentatest::makeIndexedClip(clip, 2.0));
    QFile in(clip);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString cut = dir.filePath("cut.mkv");
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Keeps only the first 60% of the file's bytes.
    out.write(bytes.left(bytes.size() * 6 / 10));
    out.close();

    auto movie = openMovie(cut);
    ASSERT_TRUE(movie->hasVideo());
    RecordingProvider provider;
    // 60 frames are 2.4 s, past even the uncut clip, so many requests fall beyond what is left.
    for (int i = 0; i < 60; ++i) {
        movie->decodeImageAtTime(i * kFrame, &provider);
    }
    EXPECT_EQ(provider.wait(60).size(), 60);
    movie->configOutputFormat({lm_get_default_sample_fmt(), 3, 48000});
    std::vector<float> buffer(2048);
    int blocks = 0;
    // readSample keeps returning true while there is sound. The 500-block cap stops a read that
    // never ends from hanging the test.
    while (movie->readSample(reinterpret_cast<uint8_t*>(buffer.data()), 0, 1024) && blocks < 500) {
        ++blocks;
    }
    // Fewer than 100 blocks of 1024 samples means reading stopped near the cut rather than running
    // on.
    EXPECT_LT(blocks, 100);
    // The last value left in the buffer must be silence.
    EXPECT_EQ(buffer.back(), 0.0f);
}
