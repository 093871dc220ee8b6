// The limits of the DVD format at the burn settings sheet: a project whose
// disc would hold more titles, more chapters in a title or more buttons on a
// menu page than a DVD can is stopped at the sheet's status, which names the
// limit and the page or title, with Start disabled; the production workflow
// refuses it too, before anything is made. A project at each limit is
// "Ready to burn". Titles are counted on the disc, not in the list: every
// clip of a chapter page is a title of its own.
//
// When BRISANE_TEST_ARTIFACTS names a folder, a picture of the sheet telling
// a chapter page of too many buttons is written there.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "BurnSheetRoadTest.h"
#include "corvane/DVDFormatLimits.h"
#include "corvane/DVDTitleVideo.h"
#include "shell/core/BurnSettingRules.h"

namespace {

using namespace discproject;
using namespace BurnSettingRules;

// What a case measures on the disc model, to show it is at or past a limit.
enum class Measure { Titles, Buttons, Chapters };

struct LimitCase {
    const char* what;
    // Per list title, its clips; with `merged`, they are the members of the
    // title's one merged clip.
    QList<int> titles;
    bool merged = false;
    bool noMenu = false;
    Measure measure = Measure::Titles;
    qsizetype count = 0;
    // A part of the status; empty for "Ready to burn".
    QString status;
};

class DiscLimitsSheet : public BurnSheetRoadTest {
protected:
    void SetUp() override
    {
        BurnSheetRoadTest::SetUp();
        source = folders.root() + "/source.mp4";
        ASSERT_TRUE(testsupport::makeTestClip(source, 1.2, 64, 48));
        output = folders.root() + "/out";
        ASSERT_TRUE(QDir().mkpath(output));
        mine = std::make_shared<RoadServices>();
        mine->library = services->library;
        services = mine;
    }

    // One list page of the titles, named as the list names them, and the
    // disc side rebuilt from it.
    void buildProject(const LimitCase& c)
    {
        mine->disc = std::make_shared<DVDResource>();
        mine->disc->setDvdFormat(1);
        mine->disc->setAspectType(1);
        mine->disc->setShowPlayButton(false);
        mine->disc->setUseNoMenu(c.noMenu);
        mine->media = std::make_shared<DataResource>();
        const auto file = SectionDataResource::resourceWithPath(source);
        ASSERT_TRUE(file);
        mine->media->addSectionDataResourceToArray(file);
        auto page = std::make_shared<DVDPageData>();
        page->setName("Menu Page_0");
        mine->media->addDvdPageToArray(page);
        for (qsizetype t = 0; t < c.titles.size(); ++t) {
            QList<std::shared_ptr<MediaData>> clips;
            for (int k = 0; k < c.titles[t]; ++k) {
                clips << clip(file, 0.0, 1.2);
                ASSERT_TRUE(clips.last());
            }
            if (c.merged) {
                auto group = std::make_shared<MediaData>();
                group->setHasSubMedia(true);
                for (const auto& member : clips) {
                    member->flushSuperMediaData(group);
                    group->subMediaArray().append(member);
                }
                clips = {group};
            }
            title(page, clips)->setName(QString("Title_%1").arg(t));
        }
        DiscSideRebuild(mine->media, mine->disc).flushDVDResourceBeforeEdit();
    }

    static qsizetype measured(const DVDLibrary& dvd, Measure measure)
    {
        qsizetype most = 0;
        switch (measure) {
            case Measure::Titles:
                return dvd.titles().size();
            case Measure::Buttons:
                for (const auto& menu : dvd.menus()) {
                    most = std::max(most, DVDFormatLimits::buttonCount(menu));
                }
                return most;
            case Measure::Chapters:
                for (const auto& title : dvd.titles()) {
                    const auto video = std::dynamic_pointer_cast<DVDTitleVideo>(title);
                    most = std::max(most, video ? video->chapters().size() : 0);
                }
                return most;
        }
        return most;
    }

    QString source;
    QString output;
    std::shared_ptr<RoadServices> mine;
};

TEST_F(DiscLimitsSheet, EachLimitIsToldAtTheSheetAndRefusedByProduction)
{
    const QList<int> tenByTen(10, 10);
    QList<int> ninetyNine = tenByTen;
    ninetyNine.last() = 9;
    const QList<LimitCase> cases = {
        {"99 titles from ten chapter pages", ninetyNine, false, false, Measure::Titles, 99, {}},
        {"100 titles from ten chapter pages", tenByTen, false, false, Measure::Titles, 100,
         "The disc would hold 100 titles, more than the 99 a DVD can hold"},
        {"36 buttons on a page", QList<int>(36, 1), false, false, Measure::Buttons, 36, {}},
        {"37 buttons on a page", QList<int>(37, 1), false, false, Measure::Buttons, 37,
         "Menu page \"Menu Page_0\" would have 37 buttons, more than the 36 a DVD menu can "
         "hold."},
        // A chapter page's clips and its previous button.
        {"36 buttons on a chapter page", {35}, false, false, Measure::Buttons, 36, {}},
        {"37 buttons on a chapter page",
         {36},
         false,
         false,
         Measure::Buttons,
         37,
         "The chapter page of \"Title_0\" on \"Menu Page_0\" would have 37 buttons"},
        {"99 chapters of a merged clip", {99}, true, false, Measure::Chapters, 99, {}},
        {"100 chapters of a merged clip",
         {100},
         true,
         false,
         Measure::Chapters,
         100,
         "Title \"Title_0\" on \"Menu Page_0\" would have 100 chapters, more than the 99 a DVD "
         "title can hold."},
        {"99 clips without menus", QList<int>(99, 1), false, true, Measure::Chapters, 99, {}},
        {"100 clips without menus", QList<int>(100, 1), false, true, Measure::Chapters, 100,
         "The disc's one title (without menus, every clip is a chapter of it) would have 100 "
         "chapters"},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(buildProject(c));
        const auto dvd = DiscModelBuilder(mine->disc).getDVDObj();
        ASSERT_TRUE(dvd);
        ASSERT_EQ(measured(*dvd, c.measure), c.count);

        BurnSettingWindow sheet{nullptr, nullptr, mine};
        giveRoom(sheet);
        sheet.awakeDVDBurnSettingWindow();
        sheet.setSelectedDir(output);
        sheet.setBurnType(BurnFolder);
        sheet.show();
        if (c.status.isEmpty()) {
            EXPECT_EQ(sheet.statusString(), ReadyToBurn);
            EXPECT_TRUE(sheet.startButton()->isEnabled());
            continue;
        }
        EXPECT_TRUE(sheet.statusString().contains(c.status)) << qPrintable(sheet.statusString());
        EXPECT_EQ(sheet.statusColor(), QColor(Qt::red));
        if (c.measure == Measure::Buttons) {
            testsupport::writeArtifact(sheet.grab().toImage(), "burn-sheet-too-many-buttons.png");
        }
        EXPECT_FALSE(sheet.startButton()->isEnabled());
        QTest::mouseClick(sheet.startButton(), Qt::LeftButton);
        EXPECT_EQ(sheet.dvdBurner(), nullptr) << "nothing started";
        // The disc output tells it before asking for a drive.
        sheet.setBurnType(BurnDisc);
        EXPECT_TRUE(sheet.statusString().contains(c.status)) << qPrintable(sheet.statusString());
        EXPECT_FALSE(sheet.startButton()->isEnabled());

        // Production, whoever runs it, refuses before anything is made.
        BurnDVDWorkflow flow;
        const QString media = output + "/disc";
        const ProductionResult made = flow.make(dvd, media);
        EXPECT_TRUE(made.isFailed());
        EXPECT_TRUE(made.reason().contains(c.status)) << qPrintable(made.reason());
        EXPECT_FALSE(QFileInfo::exists(media));
        EXPECT_TRUE(toolsRun().isEmpty());
        EXPECT_TRUE(workFolders().isEmpty());
    }
}

}  // namespace
