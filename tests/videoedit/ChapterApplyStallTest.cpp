// The window answers while the chapter editor applies markers to a long
// recording: five markers on a camcorder-like stream (H.264 and AC-3 in a
// transport stream) are applied to video through the sheet's Apply to Video
// button with the real title list, and the main thread is never kept from
// its event loop for long (MainThreadStalls: its own work and waits, not the
// machine's load). While the apply runs the buttons take no second apply;
// at its end the clip is the merged clip of the six chapters.
//
// Each chapter's clip opens the recording and decodes its pictures from the
// key frame before them: the work grows with the decoding between key
// frames and pictures. The stream here has small pictures and one key frame,
// at its start, so that four minutes of it take as long to apply as a long
// recording of large pictures.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QTest>
#include <iostream>

#include "ChapterTestSupport.h"
#include "MainThreadStalls.h"
#include "TestSupport.h"

using namespace chaptertest;

namespace {

// The recording's length (s).
constexpr double Length = 240.0;

class ChapterApplyStall : public ChapterEditorTest {
protected:
    void SetUp() override
    {
        ChapterEditorTest::SetUp();
        const QString file = path("recording.mts");
        const QString seconds = QString::number(Length);
        ASSERT_TRUE(testsupport::generateMedia(
            file, {"-f",       "lavfi",
                   "-i",       "testsrc=size=160x120:rate=25:duration=" + seconds,
                   "-f",       "lavfi",
                   "-i",       "sine=frequency=440:sample_rate=48000:duration=" + seconds,
                   "-c:v",     "libx264",
                   "-preset",  "ultrafast",
                   "-g",       "100000",
                   "-pix_fmt", "yuv420p",
                   "-c:a",     "ac3",
                   "-b:a",     "64k",
                   "-f",       "mpegts"}));
        source = SectionDataResource::resourceWithPath(file);
        project()->addSectionDataResourceToArray(source);
        clip = cut(source, "A", 0.0, Length);
        ASSERT_TRUE(clip);
        title({clip});
        showList();
    }

    std::shared_ptr<SectionDataResource> source;
    MediaData::Ptr clip;
};

}  // namespace

TEST_F(ChapterApplyStall, FiveMarkersOnALongRecordingLeaveTheWindowAnswering)
{
    sheet->showWindowWithMediaData(clip);
    sheet->pause();
    settle();
    for (int k = 1; k <= 5; ++k) {
        sheet->seek(sec(Length * k / 6));
        sheet->flushPlayerProgress();
        settle();
        sheet->addMarkButtonAction();
    }
    ASSERT_EQ(sheet->markerArray().size(), 7) << "six chapters";
    settle();
    ASSERT_TRUE(sheet->applyToVideoButton()->isEnabled());

    testsupport::MainThreadStalls stalls;
    stalls.start();
    sheet->applyToVideoButton()->click();
    const bool running = sheet->isVisible();
    if (running) {
        EXPECT_FALSE(sheet->applyToVideoButton()->isEnabled()) << "no second apply meanwhile";
        EXPECT_FALSE(sheet->applyToSubmenuButton()->isEnabled());
        EXPECT_FALSE(sheet->applyToVideoAction()) << "a second apply is refused";
    }
    EXPECT_TRUE(QTest::qWaitFor([this] { return !sheet->isVisible(); }, 300000));
    stalls.stop();

    EXPECT_LT(stalls.longest(), 200.0) << "the main thread waited on the apply";
    RecordProperty("LongestStallMs", QString::number(stalls.longest(), 'f', 0).toStdString());
    std::cout << "longest main thread stall: " << stalls.longest() << " ms ("
              << stalls.longestOnProcessor() << " ms on the processor, a gap of "
              << stalls.longestGap() << " ms)\n";
    ASSERT_EQ(services_.alerts->alerts.size(), 1) << "the question alone";
    EXPECT_TRUE(clip->hasSubMedia());
    EXPECT_EQ(clip->subMediaArray().size(), 6);
    for (const auto& member : clip->subMediaArray()) {
        EXPECT_FALSE(member->previewImage().isNull());
    }
    EXPECT_TRUE(listShowsTheModel());
}
