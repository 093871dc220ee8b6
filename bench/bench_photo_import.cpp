// Times adding phone photos, as HEIC against the same photos as JPEG, and
// the check the open and the burn sheet run over button pictures that are
// phone photos.
//
// The photos: BRISANE_BENCH_PHOTOS (48 by default) different pictures of
// 4032 × 3024 (a moving test pattern under a fine grain that changes every
// photo, to cost what a photograph does), saved as JPEG by ffmpeg (quality
// 2) and as HEIC by heif-enc (quality 50, as phones save them; x265's
// "fast" preset, to make them in minutes), all made before anything is
// timed. Each set is added as Add Picture adds it
// (ListMediaFactory::makeMediaDataWithImagePaths: every photo read at its
// working size, its working copy written, one slideshow made of them) into
// a fresh photo folder; the sets take turns, each timed bench::runCount()
// times, and the medians count. It prints "photo ratio:" (HEIC over JPEG).
//
// Then the check (ProjectSourceCheck over the project, as the open and the
// burn sheet run it) of a project whose button pictures are the HEIC photos,
// and the same with the JPEG photos: "button check:" per photo.
//
// Usage: bench_photo_import [ignored...]

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "BenchSupport.h"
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

// Runs the commands side by side, as many at once as half the machine's
// cores (each encoder has threads of its own).
bool runAll(const QList<QStringList>& commands)
{
    const int side = std::max(1, QThread::idealThreadCount() / 2);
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
    QList<QStringList> encodes;
    for (int i = 1; i <= count; ++i) {
        const QString jpeg = QDir(folder).filePath(QString::asprintf("photo-%03d.jpg", i));
        const QString heic = QDir(folder).filePath(QString::asprintf("photo-%03d.heic", i));
        sets->jpeg << jpeg;
        sets->heic << heic;
        encodes << QStringList{"heif-enc", "-q", "50", "-p", "preset=fast", "-o", heic, jpeg};
    }
    return runAll(encodes);
}

// Adds the photos as Add Picture does; the seconds it took, negative when a
// photo was refused.
double addPhotos(const QStringList& photos, const QString& workFolder)
{
    QDir(workFolder).removeRecursively();
    QDir().mkpath(workFolder);
    PhotoItem::updateAppTempPath(workFolder);
    QElapsedTimer timer;
    timer.start();
    const ListMediaFactory::MadeClip made =
        ListMediaFactory::makeMediaDataWithImagePaths(photos, DataResource().discCanvasSize());
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!made || !made.refused.isEmpty()) {
        std::fprintf(stderr, "refused: %s\n",
                     qPrintable(ListMediaFactory::describeRefusals(made.refused)));
        return -1.0;
    }
    return seconds;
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
    const int count = photoCount();
    PhotoSets sets;
    if (!makePhotos(dir.path(), count, &sets)) {
        std::fprintf(stderr, "cannot make the photos\n");
        return 1;
    }
    QList<double> jpeg, heic;
    for (int run = 0; run < bench::runCount(); ++run) {
        jpeg << addPhotos(sets.jpeg, dir.filePath("work"));
        heic << addPhotos(sets.heic, dir.filePath("work"));
        std::printf("run %d: JPEG %.2f s, HEIC %.2f s\n", run + 1, jpeg.last(), heic.last());
        std::fflush(stdout);
        if (jpeg.last() < 0 || heic.last() < 0) {
            return 1;
        }
    }
    const double jpegSeconds = jpeg[bench::medianIndex(jpeg)];
    const double heicSeconds = heic[bench::medianIndex(heic)];
    std::printf("%d photos added: JPEG %.2f s, HEIC %.2f s\n", count, jpegSeconds, heicSeconds);
    std::printf("photo ratio: %.2f\n", heicSeconds / jpegSeconds);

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
