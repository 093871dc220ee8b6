// From the editing window to the disc: a slideshow of three generated photos
// edited as a user does (the Crossfade transition and 2 s per photo chosen in
// the chooser, a photo deleted and one added through the file panel), then
// produced as production does it today (the slideshow through the
// converter, the DVD folder by Corvane's dvdauthor step) and read back with
// libdvdread: the title lasts 2 × (F + 1 + L) seconds and shows the added
// photo, not the deleted one.

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "../media/SlideshowRenderTestSupport.h"
#include "../media/TransitionTestSupport.h"
#include "../model/DVDResourceTestFixture.h"
#include "SlideshowEditTestSupport.h"
#include "corvane/DVDFSMake.h"
#include "corvane/DVDLibrary.h"
#include "corvane/DVDToolLocator.h"
#include "lumenta/LMFunctions.h"
#include "media/DVDChapterVideo.h"
#include "media/DVDTitleVideo.h"
#include "media/ImageAudioVideo.h"
#include "media/ImageRenderVideo.h"
#include "media/RenderController.h"
#include "media/RenderItem.h"
#include "media/SlideshowItem.h"
#include "media/VCMovie.h"
#include "media/VCVideoConverter.h"
#include "model/MediaData.h"
#include "model/MediaSectionItem.h"
#include "model/SectionDataResource.h"
#include "slideshow/AudioEditItemView.h"
#include "slideshow/AudioEditView.h"
#include "slideshow/AudioLineCtrl.h"
#include "slideshow/BusyWindowController.h"
#include "slideshow/CropBackgroundView.h"
#include "slideshow/CropFrameView.h"
#include "slideshow/CropWndCtrl.h"
#include "slideshow/EditPlayerProgressView.h"
#include "slideshow/QuartzPreviewView.h"
#include "slideshow/RenderEditWndCtrl.h"
#include "slideshow/RenderThumbnailView.h"
#include "slideshow/ResortableBackView.h"
#include "slideshow/ResortableThumbnailView.h"
#include "slideshow/SlideshowWndCtrl.h"
#include "slideshow/SortWndCtrl.h"
#include "slideshow/core/UpCoordinates.h"

namespace {

using slideshowedit::waitUntil;

// Builds the converter's output format from the disc's settings, over the library's defaults. The
// video is MPEG-2 at the disc's bitrate, and the sound is AC-3 at 448000 and 48000 Hz. The picture
// size and timebase come straight from the disc, so the converted title matches what the author is
// given for the same disc.
LMFFMovieFileOutputFormat discFormat(const DVDLibrary& disc)
{
    LMFFMovieFileOutputFormat format;
    // The defaults are filled in first, so every field not set below keeps the library's own
    // value.
    lm_get_default_movie_file_ouput_format(&format);
    format.video_codec = lm_get_codec_id_by_name("mpeg2");
    // The disc's bitrate is scaled by 1000, so a disc bitrate of 6000 becomes 6000000 here.
    format.video_bitrate = static_cast<int32_t>(disc.dvdBitrate() * 1000);
    format.audio_codec = lm_get_codec_id_by_name("ac3");
    format.audio_bitrate = 448000;
    format.sample_rate = 48000;
    // An aspectType of 1 gives 16:9; any other value gives 4:3.
    format.aspect = disc.aspectType() == 1 ? 16.0f / 9.0f : 4.0f / 3.0f;
    format.width = disc.dvdVideoSize().width();
    format.height = disc.dvdVideoSize().height();
    // The timebase QSize carries the frame time in its width and the frame rate in its height.
    format.frameTime = disc.dvdVideoTimebase().width();
    format.framerate = disc.dvdVideoTimebase().height();
    return format;
}

// Converts the pieces into `path`, keeping the main event loop running.
bool convert(const QList<VCMovie::Ptr>& pieces, const QString& path,
             const LMFFMovieFileOutputFormat& format)
{
    // The job gets its movies, path and format before updateConverterContent, and only then is
    // started.
    auto job = VCVideoConverter::create();
    job->setMovies({pieces.begin(), pieces.end()});
    job->setPath(path);
    job->setMovieOutputFormat(format);
    job->updateConverterContent();
    job->startConvert();
    // Returns when the job has either finished or been cancelled, or when waitUntil gives up; a
    // timeout falls through to the checks below and fails there.
    waitUntil([&] { return job->isFinished() || job->isCanceled(); }, 120000);
    EXPECT_TRUE(job->isFinished() && job->succeeded()) << qPrintable(job->errorText());
    // Success needs both the job's own answer and the output file on disk.
    return job->succeeded() && QFile::exists(path);
}

// The first title's playing time as the disc's program chain states it.
double titleSeconds(const QString& folder)
{
    // The folder is handed to libdvdread as a local 8-bit file name; an open that fails is
    // reported and answers -1.
    dvd_reader_t* dvd = DVDOpen(QFile::encodeName(folder).constData());
    if (!dvd) {
        ADD_FAILURE() << "libdvdread cannot open " << qPrintable(folder);
        return -1;
    }
    double seconds = -1;
    // Opens title set 1's information file and reads the playback time of the first program chain
    // in its table; with no chain, the answer stays -1.
    if (ifo_handle_t* vts = ifoOpen(dvd, 1)) {
        if (vts->vts_pgcit && vts->vts_pgcit->nr_of_pgci_srp > 0) {
            const dvd_time_t& t = vts->vts_pgcit->pgci_srp[0].pgc->playback_time;
            // Each nibble of a BCD byte is one decimal digit, so 0x59 becomes 5 × 10 + 9 = 59.
            const auto bcd = [](uint8_t v) { return (v >> 4) * 10 + (v & 0x0f); };
            // The top two bits of frame_u give the frame rate, where 1 means 25 fps; any other
            // value is taken as 30000/1001. The low six bits hold the frame count in BCD.
            const double rate = (t.frame_u >> 6) == 1 ? 25.0 : 30000.0 / 1001.0;
            // Example: second 0x06 and frame_u 0x52 give rate bits 01, so 25 fps, and frames 0x12,
            // so 12; the result is 6 + 12/25 = 6.48 s.
            seconds = bcd(t.hour) * 3600.0 + bcd(t.minute) * 60.0 + bcd(t.second) +
                      bcd(t.frame_u & 0x3f) / rate;
        }
        // The information file is closed before the reader that opened it.
        ifoClose(vts);
    }
    DVDClose(dvd);
    return seconds;
}

// A PAL 16:9 disc without menus whose one title is a clip of the slideshow's
// first `seconds`. Null members when the clip could not be made.
struct SlideshowDisc {
    // The disc is null when the section or the clip could not be made, and callers test it.
    std::shared_ptr<DVDLibrary> disc;
    // The same title object the disc holds, kept so the caller can convert its movies into the
    // work folder.
    decltype(brisane::DVDTitleVideo::create()) title;
};

// Makes a section over the slideshow's media from 0 to `seconds` and a clip from it. The clip's
// segment movies become one chapter of one title, placed on a menuless PAL 16:9 disc at the given
// bitrate.
SlideshowDisc slideshowDisc(const std::shared_ptr<SectionDataResource>& slides, double seconds,
                            qint64 bitrate)
{
    const auto section = slides->createMediaSectionItem();
    if (!section) {
        ADD_FAILURE() << "no section";
        return {};
    }
    section->setStartTimeInMedia(0);
    // The length is turned into the media's time unit by disctest::seconds.
    section->setEndTimeInMedia(disctest::seconds(seconds));
    // The section stays in the slides' section array, so each call adds one more section there.
    slides->mediaSectionArray().append(section);
    const auto clip = section->createMediaData();
    if (!clip) {
        ADD_FAILURE() << "no clip";
        return {};
    }
    auto chapter = brisane::DVDChapterVideo::create();
    chapter->setMovies(clip->segmentMovies());
    auto title = brisane::DVDTitleVideo::create();
    title->setChapters({chapter});
    auto disc = std::make_shared<DVDLibrary>();
    // No menu, so the disc holds only the one title and authoring needs no menu pictures.
    disc->setNoMenu(true);
    disc->setAspectType(1);
    disc->setFormat(1);
    disc->setDvdBitrate(bitrate);
    disc->setTitles({title});
    return {disc, title};
}

// The slideshow as production makes it today: a clip of the slideshow's
// length, converted as a title, the DVD folder authored by Corvane's
// dvdauthor step. Answers the DVD folder, empty on failure.
QString produce(const std::shared_ptr<SectionDataResource>& slides,
                const std::shared_ptr<RenderItem>& slideshow, const QTemporaryDir& dir,
                qint64 bitrate)
{
    // The clip is cut to the slideshow's current length, which the edits have already changed.
    const auto [disc, title] = slideshowDisc(slides, slideshow->slideshowDuration(), bitrate);
    if (!disc) {
        return {};
    }
    const QString work = dir.filePath("work");
    QDir().mkpath(work);
    // The title is converted into title0.dvd inside the same work folder that the author is then
    // given.
    if (!convert(title->vcmovies(), work + "/title0.dvd", discFormat(*disc))) {
        return {};
    }
    DVDFSMake author;
    // The author is set up with the disc and the work folder first; start runs the authoring and
    // answers whether it worked. The DVD folder is answered as dvd.dvdmedia inside the work
    // folder.
    author.dvd(disc, work);
    if (!author.start()) {
        ADD_FAILURE() << "authoring failed";
        return {};
    }
    return work + "/dvd.dvdmedia";
}

// The frame of the title at `seconds`, decoded into `png`.
QImage frameAt(const QString& vob, double seconds, const QString& png)
{
    // The frame index assumes 25 fps and truncates, so 1.0 s selects frame 25 and 2.03 s selects
    // frame 50.
    const int frame = static_cast<int>(seconds * 25.0);
    // ffmpeg's select filter keeps only frame n (the comma is escaped for the filter syntax), and
    // -frames:v 1 writes that single picture. The exit code is not checked here; a failed decode
    // shows up as a null image below.
    testsupport::runProgram(
        "ffmpeg", {"-v", "error", "-y", "-i", vob, "-vf", QString("select=eq(n\\,%1)").arg(frame),
                   "-frames:v", "1", png});
    const QImage picture(png);
    EXPECT_FALSE(picture.isNull()) << seconds;
    return picture;
}

QColor centreOfFrame(const QString& vob, double seconds, const QString& png)
{
    const QImage picture = frameAt(vob, seconds, png);
    // Answers an invalid QColor when the frame could not be read, so the caller's channel checks
    // fail instead of reading a pixel.
    return picture.isNull() ? QColor() : picture.pixelColor(picture.rect().center());
}

// Pixels of the picture that are plainly red, green or blue.
int pixelsOf(const QImage& picture, Qt::GlobalColor colour)
{
    // A pixel counts when its own channel is above 150 and its other two channels sum below 160.
    // For example, (200, 60, 40) counts as red (others 100), but not as blue, because its own
    // channel is 40.
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            const int own = colour == Qt::red     ? c.red()
                            : colour == Qt::green ? c.green()
                                                  : c.blue();
            const int others = c.red() + c.green() + c.blue() - own;
            count += own > 150 && others < 160 ? 1 : 0;
        }
    }
    return count;
}

// Writes a picture of a sheet into $BRISANE_TEST_ARTIFACTS, and into the
// temporary folder for a look.
void keepPicture(QWidget* window, const QString& name)
{
    // grab paints the window as it now stands, including a drag or guide in progress.
    const QImage picture = window->grab().toImage();
    slideshowedit::writeArtifact(picture, name);
}

// A mouse event at a point of `widget` (Qt's coordinates).
void sendMouse(QWidget* widget, QEvent::Type type, const QPointF& at)
{
    // The held buttons are Left during a press or a move and none after a release. The button that
    // changed is Left for a press or release and none for a move.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Reuses the disc-side fixture, which provides `services` and its disc.
class SlideshowToDisc : public disctest::DiscSideTest {};

TEST_F(SlideshowToDisc, EditedSlideshowBecomesATitle)
{
    // Transitions are read from the shipped folder so Crossfade.qtz can be found, and the empty
    // tool folder selects the real tools.
    RenderController::setTransitionFolderPath(transitiontest::shippedTransitionFolder());
    DVDToolLocator::setToolFolder(QString());
    services->disc = std::make_shared<DVDResource>();
    // The open project is PAL 16:9, matching the disc that slideshowDisc builds, so the bitrate
    // taken from it fits.
    services->disc->setDvdFormat(1);
    services->disc->setAspectType(1);
    slideshowtest::PhotoFolder photos;
    const QStringList paths = photos.photos(3);  // red, green, blue
    const auto slides = SectionDataResource::resourceWithImagePaths(paths);
    ASSERT_TRUE(slides && slides->imageSource());
    const std::shared_ptr<RenderItem> slideshow = slides->imageSource();
    QTemporaryDir dir = testsupport::makeTempDir();
    // Magenta is used for the added photo because it is told apart from the three generated photos
    // by high red and blue with low green.
    QImage magenta(320, 240, QImage::Format_RGB32);
    magenta.fill(Qt::magenta);
    const QString added = dir.filePath("added.png");
    ASSERT_TRUE(magenta.save(added));

    // --- The editing window, as the user works it ---
    QWidget mainWindow;
    mainWindow.resize(1024, 768);
    RenderEditWndCtrl editor(&mainWindow);
    editor.setEnumDisplayRatio(1);
    mainWindow.show();
    bool edited = false;
    // The queued lambda runs only once an event loop is running, which is the one startEditting
    // enters further down. The edits are therefore made while the editing window is open, and
    // `edited` proves they ran before startEditting returned.
    QTimer::singleShot(0, [&] {
        slideshowedit::showActive(editor.window());
        SlideshowWndCtrl* chooser = editor.wCtrlSlideshow();
        // Queued before the Themes click, so it runs inside the chooser's loop once the chooser is
        // showing.
        QTimer::singleShot(0, [&, chooser] {
            QTest::mouseClick(chooser->previewViewOfName("Crossfade.qtz"), Qt::LeftButton, {},
                              QPoint(80, 50));
            QLineEdit* field = chooser->edtDuration();
            field->setFocus();
            field->selectAll();
            // Typing into the fully selected field replaces its text with "2", and Return commits
            // it before Done.
            QTest::keyClicks(field, "2");
            QTest::keyClick(field, Qt::Key_Return);
            chooser->btnDone()->click();
        });
        editor.btnThemes()->click();  // returns when the chooser closes
        ASSERT_EQ(slideshow->slideshowName(), "Crossfade.qtz");

        slideshowedit::showActive(editor.window());
        // The click selects the first tile, the red photo, so the Delete key removes it, leaving
        // two tiles.
        QTest::mouseClick(editor.mtAryThumbnailViews().first(), Qt::LeftButton, {}, QPoint(50, 50));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        ASSERT_EQ(editor.mtAryThumbnailViews().size(), 2);

        editor.btnAdd()->click();
        // The panel is found as a child of the editing window right after the click, so the click
        // returns while the panel is still open.
        auto* panel = editor.window()->findChild<QFileDialog*>();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Select");
        EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
        panel->selectFile(added);
        static_cast<QDialog*>(panel)->accept();  // the panel's OK
        // The import finishes later: the check waits for the third tile and for the busy window to
        // be hidden, so that the photo items are final before Done.
        ASSERT_TRUE(waitUntil([&] {
            return editor.mtAryThumbnailViews().size() == 3 &&
                   !editor.wCtrlBusy()->window()->isVisible();
        })) << editor.mtAryThumbnailViews().size()
            << " tiles";
        edited = true;
        editor.btnDone()->click();
    });
    editor.startEditting(slideshow);
    ASSERT_TRUE(edited);

    EXPECT_EQ(slideshow->slideshowName(), "Crossfade.qtz");
    EXPECT_DOUBLE_EQ(slideshow->slideshowMetaDuration(), 2.0);
    ASSERT_EQ(slideshow->mtAryPhotoItems().size(), 3);
    // The first and last ratios weight the first and last photos' shares of the 2 s each. If both
    // ratios were 0.5, three photos would last 2 × (0.5 + 1 + 0.5) = 4 s.
    const double f = slideshow->slideshowFirstRatio();
    const double l = slideshow->slideshowLastRatio();
    const double expected = 2.0 * (f + 1.0 + l);
    EXPECT_DOUBLE_EQ(slideshow->slideshowDuration(), expected);

    // --- The clip takes the new length, then production ---
    const QString folder = produce(slides, slideshow, dir, services->disc->dvdBitrate());
    ASSERT_FALSE(folder.isEmpty());
    // The tolerance, 2/25 s, is two PAL frames.
    EXPECT_NEAR(titleSeconds(folder), expected, 2.0 / 25.0);
    const QString vob = folder + "/VIDEO_TS/VTS_01_1.VOB";
    // Photo spans: green [0, 2], blue [2, 4], the added magenta [4, 6].
    const QColor first = centreOfFrame(vob, 1.0, dir.filePath("first.png"));
    EXPECT_GT(first.green(), 150);
    EXPECT_LT(first.red(), 80);  // the deleted red photo is gone
    const QColor last = centreOfFrame(vob, 5.0, dir.filePath("last.png"));
    EXPECT_GT(last.red(), 150);
    EXPECT_GT(last.blue(), 150);
    EXPECT_LT(last.green(), 80);
    const QString artifacts = qEnvironmentVariable("BRISANE_TEST_ARTIFACTS");
    if (!artifacts.isEmpty()) {
        // The old copy is removed first, because QFile::copy does not overwrite an existing file.
        QFile::remove(artifacts + "/slideshow-disc-last.png");
        QFile::copy(dir.filePath("last.png"), artifacts + "/slideshow-disc-last.png");
    }
}

// A photo with a red left half and a blue right half, cropped to its right
// half in the crop sheet by dragging the frame's left edge, and moved behind
// a green photo in the sort sheet, both opened from the editing window: the
// produced title shows the green photo first, then the cropped one with no
// red left in it.
TEST_F(SlideshowToDisc, CroppedAndSortedPhotosReachTheTitle)
{
    RenderController::setTransitionFolderPath(transitiontest::shippedTransitionFolder());
    DVDToolLocator::setToolFolder(QString());
    services->disc = std::make_shared<DVDResource>();
    services->disc->setDvdFormat(1);
    services->disc->setAspectType(1);
    slideshowtest::PhotoFolder photos;
    QTemporaryDir dir = testsupport::makeTempDir();
    // A 320 × 240 picture whose left 160 columns are red and whose right 160 columns are blue.
    QImage halves(320, 240, QImage::Format_RGB32);
    halves.fill(Qt::blue);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 160; ++x) {
            halves.setPixelColor(x, y, Qt::red);
        }
    }
    QImage green(320, 240, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString halvesPath = dir.filePath("halves.png");
    const QString greenPath = dir.filePath("green.png");
    ASSERT_TRUE(halves.save(halvesPath) && green.save(greenPath));
    const auto slides = SectionDataResource::resourceWithImagePaths({halvesPath, greenPath});
    ASSERT_TRUE(slides && slides->imageSource());
    const std::shared_ptr<RenderItem> slideshow = slides->imageSource();
    // The transition and the 2 s per photo are set directly on the slideshow item here, not
    // through the chooser.
    slideshow->oSlideshowItem()->mergeFromDic(
        RenderController::sharedRenderController().informationOfName("Crossfade.qtz"));
    slideshow->oSlideshowItem()->setDDuration(2.0);
    // The photo items are kept by pointer, so their order and crop can be checked after the sort.
    const auto cropped = slideshow->mtAryPhotoItems().first();
    const auto greenPhoto = slideshow->mtAryPhotoItems().last();

    QWidget mainWindow;
    mainWindow.resize(1024, 768);
    RenderEditWndCtrl editor(&mainWindow);
    editor.setEnumDisplayRatio(1);
    mainWindow.show();
    bool edited = false;
    QTimer::singleShot(0, [&] {
        slideshowedit::showActive(editor.window());
        // The first tile, the halves photo, is selected, so the crop sheet opens on it.
        QTest::mouseClick(editor.mtAryThumbnailViews().first(), Qt::LeftButton, {}, QPoint(50, 50));
        auto* crop = dynamic_cast<CropWndCtrl*>(editor.wCtrlCrop());
        ASSERT_TRUE(crop);
        QTimer::singleShot(0, [&, crop] {
            CropFrameView* frame = crop->vCropFrameView();
            const QRectF picture = crop->vCropBackgroundView()->displayImageFrame();
            const double areaHeight = crop->vCropBackgroundView()->height();
            // Maps a point given in Up coordinates (y grows upward within the background's height)
            // to widget coordinates. It then makes the point relative to the frame view, which
            // receives the events.
            const auto at = [&](const QPointF& up) {
                return UpCoordinates::toWidget(up, areaHeight) - QPointF(frame->pos());
            };
            // The top edge down and back: the centre guide shows meanwhile.
            const QPointF top(picture.center().x(), picture.bottom() + 3);
            sendMouse(frame, QEvent::MouseButtonPress, at(top));
            sendMouse(frame, QEvent::MouseMove, at(top + QPointF(0, -60)));
            keepPicture(crop->window(), "crop-sheet-from-editor");
            sendMouse(frame, QEvent::MouseMove, at(top + QPointF(0, 500)));
            sendMouse(frame, QEvent::MouseButtonRelease, at(top + QPointF(0, 500)));
            // The left edge to the middle of the photo.
            const QPointF left(picture.x() - 3, picture.center().y());
            // Half the picture's width to the right of the left edge, so the crop keeps the right
            // 160 of 320 columns.
            const QPointF middle = left + QPointF(picture.width() / 2, 0);
            sendMouse(frame, QEvent::MouseButtonPress, at(left));
            sendMouse(frame, QEvent::MouseMove, at(middle));
            sendMouse(frame, QEvent::MouseButtonRelease, at(middle));
            EXPECT_EQ(crop->edtCropW()->text(), "160");
            EXPECT_EQ(crop->edtCropH()->text(), "240");
            crop->btnDone()->click();
        });
        editor.btnCrop()->click();  // returns when the crop sheet closes
        // The right half spans 0.5 to 1.0 of the width, so its centre is at 0.75 and its width is
        // 0.5; the height is untouched at 1.0.
        EXPECT_DOUBLE_EQ(cropped->oCropItem()->dCenterXRatio(), 0.75);
        EXPECT_DOUBLE_EQ(cropped->oCropItem()->dWidthRatio(), 0.5);
        EXPECT_DOUBLE_EQ(cropped->oCropItem()->dHeightRatio(), 1.0);

        auto* sort = dynamic_cast<SortWndCtrl*>(editor.wCtrlSort());
        ASSERT_TRUE(sort);
        // The work is run only once the sort sheet reports ready.
        slideshowedit::whenReady(
            [sort] { return sort->isReady(); },
            [&, sort] {
                // The guard clicks Done even when an assertion returns early, so the sheet closes
                // and btnSort's click can return.
                const auto finish = qScopeGuard([sort] { sort->btnDone()->click(); });
                ASSERT_EQ(sort->mtAryViews().size(), 2);
                ResortableThumbnailView* second = sort->mtAryViews().last();
                QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
                ASSERT_TRUE(second->bIsChoosen());
                const QRectF first = sort->mtAryViews().first()->frameUp();
                // Drops the chosen green tile 10 units inside the first tile's left side, so it
                // lands in front of the halves photo.
                sort->vBackView()->draggingUpdated({first.x() + 10, first.center().y()});
                keepPicture(sort->window(), "sort-sheet-from-editor");
                sort->vBackView()->performDragOperation();
                sort->vBackView()->draggingEnded();
            });
        editor.btnSort()->click();  // returns when the sort sheet closes
        edited = true;
        editor.btnDone()->click();
    });
    editor.startEditting(slideshow);
    ASSERT_TRUE(edited);
    // Green first, the cropped photo second.
    ASSERT_EQ(slideshow->mtAryPhotoItems(),
              QList<std::shared_ptr<PhotoItem>>({greenPhoto, cropped}));
    EXPECT_TRUE(cropped->oCropItem()->isCropped());

    const QString folder = produce(slides, slideshow, dir, services->disc->dvdBitrate());
    ASSERT_FALSE(folder.isEmpty());
    const QString vob = folder + "/VIDEO_TS/VTS_01_1.VOB";
    // The sample times are the middles of the two spans. With f = l = 1, they are 1 s and 3 s.
    const double f = slideshow->slideshowFirstRatio();
    const double l = slideshow->slideshowLastRatio();
    // Photo spans: green [0, 2f], the cropped photo [2f, 2f + 2l].
    const QImage first = frameAt(vob, f, dir.filePath("first.png"));
    const QImage second = frameAt(vob, 2.0 * f + l, dir.filePath("second.png"));
    ASSERT_FALSE(first.isNull() || second.isNull());
    // Green must cover over a quarter of the first frame. The second frame must have no plainly
    // red pixel and blue over an eighth of it, which shows the crop removed the red half.
    EXPECT_GT(pixelsOf(first, Qt::green), first.width() * first.height() / 4);
    EXPECT_EQ(pixelsOf(second, Qt::red), 0);
    EXPECT_GT(pixelsOf(second, Qt::blue), second.width() * second.height() / 8);
    slideshowedit::writeArtifact(second, "slideshow-disc-cropped");
}

// Mean absolute level of 16-bit mono samples in [from, to) seconds.
double level(const QByteArray& pcm, int rate, double from, double to)
{
    // Reads the bytes as native qint16 samples, which matches little-endian s16le output on
    // little-endian machines. Odd trailing bytes are dropped.
    const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    // Both ends are clamped to the sample count, and an empty or reversed range answers 0. At 8000
    // Hz, 0.2 to 1.8 s covers samples 1600 to 14400.
    const qsizetype a = std::min<qsizetype>(qsizetype(from * rate), count);
    const qsizetype b = std::min<qsizetype>(qsizetype(to * rate), count);
    double sum = 0;
    for (qsizetype i = a; i < b; ++i) {
        sum += std::abs(int(samples[i]));
    }
    return b > a ? sum / double(b - a) : 0;
}

TEST_F(SlideshowToDisc, MusicTrimmedInTheMusicLinePlaysUnderTheTitle)
{
    RenderController::setTransitionFolderPath(transitiontest::shippedTransitionFolder());
    DVDToolLocator::setToolFolder(QString());
    services->disc = std::make_shared<DVDResource>();
    services->disc->setDvdFormat(1);
    services->disc->setAspectType(1);
    slideshowtest::PhotoFolder photos;
    const auto slides = SectionDataResource::resourceWithImagePaths(photos.photos(3));
    ASSERT_TRUE(slides && slides->imageSource());
    const std::shared_ptr<RenderItem> slideshow = slides->imageSource();
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString tone = dir.filePath("tone.wav");
    // A 3 s, 440 Hz stereo tone generated by ffmpeg's lavfi source.
    ASSERT_TRUE(testsupport::generateMedia(
        tone, {"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-ac", "2"}));

    // --- The music line, opened from the editing window ---
    QWidget mainWindow;
    mainWindow.resize(1024, 768);
    RenderEditWndCtrl editor(&mainWindow);
    mainWindow.show();
    // The cast fails the test when the music line is of another type.
    auto* line = dynamic_cast<AudioLineCtrl*>(editor.audioLineCtrl());
    ASSERT_TRUE(line);
    bool edited = false;
    QTimer::singleShot(0, [&] {
        slideshowedit::showActive(editor.window());
        QTimer::singleShot(0, [&] {
            AudioEditView* strip = line->audioEditView();
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(tone)});
            const QPoint at(40, 60);
            // Enter, move and drop are sent in that order, as a real drag delivers them, each
            // carrying the tone's file URL; the drop adds one row.
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(strip, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(strip, &move);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(strip, &drop);
            ASSERT_EQ(strip->rows().size(), 1);
            EditPlayerProgressView* bar = strip->rows().first()->audioTrimView();
            const QRectF r = bar->progressRect();
            // An x position is found from a time in the bar's duration unit as r.x + r.width × t /
            // duration. For a 3e6 duration over 300 units, 0.5e6 lands at r.x + 50 and 2.5e6 at
            // r.x + 250. Left sets the start and Right sets the stop, as the trim checks after
            // editing confirm.
            bar->seekToPointX(r.x() + r.width() * 0.5e6 / bar->duration(),
                              EditPlayerProgressView::ActionLeft);
            bar->seekToPointX(r.x() + r.width() * 2.5e6 / bar->duration(),
                              EditPlayerProgressView::ActionRight);
            // Closes the music line, which lets btnMusic's click return.
            line->audioEditDone();
        });
        editor.btnMusic()->click();  // returns when the music line closes
        edited = true;
        editor.btnDone()->click();
    });
    editor.startEditting(slideshow);
    ASSERT_TRUE(edited);
    ASSERT_EQ(slideshow->audioItems().size(), 1);
    EXPECT_NEAR(double(slideshow->audioItems().first()->trimStart()), 0.5e6, 1e3);
    EXPECT_NEAR(double(slideshow->audioItems().first()->trimStop()), 2.5e6, 1e3);

    // --- Production, then the title's AC-3 decoded ---
    const double duration = slideshow->slideshowDuration();
    // Over 4 s, so the 2 s music has to repeat at least twice.
    ASSERT_GT(duration, 4.0);
    const auto pieces = slideshow->audioVcMovies();
    // One piece per started 2 s of slideshow; the 0.05 keeps a tiny overshoot from adding a piece.
    // 6.02 s gives ceil(2.96) = 3, while 6.2 s gives ceil(3.05) = 4.
    ASSERT_EQ(pieces.size(), qsizetype(std::ceil(duration / 2.0 - 0.05)));
    // Each piece is the trimmed stretch, 2.5e6 − 0.5e6 = 2e6.
    EXPECT_NEAR(double(pieces.first().duration()), 2e6, 1e3);
    const std::shared_ptr<DVDLibrary> disc =
        slideshowDisc(slides, duration, services->disc->dvdBitrate()).disc;
    ASSERT_TRUE(disc);
    const QString work = dir.filePath("work");
    QDir().mkpath(work);
    // The music is encoded first, then carried under the slideshow's pictures.
    auto pictures = std::make_shared<ImageRenderVideo>(slideshow);
    // Music pieces from the pictures' renderer, one per audio piece, are converted into their own
    // file first.
    const QList<VCMovie::Ptr> music = pictures->musicVcMovies();
    ASSERT_EQ(music.size(), pieces.size());
    ASSERT_TRUE(convert(music, work + "/music.dvd", discFormat(*disc)));
    const auto musicStream = VCMovie::movieWithPath(work + "/music.dvd");
    ASSERT_NE(musicStream, nullptr);
    // The encoded music is reopened as a movie and laid under the same pictures; that composition
    // is converted as the title.
    auto composed = std::make_shared<ImageAudioVideo>(pictures, musicStream->movie());
    ASSERT_TRUE(convert({VCMovie::movieWithMovie(composed, composed->duration())},
                        work + "/title0.dvd", discFormat(*disc)));
    // The music file is removed before authoring, leaving title0.dvd as the converted file in the
    // work folder.
    QFile::remove(work + "/music.dvd");
    DVDFSMake author;
    author.dvd(disc, work);
    ASSERT_TRUE(author.start());

    const QString vob = work + "/dvd.dvdmedia/VIDEO_TS/VTS_01_1.VOB";
    const QString raw = dir.filePath("sound.raw");
    // The title's first audio stream is decoded to mono 16-bit samples at 8000 Hz, which is enough
    // for level checks.
    constexpr int Rate = 8000;
    ASSERT_EQ(
        testsupport::runProgram("ffmpeg", {"-v", "error", "-y", "-i", vob, "-map", "0:a:0", "-ac",
                                           "1", "-ar", QString::number(Rate), "-f", "s16le", raw}),
        0);
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pcm = file.readAll();
    // The tone sounds through every 2 s repeat, then falls to silence.
    const double full = level(pcm, Rate, 0.2, 1.8);
    EXPECT_GT(full, 1000);
    // Each later repeat is checked over t to t + 1.6 while that window ends over 1 s before the
    // end. For a 6.5 s slideshow, only t = 2.2 is checked.
    for (double t = 2.2; t + 1.6 < duration - 1.0; t += 2.0) {
        EXPECT_GT(level(pcm, Rate, t, t + 1.6), full * 0.8) << t;
    }
    // Half a second before the end the level must have dropped below 60 %, and in the last tenth
    // of a second below 15 %, which shows a fade-out.
    const double fading = level(pcm, Rate, duration - 0.5, duration - 0.3);
    const double end = level(pcm, Rate, duration - 0.12, duration - 0.02);
    EXPECT_LT(fading, full * 0.6);
    EXPECT_LT(end, full * 0.15);
}

}  // namespace
