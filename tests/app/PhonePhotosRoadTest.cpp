// Photos as phones save them, on the program's own road: a HEIC (what an
// iPhone saves), an AVIF of image items only (as cameras write it) and a
// JPEG XL, each made here from a picture with a marker of its own colour in
// every corner, are picked in the title list's Add Picture panel. They become
// one slideshow title with no file refused; the disc is produced from the
// main window's disc model and read back with libdvdread, and each photo
// shows on it in turn, whole and upright, its four markers in their corners.
//
// Frames are written into $BRISANE_TEST_ARTIFACTS as "phone-photos-<n>.png".

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <cmath>

#include "../shell/DiscReadBack.h"
#include "DiscRoadSupport.h"
#include "LaunchedShellTest.h"
#include "PhonePictures.h"
#include "TestSupport.h"
#include "corvane/DVDLibrary.h"
#include "lumenta/LMFunctions.h"
#include "media/RenderItem.h"
#include "media/SlideshowItem.h"
#include "model/DVDPage.h"
#include "model/DVDPageData.h"
#include "model/DVDResource.h"
#include "model/DVDTitleData.h"
#include "model/MediaData.h"
#include "model/MediaSectionItem.h"
#include "model/SectionDataResource.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindowController.h"

namespace {

using testsupport::PhoneFormat;

class PhonePhotosRoadTest : public LaunchedShellTest {
protected:
    testsupport::RecordingAlertService& alerts() const { return *shell->services.alerts; }
    AppDelegate& delegate() const { return *shell->delegate; }
};

TEST_F(PhonePhotosRoadTest, HeicAvifAndJpegXlPhotosBecomeATitleOnTheDisc)
{
    const QString media = shell->folders.root() + "/media";
    ASSERT_TRUE(QDir().mkpath(media));
    // The size of a small phone photo, 4:3 as phones take them.
    const QImage picture = testsupport::cornerMarkedPicture(QSize(2000, 1500));
    QStringList photos;
    for (PhoneFormat format : {PhoneFormat::Heic, PhoneFormat::Avif, PhoneFormat::JpegXl}) {
        photos << media + "/photo." + testsupport::extensionOf(format);
        ASSERT_TRUE(testsupport::writePhonePhoto(picture, format, photos.last()));
    }

    // --- Add Picture, the panel answering the three photos ---
    alerts().alerts.clear();
    listEditor()->setOpenPanel([photos](const MediaOpenPanel::Request& request, QWidget*,
                                        MediaOpenPanel::Completion done) {
        for (const char* type : {"heic", "heif", "avif", "jxl"}) {
            EXPECT_TRUE(request.allowedFileTypes.contains(type)) << type;
        }
        done(photos);
    });
    listEditor()->addPictureToListAction();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !listEditor()->isImporting(); }, 60000));
    EXPECT_TRUE(alerts().alerts.isEmpty()) << qPrintable(alerts().messages().join('|'));
    const auto page = listEditor()->currentDVDPage();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->titleDataArray().size(), 1);
    const auto title = page->titleDataArray().first();
    ASSERT_EQ(title->mediaDataArray().size(), 1);
    const auto clip = title->mediaDataArray().first();
    const auto source = clip->sectionItem()->superResource();
    const auto slideshow = source ? source->imageSource() : nullptr;
    ASSERT_TRUE(slideshow);
    const auto items = slideshow->mtAryPhotoItems();
    ASSERT_EQ(items.size(), photos.size());
    for (const auto& item : items) {
        EXPECT_EQ(item->szOriginalSize(), QSizeF(picture.size()));
    }

    // One second a photo, each alone on the frame for most of it.
    slideshow->oSlideshowItem()->setDDuration(1.0);
    slideshow->oSlideshowItem()->setDBestDuration(1.0);
    const double length = slideshow->slideshowDuration();
    clip->setImageDataDuration(length);
    clip->sectionItem()->setEndTimeInMedia(
        static_cast<LMMediaTime>(static_cast<double>(lm_default_time_base()) * length));

    // --- A PAL 4:3 disc, produced and read back ---
    delegate().dvd()->setDvdFormat(1);
    delegate().dvd()->setAspectType(0);
    for (const auto& menu : delegate().dvd()->pageArray()) {
        menu->setMenuDuration(1.0);
    }
    shell->controller()->initDvdResource();
    const auto model = shell->controller()->getDVDObj();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->titles().size(), 1);
    const QString work = shell->folders.root() + "/work";
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(testsupport::produceDisc(model, work));
    const QString folder = work + "/dvd.dvdmedia";
    const discreadback::ReadBack read = discreadback::readBack(folder);
    ASSERT_TRUE(read.opened);
    ASSERT_EQ(read.titleSeconds.size(), 1);
    EXPECT_NEAR(read.titleSeconds[0], length, 0.2);
    const QString vob = work + "/title.vob";
    ASSERT_TRUE(discreadback::extractTitle(folder, 1, vob));
    for (qsizetype i = 0; i < photos.size(); ++i) {
        SCOPED_TRACE(qPrintable(photos[i]));
        const int frameNumber = int(std::lround((double(i) + 0.25) * 25.0));
        const QImage frame =
            testsupport::frameOf(vob, frameNumber, work + QString("/phone-photos-%1.png").arg(i));
        ASSERT_EQ(frame.size(), QSize(720, 576));
        testsupport::writeArtifact(frame, QString("phone-photos-%1.png").arg(i));
        EXPECT_EQ(testsupport::cornerFaults(frame), "");
    }
}

}  // namespace
