// The title dialog: switching a title between picture and text, frame and
// rounding, the still frame of its clip, "Apply to all", new static texts,
// the zoom slider and limits, the panel moving between the two windows, and
// closing.

#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QUndoStack>

#include "DialogTestFixture.h"
#include "dialogs/ItemZoomSlider.h"
#include "dialogs/TextStylePanel.h"
#include "media/VCMovie.h"
#include "model/MediaData.h"

namespace {

using dialogtest::DialogTest;

// Each test builds a page with openPage and then calls open to make one item the selection and
// refresh the dialog for it; a test that moves to another item calls open again on the same
// dialog.
class TitleDialogTest : public DialogTest {
protected:
    // Selects only `edited`, refreshes the title dialog for it and returns that same dialog, so a
    // reference taken earlier stays valid after a later open call.
    TitleTextEditWindowController& open(const std::shared_ptr<DVDPageItem>& edited)
    {
        select({edited});
        // Runs after select, so the refresh sees `edited` as the selection.
        titleDialog().updateWndSettingWhenEditTitleMedia();
        return titleDialog();
    }
};

TEST_F(TitleDialogTest, PictureToTextAndBackKeepsThePictureFrame)
{
    auto title = item(1, QRectF(100, 100, 200, 150));
    // Title use type 1 is the picture tab: the dialog opens on tab 1, switching to text moves it
    // to 2, and switching back returns it to 1.
    title->setTitleUseType(1);
    openPage({title});
    TitleTextEditWindowController& dialog = open(title);
    EXPECT_EQ(dialog.titleTypeTabView()->currentIndex(), 1);

    // Action 1 makes the item a text title: type 4, use type 2, a new text source with "New Title"
    // and background type 1, a frame sized to the text, and the text edit view moved into the text
    // container.
    dialog.useImageOrTextTitleRadioAction(1);
    ASSERT_TRUE(title->textSource());
    EXPECT_EQ(title->type(), 4);
    EXPECT_EQ(title->titleUseType(), 2);
    EXPECT_EQ(title->textSource()->textString(), "New Title");
    EXPECT_EQ(title->textSource()->backgroundType(), 1u);
    EXPECT_EQ(title->frame().size(), title->textSource()->size());
    EXPECT_EQ(dialog.titleTypeTabView()->currentIndex(), 2);
    EXPECT_EQ(dialog.textStylePanel().textEditView()->parentWidget(), dialog.textContainerView());
    // The text's centre is kept so the switch back can be checked: the picture returns at its
    // earlier 200 x 150 size, centred within 1e-3 of this point and inside the canvas.
    const QPointF textCentre = title->frame().center();

    dialog.useImageOrTextTitleRadioAction(0);
    EXPECT_EQ(title->type(), 1);
    EXPECT_FALSE(title->textSource());
    EXPECT_EQ(title->frame().size(), QSizeF(200, 150));
    EXPECT_NEAR(title->frame().center().x(), textCentre.x(), 1e-3);
    EXPECT_NEAR(title->frame().center().y(), textCentre.y(), 1e-3);
    EXPECT_TRUE(controller->menuCanvasRect().contains(title->frame()));
    EXPECT_EQ(title->titleUseType(), 1);
    EXPECT_EQ(dialog.titleTypeTabView()->currentIndex(), 1);

    // The text source was dropped by the switch back, so choosing text again starts from "New
    // Title" again.
    dialog.useImageOrTextTitleRadioAction(1);
    EXPECT_EQ(title->textSource()->textString(), "New Title");
}

// Clicks on the dialog's controls, and the picture size they leave.
TEST_F(TitleDialogTest, PictureSizeSurvivesTextRoundTripsClickedOnTheRadios)
{
    // Text and Picture click the radios; Bigger sets the text size slider to 80; Undo undoes the
    // latest command; ZoomStep sets the zoom slider to 1250.
    enum Step { Text, Picture, Bigger, Undo, ZoomStep };
    struct Case {
        const char* name;
        QList<Step> steps;
        QSizeF size;
        // When set, the picture title is replaced by a 150 x 48 text title whose remembered old
        // frame is 200 x 150, so the picture size comes from that frame.
        bool opensAsText = false;
    };
    // Every case ends at 200 x 150 except the two zoom cases: slider 1250 against 1000 for zoom
    // 1.0 gives 1.25 x 200 = 250 and 1.25 x 150 = 187.5.
    const QList<Case> cases = {
        {"text then picture", {Text, Picture}, {200, 150}},
        {"text chosen twice", {Text, Text, Picture}, {200, 150}},
        {"picture chosen twice", {Picture, Text, Picture, Picture}, {200, 150}},
        {"undo of a text change after the switch back", {Text, Bigger, Picture, Undo}, {200, 150}},
        {"first zoom step after the switch back", {Text, Picture, ZoomStep}, {250, 187.5}},
        // Opened on a text title that was a 200 x 150 picture before.
        {"first zoom step after a text opened as such", {Picture, ZoomStep}, {250, 187.5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto title = item(1, QRectF(300, 150, 200, 150));
        title->setTitleUseType(1);
        if (c.opensAsText) {
            title = textTitle(QRectF(300, 150, 150, 48), "Text");
            title->setTitleOldFrame(QRectF(300, 150, 200, 150));
        }
        openPage({title});
        TitleTextEditWindowController& dialog = open(title);
        // The main window is shown for the clicks and hidden again at the end of each case.
        dialog.mainWindow()->show();
        // The stack is emptied after opening, so Undo can only reach a command made by the case's
        // own steps, such as the size change made by Bigger.
        dialog.undoStack().clear();
        for (Step step : c.steps) {
            switch (step) {
                case Text:
                    QTest::mouseClick(dialog.textRadio(), Qt::LeftButton);
                    EXPECT_EQ(title->type(), 4);
                    break;
                case Picture:
                    QTest::mouseClick(dialog.imageRadio(), Qt::LeftButton);
                    EXPECT_EQ(title->type(), 1);
                    break;
                case Bigger:
                    dialog.textStylePanel().sizeSlider()->setValue(80);
                    break;
                case Undo:
                    // An ASSERT here returns from the whole test, so any remaining cases are
                    // skipped as well.
                    ASSERT_GT(dialog.undoStack().count(), 0);
                    dialog.undoStack().undo();
                    break;
                case ZoomStep:
                    dialog.zoomSlider().slider()->setValue(1250);
                    break;
            }
        }
        // A tolerance of 0.01 lets the 187.5 height, which is computed through the zoom, compare
        // in floating point.
        EXPECT_NEAR(title->frame().width(), c.size.width(), 0.01);
        EXPECT_NEAR(title->frame().height(), c.size.height(), 0.01);
        dialog.mainWindow()->hide();
    }
}

TEST_F(TitleDialogTest, TextTitleWithoutARememberedFrameComesBackInsideTheCanvas)
{
    // A title made as text: no remembered picture frame. Near the top right
    // corner, so the new picture has to be brought inside.
    auto title = textTitle(QRectF(700, 430, 150, 48), "Text");
    // An empty old frame means there is no remembered picture size: the expected 150 x 112.5 keeps
    // the text's 150 width at a 4:3 ratio.
    title->setTitleOldFrame(QRectF());
    openPage({title});
    TitleTextEditWindowController& dialog = open(title);
    dialog.useImageOrTextTitleRadioAction(0);
    EXPECT_EQ(title->frame().size(), QSizeF(150, 112.5));
    EXPECT_TRUE(controller->menuCanvasRect().contains(title->frame()));
    // The converted item still gets a minimum zoom above zero, so the zoom slider has a usable
    // lower limit.
    EXPECT_GT(dialog.getMinZoomWithMedia(title), 0.0f);
}

TEST_F(TitleDialogTest, FrameCheckBoxAndRounding)
{
    auto title = item(1, QRectF(100, 100, 200, 150));
    title->setTitleUseType(1);
    openPage({title});
    TitleTextEditWindowController& dialog = open(title);

    // Unchecking the frame sets use type 0 and tab 0, and moves the image type control and the
    // shadow control into the round containers.
    dialog.useFrameCheckBox()->setChecked(false);
    EXPECT_FALSE(title->useFrame());
    EXPECT_EQ(title->titleUseType(), 0);
    EXPECT_EQ(dialog.titleTypeTabView()->currentIndex(), 0);
    EXPECT_EQ(dialog.imageTypeControlView()->parentWidget(), dialog.roundImageContainerView());
    EXPECT_EQ(dialog.textStylePanel().shadowControlView()->parentWidget(),
              dialog.roundShadowContainerView());

    // The field clamps to 0..1, so 1.5 is stored as 1.0 and -0.2 as 0.0; the slider's 0.35 is
    // stored unchanged.
    dialog.roundChangeUseField(1.5);
    EXPECT_DOUBLE_EQ(title->titleRoundValue(), 1.0);
    dialog.roundChangeUseField(-0.2);
    EXPECT_DOUBLE_EQ(title->titleRoundValue(), 0.0);
    dialog.roundChangeUseSlider(0.35);
    EXPECT_DOUBLE_EQ(title->titleRoundValue(), 0.35);
}

TEST_F(TitleDialogTest, ApplyToAllCopiesTheStyleSetAndRefitsEachFrame)
{
    auto current = textTitle(QRectF(100, 100, 200, 60), "Current");
    auto other = textTitle(QRectF(100, 300, 200, 60), "Other");
    auto onSecondPage = textTitle(QRectF(300, 200, 120, 40), "Second page");
    auto staticText = textItem(QRectF(500, 100, 200, 60), "Static");
    // `style` is the current title's own text source: every property set below is what Apply to
    // all spreads, and the red text colour set here checks that text colour is not spread.
    const auto style = current->textSource();
    QFont font = style->textFont();
    font.setPointSizeF(24);
    style->setTextFont(font);
    style->setTextFillType(1);
    style->setTextGradient({{0.0, Qt::yellow}, {1.0, Qt::cyan}});
    style->setTextColor(Qt::red);
    style->setAlignment(2);
    style->setHasOutline(true);
    style->setOutlineWidth(12);
    style->setTextOutlineColor(Qt::blue);
    style->setBackgroundType(1);
    style->setBackgroundColor(Qt::darkGreen);
    style->setBackgroundRadius(0.5f);
    current->setHasShadow(true);
    current->setShadowAngleValue(200);
    current->setShadowBlursizeValue(6);
    current->setShadowOffsetValue(-4.0f);
    current->setShadowColor(QColor(0, 0, 255, 100));
    // The other title's white colour must survive the copy, as the check after the loop expects.
    other->textSource()->setTextColor(Qt::white);
    auto page = topPage();
    // The second page holds a title that must also change; the static text on the first page must
    // not.
    page->setItemArray({current, other, staticText});
    auto second = topPage();
    second->setItemArray({onSecondPage});
    menutest::MenuEditorTest::open({page, second});
    TitleTextEditWindowController& dialog = open(current);

    // The queued answer is the Cancel button: the first call shows the alert once and leaves the
    // other titles unchanged.
    alerts->answers = {AlertService::AlternateReturn};
    dialog.applyTextTitleEditToAllTextTitle();
    EXPECT_FALSE(other->textSource()->hasOutline()) << "Cancel changes nothing";
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts[0].content.message,
              "Do you want to apply the text setting to all text titles ?");
    EXPECT_EQ(alerts->alerts[0].content.defaultButton, "Apply to all");
    EXPECT_EQ(alerts->alerts[0].content.alternateButton, "Cancel");

    // Without a queued Cancel, this second call is expected to apply the style.
    dialog.applyTextTitleEditToAllTextTitle();
    // Font size, fill and gradient, outline, background and shadow are copied to each title, while
    // alignment is left alone and each frame is refitted to its own text's size.
    for (const auto& changed : {other, onSecondPage}) {
        const auto text = changed->textSource();
        EXPECT_EQ(text->textFillType(), 1u);
        EXPECT_EQ(text->textGradient(), style->textGradient());
        EXPECT_DOUBLE_EQ(text->textFont().pointSizeF(), 24);
        EXPECT_TRUE(text->hasOutline());
        EXPECT_FLOAT_EQ(text->outlineWidth(), 12);
        EXPECT_EQ(text->textOutlineColor(), QColor(Qt::blue));
        EXPECT_EQ(text->backgroundType(), 1u);
        EXPECT_EQ(text->backgroundColor(), QColor(Qt::darkGreen));
        EXPECT_FLOAT_EQ(text->backgroundRadius(), 0.5f);
        EXPECT_EQ(text->alignment(), 0u) << "alignment is not copied";
        EXPECT_EQ(changed->shadowAngleValue(), 200);
        EXPECT_EQ(changed->shadowBlursizeValue(), 6);
        EXPECT_FLOAT_EQ(changed->shadowOffsetValue(), -4.0f);
        EXPECT_EQ(changed->shadowColor(), QColor(0, 0, 255, 100));
        EXPECT_EQ(changed->frame().size(), text->size()) << "the frame is refitted";
    }
    EXPECT_EQ(other->textSource()->textString(), "Other");
    EXPECT_EQ(other->textSource()->textColor(), QColor(Qt::white));
    EXPECT_EQ(onSecondPage->textSource()->textString(), "Second page");
    EXPECT_FALSE(staticText->textSource()->hasOutline()) << "static texts are another kind";
    // The copy adds no command to the undo stack.
    EXPECT_EQ(dialog.undoStack().count(), 0);
}

TEST_F(TitleDialogTest, NewStaticTextHasItsDefaultsAndIsNotSelected)
{
    // Clear of the middle of the page, where the new text goes.
    auto title = item(1, QRectF(40, 100, 200, 150));
    auto page = openPage({title});
    select({title});
    const auto before = page->itemArray();

    // Exactly one item is appended: a type 2 text with "Text Here", whose text source points back
    // to the item, with no frame or button resource and a default 45/4/3 black shadow.
    controller->addTextButtonAction();
    ASSERT_EQ(page->itemArray().size(), before.size() + 1);
    const auto added = page->itemArray().last();
    EXPECT_EQ(added->type(), 2);
    ASSERT_TRUE(added->textSource());
    EXPECT_EQ(added->textSource()->textString(), "Text Here");
    EXPECT_EQ(added->textSource()->media(), added);
    EXPECT_FALSE(added->frameResource());
    EXPECT_FALSE(added->buttonResource());
    EXPECT_TRUE(added->hasShadow());
    EXPECT_EQ(added->shadowAngleValue(), 45);
    EXPECT_EQ(added->shadowBlursizeValue(), 4);
    EXPECT_FLOAT_EQ(added->shadowOffsetValue(), 3.0f);
    EXPECT_EQ(added->shadowColor(), QColor(Qt::black));
    // The frame is fitted to the text and centred on the canvas, and the old frame equals it, so a
    // later conversion to a picture starts from this frame.
    EXPECT_EQ(added->frame().size(), added->textSource()->size());
    EXPECT_NEAR(added->frame().center().x(), controller->menuCanvasRect().center().x(), 1e-3);
    EXPECT_NEAR(added->frame().center().y(), controller->menuCanvasRect().center().y(), 1e-3);
    EXPECT_EQ(added->titleOldFrame(), added->frame());
    EXPECT_EQ(controller->currentItem(), title) << "the new text is not selected";
    // The main window's calls are recorded as strings, so marking the document as edited is
    // checked by name.
    EXPECT_TRUE(main().calls.contains("setDocumentEdited:YES"));
}

TEST_F(TitleDialogTest, ZoomSliderScalesTheOpeningFrameWithinItsLimits)
{
    // 200 wide, right edge 50 inside the canvas, a static text close by.
    auto title = item(1, QRectF(604, 190, 200, 100));
    auto text = textItem(QRectF(560, 300, 40, 40));
    auto neighbour = item(1, QRectF(300, 190, 100, 100));
    openPage({title, text, neighbour});
    TitleTextEditWindowController& dialog = open(title);
    ItemZoomSlider& zoom = dialog.zoomSlider();
    // Opening the dialog resets the zoom to 1.0 without moving or resizing the frame.
    EXPECT_FLOAT_EQ(zoom.minZoom(), 0.15f);
    EXPECT_NEAR(zoom.maxZoom(), 1.5f, 1e-4);
    EXPECT_FLOAT_EQ(zoom.zoomValue(), 1.0f);
    EXPECT_EQ(title->frame(), QRectF(604, 190, 200, 100)) << "resetting resizes nothing";

    // The slider value is the zoom times 1000: 1500 gives 1.5, so 200 x 100 becomes 300 x 150;
    // going back to 1000 restores the original frame exactly, origin included.
    zoom.slider()->setValue(1500);
    EXPECT_EQ(title->frame().size(), QSizeF(300, 150));
    zoom.slider()->setValue(1000);
    EXPECT_EQ(title->frame(), QRectF(604, 190, 200, 100));

    // The corner drag asks about any item: the limits are that item's.
    EXPECT_NEAR(dialog.getMaxZoomWithMedia(neighbour), 4.8f, 1e-4);
    EXPECT_FLOAT_EQ(dialog.getMinZoomWithMedia(neighbour), 0.3f);
}

TEST_F(TitleDialogTest, StillFrameTimeIsClampedToTheClip)
{
    const QTemporaryDir dir = testsupport::makeTempDir();
    const QString path = dir.path() + "/clip.mp4";
    ASSERT_TRUE(testsupport::makeTestClip(path, 2.0));
    auto clip = std::make_shared<MediaData>();
    clip->setVcmovie(VCMovie::movieWithPath(path));
    ASSERT_TRUE(clip->ffmovie());
    auto title = item(1, QRectF(100, 100, 200, 150));
    title->setMedia(clip);
    // Use-image-from 1 takes the title's picture from its clip, which allows the still frame to be
    // edited.
    title->setTitleUseImageFrom(1);
    openPage({title});
    TitleTextEditWindowController& dialog = open(title);
    EXPECT_TRUE(dialog.canEditVideoImage());
    const LMMediaTime duration = dialog.videoDuration();
    ASSERT_GT(duration, 0);

    // The field clamps to 0..duration, so three times the duration becomes the duration and -5
    // becomes 0.
    dialog.videoImageFromTimeFieldChanged(duration * 3);
    EXPECT_EQ(dialog.videoImageFromTime(), duration);
    dialog.videoImageFromTimeFieldChanged(-5);
    EXPECT_EQ(dialog.videoImageFromTime(), 0);
    // The slider writes the time to the item directly, and a picture is taken from the clip at
    // that time.
    dialog.videoImageFromTimeSliderChanged(lm_default_time_base());
    EXPECT_EQ(title->titleVideoImageTime(), lm_default_time_base());
    EXPECT_FALSE(title->titleVideoImage().isNull());

    // Without a clip there is no still frame to take.
    auto bare = item(1, QRectF(400, 100, 200, 150));
    // The bare item sits on the same menu, and open reuses the same dialog for it.
    controller->currentMenu()->setItemArray({title, bare});
    open(bare);
    EXPECT_FALSE(dialog.canEditVideoImage());
    // Without a clip, a time typed in the field is ignored: the time stays 0 and no picture is
    // made.
    dialog.videoImageFromTimeFieldChanged(lm_default_time_base());
    EXPECT_EQ(dialog.videoImageFromTime(), 0);
    EXPECT_TRUE(bare->titleVideoImage().isNull());
}

TEST_F(TitleDialogTest, PanelMovesBetweenWindowsAndClosingMarksTheDocument)
{
    auto text = textItem(QRectF(100, 100, 200, 60));
    auto title = textTitle(QRectF(100, 300, 200, 60), "Title");
    openPage({text, title});
    TitleTextEditWindowController& dialog = titleDialog();

    select({text});
    // For a static text, the edit view and shadow control go into the static-text containers;
    // opening the title moves them into the title containers and hides the frame check box.
    dialog.prepareStaticTextEditWindow();
    EXPECT_EQ(dialog.textStylePanel().textEditView()->parentWidget(),
              dialog.textEditContainerView());
    EXPECT_EQ(dialog.textStylePanel().shadowControlView()->parentWidget(),
              dialog.textShadowContainerView());

    open(title);
    EXPECT_EQ(dialog.textStylePanel().textEditView()->parentWidget(), dialog.textContainerView());
    EXPECT_EQ(dialog.textStylePanel().shadowControlView()->parentWidget(),
              dialog.textTitleShadowContainerView());
    EXPECT_TRUE(dialog.useFrameCheckBox()->isHidden());

    // The recorded calls are cleared, so only closings are counted: closing the main window and
    // rejecting the text window each mark the document edited once, giving 1 and then 2.
    main().calls.clear();
    dialog.mainWindow()->show();
    dialog.mainWindow()->close();
    EXPECT_EQ(main().count("setDocumentEdited:YES"), 1);
    dialog.textEditWindow()->show();
    dialog.textEditWindow()->reject();
    EXPECT_EQ(main().count("setDocumentEdited:YES"), 2);
}

TEST_F(TitleDialogTest, UnreadableUserPictureChangesNothing)
{
    const QTemporaryDir dir = testsupport::makeTempDir();
    const QString bad = dir.path() + "/not-a-picture.png";
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture here");
    file.close();
    const QString good = dir.path() + "/picture.png";
    ASSERT_TRUE(disctest::solid(40, 30, Qt::green).save(good));

    auto title = item(1, QRectF(100, 100, 200, 150));
    openPage({title});
    TitleTextEditWindowController& dialog = open(title);
    dialog.loadLocalImageFromPath(good);
    EXPECT_EQ(title->titleLocalImage().size(), QSize(40, 30));
    // A file that does not load as a picture leaves the 40 x 30 picture loaded before in place.
    dialog.loadLocalImageFromPath(bad);
    EXPECT_EQ(title->titleLocalImage().size(), QSize(40, 30));
}

}  // namespace
