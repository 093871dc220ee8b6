// Phone photos on the title list's Add Picture road, and on its Add Video
// road by mistake: a 48-megapixel HEIC as phones write it (a turned grid of
// 512 × 512 tiles) is added whole and upright, several of them side by side
// within the picture reader's decode budget, while the window goes on
// answering however many are added at once; an animated AVIF is added as its
// first picture; photos whose headers claim more than the bound are refused
// as too large, with the bound said, before anything large is decoded, and a
// picture picked as a video is sent to Add Picture.

#include <sys/stat.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include "HeifGrid.h"
#include "ListEditTestFixture.h"
#include "PeakMemory.h"
#include "PhonePictures.h"
#include "media/PhotoItem.h"
#include "media/RenderItem.h"
#include "model/DVDTitleData.h"
#include "model/SectionDataResource.h"
#include "platform/BoundedImage.h"

using namespace listtest;

namespace {

constexpr qint64 MiB = qint64(1) << 20;

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class PhonePhotoImportTest : public ListEditTest {
protected:
    // Runs `action` with the panel answering `paths` to the import's end.
    void import(void (ListEditViewController::*action)(), const QStringList& paths)
    {
        panelAnswer = paths;
        (controller.get()->*action)();
        EXPECT_TRUE(waitFor([this] { return !controller->isImporting(); }, 180000));
    }

    // The photos of the one slideshow the import added.
    QList<std::shared_ptr<PhotoItem>> addedPhotos() const
    {
        const auto page = project()->dvdPageArray().value(0);
        if (!page || page->titleDataArray().size() != 1) {
            ADD_FAILURE() << "no one title was added";
            return {};
        }
        const auto source = project()->sectionDataResourceArray().value(0);
        return source && source->imageSource() ? source->imageSource()->mtAryPhotoItems()
                                               : QList<std::shared_ptr<PhotoItem>>();
    }
};

// A phone's 48-megapixel photo: 8064 × 6048 stored as 16 × 12 tiles of
// 512 × 512 (the last column and row hanging over), turned a quarter by the
// grid's rotation to be shown 6048 × 8064. Each tile is of one colour: grey,
// and in three by three tiles at each stored corner the marker that the turn
// brings to its corner as shown.
QByteArray phone48Megapixels(const QString& scratch)
{
    QList<testsupport::HeifTile> tiles;
    for (const QColor colour : {QColor(140, 140, 140), QColor(Qt::red), QColor(Qt::green),
                                QColor(Qt::blue), QColor(Qt::yellow)}) {
        QImage tile(512, 512, QImage::Format_RGB32);
        tile.fill(colour);
        tiles << testsupport::codedTile(tile, scratch);
        if (tiles.last().data.isEmpty()) {
            return {};
        }
    }
    testsupport::HeifGridShape shape;
    shape.columns = 16;
    shape.rows = 12;
    shape.tileSize = QSize(512, 512);
    shape.output = QSize(8064, 6048);
    shape.quarterTurn = true;
    // Turned anticlockwise, the stored top right shows top left (red), the
    // bottom right top right (green), the top left bottom left (blue) and
    // the bottom left bottom right (yellow).
    return testsupport::heifGrid(tiles, shape, [](int column, int row) {
        const bool left = column < 3;
        const bool right = column >= 13;
        const bool top = row < 3;
        const bool bottom = row >= 9;
        if (top && right) {
            return 1;
        }
        if (bottom && right) {
            return 2;
        }
        if (top && left) {
            return 3;
        }
        if (bottom && left) {
            return 4;
        }
        return 0;
    });
}

// Four at once, each read whole and upright; the decodes wait for room in
// the budget, so that together they take no more than it allows.
TEST_F(PhonePhotoImportTest, FortyEightMegapixelPhotosAreAddedWholeAndUpright)
{
    makeController();
    const QByteArray photo = phone48Megapixels(dir.path());
    ASSERT_FALSE(photo.isEmpty());
    QStringList photos;
    for (int i = 1; i <= 4; ++i) {
        photos << path(QString("IMG_%1.HEIC").arg(i));
        ASSERT_TRUE(writeBytes(photos.last(), photo));
    }
    const qint64 before = testsupport::resetPeakMemory();
    import(&ListEditViewController::addPictureToListAction, photos);
    const qint64 peak = testsupport::peakMemoryBytes() - before;
    std::printf("peak memory of four 48-megapixel photos added at once: %lld MiB\n", peak / MiB);
    EXPECT_TRUE(alertTexts().isEmpty()) << qPrintable(alertTexts().join('|'));
    const auto added = addedPhotos();
    ASSERT_EQ(added.size(), photos.size());
    for (const auto& item : added) {
        EXPECT_EQ(item->szOriginalSize(), QSizeF(6048, 8064));
        const QImage working(item->strImagePath());
        EXPECT_NEAR(double(working.height()) / working.width(), 4.0 / 3.0, 0.01);
        EXPECT_EQ(testsupport::cornerFaults(working), "");
    }
    testsupport::writeArtifact(QImage(added.value(0)->strImagePath()),
                               "phone-48-megapixel-working-copy.png");
    EXPECT_LE(peak, BoundedImage::WholeDecodeBytes);
}

// Many 12-megapixel phone photos (4032 × 3024 in 512 × 512 tiles, twice as
// many as Qt's shared thread pool has threads, twenty at least) added at
// once keep the photo readers busy for seconds, while the window goes on
// painting its list and sheet. Qt hands parts of that painting to its shared
// pool and waits for them, so a photo read there would hold the window for
// as long as the reads queued before it. What the main thread waits on is
// measured, not how fast the machine is: on every turn of its event loop
// during the import it hands a task to the shared pool as painting does and
// waits for it, and its longest wait is shorter than reading one of the
// photos, read alone on this machine just before.
TEST_F(PhonePhotoImportTest, TheWindowAnswersWhileManyPhotosAreAdded)
{
    makeController();
    QImage grey(512, 512, QImage::Format_RGB32);
    grey.fill(QColor(140, 140, 140));
    const QList<testsupport::HeifTile> tiles{testsupport::codedTile(grey, dir.path())};
    ASSERT_FALSE(tiles.first().data.isEmpty());
    testsupport::HeifGridShape shape;
    shape.columns = 8;
    shape.rows = 6;
    shape.tileSize = QSize(512, 512);
    shape.output = QSize(4032, 3024);
    const QByteArray photo = testsupport::heifGrid(tiles, shape, [](int, int) { return 0; });
    QThreadPool& shared = *QThreadPool::globalInstance();
    const int count = std::max(20, 2 * shared.maxThreadCount());
    QStringList photos;
    for (int i = 1; i <= count; ++i) {
        photos << path(QString("IMG_%1.HEIC").arg(i));
        ASSERT_TRUE(writeBytes(photos.last(), photo));
    }
    // One photo read as the import reads each, on a thread of its own.
    QElapsedTimer reading;
    reading.start();
    ASSERT_TRUE(
        PhotoItem::itemWithPhotoPath(photos.first(), nullptr, BoundedImage::Decoding::SideBySide));
    const qint64 oneRead = reading.elapsed();

    int turns = 0;
    qint64 longestWait = 0;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        ++turns;
        QSemaphore ran;
        QElapsedTimer waited;
        waited.start();
        shared.start([&ran] { ran.release(); });
        ran.acquire();
        longestWait = std::max(longestWait, waited.elapsed());
    });
    turn.start(5);
    import(&ListEditViewController::addPictureToListAction, photos);
    turn.stop();
    std::printf(
        "%d photos added; one read alone %lld ms; %d turns of the event loop, the "
        "longest wait on the shared pool %lld ms\n",
        count, oneRead, turns, longestWait);
    EXPECT_TRUE(alertTexts().isEmpty()) << qPrintable(alertTexts().join('|'));
    EXPECT_EQ(addedPhotos().size(), photos.size());
    EXPECT_GT(turns, 0);
    EXPECT_LT(longestWait, oneRead);
}

// An animated AVIF (an image sequence) is added as its first picture; the
// pictures after it are in negative.
TEST_F(PhonePhotoImportTest, AnAnimatedAvifIsAddedAsItsFirstPicture)
{
    makeController();
    const QImage first = testsupport::cornerMarkedPicture(QSize(240, 180));
    const QString png = path("first.png");
    ASSERT_TRUE(first.save(png));
    const QString animated = path("animated.avif");
    ASSERT_TRUE(testsupport::generateMedia(
        animated,
        {"-loop", "1", "-framerate", "5", "-t", "1", "-i", png, "-vf", "negate=enable='gte(n,1)'",
         "-c:v", "libaom-av1", "-cpu-used", "8", "-f", "avif"}));
    import(&ListEditViewController::addPictureToListAction, {animated});
    EXPECT_TRUE(alertTexts().isEmpty()) << qPrintable(alertTexts().join('|'));
    const auto added = addedPhotos();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first()->szOriginalSize(), QSizeF(first.size()));
    EXPECT_EQ(testsupport::cornerFaults(QImage(added.first()->strImagePath())), "");
}

// Small files that claim huge pictures: a HEIC grid of 20480 × 20480 cropped
// to 64 × 64 by its clean aperture, one of 10240 × 10240 whose size box says
// 64 × 64, a JPEG XL of 12000 × 12000 and one a column over the bound; and a
// real JPEG XL a column wider than the longest side, within the pixels. Add
// Picture refuses each as too large, saying the bound it passes; Add Video
// refuses the JPEG XLs as pictures; neither decodes them.
TEST_F(PhonePhotoImportTest, OversizedPhotosAreRefusedFromTheirHeaders)
{
    makeController();
    const QList<testsupport::HeifTile> grey{
        testsupport::codedTile(testsupport::cornerMarkedPicture(QSize(256, 256)), dir.path())};
    const auto oneTile = [](int, int) { return 0; };
    testsupport::HeifGridShape cropped;
    cropped.columns = cropped.rows = 80;
    cropped.tileSize = QSize(256, 256);
    cropped.crop = QSize(64, 64);
    testsupport::HeifGridShape understated;
    understated.columns = understated.rows = 40;
    understated.tileSize = QSize(256, 256);
    understated.claimed = QSize(64, 64);
    const QString cropBomb = path("crop-bomb.heic");
    const QString gridBomb = path("grid-bomb.heic");
    const QString huge = path("huge.jxl");
    const QString columnOver = path("column-over.jxl");
    ASSERT_TRUE(writeBytes(cropBomb, testsupport::heifGrid(grey, cropped, oneTile)));
    ASSERT_TRUE(writeBytes(gridBomb, testsupport::heifGrid(grey, understated, oneTile)));
    ASSERT_TRUE(writeBytes(huge, testsupport::jpegXlClaiming(QSize(12000, 12000), dir.path())));
    ASSERT_TRUE(writeBytes(columnOver, testsupport::jpegXlClaiming(QSize(8193, 8192), dir.path())));
    const QString wide = path("wide.jxl");
    ASSERT_TRUE(testsupport::generateMedia(
        wide, {"-f", "lavfi", "-i", "color=c=gray:s=16385x2048,format=rgb24", "-frames:v", "1",
               "-c:v", "libjxl", "-effort", "1"}));

    const qint64 before = testsupport::resetPeakMemory();
    import(&ListEditViewController::addPictureToListAction,
           {cropBomb, gridBomb, huge, columnOver, wide});
    ASSERT_EQ(alertTexts().size(), 1);
    const QString tooLarge = "the picture is too large (more than 64 megapixels)";
    const QString tooLong = "the picture is too large (a side longer than 16384 pixels)";
    const QList<std::pair<QString, QString>> refusals{{cropBomb, tooLong},
                                                      {gridBomb, tooLarge},
                                                      {huge, tooLarge},
                                                      {columnOver, tooLarge},
                                                      {wide, tooLong}};
    for (const auto& [refused, why] : refusals) {
        EXPECT_TRUE(alertTexts().first().contains(QFileInfo(refused).fileName() + ": " + why))
            << qPrintable(alertTexts().first());
    }
    for (const QString& picture : {huge, wide}) {
        alertServices.alerts->alerts.clear();
        import(&ListEditViewController::addVideoToListAction, {picture});
        ASSERT_EQ(alertTexts().size(), 1);
        EXPECT_TRUE(alertTexts().first().contains(
            QFileInfo(picture).fileName() +
            ": the file is a picture, not a video: add it with Add Picture"))
            << qPrintable(alertTexts().first());
    }
    const qint64 peak = testsupport::peakMemoryBytes() - before;
    EXPECT_LT(peak, 64 * MiB) << peak / MiB << " MiB";
    EXPECT_TRUE(project()->dvdPageArray().value(0)->titleDataArray().isEmpty());
}

// What a refusal says of files named as photos that are not what they seem:
// a named pipe and a link to an endless device, both named .avif and picked
// as videos, are there but are no regular files; a HEIC grid whose tiles
// include the grid itself is damaged, whatever libheif makes of it; a
// scanner's 16-bit TIFF a byte over the bound of a picture file is too
// large, the bound said.
TEST_F(PhonePhotoImportTest, MisleadingPhotoFilesAreRefusedForWhatTheyAre)
{
    makeController();
    const QString pipe = path("pipe.avif");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString endless = path("endless.avif");
    ASSERT_TRUE(QFile::link("/dev/zero", endless));
    testsupport::HeifGridShape looping;
    looping.columns = 2;
    looping.tileSize = QSize(256, 256);
    looping.referencesItself = true;
    const QString grid = path("looping-grid.heic");
    ASSERT_TRUE(writeBytes(
        grid,
        testsupport::heifGrid(
            {testsupport::codedTile(testsupport::cornerMarkedPicture(QSize(256, 256)), dir.path())},
            looping, [](int, int) { return 0; })));
    QImage scan(64, 48, QImage::Format_RGBX64);
    scan.fill(QColor(90, 120, 150));
    const QString tiff = path("scan.tif");
    ASSERT_TRUE(scan.save(tiff, "tiff"));
    // What follows the picture is a hole: no disk is spent on it.
    ASSERT_TRUE(QFile::resize(tiff, BoundedImage::MaximumFileBytes + 1));
    struct Case {
        void (ListEditViewController::*action)();
        QString path;
        QString refusal;
    };
    const Case cases[] = {
        {&ListEditViewController::addVideoToListAction, pipe, "not a regular file"},
        {&ListEditViewController::addVideoToListAction, endless, "not a regular file"},
        {&ListEditViewController::addPictureToListAction, pipe, "not a regular file"},
        {&ListEditViewController::addPictureToListAction, grid,
         "the file is damaged or cut short (its grid of tiles refers to itself)"},
        {&ListEditViewController::addPictureToListAction, tiff,
         "the file is too large (more than 256 MB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        alertServices.alerts->alerts.clear();
        import(c.action, {c.path});
        ASSERT_EQ(alertTexts().size(), 1);
        EXPECT_TRUE(alertTexts().first().endsWith(QFileInfo(c.path).fileName() + ": " + c.refusal))
            << qPrintable(alertTexts().first());
    }
    EXPECT_TRUE(project()->dvdPageArray().value(0)->titleDataArray().isEmpty());
}

}  // namespace
