// The chapter editor as the desktop shows it, with real widgets offscreen:
// a camcorder's anamorphic picture (1440 x 1080 with 4:3 pixels) is shown
// 16:9, as it plays, not squeezed to 4:3 as it is stored; and a press on
// Apply to Video asks its question once, in the program's own message box,
// which becomes the active window with Apply as its default button and
// takes the first click on Apply, or the first Return.
//
// When BRISANE_TEST_ARTIFACTS names a folder, a picture of the sheet showing
// the anamorphic source is written there as "chapter-editor-anamorphic.png".
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ChapterTestSupport.h"
#include "TestSupport.h"
#include "common/widgets/AlertService.h"
#include "common/widgets/WidgetAlertService.h"
#include "media/MoviePlayer.h"
#include "videoedit/ClipEditMovieDisplayView.h"

using namespace chaptertest;

namespace {

const QColor kRed(200, 40, 40);

bool isRed(const QColor& c)
{
    return qAbs(c.red() - kRed.red()) < 24 && qAbs(c.green() - kRed.green()) < 24 &&
           qAbs(c.blue() - kRed.blue()) < 24;
}

// The red picture's extent along the middle row and column of a grab.
QSize redExtent(const QImage& shot)
{
    QSize extent;
    for (int x = 0; x < shot.width(); ++x) {
        extent.rwidth() += isRed(shot.pixelColor(x, shot.height() / 2)) ? 1 : 0;
    }
    for (int y = 0; y < shot.height(); ++y) {
        extent.rheight() += isRed(shot.pixelColor(shot.width() / 2, y)) ? 1 : 0;
    }
    return extent;
}

class ChapterSheetDesktop : public ChapterEditorTest {
protected:
    // A red source of `seconds`, 1440 x 1080 with 4:3 pixels, cut into one
    // clip of a title.
    void SetUp() override
    {
        ChapterEditorTest::SetUp();
        const QString path = dir.filePath("anamorphic.mp4");
        ASSERT_TRUE(testsupport::generateMedia(
            path,
            {"-f", "lavfi", "-i", "color=c=0xC82828:size=1440x1080:rate=25:duration=6,setsar=4/3",
             "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
        source = SectionDataResource::resourceWithPath(path);
        ASSERT_TRUE(source);
        project()->addSectionDataResourceToArray(source);
        clip = cut(source, "A", 0.0, 6.0);
        ASSERT_TRUE(clip);
        title({clip});
        showList();
    }

    void answerOnce(bool byReturn);
    void openAndSplit()
    {
        sheet->showWindowWithMediaData(clip);
        sheet->pause();
        for (double at : {2.0, 4.0}) {
            sheet->seek(sec(at));
            sheet->flushPlayerProgress();
            sheet->addMarkButtonAction();
        }
        settle();
        ASSERT_EQ(sheet->markerArray().size(), 4);
    }

    QTemporaryDir dir = testsupport::makeTempDir();
    std::shared_ptr<SectionDataResource> source;
    MediaData::Ptr clip;
};

}  // namespace

TEST_F(ChapterSheetDesktop, AnAnamorphicSourceIsShownInItsDisplayShape)
{
    sheet->resize(900, 640);
    sheet->showWindowWithMediaData(clip);
    sheet->pause();
    sheet->seek(sec(1.0));
    ClipEditMovieDisplayView* view = sheet->movieDisplayView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->currentFrame().image.isNull(); }, 20000));
    settle();

    const auto frame = view->currentFrame();
    EXPECT_EQ(frame.videoRect, QRectF(0, 0, 1920, 1080)) << "1440 pixels of 4:3 are 1920 wide";
    const QSize red = redExtent(view->grab().toImage());
    ASSERT_GT(red.height(), 0);
    EXPECT_NEAR(double(red.width()) / red.height(), 16.0 / 9.0, 0.03)
        << red.width() << " x " << red.height();
    testsupport::writeArtifact(sheet->grab().toImage(), "chapter-editor-anamorphic.png");
    sheet->cancelButtonAction();
}

// Apply to Video answered with one click on Apply, or one Return, on the
// program's own message box.
void ChapterSheetDesktop::answerOnce(bool byReturn)
{
    ASSERT_NO_FATAL_FAILURE(openAndSplit());
    AlertService::install(std::make_shared<WidgetAlertService>());
    QList<QMessageBox*> boxes;
    QList<bool> closedByOneAnswer;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Answered once the box has become the active window, as the user
        // sees it focused (the platform activates it after it is shown).
        if (!box || !box->isVisible() || !box->isActiveWindow() || boxes.contains(box) ||
            boxes.size() > 3) {
            return;
        }
        boxes << box;
        QAbstractButton* apply = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            apply = button->text() == "Apply" ? button : apply;
        }
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), apply);
        if (byReturn) {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (apply) {
            QTest::mouseClick(apply, Qt::LeftButton);
        }
        closedByOneAnswer << !box->isVisible();
        if (box->isVisible()) {
            box->reject();  // the answer was lost; the apply is declined
        }
    });
    answerer.start(10);
    QTest::mouseClick(sheet->applyToVideoButton(), Qt::LeftButton);
    answerer.stop();
    AlertService::install(services_.alerts);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !sheet->isApplying(); }, 60000));

    EXPECT_EQ(boxes.size(), 1) << "one question";
    EXPECT_EQ(closedByOneAnswer, QList<bool>{true});
    EXPECT_TRUE(sheet->isHidden());
    settle();
    EXPECT_EQ(describe(*source).toStdString(), "(A{*[0-2] *[2-4] *[4-6]}) | 0-2 2-4 4-6");
}

TEST_F(ChapterSheetDesktop, TheQuestionTakesTheFirstClickOnApply)
{
    answerOnce(false);
}

TEST_F(ChapterSheetDesktop, TheQuestionTakesTheFirstReturn)
{
    answerOnce(true);
}
