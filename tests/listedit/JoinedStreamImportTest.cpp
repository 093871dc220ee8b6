// Transport streams joined end to end, the way users join recordings: when
// each part kept a clock of its own, the joined file's clock starts again
// part way, FFmpeg takes it for as long as its last part, and its times name
// more than one place in it. The title list's import refuses such a file
// with the reason; one whose clock runs on across the join is taken whole.
#include <gtest/gtest.h>

#include <QFile>

#include "ImportedDiscFixture.h"
#include "ShapeChangeMedia.h"
#include "TestSupport.h"
#include "lumenta/LMFunctions.h"

namespace {

// `seconds` of pictures (H.264 unless `video` names another coder) with an
// AAC tone in a transport stream of its own, its clock starting where the
// muxer starts every file's.
bool makeRecording(const QString& path, const QString& size, double seconds,
                   const QStringList& video = {"-c:v", "libx264", "-preset", "ultrafast"})
{
    const QString length = QString::number(seconds);
    return testsupport::generateMedia(
        path, QStringList{"-f", "lavfi", "-i",
                          "testsrc2=size=" + size + ":rate=25:duration=" + length, "-f", "lavfi",
                          "-i", "sine=frequency=440:sample_rate=48000:duration=" + length} +
                  video + QStringList{"-c:a", "aac", "-f", "mpegts"});
}

bool join(const QString& path, const QStringList& parts)
{
    QFile joined(path);
    if (!joined.open(QIODevice::WriteOnly)) {
        return false;
    }
    for (const QString& part : parts) {
        QFile in(part);
        if (!in.open(QIODevice::ReadOnly) || joined.write(in.readAll()) != in.size()) {
            return false;
        }
    }
    return true;
}

class JoinedStreamImportTest : public importeddisc::ImportedDiscTest {};

TEST_F(JoinedStreamImportTest, RecordingsJoinedWithTheirOwnClocksAreRefusedAtImport)
{
    const QString first = folders.root() + "/first.ts";
    const QString second = folders.root() + "/second.ts";
    const QString longer = folders.root() + "/longer.ts";
    const QString shortest = folders.root() + "/shortest.ts";
    ASSERT_TRUE(makeRecording(first, "320x240", 2));
    ASSERT_TRUE(makeRecording(second, "352x288", 2));
    ASSERT_TRUE(makeRecording(longer, "320x240", 20));
    ASSERT_TRUE(makeRecording(shortest, "320x240", 1));
    // Every picture a key picture at the finest quantiser: over a megabyte a
    // second, so that a short recording after it (of 4 s, some 400 kB) lies
    // wholly between two of the places the check reads, and holds all of the
    // end FFmpeg reads for the file's length.
    const QString large = folders.root() + "/large.ts";
    const QString afterLarge = folders.root() + "/after large.ts";
    ASSERT_TRUE(
        makeRecording(large, "720x576", 26, {"-c:v", "mpeg2video", "-q:v", "1", "-g", "1"}));
    ASSERT_TRUE(makeRecording(afterLarge, "320x240", 4));
    struct Case {
        const char* name;
        QStringList parts;
    };
    const Case cases[] = {
        {"joined.ts", {first, second}},
        {"joined to itself.ts", {first, first}},
        {"joined thrice.ts", {first, second, first}},
        // The second part, a twentieth of the file, ends it before the first.
        {"ending on a short part.ts", {longer, shortest}},
        // The second part, under a sixtieth of the file, is what FFmpeg
        // takes the file's length from: the first part runs past its end.
        {"ending on a small part.ts", {large, afterLarge}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString clip = folders.root() + "/" + c.name;
        ASSERT_TRUE(join(clip, c.parts));
        const ListMediaFactory::MadeClip made =
            ListMediaFactory::makeMediaDataWithPath(clip, QSizeF(720, 576));
        EXPECT_FALSE(made);
        EXPECT_EQ(ListMediaFactory::describeRefusals(made.refused).toStdString(),
                  std::string(c.name) +
                      ": the file's clock starts again part way (recordings joined end to end "
                      "are not supported)");
    }
}

// The parts of a joined stream whose clock runs on across the join, as a
// recorder that splits its recording writes them, make one clip of both.
TEST_F(JoinedStreamImportTest, RecordingsJoinedWithTheClockRunningOnAreTakenWhole)
{
    const QString clip = folders.root() + "/running on.ts";
    ASSERT_TRUE(testsupport::makeShapeChangingStream(clip, 2.0));
    const ListMediaFactory::MadeClip made =
        ListMediaFactory::makeMediaDataWithPath(clip, QSizeF(720, 576));
    ASSERT_TRUE(made) << ListMediaFactory::describeRefusals(made.refused).toStdString();
    EXPECT_NEAR(lm_ff_time_to_double(made.media->sectionItem()->endTimeInMedia()), 4.0, 0.1);
}

}  // namespace
