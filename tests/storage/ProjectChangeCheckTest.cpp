// The check for changes on disk under the project's save lock, held from a
// save's first step to its last: two saves of one project at once never
// both pass it.

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <thread>

#include "ProjectSaving.h"
#include "TestSupport.h"
#include "model/DVDPage.h"
#include "model/DVDResource.h"
#include "model/DataResource.h"
#include "storage/ProjectDocument.h"
#include "storage/ProjectSave.h"

namespace {

// A project of `pages` empty menu pages.
ProjectRoots projectOf(int pages)
{
    ProjectRoots roots{std::make_shared<DataResource>(), std::make_shared<DVDResource>()};
    QList<std::shared_ptr<DVDPage>> menus;
    for (int i = 0; i < pages; ++i) {
        menus << std::make_shared<DVDPage>();
    }
    roots.disc->setPageArray(menus);
    return roots;
}

bool writeProject(const QString& folder, int pages)
{
    QString error;
    return testsupport::saveProject(projectOf(pages), folder, &error);
}

}  // namespace

// Two copies that saved nothing since they opened the project save at once:
// one saves, the other finds the project changed and writes nothing.
TEST(ProjectChangeCheckTest, SavesAtOnceNeverBothPass)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString folder = dir.filePath("Shared.brisane");
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(writeProject(folder, 1));
        const ProjectSave::Stamp opened = ProjectSave::stampOf(folder);
        ProjectSave::Result results[2];
        std::thread copies[2];
        for (int copy = 0; copy < 2; ++copy) {
            copies[copy] = std::thread([&, copy] {
                ProjectSave::Options options;
                options.expected = opened;
                results[copy] = ProjectSave::save(projectOf(2 + copy), folder, options);
            });
        }
        for (std::thread& copy : copies) {
            copy.join();
        }
        using Outcome = ProjectSave::Outcome;
        const int saved = (results[0].outcome == Outcome::Saved) ? 0 : 1;
        EXPECT_EQ(results[saved].outcome, Outcome::Saved);
        EXPECT_EQ(results[1 - saved].outcome, Outcome::ChangedOnDisk)
            << qPrintable(results[1 - saved].error);
        EXPECT_EQ(results[saved].stamp, ProjectSave::stampOf(folder));
        QString error;
        const auto roots = ProjectDocument::readDocumentAtPath(folder, &error);
        ASSERT_TRUE(roots);
        EXPECT_EQ(roots->disc->pageArray().size(), 2 + saved);
    }
}
