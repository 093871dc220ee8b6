// Files dragged from the desktop onto the title list, with generated videos
// and pictures: the place the drag shows and whether it is taken, the clips
// the drop makes (videos first, pictures only when no video gave a clip),
// where they go, and drops that add nothing and leave nothing behind.
//
// The tree (list coordinates, y down): P0 10, T0 65, A 115, B 190,
// G 265 (S0 340, S1 415, S2 490), T1 565, C 615, P1 690, T2 745, D 795.

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <atomic>
#include <thread>

#include "ListTreeOnScreenTest.h"
#include "listedit/InsertLineView.h"
#include "media/RenderItem.h"
#include "model/DVDFileSource.h"
#include "model/MediaSectionItem.h"
#include "model/SectionDataResource.h"

using namespace listtest;

namespace {

class ListFileDropTest : public ListTreeOnScreenTest {
protected:
    static std::unique_ptr<QMimeData> files(const QStringList& paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls.append(QUrl::fromLocalFile(path));
        }
        data->setUrls(urls);
        return data;
    }
    // A drag entering and moving to `point`; answers whether it is taken.
    bool dragTo(const QStringList& paths, const QPointF& point)
    {
        const auto data = files(paths);
        QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&list(), &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDragMoveEvent move(point.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton,
                            Qt::NoModifier);
        move.ignore();
        QApplication::sendEvent(&list(), &move);
        return move.isAccepted() && move.dropAction() == Qt::CopyAction;
    }
    // Drags to `point`, drops there and waits for the import; answers
    // whether the drop was taken and notes the sheet while it ran.
    bool drop(const QStringList& paths, const QPointF& point,
              const std::function<void()>& whileImporting = {})
    {
        dragTo(paths, point);
        const auto data = files(paths);
        QDropEvent event(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        QApplication::sendEvent(&list(), &event);
        if (!event.isAccepted()) {
            EXPECT_FALSE(list().isImportingDrop());
            return false;
        }
        EXPECT_TRUE(list().isImportingDrop());
        sheetShown = controller->importWindow() && controller->importWindow()->isVisible();
        takesDropsMeanwhile = dragTo(paths, point);
        if (whileImporting) {
            whileImporting();
        }
        EXPECT_TRUE(waitFor([this] { return !list().isImportingDrop(); }));
        EXPECT_FALSE(controller->importWindow()->isVisible());
        EXPECT_TRUE(list().acceptDrops());
        return true;
    }

    QString video(const char* name) { return clip(name, 1.5); }
    // The clip made of a file, by its source's path.
    static bool madeOf(const MediaData::Ptr& clip, const QString& path)
    {
        const auto section = clip ? clip->sectionItem() : nullptr;
        const auto source = section ? section->superResource() : nullptr;
        return source && source->fileSource() && source->fileSource()->path() == path;
    }

    bool sheetShown = false;
    bool takesDropsMeanwhile = true;
};

TEST_F(ListFileDropTest, VideosOnAPageRowBecomeTitlesAtItsTopInDropOrder)
{
    const QStringList videos{video("one.mp4"), video("two.mp4"), video("three.mp4")};
    calls().clear();
    EXPECT_TRUE(dragTo(videos, {200, 700}));
    EXPECT_EQ(list().lineView()->lineFrame(), QRectF(70, 737.5, list().width() - 70, 1));
    ASSERT_TRUE(drop(videos, {200, 700}));
    EXPECT_TRUE(sheetShown);
    EXPECT_FALSE(takesDropsMeanwhile);

    const auto& titles = tree.P1->titleDataArray();
    ASSERT_EQ(titles.size(), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(titles.at(i)->superPage(), tree.P1);
        ASSERT_EQ(titles.at(i)->mediaDataArray().size(), 1);
        EXPECT_TRUE(madeOf(titles.at(i)->mediaDataArray().first(), videos.at(i)));
        EXPECT_EQ(titles.at(i)->mediaDataArray().first()->superTitleData(), titles.at(i));
    }
    EXPECT_EQ(titles.at(3), tree.T2);
    EXPECT_EQ(project()->sectionDataResourceArray().size(), 3);
    EXPECT_EQ(list().insertOrMerge(), 0);
    EXPECT_FALSE(list().lineView()->isVisible());
    EXPECT_TRUE(calls().contains("setDocumentEdited:YES"));
}

// Below the last clip of a title the drop point's x decides; on a plain clip
// the drop merges.
TEST_F(ListFileDropTest, GapAndClipPlaces)
{
    const QString file = video("v.mp4");
    ASSERT_TRUE(drop({file}, {100, 680}));
    ASSERT_EQ(tree.P0->titleDataArray().size(), 3);
    EXPECT_EQ(tree.P0->titleDataArray().at(1), tree.T1);
    EXPECT_TRUE(madeOf(tree.P0->titleDataArray().at(2)->mediaDataArray().value(0), file));

    ASSERT_TRUE(drop({file}, {150, 680}));
    ASSERT_EQ(tree.T1->mediaDataArray().size(), 2);
    EXPECT_EQ(tree.T1->mediaDataArray().first(), tree.C);
    EXPECT_TRUE(madeOf(tree.T1->mediaDataArray().last(), file));

    // The selected clip still shows the outline a file drag merges into.
    controller->setSelectedType(1);
    controller->setSelectedData(tree.B);
    EXPECT_TRUE(dragTo({file}, {300, 220}));
    EXPECT_TRUE(list().lineView()->isVisible());
    EXPECT_EQ(list().lineView()->lineFrame(), QRectF(120, 190, list().width() - 120, 60));
    ASSERT_TRUE(drop({file}, {300, 220}));
    ASSERT_TRUE(tree.B->hasSubMedia());
    ASSERT_EQ(tree.B->subMediaArray().size(), 2);
    EXPECT_NE(tree.B->subMediaArray().first(), tree.B);
    EXPECT_TRUE(madeOf(tree.B->subMediaArray().last(), file));
    EXPECT_EQ(tree.T0->mediaDataArray().at(1), tree.B);
    EXPECT_EQ(project()->sectionDataResourceArray().size(), 3);
}

TEST_F(ListFileDropTest, PicturesOnlyWhenNoVideoGivesAClip)
{
    const QString red = picture("red.png", Qt::red);
    const QString green = picture("IMG.JPG", Qt::green);
    const QString usable = video("usable.mp4");

    // With a usable video the pictures are not added, and the sheet says why.
    ASSERT_TRUE(drop({red, usable, green}, {200, 700}));
    ASSERT_EQ(tree.P1->titleDataArray().size(), 2);
    EXPECT_TRUE(madeOf(tree.P1->titleDataArray().first()->mediaDataArray().first(), usable));
    ASSERT_EQ(project()->sectionDataResourceArray().size(), 1);
    ASSERT_EQ(alertTexts().size(), 1);
    for (const char* name : {"red.png: ", "IMG.JPG: "}) {
        EXPECT_TRUE(alertTexts().first().contains(
            QString(name) + "pictures are added only when no video is dropped with them"))
            << qPrintable(alertTexts().first());
    }
    alertServices.alerts->alerts.clear();

    // Alone they make one slideshow clip of both, whatever the letter case.
    ASSERT_TRUE(drop({red, green}, {200, 700}));
    ASSERT_EQ(tree.P1->titleDataArray().size(), 3);
    const auto slideshow = tree.P1->titleDataArray().first()->mediaDataArray().first();
    EXPECT_TRUE(slideshow->isImageData());
    ASSERT_EQ(project()->sectionDataResourceArray().size(), 2);
    const auto source = project()->sectionDataResourceArray().last();
    ASSERT_TRUE(source->imageSource());
    EXPECT_EQ(source->imageSource()->mtAryPhotoItems().size(), 2);
    EXPECT_TRUE(alertTexts().isEmpty()) << qPrintable(alertTexts().join('|'));
    EXPECT_TRUE(ListTableView::isImagePath("/x/IMG.JPG"));
    // Photos as phones and cameras save them are pictures too.
    for (const char* photo :
         {"/x/IMG_0001.HEIC", "/x/photo.heif", "/x/photo.avif", "/x/photo.jxl"}) {
        EXPECT_TRUE(ListTableView::isImagePath(photo)) << photo;
    }
    EXPECT_FALSE(ListTableView::isImagePath("/x/movie.mp4"));
}

// Files that give no clip: the sheet comes and goes, nothing changes, no
// source stays in the project and the document is not edited; one sheet
// names the files and why.
TEST_F(ListFileDropTest, UnusableFilesChangeNothing)
{
    const QString shortClip = clip("short.mp4", 0.5);
    const QString text = path("notes.txt");
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a movie");
    notes.close();
    const QString before = treeText(*project());
    calls().clear();
    ASSERT_TRUE(drop({shortClip, text}, {200, 700}));
    EXPECT_TRUE(sheetShown);
    EXPECT_EQ(treeText(*project()), before);
    EXPECT_TRUE(project()->sectionDataResourceArray().isEmpty());
    EXPECT_FALSE(calls().contains("setDocumentEdited:YES")) << qPrintable(calls().join(' '));
    EXPECT_FALSE(list().lineView()->isVisible());
    ASSERT_EQ(alertTexts().size(), 1);
    EXPECT_TRUE(alertTexts().first().contains("2 files could not be added."));
    EXPECT_TRUE(alertTexts().first().contains("short.mp4: the video is shorter than 1 second"))
        << qPrintable(alertTexts().first());
    EXPECT_TRUE(alertTexts().first().contains("notes.txt: ")) << qPrintable(alertTexts().first());

    // A place that has gone while the files were opened adds nothing either.
    const QString usable = video("usable.mp4");
    ASSERT_TRUE(drop({usable}, {200, 700}, [this] { project()->removeDvdPageFromArray(tree.P1); }));
    EXPECT_EQ(tree.P1->titleDataArray(), (DVDPageData::TitleList{tree.T2}));
    EXPECT_TRUE(project()->sectionDataResourceArray().isEmpty());
}

// A one-second PAL DVD folder authored by dvdauthor from a clip made for it
// (written beside it).
bool makeDvdFolder(const QString& folder)
{
    const QString mpeg = folder + ".mpg";
    if (!testsupport::generateMedia(
            mpeg, {"-f", "lavfi", "-i", "color=black:size=720x576:rate=25:duration=1", "-f",
                   "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-t", "1", "-target", "pal-dvd"})) {
        return false;
    }
    const QString dvdauthor = QStandardPaths::findExecutable("dvdauthor");
    if (dvdauthor.isEmpty()) {
        ADD_FAILURE() << "dvdauthor is not installed";
        return false;
    }
    for (const QStringList& arguments :
         {QStringList{"-o", folder, "-t", mpeg}, QStringList{"-o", folder, "-T"}}) {
        QProcess process;
        QProcessEnvironment environment;
        environment.insert("VIDEO_FORMAT", "PAL");
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(dvdauthor, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            ADD_FAILURE() << "dvdauthor failed: " << process.readAll().toStdString();
            return false;
        }
    }
    return true;
}

// An authored DVD dropped on the list, as its folder, its VIDEO_TS, the files
// in that or an image of it, adds nothing: the project saves and produces
// from single video files. What it is, is told by what it holds, whatever
// its name: the image renamed as a video, its VIDEO_TS folder copied under
// another name. One sheet names each with why.
TEST_F(ListFileDropTest, AuthoredDVDIsRefusedWithTheReason)
{
    const QString disc = path("Holiday DVD");
    ASSERT_TRUE(makeDvdFolder(disc));
    const QString videoTs = disc + "/VIDEO_TS";
    ASSERT_TRUE(QFileInfo(videoTs + "/VIDEO_TS.IFO").isFile());
    const QString image = path("Holiday DVD.iso");
    const QString mkisofs = QStandardPaths::findExecutable("mkisofs");
    ASSERT_FALSE(mkisofs.isEmpty()) << "mkisofs is not installed";
    QString output;
    ASSERT_EQ(
        testsupport::runProgram(mkisofs, {"-dvd-video", "-quiet", "-o", image, disc}, &output), 0)
        << qPrintable(output);

    QStringList renamedImages;
    for (const char* extension : {"mpg", "ts", "mkv", "m2ts"}) {
        renamedImages << path(QString("Holiday DVD image.%1").arg(extension));
        ASSERT_TRUE(QFile::copy(image, renamedImages.last()));
    }
    const QString renamedFolder = path("Holiday 2019");
    ASSERT_TRUE(QDir().mkpath(renamedFolder));
    for (const QString& name : QDir(videoTs).entryList(QDir::Files)) {
        ASSERT_TRUE(QFile::copy(videoTs + "/" + name, renamedFolder + "/" + name));
    }

    const QString folder = ": a DVD folder cannot be added: add the videos the disc was made from";
    const QString iso = ": a DVD image cannot be added: add the videos the disc was made from";
    const QList<std::pair<QString, QString>> refusals{
        {disc, folder},
        {videoTs, folder},
        {videoTs + "/VIDEO_TS.IFO", folder},
        {videoTs + "/VTS_01_0.IFO", folder},
        {videoTs + "/VTS_01_1.VOB", folder},
        {image, iso},
    };
    QStringList dropped;
    for (const auto& refusal : refusals) {
        dropped << refusal.first;
    }
    const QString before = treeText(*project());
    calls().clear();
    ASSERT_TRUE(drop(dropped, {200, 700}));
    EXPECT_EQ(treeText(*project()), before);
    EXPECT_TRUE(project()->sectionDataResourceArray().isEmpty());
    EXPECT_FALSE(calls().contains("setDocumentEdited:YES")) << qPrintable(calls().join(' '));
    ASSERT_EQ(alertTexts().size(), 1);
    const QString alert = alertTexts().first();
    EXPECT_TRUE(alert.contains("6 files could not be added.")) << qPrintable(alert);
    for (const auto& [file, reason] : refusals) {
        EXPECT_TRUE(alert.contains(QFileInfo(file).fileName() + reason)) << qPrintable(file) << "\n"
                                                                         << qPrintable(alert);
    }

    const QList<std::pair<QString, QString>> renamed{
        {renamedImages[0], iso},
        {renamedImages[1], iso},
        {renamedImages[2], iso},
        {renamedImages[3], iso},
        {renamedFolder, folder},
        {renamedFolder + "/VTS_01_1.VOB", folder},
        {renamedFolder + "/VIDEO_TS.IFO", folder},
    };
    for (const auto& [file, reason] : renamed) {
        SCOPED_TRACE(qPrintable(file));
        alertServices.alerts->alerts.clear();
        ASSERT_TRUE(drop({file}, {200, 700}));
        EXPECT_EQ(treeText(*project()), before);
        EXPECT_TRUE(project()->sectionDataResourceArray().isEmpty());
        ASSERT_EQ(alertTexts().size(), 1);
        EXPECT_TRUE(alertTexts().first().contains(QFileInfo(file).fileName() + reason))
            << qPrintable(alertTexts().first());
    }
}

// A recorder that goes on writing a recording into its file while another
// program reads it: from its start, each read of the file (told by
// inotify) is answered by the next piece of the recording, until it is
// stopped or has written all of it.
class Recorder {
public:
    Recorder(const QString& path, const QByteArray& recording, qint64 written)
        : m_path(path), m_recording(recording), m_written(written)
    {
        QFile file(m_path);
        m_started =
            file.open(QIODevice::WriteOnly) && file.write(m_recording.left(m_written)) == m_written;
        file.close();
        m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        m_started = m_started && m_watch >= 0 &&
                    ::inotify_add_watch(m_watch, QFile::encodeName(m_path).constData(),
                                        IN_ACCESS | IN_OPEN) >= 0;
        m_thread = std::thread([this] { run(); });
    }
    ~Recorder() { stop(); }

    bool started() const { return m_started; }
    // Stops writing; answers how many pieces were written after the start.
    int stop()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_watch >= 0) {
            ::close(m_watch);
            m_watch = -1;
        }
        return m_pieces;
    }

private:
    void run()
    {
        constexpr qint64 Piece = 188 * 16;
        char events[4096];
        while (!m_stop && m_started && m_written < m_recording.size()) {
            pollfd watch{m_watch, POLLIN, 0};
            if (::poll(&watch, 1, 5) <= 0 || ::read(m_watch, events, sizeof events) <= 0) {
                continue;
            }
            QFile file(m_path);
            if (!file.open(QIODevice::Append)) {
                return;
            }
            const QByteArray piece = m_recording.mid(m_written, Piece);
            file.write(piece);
            m_written += piece.size();
            ++m_pieces;
        }
    }

    QString m_path;
    QByteArray m_recording;
    qint64 m_written = 0;
    bool m_started = false;
    int m_watch = -1;
    std::atomic<bool> m_stop{false};
    int m_pieces = 0;
    std::thread m_thread;
};

// A transport stream dropped while its recorder still writes it adds
// nothing: it changed while it was read, so what was read of it is not the
// recording. The sheet says so, rather than make a title of its first
// seconds.
TEST_F(ListFileDropTest, ARecordingStillBeingWrittenIsToldAtImport)
{
    const QString whole = path("whole.ts");
    ASSERT_TRUE(testsupport::generateMedia(
        whole, {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=20", "-f", "lavfi",
                "-i", "sine=sample_rate=48000:duration=20", "-c:v", "mpeg2video", "-c:a", "mp2",
                "-f", "mpegts"}));
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray recording = wholeFile.readAll();
    // What the recorder has written when the file is dropped: its first
    // whole packets, a fifth of the recording.
    const qint64 written = recording.size() / 5 / 188 * 188;

    const QString growing = path("still recording.ts");
    Recorder recorder(growing, recording, written);
    ASSERT_TRUE(recorder.started());
    const QString before = treeText(*project());
    const bool dropped = drop({growing}, {200, 700});
    const int pieces = recorder.stop();
    ASSERT_TRUE(dropped);
    ASSERT_GT(pieces, 0) << "the recorder wrote nothing while the file was read";
    EXPECT_EQ(treeText(*project()), before);
    EXPECT_TRUE(project()->sectionDataResourceArray().isEmpty());
    ASSERT_EQ(alertTexts().size(), 1);
    EXPECT_TRUE(alertTexts().first().contains(
        "still recording.ts: the file is still being written (its size or time changed while it "
        "was read): add it once it is complete"))
        << qPrintable(alertTexts().first());
}

// Where there is no place, or while another window is modal, the drag is
// refused and a drop adds nothing; leaving the list clears the place.
TEST_F(ListFileDropTest, RefusedWithoutAPlace)
{
    const QString file = video("v.mp4");
    EXPECT_FALSE(dragTo({file}, {200, 5}));  // above the first row, nothing met yet
    EXPECT_FALSE(drop({file}, {200, 5}));
    EXPECT_FALSE(dragTo({}, {200, 700}));  // no files

    // Moved up from a page row into the top 10 points the place stays.
    EXPECT_TRUE(dragTo({file}, {200, 20}));
    EXPECT_TRUE(dragTo({file}, {200, 5}));
    EXPECT_EQ(list().lineView()->lineFrame(), QRectF(70, 57.5, list().width() - 70, 1));
    QDragLeaveEvent leave;
    QApplication::sendEvent(&list(), &leave);
    EXPECT_EQ(list().insertOrMerge(), 0);
    EXPECT_FALSE(list().lineView()->isVisible());

    QDialog modal(&window);
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    ASSERT_TRUE(QApplication::activeModalWidget());
    EXPECT_FALSE(dragTo({file}, {200, 700}));
    EXPECT_FALSE(drop({file}, {200, 700}));
    modal.hide();
    EXPECT_TRUE(project()->sectionDataResourceArray().isEmpty());
}

}  // namespace
