// A stream that changes shape mid-stream (a 16:9 programme, then a 4:3
// advert, as a television recording switches between them) reaches the
// disc with each part in its own shape: imported as the title list imports
// it onto a 16:9 PAL disc, produced unedited (the direct road) and flipped
// (the composed road), and read back with libdvdread. The white square of
// each part stays square; the 4:3 part has black bars at its sides, the
// 16:9 part fills the frame as it always did. Frames are written into
// $BRISANE_TEST_ARTIFACTS.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "../shell/DiscReadBack.h"
#include "ShapeChangeMedia.h"
#include "TestSupport.h"
#include "VideoEditDiscSupport.h"
#include "lumenta/LMFFMovie.h"

namespace {

using namespace videoedittest;

// A pixel of a 16:9 PAL disc's 720 x 576 frame, width over height.
constexpr double DiscPixel = (16.0 / 9.0) / (720.0 / 576.0);

TEST(ShapeChangeDisc, EachPartKeepsItsShapeOnBothRoads)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    ASSERT_TRUE(dir.isValid());
    const QString clipPath = dir.filePath("recording.ts");
    ASSERT_TRUE(testsupport::makeShapeChangingStream(clipPath, 2.0));

    const auto plain = importClip(clipPath, 4.0);
    const auto flipped = importClip(clipPath, 4.0);
    ASSERT_TRUE(plain && flipped && flipped->vcmovie());
    flipped->vcmovie()->movie()->setHflip(true);  // the square is as it was

    const QString folder = authorClips({plain, flipped}, dir.filePath("work"));
    ASSERT_FALSE(folder.isEmpty());
    for (int title = 1; title <= 2; ++title) {
        const char* road = title == 1 ? "direct" : "composed";
        SCOPED_TRACE(road);
        const QString vob = dir.filePath(QString("title%1.vob").arg(title));
        ASSERT_TRUE(discreadback::extractTitle(folder, title, vob));
        // A second into each part.
        for (const int frame : {25, 75}) {
            const bool narrow = frame > 50;
            SCOPED_TRACE(narrow ? "4:3 part" : "16:9 part");
            const QImage picture =
                frameOf(vob, frame, dir.filePath(QString("title%1-%2.png").arg(title).arg(frame)));
            testsupport::writeArtifact(
                picture, QString("shape-change-%1-%2.png").arg(road, narrow ? "4x3" : "16x9"));
            ASSERT_EQ(picture.size(), QSize(720, 576));
            const QRectF square = testsupport::whiteSquare(picture, DiscPixel);
            ASSERT_FALSE(square.isEmpty());
            EXPECT_NEAR(square.width() / square.height(), 1.0, 0.04)
                << square.width() << " x " << square.height();
            // A third of the picture high, whatever its shape.
            EXPECT_NEAR(square.height(), 192, 6);
            EXPECT_NEAR(square.center().x(), 512, 6);
            // 4:3 in 16:9: an eighth of the width black on each side.
            EXPECT_EQ(testsupport::hasSideBars(picture, 0.1), narrow);
        }
    }
}

}  // namespace
