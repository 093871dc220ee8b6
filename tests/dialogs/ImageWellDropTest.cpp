// A drop of files on an image well, as the text style panel's backdrop well
// takes it: a named pipe or a link to /dev/zero among the dropped files is
// passed over at once, and the first file that is a picture is taken.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include "PipeWatch.h"
#include "TestSupport.h"
#include "dialogs/ImageWell.h"

namespace {

// The well, its drop handler reachable: the drop is handed to it as the
// window system's drag manager hands it.
struct DropWell : ImageWell {
    using ImageWell::dropEvent;
};

TEST(ImageWellDrop, SpecialFilesAmongTheDroppedOnesArePassedOver)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString pipe = dir.filePath("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe), 0644), 0);
    const QString zero = dir.filePath("zero.png");
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString file = dir.filePath("picture.png");
    ASSERT_TRUE(picture.save(file));

    DropWell well;
    QSignalSpy dropped(&well, &ImageWell::imageDropped);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(pipe), QUrl::fromLocalFile(zero), QUrl::fromLocalFile(file)});
    {
        testsupport::PipeWatch watch(pipe, "the image well's drop");
        QDropEvent drop(QPointF(30, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        well.dropEvent(&drop);
        EXPECT_TRUE(drop.isAccepted());
    }
    ASSERT_EQ(dropped.size(), 1);
    const QImage taken = dropped.at(0).at(0).value<QImage>();
    EXPECT_EQ(taken.size(), picture.size());
    EXPECT_EQ(taken.pixelColor(5, 5), QColor(Qt::green));

    // Only special files: nothing is taken.
    QMimeData special;
    special.setUrls({QUrl::fromLocalFile(pipe), QUrl::fromLocalFile(zero)});
    testsupport::PipeWatch watch(pipe, "the image well's drop");
    EXPECT_TRUE(ImageWell::imageFromMimeData(special).isNull());
}

}  // namespace
