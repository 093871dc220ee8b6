/*
 * Checks how LMMediaSource and LMFFMovie turn files on disk into movies. Media made by test
 * helpers or ffmpeg filter graphs are probed for streams, codecs, duration, DRM and interlacing.
 * Broken, missing or empty inputs must give movies with no streams. Each parameterised suite pairs
 * a case struct with a PrintTo overload and a name generator, so gtest labels every case by its
 * name field.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <functional>

#include "InterlacedMedia.h"
#include "LumentaMedia.h"
#include "TestSupport.h"
#include "lumenta/LMFFMovie.h"
#include "lumenta/LMFunctions.h"
#include "lumenta/LMMediaSource.h"

namespace {

// One file kind and what the probe must find. Codec names are null where that stream must be
// absent, and a negative length skips the duration check.
struct ProbeCase {
    const char* name;
    const char* file;
    QStringList args;  // empty: an indexed clip of 2 s
    const char* videoCodec;
    const char* audioCodec;
    double seconds;
};

// Prints only the case name, so gtest messages do not dump the struct's raw bytes.
void PrintTo(const ProbeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Probe : public ::testing::TestWithParam<ProbeCase> {};

// Input arguments that make ffmpeg read a filter graph as its source; the cases append the graph,
// such as a sine tone, and any output options.
QStringList lavfi(const QString& graph)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), graph};
}

}  // namespace

TEST_P(Probe, StreamsCodecsAndDuration)
{
    const ProbeCase& c = GetParam();
    auto dir = testsupport::makeTempDir();
    const QString path = dir.filePath(QString::fromUtf8(c.file));
    // An empty argument list uses the indexed clip helper at the case's length; otherwise ffmpeg
    // renders the given arguments to the path.
    if (c.args.isEmpty()) {
        ASSERT_TRUE(lumentatest::makeIndexedClip(path, c.seconds));
    } else {
        ASSERT_TRUE(testsupport::generateMedia(path, c.args));
    }
    auto source = LMMediaSource::mediaWithPath(path);
    EXPECT_FALSE(source->isDVD());
    EXPECT_FALSE(source->isDRM());
    auto movie = LMFFMovie::create();
    ASSERT_TRUE(movie->openMedias(source->createMedias()));
    EXPECT_EQ(movie->hasVideo(), c.videoCodec != nullptr);
    EXPECT_EQ(movie->hasAudio(), c.audioCodec != nullptr);
    if (c.videoCodec) {
        EXPECT_STREQ(lm_get_codec_name_by_id(movie->videoCodec()), c.videoCodec);
        // The video's metadata must record the path it was opened from.
        EXPECT_EQ(movie->videos().first()->value("source.path").toString(), path);
    }
    if (c.audioCodec) {
        EXPECT_STREQ(lm_get_codec_name_by_id(movie->audioCodec()), c.audioCodec);
        EXPECT_EQ(movie->audioStreams().size(), 1);
    }
    if (c.seconds > 0) {
        // Durations must match within 60 ms, a bound the 0.1 s short clip must also meet.
        EXPECT_NEAR(lm_ff_time_to_double(movie->duration()), c.seconds, 0.06);
    }
}

// The png case carries seconds -1, so a still picture is checked for its codec only.
INSTANTIATE_TEST_SUITE_P(
    Lumenta, Probe,
    ::testing::Values(ProbeCase{"mp4", "clip.mp4", {}, "h264", "aac", 2.0},
                      ProbeCase{"avi", "clip.avi", {}, "mpeg4", "mp3", 2.0},
                      ProbeCase{"short", "short.mp4", {}, "h264", "aac", 0.1},
                      ProbeCase{"m4a", "tone.m4a",
                                lavfi("sine=frequency=440:sample_rate=44100:duration=1.5") +
                                    QStringList{"-c:a", "aac"},
                                nullptr, "aac", 1.5},
                      ProbeCase{"wav", "tone.wav",
                                lavfi("sine=frequency=440:sample_rate=48000:duration=1"), nullptr,
                                "pcm_s16le", 1.0},
                      ProbeCase{"png", "picture.png",
                                lavfi("testsrc=size=80x60:rate=1") + QStringList{"-frames:v", "1"},
                                "png", nullptr, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LMMediaSource, UnreadableFilesGiveMoviesWithoutStreams)
{
    auto dir = testsupport::makeTempDir();
    const QString garbage = dir.filePath("garbage.mp4");
    QFile g(garbage);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // 5000 bytes of one repeated value, matching no container.
    g.write(QByteArray(5000, '\x5a'));
    g.close();

    const QString clip = dir.filePath("clip.mp4");
    ASSERT_TRUE(lumentatest::makeIndexedClip(clip, 1.0));
    const QString truncated = dir.filePath("truncated.mp4");
    QFile in(clip);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QFile out(truncated);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Only the first 300 bytes of a valid 1 s clip are kept.
    out.write(in.read(300));
    out.close();

    // Garbage, truncated, missing and empty paths must all give no medias. A movie opened from
    // that empty list then has no streams, zero duration and a null thumbnail.
    for (const QString& path : {garbage, truncated, dir.filePath("missing.mp4"), QString()}) {
        auto source = LMMediaSource::mediaWithPath(path);
        EXPECT_TRUE(source->createMedias().isEmpty()) << path.toStdString();
        auto movie = LMFFMovie::create();
        movie->openMedias(source->createMedias());
        EXPECT_FALSE(movie->hasVideo());
        EXPECT_FALSE(movie->hasAudio());
        EXPECT_EQ(movie->duration(), 0);
        EXPECT_TRUE(movie->thumbnailAtTime(0, QSize(32, 24)).isNull());
    }
}

TEST(LMFFMovie, EmptyMovieIsSilentAndBlank)
{
    auto movie = LMFFMovie::create();
    // An empty media list still opens successfully.
    EXPECT_TRUE(movie->openMedias({}));
    EXPECT_TRUE(movie->medias().isEmpty());
    LMFFAudioFormat format{lm_get_default_sample_fmt(), 3, 48000};
    movie->configOutputFormat(format);
    // Pre-filling with 0.5 lets the loop below prove that readSample overwrote all 2048 floats
    // with silence, even though it returns false.
    std::vector<float> buffer(2048, 0.5f);
    EXPECT_FALSE(movie->readSample(reinterpret_cast<uint8_t*>(buffer.data()), 0, 1024));
    for (float v : buffer) {
        ASSERT_EQ(v, 0.0f);
    }
}

TEST(LMFFMovie, UnknownKeysReadNullAndIgnoreWrites)
{
    auto movie = LMFFMovie::create();
    // A write to an unknown key is dropped and reads back null, while known keys such as rotate
    // and cropRectString set their typed properties.
    movie->setValue("noSuchKey", Value(3));
    EXPECT_TRUE(movie->value("noSuchKey").isNull());
    movie->setValue("rotate", Value(90.0));
    EXPECT_FLOAT_EQ(movie->rotate(), 90.0f);
    movie->setValue("cropRectString", Value("{{1, 2}, {30, 40}}"));
    EXPECT_EQ(movie->cropRect(), QRectF(1, 2, 30, 40));
    // An unset output video size reads back as the string {0, 0}.
    EXPECT_EQ(movie->value("outputVideoSizeString").toString(), QString("{0, 0}"));
    EXPECT_TRUE(movie->value("effectName").isNull());
}

TEST(LMMediaSource, EncryptedFileIsDrm)
{
    auto dir = testsupport::makeTempDir();
    const QString path = dir.filePath("locked.mp4");
    // ffmpeg writes a one-second H.264 MP4 with common encryption, which the source must flag as
    // DRM.
    ASSERT_TRUE(
        testsupport::generateMedia(path, {"-f", "lavfi", "-i", "testsrc=size=64x48:duration=1",
                                          "-c:v", "libx264", "-encryption_scheme", "cenc-aes-ctr",
                                          "-encryption_key", "76a6c65c5ea762046bd749a2e632ccbb",
                                          "-encryption_kid", "a7e61c373e219033c21091fa607bf3b8"}));
    EXPECT_TRUE(LMMediaSource::mediaWithPath(path)->isDRM());
}

// Where a video stream's pictures are interlaced, and in which field order:
// a probe reads it from the first pictures; a recording that turns
// interlaced part way (its start progressive) is found so further on.
struct FieldOrderCase {
    const char* name;
    const char* file;
    std::function<bool(const QString&)> make;
    // The order the probe reports from the first pictures.
    LMStreamInfo::FieldOrder probed;
    // The order interlacedFieldOrder finds by looking past a progressive start; it differs from
    // probed only in the switching captures.
    LMStreamInfo::FieldOrder interlaced;
};

void PrintTo(const FieldOrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class InterlacedFieldOrder : public ::testing::TestWithParam<FieldOrderCase> {};

TEST_P(InterlacedFieldOrder, IsFoundPastAProgressiveStart)
{
    const FieldOrderCase& c = GetParam();
    auto dir = testsupport::makeTempDir();
    const QString path = dir.filePath(QString::fromUtf8(c.file));
    ASSERT_TRUE(c.make(path));
    const QList<LMMedia::Ptr> medias = LMMediaSource::mediaWithPath(path)->createMedias();
    ASSERT_EQ(medias.size(), 1);
    const QList<LMStreamInfo> videos = medias.first()->videos();
    ASSERT_EQ(videos.size(), 1);
    EXPECT_EQ(videos.first().fieldOrder, c.probed);
    EXPECT_EQ(medias.first()->interlacedFieldOrder(videos.first().index), c.interlaced);
}

using Order = LMStreamInfo::FieldOrder;

// The switching captures start progressive, so the probe says Progressive. The deeper search finds
// top or bottom first according to the last argument of makeSwitchingCapture.
INSTANTIATE_TEST_SUITE_P(
    Lumenta, InterlacedFieldOrder,
    ::testing::Values(
        FieldOrderCase{"progressive", "clip.mp4",
                       [](const QString& p) { return lumentatest::makeIndexedClip(p, 3.0); },
                       Order::Progressive, Order::Progressive},
        FieldOrderCase{
            "camcorder", "00001.MTS",
            [](const QString& p) { return testsupport::makeCamcorderStream(p, 2.0, 1.0); },
            Order::TopFirst, Order::TopFirst},
        FieldOrderCase{
            "turning_top_first", "top.mpg",
            [](const QString& p) { return testsupport::makeSwitchingCapture(p, 2.0, 2.0, true); },
            Order::Progressive, Order::TopFirst},
        FieldOrderCase{
            "turning_bottom_first", "bottom.mpg",
            [](const QString& p) { return testsupport::makeSwitchingCapture(p, 2.0, 2.0, false); },
            Order::Progressive, Order::BottomFirst}),
    [](const auto& info) { return std::string(info.param.name); });
