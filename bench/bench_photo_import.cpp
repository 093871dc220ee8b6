// Times adding phone photos, as HEIC against the same photos as JPEG, and
// the check the open and the burn sheet run over button pictures that are
// phone photos.
//
// The photos: BRISANE_BENCH_PHOTOS (48 by default) different pictures of
// 4032 × 3024 (a moving test pattern under a fine grain that changes every
// photo, to cost what a photograph does), saved as JPEG by ffmpeg (quality
// 2) and as HEIC as phones write them: a grid of 8 × 6 tiles of 512 × 512,
// the last column and row hanging over. The tiles are coded by heif-enc
// (quality 50, x265's "fast" preset) from two of the pictures, once, and
// each photo lays one set of them out in an order of its own, so that every
// photo is a different picture that costs what a phone's does to decode;
// all is made before anything is timed. Each set is added as Add Picture
// adds it (ListMediaFactory::makeMediaDataWithImagePaths: every photo read
// at its working size, its working copy written, one slideshow made of
// them) into a fresh photo folder; the sets take turns, each timed
// bench::runCount() times, and the medians count. It prints "photo ratio:"
// (HEIC over JPEG), the processor time libheif's own heif-convert takes to
// decode one photo, and "photo bar:": whether the HEIC set was added within
// 1.5 times its photos' decoding spread over the cores, plus the JPEG set's
// time.
//
// Then the check (ProjectSourceCheck over the project, as the open and the
// burn sheet run it) of a project whose button pictures are the HEIC photos,
// and the same with the JPEG photos: "button check:" per photo.
//
// Usage: bench_photo_import [ignored...]

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "BenchSupport.h"
#include "HeifGrid.h"
#include "common/PooledThreads.h"
#include "listedit/core/ListMediaFactory.h"
#include "media/PhotoItem.h"
#include "model/CustomButtonImageResource.h"
#include "model/DVDResource.h"
#include "model/DataResource.h"
#include "model/ProjectSourceCheck.h"

namespace {

int photoCount()
{
    const int count = qEnvironmentVariableIntValue("BRISANE_BENCH_PHOTOS");
    return count > 0 ? count : 48;
}

// Runs the commands side by side, `side` at once (by default half the
// machine's cores: each encoder has threads of its own).
bool runAll(const QList<QStringList>& commands,
            int side = std::max(1, QThread::idealThreadCount() / 2))
{
    for (qsizetype first = 0; first < commands.size(); first += side) {
        QList<QProcess*> running;
        for (qsizetype i = first; i < std::min<qsizetype>(first + side, commands.size()); ++i) {
            auto* process = new QProcess;
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->setStandardOutputFile(QProcess::nullDevice());
            process->start(commands[i].first(), commands[i].mid(1));
            running << process;
        }
        bool ok = true;
        for (QProcess* process : running) {
            ok = process->waitForFinished(600000) &&
                 process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0 && ok;
            delete process;
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

struct PhotoSets {
    QStringList jpeg;
    QStringList heic;
};

constexpr int TileColumns = 8;
constexpr int TileRows = 6;

// The 8 × 6 tiles of 512 × 512 of the picture `jpeg`, coded by one heif-enc
// into `heic` (a file of 48 pictures); empty when that failed.
QList<testsupport::HeifTile> codedTiles(const QString& jpeg, const QString& heic)
{
    const QString tiles = heic + ".tiles";
    QDir().mkpath(tiles);
    if (!bench::runFfmpeg({"-i", jpeg, "-vf", "pad=4096:3072,untile=8x6", "-start_number", "10",
                           QDir(tiles).filePath("tile-%02d.png")})) {
        return {};
    }
    QStringList command{"heif-enc", "-q", "50", "-p", "preset=fast", "-o", heic};
    for (int i = 0; i < TileColumns * TileRows; ++i) {
        command << QDir(tiles).filePath(QString::asprintf("tile-%02d.png", 10 + i));
    }
    if (!runAll({command})) {
        return {};
    }
    QFile file(heic);
    const QList<testsupport::HeifTile> coded = file.open(QIODevice::ReadOnly)
                                                   ? testsupport::heifTilesOf(file.readAll())
                                                   : QList<testsupport::HeifTile>();
    return coded.size() == TileColumns * TileRows ? coded : QList<testsupport::HeifTile>();
}

// The photos in `folder`, made once.
bool makePhotos(const QString& folder, int count, PhotoSets* sets)
{
    std::printf("making %d photos of 4032x3024...\n", count);
    std::fflush(stdout);
    const QString pattern = QDir(folder).filePath("photo-%03d.jpg");
    if (!bench::runFfmpeg({"-f", "lavfi", "-i",
                           "testsrc2=s=4032x3024:r=1,noise=alls=24:allf=t+u,format=yuvj420p",
                           "-frames:v", QString::number(count), "-q:v", "2", pattern})) {
        return false;
    }
    for (int i = 1; i <= count; ++i) {
        sets->jpeg << QDir(folder).filePath(QString::asprintf("photo-%03d.jpg", i));
        sets->heic << QDir(folder).filePath(QString::asprintf("photo-%03d.heic", i));
    }
    QList<QList<testsupport::HeifTile>> tileSets;
    for (int i = 0; i < std::min(count, 2); ++i) {
        tileSets << codedTiles(sets->jpeg[i],
                               QDir(folder).filePath(QString("tiles-%1.heic").arg(i)));
        if (tileSets.last().isEmpty()) {
            return false;
        }
    }
    testsupport::HeifGridShape shape;
    shape.columns = TileColumns;
    shape.rows = TileRows;
    shape.tileSize = QSize(512, 512);
    shape.output = QSize(4032, 3024);
    for (int i = 0; i < count; ++i) {
        const QByteArray photo =
            testsupport::heifGrid(tileSets[i % tileSets.size()], shape, [i](int column, int row) {
                return (row * TileColumns + column + i) % (TileColumns * TileRows);
            });
        QFile file(sets->heic[i]);
        if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size()) {
            return false;
        }
    }
    return true;
}

// The processor seconds libheif's heif-convert takes to decode one of
// `photos` (to a bare YUV file, which costs next to nothing to write), over
// the first few of them one after another; negative when it failed.
double decodeSeconds(const QStringList& photos, const QString& folder)
{
    const int count = int(std::min<qsizetype>(photos.size(), 4));
    bench::RoadMeter meter(false);
    for (int i = 0; i < count; ++i) {
        if (!runAll({{"heif-convert", photos[i], QDir(folder).filePath("decoded.y4m")}})) {
            return -1.0;
        }
    }
    return meter.stop().cpuSeconds / count;
}

// Adds the photos as Add Picture does; the seconds it took, negative when a
// photo was refused. `cpuSeconds` receives the processor time it took.
double addPhotos(const QStringList& photos, const QString& workFolder, double* cpuSeconds)
{
    QDir(workFolder).removeRecursively();
    QDir().mkpath(workFolder);
    PhotoItem::updateAppTempPath(workFolder);
    bench::RoadMeter meter(true);
    const ListMediaFactory::MadeClip made =
        ListMediaFactory::makeMediaDataWithImagePaths(photos, DataResource().discCanvasSize());
    const bench::Usage usage = meter.stop();
    *cpuSeconds = usage.cpuSeconds;
    if (!made || !made.refused.isEmpty()) {
        std::fprintf(stderr, "refused: %s\n",
                     qPrintable(ListMediaFactory::describeRefusals(made.refused)));
        return -1.0;
    }
    return usage.wallSeconds;
}

// The seconds of one check of a project whose button pictures are `photos`;
// negative when it found any of them wanting.
double checkButtons(const QStringList& photos)
{
    auto disc = std::make_shared<DVDResource>();
    DVDResource::ButtonList buttons;
    for (const QString& photo : photos) {
        buttons << CustomButtonImageResource::createCustomButtonResourceWithPath(photo);
    }
    disc->setCustomButtonImageResourceArray(buttons);
    QElapsedTimer timer;
    timer.start();
    const auto missing =
        ProjectSourceCheck::missingSources(ProjectRoots{std::make_shared<DataResource>(), disc});
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(ProjectSourceCheck::describe(missing)));
        return -1.0;
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    PooledThreads::startAll();
    QTemporaryDir dir;
    // BRISANE_BENCH_KEEP=1 keeps the photos for a closer look.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("BRISANE_BENCH_KEEP"));
    std::printf("photos in %s\n", qPrintable(dir.path()));
    const int count = photoCount();
    PhotoSets sets;
    if (!makePhotos(dir.path(), count, &sets)) {
        std::fprintf(stderr, "cannot make the photos\n");
        return 1;
    }
    QList<double> jpeg, heic;
    for (int run = 0; run < bench::runCount(); ++run) {
        double jpegCpu = 0.0;
        double heicCpu = 0.0;
        jpeg << addPhotos(sets.jpeg, dir.filePath("work"), &jpegCpu);
        heic << addPhotos(sets.heic, dir.filePath("work"), &heicCpu);
        std::printf("run %d: JPEG %.2f s (%.3f CPU-s a photo), HEIC %.2f s (%.3f CPU-s a photo)\n",
                    run + 1, jpeg.last(), jpegCpu / count, heic.last(), heicCpu / count);
        std::fflush(stdout);
        if (jpeg.last() < 0 || heic.last() < 0) {
            return 1;
        }
    }
    const double jpegSeconds = jpeg[bench::medianIndex(jpeg)];
    const double heicSeconds = heic[bench::medianIndex(heic)];
    std::printf("%d photos added: JPEG %.2f s, HEIC %.2f s\n", count, jpegSeconds, heicSeconds);
    std::printf("photo ratio: %.2f\n", heicSeconds / jpegSeconds);
    const double decode = decodeSeconds(sets.heic, dir.path());
    if (decode < 0) {
        std::fprintf(stderr, "heif-convert failed\n");
        return 1;
    }
    const int cores = QThread::idealThreadCount();
    const double bar = 1.5 * count * decode / cores + jpegSeconds;
    std::printf("one photo's decoding (heif-convert): %.3f CPU-s; %d of them on %d cores: %.2f s\n",
                decode, count, cores, count * decode / cores);
    std::printf("photo bar: HEIC %.2f s within %.2f s (1.5 x decoding + JPEG): %s\n", heicSeconds,
                bar, heicSeconds <= bar ? "met" : "missed");
    // The same decoding under this run's load: heif-convert over every
    // photo, as many at once as there are cores.
    QList<QStringList> decodes;
    for (int i = 0; i < count; ++i) {
        decodes << QStringList{"heif-convert", sets.heic[i],
                               dir.filePath(QString("decoded-%1.y4m").arg(i % cores))};
    }
    QElapsedTimer sideBySide;
    sideBySide.start();
    if (!runAll(decodes, cores)) {
        return 1;
    }
    std::printf("heif-convert over the %d photos, %d at once: %.2f s\n", count, cores,
                sideBySide.elapsed() / 1000.0);

    const double heicCheck = checkButtons(sets.heic);
    const double jpegCheck = checkButtons(sets.jpeg);
    if (heicCheck < 0 || jpegCheck < 0) {
        return 1;
    }
    std::printf(
        "button check: %d HEIC pictures %.3f s (%.1f ms each), JPEG %.3f s (%.1f ms each)\n", count,
        heicCheck, 1000 * heicCheck / count, jpegCheck, 1000 * jpegCheck / count);
    std::printf("measured on %d cores, load average %s\n", QThread::idealThreadCount(),
                qPrintable(bench::loadAverage()));
    return 0;
}
