// A stream that changes shape mid-stream (a 16:9 programme, then a 4:3
// advert): every picture made of it follows the frame it shows. The
// thumbnails and the editors' pictures lay each part out in its own shape,
// and the direct path hands the 4:3 part on in the shape of the stream's
// own frames, with bars, so that the writer's stretch keeps it 4:3.

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "LMFFItemData.h"
#include "RecordingProvider.h"
#include "ShapeChangeMedia.h"
#include "StreamShapeFit.h"
#include "TestSupport.h"
#include "lumenta/LMFFMovie.h"
#include "lumenta/LMFunctions.h"

namespace {

constexpr LMMediaTime Second = 1000000;

class ShapeChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = m_dir.filePath("recording.ts");
        ASSERT_TRUE(testsupport::makeShapeChangingStream(path, 2.0));
        m_movie = LMFFMovie::create();
        m_movie->openMedias(LMMediaSource::mediaWithPath(path)->createMedias());
        ASSERT_TRUE(m_movie->hasVideo());
        m_movie->setZoomType(2);
        m_movie->setOutputVideoSize(QSizeF(854, 480));
    }

    QTemporaryDir m_dir = testsupport::makeTempDir();
    LMFFMovie::Ptr m_movie;
};

// The luma of a decoded 8-bit frame as a grey picture.
QImage lumaOf(const AVFrame* frame)
{
    QImage image(frame->width, frame->height, QImage::Format_Grayscale8);
    for (int y = 0; y < frame->height; ++y) {
        std::memcpy(image.scanLine(y), frame->data[0] + y * frame->linesize[0],
                    static_cast<size_t>(frame->width));
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// The picture at a time a second into each part, as the list's thumbnail and
// as the editors' preview (decoded, then edited) show it.
TEST_F(ShapeChange, ThumbnailsAndEditedPicturesShowEachPartInItsShape)
{
    for (const LMMediaTime time : {Second, 3 * Second}) {
        const bool narrow = time > 2 * Second;
        SCOPED_TRACE(narrow ? "4:3 part" : "16:9 part");
        RecordingProvider provider;
        m_movie->decodeImageAtTime(time, &provider, true);
        const QImage pictures[] = {m_movie->thumbnailAtTime(time, QSize()),
                                   provider.images().value(0)};
        for (const QImage& picture : pictures) {
            testsupport::writeArtifact(
                picture, QString("shape-change-picture-%1.png").arg(narrow ? "4x3" : "16x9"));
            ASSERT_EQ(picture.size(), QSize(854, 480));
            const QRectF square = testsupport::whiteSquare(picture, 1.0);
            ASSERT_FALSE(square.isEmpty());
            EXPECT_NEAR(square.width() / square.height(), 1.0, 0.03)
                << square.width() << " x " << square.height();
            EXPECT_NEAR(square.height(), 160, 3);
            EXPECT_EQ(testsupport::hasSideBars(picture, 0.1), narrow);
        }
    }
}

// The direct path: the 16:9 part as it was decoded; the 4:3 part set on
// black in the stream's 16:9 shape, in its own pixels (of 16:15).
TEST_F(ShapeChange, TheDirectPathHandsEachFrameOnInTheStreamsShape)
{
    for (const LMMediaTime time : {Second, 3 * Second}) {
        const bool narrow = time > 2 * Second;
        SCOPED_TRACE(narrow ? "4:3 part" : "16:9 part");
        QImage picture;
        m_movie->decodeImageAtTime(time, true, [&picture](LMFFItem* item) {
            if (item && item->data().frame) {
                picture = lumaOf(item->data().frame.get());
            }
        });
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), narrow ? QSize(960, 576) : QSize(640, 360));
        const double pixel = narrow ? 16.0 / 15.0 : 1.0;
        const QRectF square = testsupport::whiteSquare(picture, pixel);
        ASSERT_FALSE(square.isEmpty());
        EXPECT_NEAR(square.width() / square.height(), 1.0, 0.03);
        EXPECT_NEAR(picture.width() * pixel / picture.height(), 16.0 / 9.0, 0.01);
        EXPECT_EQ(testsupport::hasSideBars(picture, 0.1), narrow);
    }
}

namespace {

struct FitCase {
    const char* name;
    int width;
    int height;
    double pixel;   // the frame's pixel aspect
    double stream;  // the stream's shape
    int zoom;
    const char* expected;
};

const FitCase FitCases[] = {
    {"own_shape", 640, 360, 1.0, 16.0 / 9.0, 2, ""},
    {"same_shape_other_size", 1920, 1080, 1.0, 16.0 / 9.0, 2, ""},
    {"within_two_hundredths", 720, 576, 64.0 / 45.0, 1.76, 2, ""},
    {"four_three_fits_with_side_bars", 720, 576, 16.0 / 15.0, 16.0 / 9.0, 2,
     "pad=960:576:120:0:black"},
    {"wide_fits_with_bars_above_and_below", 1280, 720, 1.0, 4.0 / 3.0, 2,
     "pad=1280:960:0:120:black"},
    {"wide_pixels_fit_with_bars_above_and_below", 720, 576, 64.0 / 45.0, 4.0 / 3.0, 2,
     "pad=720:768:0:96:black"},
    {"four_three_fills_cut_above_and_below", 720, 576, 16.0 / 15.0, 16.0 / 9.0, 5,
     "crop=720:432:0:72"},
    {"wide_fills_cut_at_the_sides", 1280, 720, 1.0, 4.0 / 3.0, 5, "crop=960:720:160:0"},
    {"stretched", 720, 576, 16.0 / 15.0, 16.0 / 9.0, 1, ""},
    {"stated_sixteen_nine", 720, 576, 16.0 / 15.0, 16.0 / 9.0, 3, ""},
    {"stated_four_three", 1280, 720, 1.0, 4.0 / 3.0, 4, ""},
};

class StreamShapeFitCases : public ::testing::TestWithParam<FitCase> {};

}  // namespace

TEST_P(StreamShapeFitCases, LaysTheFrameOutInTheStreamsShape)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(lumenta::StreamShapeFit::describe(c.width, c.height, c.pixel, c.stream, c.zoom)
                  .toStdString(),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lumenta, StreamShapeFitCases, ::testing::ValuesIn(FitCases),
                         [](const auto& info) { return std::string(info.param.name); });
