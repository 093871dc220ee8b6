// A slideshow's photos are saved into the project like every other file of
// it, with what the umask leaves of 0666: a project handed to another
// account (a shared folder, another user of the machine) opens there with
// its photos readable, and production's check of the sources finds nothing
// missing. Photos readable by their owner only made that account's
// production refuse the whole disc.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>

#include "ChildTestRun.h"
#include "ProjectSaving.h"
#include "ShellLaunch.h"
#include "TestSupport.h"
#include "listedit/core/ListMediaFactory.h"
#include "listedit/core/ListSelection.h"
#include "media/PhotoItem.h"
#include "media/SlideshowFiles.h"
#include "model/DVDPageData.h"
#include "model/DVDResource.h"
#include "model/DataResource.h"
#include "model/ProjectSourceCheck.h"
#include "shell/core/DiscSideRebuild.h"
#include "storage/ProjectDocument.h"

namespace {

// Names the saved project to the run as another account.
const char* const ProjectVariable = "BRISANE_TEST_SHARED_PROJECT";

class SlideshowPhotoAccessTest : public ::testing::Test {
protected:
    // A project of one slideshow of two photos, imported as the title list
    // imports pictures, saved into "Shared.brisane".
    QString saveProject()
    {
        const QString photos = dir.filePath("working-photos");
        QDir().mkpath(photos);
        PhotoItem::updateAppTempPath(photos);
        QStringList paths;
        for (const QColor& colour : {QColor(200, 60, 40), QColor(40, 90, 200)}) {
            QImage picture(320, 240, QImage::Format_RGB32);
            picture.fill(colour);
            paths << dir.filePath(colour.name().mid(1) + ".png");
            EXPECT_TRUE(picture.save(paths.last()));
        }
        ProjectRoots roots{std::make_shared<DataResource>(), std::make_shared<DVDResource>()};
        ListSelection selection;
        const auto page = ListMediaFactory::addMenuPageToArray(*roots.media, selection);
        const auto clip = ListMediaFactory::createMediaDataWithImagePaths(*roots.media, paths);
        EXPECT_TRUE(clip);
        if (!clip) {
            return {};
        }
        ListMediaFactory::appendTitleToPage(ListMediaFactory::createDVDTitleDataWithMedia(clip),
                                            page);
        DiscSideRebuild(roots.media, roots.disc).flushDVDResourceBeforeEdit();
        const QString folder = dir.filePath("Shared.brisane");
        QString error;
        EXPECT_TRUE(testsupport::saveProject(roots, folder, &error)) << qPrintable(error);
        return folder;
    }

    testsupport::ShellLaunch shell{false};
    QTemporaryDir dir = testsupport::makeTempDir();
};

}  // namespace

TEST_F(SlideshowPhotoAccessTest, PhotosAreSavedLikeTheProjectsOtherFilesAndOpenForAnotherAccount)
{
    if (const QString shared = qEnvironmentVariable(ProjectVariable); !shared.isEmpty()) {
        // The other account: the project opens with every source readable.
        QString error;
        const auto roots = ProjectDocument::loadDocumentAtPath(shared, &error);
        ASSERT_TRUE(roots) << qPrintable(error);
        EXPECT_EQ(
            ProjectSourceCheck::describe(ProjectSourceCheck::missingSources(*roots)).toStdString(),
            "");
        return;
    }
    const QString folder = saveProject();
    ASSERT_FALSE(folder.isEmpty());
    const QFile::Permissions rest = QFileInfo(folder + "/project.data").permissions();
    int photos = 0;
    QDirIterator saved(folder + "/" + SlideshowFiles::PhotoFolderName, QDir::Files);
    while (saved.hasNext()) {
        const QString photo = saved.next();
        SCOPED_TRACE(qPrintable(photo));
        EXPECT_EQ(QFileInfo(photo).permissions(), rest);
        ++photos;
    }
    EXPECT_EQ(photos, 2);
    if (::geteuid() == 0) {
        // Another account, which permissions bind, reads the project in
        // its place.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        testsupport::rerunUnprivileged(
            "SlideshowPhotoAccessTest."
            "PhotosAreSavedLikeTheProjectsOtherFilesAndOpenForAnotherAccount",
            {{ProjectVariable, folder}});
    }
}
