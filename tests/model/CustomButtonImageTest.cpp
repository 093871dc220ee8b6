// User button pictures: names and roles by type, the picture re-read from its
// file, identity, a round trip through a saved project folder, and the check
// of the open and the burn sheet, made from each picture's header.

#include <QFile>

#include "DataResourceTestFixture.h"
#include "HeifGrid.h"
#include "PhonePictures.h"
#include "model/ButtonType.h"
#include "model/CustomButtonImageResource.h"
#include "model/DVDFileSource.h"
#include "model/DVDPage.h"
#include "model/DVDPageItem.h"
#include "model/ProjectSourceCheck.h"

using namespace mediatest;

namespace {

// Adds nothing to MediaSideTest; the tests use its picture(), path(), dir and services.
class CustomButtonTest : public MediaSideTest {};

TEST_F(CustomButtonTest, TypeGivesNameAndRole)
{
    // Each row pairs a type number with the expected name and with what ButtonType's play, prev
    // and next checks must report.
    struct Case {
        qint64 type;
        QString name;
        bool play;
        bool prev;
        bool next;
    };
    const auto button = CustomButtonImageResource::createCustomButtonResourceWithPath(
        picture("button.png", Qt::yellow));
    // A resource made from a path starts at type 0.
    EXPECT_EQ(button->type(), 0);
    // Type 1 is prev and type 2 is play. Type 3, and also 0 and 7, are expected to be named
    // "12-next" and classed as next.
    for (const Case& c :
         {Case{1, "12-pre", false, true, false}, Case{2, "12-play", true, false, false},
          Case{3, "12-next", false, false, true}, Case{0, "12-next", false, false, true},
          Case{7, "12-next", false, false, true}}) {
        SCOPED_TRACE(c.type);
        button->setType(c.type);
        EXPECT_EQ(button->name(), c.name);
        EXPECT_EQ(ButtonType::isPlay(*button), c.play);
        EXPECT_EQ(ButtonType::isPrev(*button), c.prev);
        EXPECT_EQ(ButtonType::isNext(*button), c.next);
        EXPECT_EQ(ButtonType::type(*button), c.type);  // its own type, not 11/12/13
    }
}

TEST_F(CustomButtonTest, PictureIsReadAfreshAndEqualityIsIdentity)
{
    const QString file = picture("button.png", Qt::red);
    const auto a = CustomButtonImageResource::createCustomButtonResourceWithPath(file);
    const auto b = CustomButtonImageResource::createCustomButtonResourceWithPath(file);
    EXPECT_EQ(a->image().pixelColor(1, 1), QColor(Qt::red));
    // The same file is rewritten blue at 30×20. The resource made before must show the new picture
    // and size, so image() reads the file again each time.
    picture("button.png", Qt::blue, QSize(30, 20));
    EXPECT_EQ(a->image().pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(a->image().size(), QSize(30, 20));
    // Equality is identity: two resources of the same file are unequal in both directions.
    EXPECT_TRUE(a->isEqualToResource(a.get()));
    EXPECT_FALSE(a->isEqualToResource(b.get()));
    EXPECT_FALSE(b->isEqualToResource(a.get()));
    QFile::remove(file);
    // With the file gone, image() comes back null rather than keeping an earlier decode.
    EXPECT_TRUE(a->image().isNull());
}

TEST_F(CustomButtonTest, SurvivesSaveAndReopen)
{
    const QString file = picture("mine.png", Qt::green);
    const auto button = CustomButtonImageResource::createCustomButtonResourceWithPath(file);
    button->setType(2);
    auto page = std::make_shared<DVDPage>();
    page->playButtonItem()->setButtonResource(button);
    services->disc->setPageArray({page});
    services->disc->setCustomButtonImageResourceArray({button});

    const QString project = path("Project");
    // The picture is copied into the project folder before archiving, so it can still be read once
    // the original is removed below.
    ASSERT_TRUE(button->fileSource()->saveSourceAtPath(project));
    const QByteArray data = archiveProject(services->media, services->disc);
    QFile::remove(file);  // only the project's copy is left

    const Project back = unarchiveProject(data);
    ASSERT_TRUE(back.disc);
    ASSERT_EQ(back.disc->customButtonImageResourceArray().size(), 1);
    const auto reopened = std::dynamic_pointer_cast<CustomButtonImageResource>(
        back.disc->customButtonImageResourceArray().first());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->type(), 2);
    EXPECT_EQ(reopened->name(), "12-play");
    // The reopened file source has no path until loadSourceAtPath points it at the project folder;
    // the picture then comes from the project's copy.
    EXPECT_TRUE(reopened->fileSource()->path().isEmpty());
    reopened->fileSource()->loadSourceAtPath(project);
    EXPECT_EQ(reopened->image().pixelColor(2, 2), QColor(Qt::green));
    // The page's play button holds the very same decoded resource.
    EXPECT_EQ(back.disc->pageArray().first()->playButtonItem()->buttonResource(), reopened);
}

// The open and the burn sheet check every button picture, a phone photo's
// too, from its header: a HEIC whose coded picture is damaged past its
// header passes (nothing is decoded), and a grid of 20480 × 20480 cropped to
// 64 × 64 is named with the reader's reason.
TEST_F(CustomButtonTest, ButtonPicturesAreCheckedFromTheirHeaders)
{
    const QString damaged = path("damaged.heic");
    ASSERT_TRUE(testsupport::writePhonePhoto(testsupport::cornerMarkedPicture(QSize(240, 180)),
                                             testsupport::PhoneFormat::Heic, damaged));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Offset just past the 4-byte "mdat" tag. When the tag is missing, indexOf gives −1 and media
    // is 3, which fails the check. Everything after the tag is then overwritten with zeros,
    // leaving the header intact.
    const qsizetype media = bytes.indexOf("mdat") + 4;
    ASSERT_GT(media, 4);
    bytes.replace(media, bytes.size() - media, QByteArray(bytes.size() - media, '\0'));
    ASSERT_TRUE(file.seek(0) && file.write(bytes) == bytes.size());
    file.close();

    testsupport::HeifGridShape cropped;
    // 80 tiles of 256 give a grid 20480 wide and high, over the 16384 limit in the expected
    // reason, even though the crop shown is only 64×64.
    cropped.columns = cropped.rows = 80;
    cropped.tileSize = QSize(256, 256);
    cropped.crop = QSize(64, 64);
    const QString bomb = path("crop-bomb.heic");
    QFile bombFile(bomb);
    ASSERT_TRUE(bombFile.open(QIODevice::WriteOnly));
    bombFile.write(testsupport::heifGrid(
        {testsupport::codedTile(testsupport::cornerMarkedPicture(QSize(256, 256)), dir.path())},
        cropped, [](int, int) { return 0; }));
    bombFile.close();

    services->disc->setCustomButtonImageResourceArray(
        {CustomButtonImageResource::createCustomButtonResourceWithPath(damaged),
         CustomButtonImageResource::createCustomButtonResourceWithPath(bomb)});
    // Only the grid is expected to fail. The damaged photo passes because its header is still
    // whole.
    const auto missing =
        ProjectSourceCheck::missingSources(ProjectRoots{services->media, services->disc});
    ASSERT_EQ(missing.size(), 1) << qPrintable(ProjectSourceCheck::describe(missing));
    EXPECT_EQ(missing.first().kind, "button picture");
    EXPECT_EQ(QFileInfo(missing.first().path).fileName(), "crop-bomb.heic");
    EXPECT_EQ(missing.first().reason, "the picture is too large (a side longer than 16384 pixels)");
}

}  // namespace
