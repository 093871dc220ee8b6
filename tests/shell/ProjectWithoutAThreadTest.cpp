// Save, Open and the open of a project handed over at launch run on a
// worker thread. Under memory pressure a thread's stack is the first thing
// an address space refuses: when no thread can be had (in a child process
// of its own: the limit stays), each says so and the window stays, with
// the project and its unsaved edits as they were.

#include <gtest/gtest.h>
#include <QFileInfo>

#include "ChildTestRun.h"
#include "ProjectSaveFixture.h"

namespace {

using namespace savetest;

class ProjectWithoutAThreadTest : public ProjectSaveFixture {};

TEST_F(ProjectWithoutAThreadTest, SaveAndOpenSayThereIsNoThreadAndKeepTheWindow)
{
    constexpr char child[] = "BRISANE_TEST_PROJECT_WITHOUT_THREAD";
    if (!qEnvironmentVariableIsSet(child)) {
        testsupport::rerunWithVariables(
            "ProjectWithoutAThreadTest.SaveAndOpenSayThereIsNoThreadAndKeepTheWindow",
            {{child, "1"}}, 120);
        return;
    }
    const QString folder = path("Kept.brisane");
    saveNewProject(folder);
    ASSERT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    const QByteArray saved = readAll(folder + "/project.data");
    delegate()->dvd()->setCustomButtonImageResourceArray({});
    ASSERT_TRUE(testsupport::refuseNewThreads(256LL << 20));

    enum class Road { Save, Open, LaunchOpen };
    for (const Road road : {Road::Save, Road::Open, Road::LaunchOpen}) {
        SCOPED_TRACE(int(road));
        alerts().alerts.clear();
        shell.controller()->setDocumentEdited(true);
        if (road == Road::Save) {
            delegate()->saveProjectAction();
        } else if (road == Road::Open) {
            answers.append(folder);
            delegate()->openExistProject();
        } else {
            EXPECT_FALSE(delegate()->AppDelegate::applicationOpenFile(folder));
        }
        EXPECT_FALSE(delegate()->isBusy());
        ASSERT_EQ(alerts().alerts.size(), 1) << alerts().messages().join("|").toStdString();
        const QString told = alerts().alerts.first().content.informativeText;
        EXPECT_TRUE(told.contains("no room for another thread")) << qPrintable(told);
        EXPECT_TRUE(shell.window()->isEnabled());
        EXPECT_TRUE(shell.controller()->isDocumentEdited());
        EXPECT_TRUE(delegate()->dvd()->customButtonImageResourceArray().isEmpty());
        EXPECT_EQ(delegate()->existedProjectPath(), folder);
        EXPECT_EQ(readAll(folder + "/project.data"), saved);
    }
}

}  // namespace
