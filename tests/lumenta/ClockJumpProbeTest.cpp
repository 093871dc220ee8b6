// A transport stream whose clock jumps forward part way lasts what it holds:
// a jump in every stream at once is joined, while a pause of a few frames,
// and a pause of the pictures alone, are the recording's own and kept.
#include <gtest/gtest.h>

#include "ClockJumpMedia.h"
#include "TestSupport.h"
#include "lumenta/LMFunctions.h"
#include "lumenta/LMMediaSource.h"

namespace {

TEST(ClockJumpProbe, AJumpOfEveryStreamIsJoinedAndAPauseKept)
{
    struct Case {
        const char* name;
        double pictureJump;
        double soundJump;
        double seconds;  // what the file lasts
        QStringList muxing;
    };
    const Case cases[] = {
        {"a drop-out.ts", 2.0, 2.0, 10.0, {}},
        {"a recorder's cut.ts", 60.0, 60.0, 10.0, {}},
        {"a pause of a few frames.ts", 0.2, 0.2, 10.2, {}},
        {"a pause of the pictures.ts", 2.0, 0.0, 12.0, {}},
        {"a camcorder's drop-out.m2ts", 2.0, 2.0, 10.0, {"-mpegts_m2ts_mode", "1"}},
    };
    auto dir = testsupport::makeTempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(
            testsupport::makeJumpingRecording(path, 5, c.pictureJump, c.soundJump, c.muxing));
        const QList<LMMedia::Ptr> medias = LMMediaSource::mediaWithPath(path)->createMedias();
        ASSERT_EQ(medias.size(), 1);
        EXPECT_NEAR(lm_ff_time_to_double(medias[0]->duration()), c.seconds, 0.1);
    }
}

}  // namespace
