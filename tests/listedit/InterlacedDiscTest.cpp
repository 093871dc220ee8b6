// Interlaced sources on the program's whole road: imported through the title
// list's import, saved and reopened as a project, produced into a DVD folder
// and read back picture by picture. A camcorder's transport stream (starting
// late, B-frames, key frames seconds apart) and a MiniDV AVI: every title
// starts on the source's frame at its trim start, every frame after it is the
// next one, and both fields of each frame reach the disc in the source's
// order, so that the motion keeps its 50 (or 60000/1001) steps a second,
// also when a title is cut into pieces on the way.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <ostream>

#include "../lumenta/RecordingProvider.h"
#include "ImportedDiscFixture.h"
#include "TwoTrackMedia.h"
#include "media/VCMovie.h"

namespace {

using importeddisc::Cut;

class InterlacedDiscTest : public importeddisc::ImportedDiscTest {};

// Frames of a title whose two fields are not the next two fields of the
// source after the frame before (first field in `first` rows), described.
QStringList fieldFaults(const QList<QImage>& pictures, int firstFrame, int first, int count)
{
    QStringList faults;
    for (int i = 0; i < count && i < pictures.size(); ++i) {
        const int a = testsupport::fieldNumber(pictures[i], first);
        const int b = testsupport::fieldNumber(pictures[i], 1 - first);
        const int expected = 2 * (firstFrame + i);
        if (a != expected || b != expected + 1) {
            faults << QString("frame %1: %2 %3, not %4 %5")
                          .arg(i)
                          .arg(a)
                          .arg(b)
                          .arg(expected)
                          .arg(expected + 1);
        }
    }
    return faults;
}

TEST_F(InterlacedDiscTest, CamcorderTitlesStartOnTheirFrameAndKeepTheirFields)
{
    const QString clip = folders.root() + "/00001.MTS";
    // Key frames at 0 and 4 s only; the stream starts at about 1.4 s.
    ASSERT_TRUE(testsupport::makeCamcorderStream(clip, 6.0, 4.0));
    const QList<Cut> cuts{{0.0, 0.0}, {0.0, 5.0}, {1.0, 3.0}};
    const auto clips = importSaveReopen(clip, cuts);
    ASSERT_EQ(clips.size(), cuts.size());

    // The picture the list and the menu editor show of each clip, made at
    // its import from the middle of the file (at most 5.5 s in), and the
    // preview's first picture of the clip.
    for (int i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(testsupport::frameNumber(clips[i]->previewImage()), 75, 1);
        RecordingProvider provider;
        const VCMovie::Ptr piece = clips[i]->segmentMovies().value(0);
        ASSERT_TRUE(piece);
        piece->movie()->decodeImageAtTime(piece->trimStart() + 10000, &provider, true);
        EXPECT_NEAR(testsupport::frameNumber(provider.wait(1).value(0)), qRound(cuts[i].start * 25),
                    1);
        if (i == 0) {
            testsupport::writeArtifact(clips[i]->previewImage(), "camcorder-list-thumbnail.png");
            testsupport::writeArtifact(provider.images().value(0), "camcorder-preview-first.png");
        }
    }

    const QString disc = produce();
    ASSERT_FALSE(disc.isEmpty());
    for (int t = 0; t < cuts.size(); ++t) {
        SCOPED_TRACE(t);
        const QList<QImage> pictures = titlePictures(disc, t + 1);
        ASSERT_GE(pictures.size(), 50);
        const int first = qRound(cuts[t].start * 25);
        EXPECT_NEAR(testsupport::frameNumber(pictures[0]), first, 1);
        // It moves from the first second on: two fields a frame, in order.
        const int shown = testsupport::frameNumber(pictures[0]);
        EXPECT_EQ(fieldFaults(pictures, shown, 0, 50).join("; ").toStdString(), "");
        EXPECT_EQ(testsupport::fieldOrderOf(titleStreams.last()).toStdString(), "tt");
        testsupport::writeArtifact(pictures[0],
                                   QString("camcorder-disc-title%1-first.png").arg(t + 1));
        testsupport::writeArtifact(pictures[30],
                                   QString("camcorder-disc-title%1-frame30.png").arg(t + 1));
    }
}

// A title long enough to be cut (here with pieces of 1.5 s, as a title of a
// minute or more is cut with pieces of 30 s): each piece decodes from a key
// frame seconds before its cut, and the disc still shows every frame of the
// source once, in order, with both its fields.
TEST_F(InterlacedDiscTest, CamcorderTitleInPiecesKeepsEveryFrameAndItsFields)
{
    const QString clip = folders.root() + "/00002.MTS";
    ASSERT_TRUE(testsupport::makeCamcorderStream(clip, 8.0, 4.0));
    const auto clips = importSaveReopen(clip, {{0.0, 0.0}});
    ASSERT_EQ(clips.size(), 1);
    int inPieces = 0;
    const QString disc = produce(1.5, &inPieces);
    ASSERT_FALSE(disc.isEmpty());
    EXPECT_EQ(inPieces, 1);
    const QList<QImage> pictures = titlePictures(disc, 1);
    ASSERT_GE(pictures.size(), 195);
    EXPECT_NEAR(testsupport::frameNumber(pictures[0]), 0, 1);
    const int shown = testsupport::frameNumber(pictures[0]);
    // Up to the source's last frame (a title may hold it at its very end).
    const int count = std::min<int>(pictures.size(), 200 - shown);
    EXPECT_EQ(fieldFaults(pictures, shown, 0, count).join("; ").toStdString(), "");
    EXPECT_EQ(testsupport::fieldOrderOf(titleStreams.last()).toStdString(), "tt");
}

// A camcorder film through the program's own road: key frames 8 s apart
// (each piece decodes from the first), the title cut into four pieces of
// 2.5 s encoded two at a time (the second two
// waiting for a place), each streamed into dvdauthor as it is written. The
// disc shows every frame of the source once, in order, with both its fields,
// and its sound is the source's tone from its first tenth of a second and in
// every second, pieces or not.
TEST_F(InterlacedDiscTest, CamcorderFilmStreamedInPiecesKeepsEveryFrameAndItsSound)
{
    // Its fields are numbered up to 511.
    constexpr double seconds = 10.0;
    constexpr int rate = 48000;
    const QString clip = folders.root() + "/00003.MTS";
    ASSERT_TRUE(testsupport::makeCamcorderStream(clip, seconds, 8.0));
    const auto clips = importSaveReopen(clip, {{0.0, 0.0}});
    ASSERT_EQ(clips.size(), 1);
    QSet<QString> pieces;
    const QString disc = produceAsTheProgram(2, 2.0, 2.0, &pieces);
    ASSERT_FALSE(disc.isEmpty());
    int lastPiece = -1;
    static const QRegularExpression piece("-piece(\\d+)[-.]");
    for (const QString& name : pieces) {
        const QRegularExpressionMatch match = piece.match(name);
        lastPiece = match.hasMatch() ? std::max(lastPiece, match.captured(1).toInt()) : lastPiece;
    }
    EXPECT_EQ(lastPiece, 3) << "pieces seen: "
                            << qPrintable(QStringList(pieces.values()).join(' '));
    EXPECT_EQ(QDir(FileManagerExtention::tempUsedFileDirectory())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());

    const QList<QImage> pictures = titlePictures(disc, 1);
    ASSERT_GE(pictures.size(), qRound(seconds * 25) - 5);
    EXPECT_NEAR(testsupport::frameNumber(pictures[0]), 0, 1);
    const int shown = testsupport::frameNumber(pictures[0]);
    const int count = std::min<int>(pictures.size(), qRound(seconds * 25) - shown);
    EXPECT_EQ(fieldFaults(pictures, shown, 0, count).join("; ").toStdString(), "");
    EXPECT_EQ(testsupport::fieldOrderOf(titleStreams.last()).toStdString(), "tt");

    const std::vector<float> sound =
        testsupport::monoSound(titleStreams.last(), titleStreams.last() + ".raw");
    ASSERT_GE(sound.size(), static_cast<size_t>((seconds - 0.5) * rate));
    const auto tone = [&sound](size_t from, size_t count) {
        count = std::min(count, sound.size() - from);
        return testsupport::toneAmplitude(sound.data() + from, count, rate, 440.0);
    };
    EXPECT_GT(tone(0, rate / 10), 0.06) << "no sound in the first tenth of a second";
    for (int second = 0; second + 1 < static_cast<int>(seconds); ++second) {
        EXPECT_GT(tone(static_cast<size_t>(second) * rate, rate), 0.06)
            << "no sound from " << second << " s";
    }
}

TEST_F(InterlacedDiscTest, MiniDvTitleKeepsItsBottomFieldFirst)
{
    services->disc->setDvdFormat(0);  // NTSC, as the tape
    services->disc->setAspectType(0);
    const QString clip = folders.root() + "/tape.avi";
    ASSERT_TRUE(testsupport::makeMiniDvClip(clip, 3.0));
    const auto clips = importSaveReopen(clip, {{0.0, 0.0}});
    ASSERT_EQ(clips.size(), 1);

    const QString disc = produce();
    ASSERT_FALSE(disc.isEmpty());
    const QList<QImage> pictures = titlePictures(disc, 1);
    ASSERT_GE(pictures.size(), 60);
    EXPECT_EQ(testsupport::frameNumber(pictures[0]), 0);
    EXPECT_EQ(fieldFaults(pictures, 0, 1, 60).join("; ").toStdString(), "");
    EXPECT_EQ(testsupport::fieldOrderOf(titleStreams.last()).toStdString(), "bb");
    testsupport::writeArtifact(pictures[0], "minidv-disc-first.png");
    testsupport::writeArtifact(pictures[45], "minidv-disc-frame45.png");
}

// A recording that changes from progressive to interlaced part way, whose
// first pictures tell a probe it is progressive, on a 4:3 PAL disc of its
// own shape, taken as it is (the direct road) or mirrored (the composed
// road). No picture of the title is shown whole with rows of two moments
// (combed): its interlaced part is coded in fields, in the source's field
// order, each frame's two fields the source's next two; its progressive
// part shows each frame in all its rows.
struct SwitchingRecording {
    const char* name;
    bool topFirst;  // the interlaced part's field order
    bool mirrored;
};

void PrintTo(const SwitchingRecording& recording, std::ostream* out)
{
    *out << recording.name;
}

class InterlacedSwitchTest : public InterlacedDiscTest,
                             public ::testing::WithParamInterface<SwitchingRecording> {};

TEST_P(InterlacedSwitchTest, InterlacedPartIsCodedInFieldsInTheSourcesOrder)
{
    const SwitchingRecording recording = GetParam();
    services->disc->setDvdFormat(1);
    services->disc->setAspectType(0);
    constexpr double progressive = 2.0;
    constexpr double interlaced = 3.0;
    const QString clip = folders.root() + "/switching.mpg";
    ASSERT_TRUE(
        testsupport::makeSwitchingCapture(clip, progressive, interlaced, recording.topFirst));
    ASSERT_EQ(testsupport::fieldOrderOf(clip).toStdString(), "progressive");
    const auto clips = importSaveReopen(clip, {{0.0, 0.0}}, [&recording](MediaData& media) {
        media.ffmovie()->setHflip(recording.mirrored);
    });
    ASSERT_EQ(clips.size(), 1);

    const QString disc = produce();
    ASSERT_FALSE(disc.isEmpty());
    QList<QImage> pictures;
    for (const QImage& picture : titlePictures(disc, 1)) {
        pictures << (recording.mirrored ? picture.mirrored(true, false) : picture);
    }
    const QString structures = testsupport::pictureStructures(titleStreams.last());
    ASSERT_EQ(structures.size(), pictures.size());
    const int switchAt = qRound(progressive * 25);
    const int count = qRound(interlaced * 25) - 2;
    // The title may open on its first frame held while its sound starts.
    int lead = 0;
    while (lead + 1 < pictures.size() && testsupport::frameNumber(pictures[lead + 1]) == 0) {
        ++lead;
    }
    ASSERT_LE(lead, 2);
    ASSERT_GE(pictures.size(), lead + switchAt + count);

    QStringList combed;
    QStringList unlike;
    for (int i = 0; i < pictures.size(); ++i) {
        const int top = testsupport::fieldNumber(pictures[i], 0);
        const int bottom = testsupport::fieldNumber(pictures[i], 1);
        if (structures[i] == 'p' && top != bottom) {
            combed << QString("picture %1: fields %2 %3").arg(i).arg(top).arg(bottom);
        }
        const int frame = std::max(i - lead, 0);
        if (frame < switchAt && (top != 2 * frame || bottom != 2 * frame)) {
            unlike << QString("picture %1: fields %2 %3").arg(i).arg(top).arg(bottom);
        }
    }
    EXPECT_EQ(combed.size(), 0) << qPrintable(combed.mid(0, 8).join("; "));
    EXPECT_EQ(unlike.join("; ").toStdString(), "");
    const QList<QImage> interlacedPart = pictures.mid(lead + switchAt);
    EXPECT_EQ(structures.mid(lead + switchAt, count).toStdString(),
              std::string(count, recording.topFirst ? 't' : 'b'));
    EXPECT_EQ(fieldFaults(interlacedPart, switchAt, recording.topFirst ? 0 : 1, count)
                  .join("; ")
                  .toStdString(),
              "");
    testsupport::writeArtifact(pictures[lead + switchAt / 2],
                               QString("switching-%1-progressive-part.png").arg(recording.name));
    testsupport::writeArtifact(interlacedPart[count / 2],
                               QString("switching-%1-interlaced-part.png").arg(recording.name));
}

INSTANTIATE_TEST_SUITE_P(Recordings, InterlacedSwitchTest,
                         ::testing::Values(SwitchingRecording{"top_first", true, false},
                                           SwitchingRecording{"bottom_first", false, false},
                                           SwitchingRecording{"top_first_mirrored", true, true}),
                         [](const ::testing::TestParamInfo<SwitchingRecording>& info) {
                             return info.param.name;
                         });

// However short an interlaced stretch at a recording's end (here half a
// second after four), each of its frames reaches the disc either coded in
// its two fields, in their order, or as one picture of its field shown
// first: never woven into one picture shown whole (combed).
TEST_F(InterlacedDiscTest, ShortInterlacedStretchIsNeverCombed)
{
    services->disc->setDvdFormat(1);
    services->disc->setAspectType(0);
    constexpr double progressive = 4.4;
    constexpr double interlaced = 0.6;
    const QString clip = folders.root() + "/stretch.mpg";
    ASSERT_TRUE(testsupport::makeSwitchingCapture(clip, progressive, interlaced));
    const auto clips = importSaveReopen(clip, {{0.0, 0.0}});
    ASSERT_EQ(clips.size(), 1);

    const QString disc = produce();
    ASSERT_FALSE(disc.isEmpty());
    const QList<QImage> pictures = titlePictures(disc, 1);
    const QString structures = testsupport::pictureStructures(titleStreams.last());
    ASSERT_EQ(structures.size(), pictures.size());
    const int switchAt = qRound(progressive * 25);
    const int count = qRound(interlaced * 25) - 2;
    int lead = 0;
    while (lead + 1 < pictures.size() && testsupport::frameNumber(pictures[lead + 1]) == 0) {
        ++lead;
    }
    ASSERT_GE(pictures.size(), lead + switchAt + count);
    QStringList faults;
    for (int k = switchAt; k < switchAt + count; ++k) {
        const int i = lead + k;
        const int top = testsupport::fieldNumber(pictures[i], 0);
        const int bottom = testsupport::fieldNumber(pictures[i], 1);
        const bool fields = structures[i] == 't' && top == 2 * k && bottom == 2 * k + 1;
        const bool firstField = structures[i] == 'p' && top == 2 * k && bottom == 2 * k;
        if (!fields && !firstField) {
            faults << QString("picture %1 (%2): fields %3 %4")
                          .arg(i)
                          .arg(structures[i])
                          .arg(top)
                          .arg(bottom);
        }
    }
    EXPECT_EQ(faults.join("; ").toStdString(), "");
    testsupport::writeArtifact(pictures[lead + switchAt + count / 2],
                               "short-interlaced-stretch.png");
}

// A 4:3 tape on a 16:9 disc of its own height, taken as it is: its picture
// is set between bars, scaled across only, so both fields of each frame
// reach the disc, in the tape's order (a PAL DV capture's bottom field
// first, a VHS capture's top field first): 50 moments a second.
struct PillarboxedTape {
    const char* name;
    bool dv;  // a DV capture, else a VHS capture
};

void PrintTo(const PillarboxedTape& tape, std::ostream* out)
{
    *out << tape.name;
}

class InterlacedPillarboxTest : public InterlacedDiscTest,
                                public ::testing::WithParamInterface<PillarboxedTape> {};

TEST_P(InterlacedPillarboxTest, KeepsBothFieldsInTheTapesOrder)
{
    const PillarboxedTape tape = GetParam();
    services->disc->setDvdFormat(1);
    services->disc->setAspectType(1);
    constexpr double length = 2.0;
    const QString clip = folders.root() + (tape.dv ? "/capture.avi" : "/capture.mpg");
    ASSERT_TRUE(tape.dv ? testsupport::makePalDvClip(clip, length)
                        : testsupport::makeVhsCapture(clip, length));
    const auto clips = importSaveReopen(clip, {{0.0, 0.0}});
    ASSERT_EQ(clips.size(), 1);

    const QString disc = produce();
    ASSERT_FALSE(disc.isEmpty());
    const QList<QImage> frames = titlePictures(disc, 1);
    ASSERT_GE(frames.size(), 45);
    // The tape's picture: the middle three quarters of the frame's width,
    // black bars on either side.
    QList<QImage> pictures;
    for (const QImage& frame : frames) {
        pictures << frame.copy(frame.width() / 8, 0, frame.width() * 3 / 4, frame.height());
    }
    const QImage& first = frames[0];
    EXPECT_LT(qGray(first.pixel(first.width() / 16, first.height() / 2)), 24);
    EXPECT_LT(qGray(first.pixel(first.width() * 15 / 16, first.height() / 2)), 24);
    const int shown = testsupport::frameNumber(pictures[0]);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(fieldFaults(pictures, shown, tape.dv ? 1 : 0, 45).join("; ").toStdString(), "");
    EXPECT_EQ(testsupport::fieldOrderOf(titleStreams.last()).toStdString(), tape.dv ? "bb" : "tt");
    testsupport::writeArtifact(frames[0], QString("pillarboxed-%1-first.png").arg(tape.name));
    testsupport::writeArtifact(frames[20], QString("pillarboxed-%1-frame20.png").arg(tape.name));
}

INSTANTIATE_TEST_SUITE_P(Tapes, InterlacedPillarboxTest,
                         ::testing::Values(PillarboxedTape{"dv", true},
                                           PillarboxedTape{"vhs", false}),
                         [](const ::testing::TestParamInfo<PillarboxedTape>& info) {
                             return info.param.name;
                         });

// A source on a disc of the other television standard: a camcorder's 50
// fields a second onto NTSC, a tape's 60000/1001 onto PAL, taken as it is
// (the direct road) or mirrored (an edit: the composed road).
struct OtherStandard {
    const char* name;
    bool tape;      // the MiniDV tape, else the camcorder's stream
    int dvdFormat;  // 0 NTSC, 1 PAL
    bool mirrored;
};

void PrintTo(const OtherStandard& road, std::ostream* out)
{
    *out << road.name;
}

class InterlacedOtherStandardTest : public InterlacedDiscTest,
                                    public ::testing::WithParamInterface<OtherStandard> {};

// The numbers of the fields a title shows, in the order a television shows
// them: each frame's first field (by the stream's field order), then its
// second, the pictures mirrored back when the title was mirrored.
QList<int> shownFields(const QList<QImage>& pictures, const QString& order, bool mirrored)
{
    const int first = order == "bb" ? 1 : 0;
    QList<int> fields;
    for (const QImage& picture : pictures) {
        const QImage upright = mirrored ? picture.mirrored(true, false) : picture;
        fields << testsupport::fieldNumber(upright, first)
               << testsupport::fieldNumber(upright, 1 - first);
    }
    return fields;
}

// Where the fields shown step back in time, leap more than `longest` fields
// of the source ahead, or show no field of the source.
QStringList faultySteps(const QList<int>& fields, int longest)
{
    QStringList faults;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i] < 0) {
            faults << QString("field %1 shows none").arg(i);
        } else if (i > 0 && (fields[i] < fields[i - 1] || fields[i] > fields[i - 1] + longest)) {
            faults << QString("field %1: %2 after %3").arg(i).arg(fields[i]).arg(fields[i - 1]);
        }
    }
    return faults;
}

// The fields of the other standard's rate are not the disc's: a frame of
// the source repeated (50 fields onto 60) shows its two fields again, and
// the motion steps back; one dropped (60 onto 50) leaves a gap of two
// fields. Whichever road, the title's motion only goes forward, up to the
// source's end, and the road that keeps fields keeps their pace.
TEST_P(InterlacedOtherStandardTest, MotionOnlyGoesForward)
{
    const OtherStandard road = GetParam();
    services->disc->setDvdFormat(road.dvdFormat);
    // The camcorder's picture is 16:9, the tape's 4:3: the disc's own.
    services->disc->setAspectType(road.tape ? 0 : 1);
    constexpr double length = 3.0;
    const QString clip = folders.root() + (road.tape ? "/tape.avi" : "/00003.MTS");
    ASSERT_TRUE(road.tape ? testsupport::makeMiniDvClip(clip, length)
                          : testsupport::makeCamcorderStream(clip, length, 1.0));
    const auto clips = importSaveReopen(clip, {{0.0, 0.0}}, [&road](MediaData& media) {
        media.ffmovie()->setHflip(road.mirrored);
    });
    ASSERT_EQ(clips.size(), 1);

    const QString disc = produce();
    ASSERT_FALSE(disc.isEmpty());
    const QList<QImage> pictures = titlePictures(disc, 1);
    const double rate = road.dvdFormat == 0 ? 30000.0 / 1001 : 25.0;
    ASSERT_GE(pictures.size(), qRound(length * rate) - 1);
    const QString order = testsupport::fieldOrderOf(titleStreams.last());
    const QList<int> fields = shownFields(pictures, order, road.mirrored);
    if (road.mirrored) {
        // Composed: a picture a frame, of the source's frame at its time.
        EXPECT_EQ(faultySteps(fields, 4).join("; ").toStdString(), "");
    } else {
        // Taken as it is: coded in fields, each the source's field nearest
        // its time, in the source's field order.
        EXPECT_EQ(faultySteps(fields, 2).join("; ").toStdString(), "");
        EXPECT_EQ(order.toStdString(), road.tape ? "bb" : "tt");
    }
    const int sourceFields = qRound(length * (road.tape ? 60000.0 / 1001 : 50.0));
    EXPECT_LE(fields.value(0), 1);
    EXPECT_GE(fields.value(fields.size() - 1), sourceFields - 4);
    testsupport::writeArtifact(pictures.value(7),
                               QString("other-standard-%1-frame7.png").arg(road.name));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, InterlacedOtherStandardTest,
    ::testing::Values(OtherStandard{"camcorder_onto_ntsc", false, 0, false},
                      OtherStandard{"camcorder_mirrored_onto_ntsc", false, 0, true},
                      OtherStandard{"tape_onto_pal", true, 1, false},
                      OtherStandard{"tape_mirrored_onto_pal", true, 1, true}),
    [](const ::testing::TestParamInfo<OtherStandard>& info) { return info.param.name; });

}  // namespace
