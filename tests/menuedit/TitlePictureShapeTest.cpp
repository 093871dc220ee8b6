// A title's picture keeps its own shape on a menu page of another shape: a
// 4:3 tape showing a round circle, the one title of a 16:9 PAL menu, shows
// the circle round in the menu editor's canvas, in the preview's picture of
// the menu and in the menu authored on the disc (read back with ffmpeg and
// shown at the disc's 16:9), inside the title's frame, whatever the shape of
// that frame; the live picture of the preview and the disc is laid out in
// the frame as the editor's still. When BRISANE_TEST_ARTIFACTS names a
// folder the pictures are written there.

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <future>

#include "../dialogs/MenuDiscRoad.h"
#include "MenuEditTestFixture.h"
#include "corvane/DVDMenuMake.h"
#include "corvane/DVDToolLocator.h"
#include "lumenta/IFrameProvider.h"
#include "media/DVDMenuVideo.h"
#include "model/DVDTitleData.h"
#include "shell/core/DiscModelBuilder.h"

namespace {

// A PAL 4:3 clip (720x576 of pixels 16:15 wide) showing a red circle on
// green: round as the clip is shown.
bool makeCircleClip(const QString& path, double seconds)
{
    const QString inside = QStringLiteral("lt(hypot((X-360)*16/15\\,Y-288)\\,170)");
    return testsupport::generateMedia(
        path, {"-f", "lavfi", "-i",
               QString("color=c=black:s=720x576:r=25:d=%1,format=rgb24,"
                       "geq=r='if(%2\\,220\\,30)':g='if(%2\\,30\\,110)':b=40,setsar=16/15")
                   .arg(seconds)
                   .arg(inside),
               "-c:v", "libx264", "-pix_fmt", "yuv420p", "-f", "mp4"});
}

// The red shape inside `area` of `picture`; empty when there is none.
QRect redShape(const QImage& picture, const QRect& area)
{
    QRect shape;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
                shape |= QRect(x, y, 1, 1);
            }
        }
    }
    return shape;
}

// Width over height of a shape whose pixels are shown `widen` times as wide
// as they are; 0 for none.
double ratioOf(const QRect& shape, double widen = 1.0)
{
    return shape.isEmpty() ? 0.0 : shape.width() * widen / shape.height();
}

// The height of a shape as a part of the height of the area it lies in.
double heightIn(const QRect& shape, const QRect& area)
{
    return double(shape.height()) / area.height();
}

// The preview's picture of a menu.
// The preview frame, answered on the preview's drawing thread.
class PreviewPicture : public IFrameProvider {
public:
    void mediaEffectImage(IMovie*, const QImage& image) override { drawn.set_value(image); }
    std::promise<QImage> drawn;
};

class TitlePictureShapeTest : public menutest::MenuEditorTest {
protected:
    void SetUp() override
    {
        MenuEditorTest::SetUp();
        disc().setDvdFormat(1);
        disc().setAspectType(1);
        DVDToolLocator::setToolFolder(QString());  // the real tools
    }
};

TEST_F(TitlePictureShapeTest, FourThreeTitleStaysRoundOnSixteenNineMenu)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString work = dir.filePath("work");
    ASSERT_TRUE(QDir().mkpath(work));
    const QString movie = dir.filePath("tape.mp4");
    ASSERT_TRUE(makeCircleClip(movie, 2.0));
    const auto [title, page] =
        dialogtest::oneTitlePage(services->media, services->disc, movie, 2.0);
    ASSERT_TRUE(page);
    page->setMenuDuration(1.0);
    controller->flushDVDPageEditWhenOpen();
    const auto item = title->menuItem();
    ASSERT_TRUE(item);
    item->setHasShadow(false);
    const QSizeF canvasSize = page->menuSize();
    ASSERT_NEAR(canvasSize.width() / canvasSize.height(), 16.0 / 9.0, 0.01);

    // Frames of the title's shape, wider and taller: the circle is round in
    // each, in the editor's canvas.
    const QList<QRectF> frames{item->frame(), QRectF(277, 150, 300, 140),
                               QRectF(352, 120, 150, 240)};
    double editorHeight = 0;
    for (const QRectF& frame : frames) {
        SCOPED_TRACE(frame.width());
        item->setFrame(frame);
        page->displayCanvasView();
        menutest::processEvents();
        const QImage shown = canvas().grab().toImage();
        const QRect area = canvas().viewRectFromCanvas(frame).toAlignedRect();
        const QRect circle = redShape(shown, area);
        EXPECT_NEAR(ratioOf(circle), 1.0, 0.06);
        if (frame == frames.first()) {
            editorHeight = heightIn(circle, area);
        }
        testsupport::writeArtifact(
            shown, QString("title-shape-editor-%1x%2.png").arg(frame.width()).arg(frame.height()));
    }
    item->setFrame(frames.first());

    // The preview plays the disc model's menu, the title's video live in it.
    const auto model = DiscModelBuilder(services->disc).getDVDObj();
    ASSERT_TRUE(model);
    ASSERT_FALSE(model->menus().isEmpty());
    PreviewPicture answer;
    std::future<QImage> drawn = answer.drawn.get_future();
    DVDMenuVideo::create(model->menus().first())
        ->decodeImageAtTime(lm_default_time_base() / 2, &answer);
    ASSERT_EQ(drawn.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    struct {
        QImage picture;
    } preview{drawn.get()};
    ASSERT_FALSE(preview.picture.isNull());
    const QRectF frame = item->frame();
    const double sx = preview.picture.width() / canvasSize.width();
    const double sy = preview.picture.height() / canvasSize.height();
    const QRect inPreview = QRectF(frame.x() * sx, (canvasSize.height() - frame.bottom()) * sy,
                                   frame.width() * sx, frame.height() * sy)
                                .toAlignedRect();
    // The title's live picture is laid out as its still in the editor.
    const QRect previewCircle = redShape(preview.picture, inPreview);
    EXPECT_NEAR(ratioOf(previewCircle), 1.0, 0.06);
    EXPECT_NEAR(heightIn(previewCircle, inPreview), editorHeight, 0.05);
    testsupport::writeArtifact(preview.picture, "title-shape-preview.png");

    // The disc's menu: 720 pixels across shown as 16:9.
    ASSERT_TRUE(testsupport::authorDisc(model, work));
    const QImage menu = testsupport::frameOf(work + "/dvd.dvdmedia/VIDEO_TS/VTS_01_0.VOB", 10,
                                             dir.filePath("menu.png"));
    ASSERT_FALSE(menu.isNull());
    const QSize video = model->dvdVideoSize();
    const QRectF onDisc = DVDMenuMake::scaleRect(frame, canvasSize, video);
    const QRect inMenu =
        QRectF(onDisc.x(), video.height() - onDisc.bottom(), onDisc.width(), onDisc.height())
            .toAlignedRect();
    const double widen = (16.0 / 9.0) / (double(video.width()) / video.height());
    const QRect discCircle = redShape(menu, inMenu);
    EXPECT_NEAR(ratioOf(discCircle, widen), 1.0, 0.06);
    EXPECT_NEAR(heightIn(discCircle, inMenu), editorHeight, 0.05);
    testsupport::writeArtifact(menu, "title-shape-disc-menu.png");
}

}  // namespace
