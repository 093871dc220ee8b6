// The burn settings sheet without production: the reset at each opening,
// the statuses of every output kind with a scripted burner and with the real
// burner's drive events, the name and free-space alerts, the size texts and
// the output paths.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "../model/DVDResourceTestFixture.h"
#include "RecordingServices.h"
#include "TestSupport.h"
#include "UserFolders.h"
#include "common/FileManagerExtention.h"
#include "corvane/DVDBurn.h"
#include "corvane/DVDBurnNotification.h"
#include "model/DVDPageData.h"
#include "model/DVDTitleData.h"
#include "model/DataResource.h"
#include "model/MediaData.h"
#include "shell/BurnDVDCtrl.h"
#include "shell/BurnSettingWindow.h"
#include "shell/core/BurnSettingRules.h"
#include "shell/core/IBurnerState.h"

namespace {

using namespace BurnSettingRules;

// Drives the burn settings sheet through its public calls with a scripted drive state, a fixed
// size estimate and a stubbed free-space answer, and checks what it shows and allows. SetUp wires
// these into one BurnSettingWindow before each test. Each test then fills the shared disc resource
// with pages and calls awakeDVDBurnSettingWindow, the only call that rebuilds the drive list; the
// status is recomputed on later kind changes and drive events. Alerts go to the recording alert
// service, so texts are read instead of shown. The BurnSettingRules free functions are tested on
// their own at the end.
struct ScriptedBurner : IBurnerState {
    QStringList names;
    // -1 means no drive chosen; hasDevice derives from it, and setDevice stores the drive index,
    // not the pop-up entry index, which EachDriveEntryChoosesItsOwnDrive relies on.
    int chosen = -1;
    bool present = false;
    bool blank = false;
    qint64 writable = 0;

    QStringList deviceNames() const override { return names; }
    void setDevice(int index) override { chosen = index; }
    bool hasDevice() const override { return chosen >= 0; }
    bool mediaIsPresent() const override { return present; }
    bool mediaIsBlank() const override { return blank; }
    bool mediaIsOverwritable() const override { return false; }
    qint64 mediaWritableSpace() const override { return writable; }
    // Free space in 2048-byte sectors, truncated: Estimate gives 1'000'000'000 / 2048 = 488281.
    quint32 mediaSpaceFree() const override { return quint32(writable / 2048); }
    quint32 mediaSpaceUsed() const override { return 0; }
    quint32 mediaSpaceOverwritable() const override { return 0; }
};

// Overrides dateResource so the pages a test puts into `media` are the ones the sheet reads; the
// base services supply the rest.
struct SheetServices : disctest::DiscServices {
    std::shared_ptr<DataResource> media = std::make_shared<DataResource>();
    std::shared_ptr<DataResource> dateResource() const override { return media; }
};

// One gigabyte, returned by the sheet's estimate function; the disc cases set the writable space
// to exactly this and to one byte less.
constexpr qint64 Estimate = 1'000'000'000;

class BurnSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every later path (default folder, chosen folders) lives under these folders, so nothing
        // runs without them.
        ASSERT_TRUE(folders.isValid());
        // A fresh disc resource per test, so no page or title carries over.
        services->disc = std::make_shared<DVDResource>();
        sheet.setBurnerState(burner);
        // A fixed estimate keeps the space checks independent of the media on the page.
        sheet.setEstimateFunction([] { return Estimate; });
        // The lambda reads the member at each call, so a test that lowers `freeSpace` after SetUp
        // changes what the sheet sees.
        sheet.setFreeSpaceFunction([this](const QString&) { return std::optional(freeSpace); });
    }

    // A page with one title holding a clip (the clip need not play).
    void addPlayableTitle()
    {
        auto page = std::make_shared<DVDPageData>();
        auto title = std::make_shared<DVDTitleData>();
        title->mediaDataArray().append(std::make_shared<MediaData>());
        page->titleDataArray().append(title);
        // Replaces the whole page array with this single page.
        services->media->setDvdPageArray({page});
    }

    testsupport::UserFolders folders;
    testsupport::InstalledServices installed;
    std::shared_ptr<SheetServices> services = std::make_shared<SheetServices>();
    std::shared_ptr<ScriptedBurner> burner = std::make_shared<ScriptedBurner>();
    // Ten times the estimate, well above the 2.5-times need, so the free-space alert stays quiet
    // unless a test lowers it.
    qint64 freeSpace = Estimate * 10;
    // Declared last, so it is built after the folders, the installed services and the objects it
    // is given, and destroyed before them.
    BurnSettingWindow sheet{nullptr, nullptr, services};
};

TEST_F(BurnSheet, ReopeningResetsNameFolderAndKind)
{
    addPlayableTitle();
    sheet.awakeDVDBurnSettingWindow();
    // Read after the first opening, which is where the default folder is set.
    const QString defaultFolder = sheet.selectedDir();
    EXPECT_TRUE(QFileInfo(defaultFolder).isDir());
    EXPECT_EQ(sheet.dvdNameField()->text(), "DVD Name");
    EXPECT_EQ(sheet.burnType(), BurnDisc);

    sheet.dvdNameField()->setText("Holiday");
    // The chooser returns the root without a panel; the ISO kind is chosen first so the folder
    // applies to a file output.
    sheet.setFolderChooser([this](QWidget*) { return folders.root(); });
    sheet.setBurnType(BurnIso);
    sheet.chooseFolderAction();
    EXPECT_EQ(sheet.selectedDir(), folders.root());
    // True here because the folder exists, the page has a title with a clip and ISO output needs
    // no drive.
    EXPECT_TRUE(sheet.canBurn());

    // The second opening must undo the name, the folder and the kind set above.
    sheet.awakeDVDBurnSettingWindow();
    EXPECT_EQ(sheet.dvdNameField()->text(), "DVD Name");
    EXPECT_EQ(sheet.selectedDir(), defaultFolder);
    EXPECT_EQ(sheet.burnType(), BurnDisc);
    // Disc kind shows the drive options and hides the folder chooser; checked against the sheet,
    // not the screen.
    EXPECT_TRUE(sheet.dvdOptionView()->isVisibleTo(&sheet));
    EXPECT_FALSE(sheet.chooseFolderView()->isVisibleTo(&sheet));
}

TEST_F(BurnSheet, DiscStatusesFollowTheBurnerInOrder)
{
    sheet.awakeDVDBurnSettingWindow();
    // With no page the media check comes first, whatever the burner says.
    EXPECT_EQ(sheet.statusString(), NoMedia);  // no page at all
    addPlayableTitle();
    struct Case {
        QStringList names;
        bool present, blank;
        qint64 writable;
        QString status;
    };
    // Each row fixes the cause the row before it reported, so the order of checks is: drive, disc
    // present, disc blank, space. Writable space equal to the estimate is enough; one byte less is
    // not.
    const QList<Case> cases = {
        {{}, true, true, Estimate, NoDevice},
        {{"Writer"}, false, false, 0, NoDisc},
        {{"Writer"}, true, false, Estimate, NotBlank},
        {{"Writer"}, true, true, Estimate - 1, NoSpace},
        {{"Writer"}, true, true, Estimate, ReadyToBurn},
    };
    for (const Case& c : cases) {
        *burner = ScriptedBurner{};
        burner->names = c.names;
        burner->present = c.present;
        burner->blank = c.blank;
        burner->writable = c.writable;
        sheet.awakeDVDBurnSettingWindow();
        EXPECT_EQ(sheet.statusString(), c.status) << qPrintable(c.names.join(','));
        // Only the ready status allows a burn, the start button follows canBurn, and the status
        // colour is blue for ready and red otherwise.
        EXPECT_EQ(sheet.canBurn(), c.status == ReadyToBurn);
        EXPECT_EQ(sheet.startButton()->isEnabled(), sheet.canBurn());
        EXPECT_EQ(sheet.statusColor(),
                  c.status == ReadyToBurn ? QColor(Qt::blue) : QColor(Qt::red));
    }
}

TEST_F(BurnSheet, EmptyPageIsStoppedAtTheSheet)
{
    // A page with no titles counts as no media for every output kind.
    services->media->setDvdPageArray({std::make_shared<DVDPageData>()});
    sheet.awakeDVDBurnSettingWindow();
    for (int kind : {BurnDisc, BurnFolder, BurnPackage, BurnIso}) {
        sheet.setBurnType(kind);
        EXPECT_EQ(sheet.statusString(), NoMedia) << kind;
        EXPECT_FALSE(sheet.canBurn());
    }
    // Starting from this state returns no value, so nothing is produced.
    EXPECT_FALSE(sheet.startBurnAction().has_value());
}

TEST_F(BurnSheet, DiscEventsRetestButTheDriveListWaitsForReopening)
{
    addPlayableTitle();
    burner->names = {"Writer"};
    sheet.awakeDVDBurnSettingWindow();
    // One drive but `present` is still false.
    EXPECT_EQ(sheet.statusString(), NoDisc);

    burner->present = burner->blank = true;
    burner->writable = Estimate * 2;
    // A status event re-reads the burner's disc fields and recomputes the status without
    // reopening.
    sheet.deviceStatusDidChanged();
    EXPECT_EQ(sheet.statusString(), ReadyToBurn);

    burner->names << "Second Writer";
    // A device-list event leaves the pop-up as it was; only the opening below rebuilds it.
    sheet.devicesDidChanged();
    EXPECT_EQ(sheet.devicePopButton()->count(), 1);
    sheet.awakeDVDBurnSettingWindow();
    EXPECT_EQ(sheet.devicePopButton()->count(), 2);

    // With a file output chosen the events change nothing.
    sheet.setBurnType(BurnFolder);
    // With a folder output the disc fields no longer feed the status, so a disc event must leave
    // it as is.
    const QString status = sheet.statusString();
    burner->present = false;
    sheet.deviceStatusDidChanged();
    EXPECT_EQ(sheet.statusString(), status);
}

TEST_F(BurnSheet, RealDriveEventsRetestTheChosenPseudoDrive)
{
    // The main window's burner and drive watch, on pseudo-drives.
    DVDBurn dvdBurn;
    // The real drive watch reports to the sheet as its delegate, so drive changes reach the sheet
    // without calls from the test.
    DVDBurnNotification watch;
    sheet.setDVDBurn(&dvdBurn);
    watch.setDelegate(&sheet);
    // A 1000-byte estimate, small enough for the pseudo-drive to count as having room.
    sheet.setEstimateFunction([] { return qint64(1000); });
    addPlayableTitle();
    // Created before the opening so it is in the list it builds; the test expects it as the last
    // entry.
    const DRDevicePtr drive = DRDevice::pseudoDevice(folders.root() + "/disc.bin");
    ASSERT_TRUE(drive);
    sheet.awakeDVDBurnSettingWindow();
    const int count = sheet.devicePopButton()->count();
    ASSERT_GE(count, 1);
    EXPECT_EQ(sheet.devicePopButton()->itemText(count - 1), drive->displayName());
    sheet.devicePopButton()->setCurrentIndex(count - 1);
    // The action reads the pop-up's current index and chooses that drive for the real burner.
    sheet.deviceChangedAction();
    EXPECT_EQ(sheet.statusString(), ReadyToBurn);

    // The drive goes: its disc with it. Another one comes: the list waits.
    DRDevice::forgetPseudoDevice(drive);
    // Forgetting the drive alone moves the status to NoDisc, so the watch's event reached the
    // sheet.
    EXPECT_EQ(sheet.statusString(), NoDisc);
    EXPECT_FALSE(sheet.canBurn());
    const DRDevicePtr other = DRDevice::pseudoDevice(folders.root() + "/other.bin");
    ASSERT_TRUE(other);
    // A new drive does not grow the pop-up until the sheet is opened again.
    EXPECT_EQ(sheet.devicePopButton()->count(), count);
    sheet.awakeDVDBurnSettingWindow();
    EXPECT_EQ(sheet.devicePopButton()->itemText(sheet.devicePopButton()->count() - 1),
              other->displayName());
    DRDevice::forgetPseudoDevice(other);
}

TEST_F(BurnSheet, FileOutputNeedsAnExistingFolder)
{
    addPlayableTitle();
    sheet.awakeDVDBurnSettingWindow();
    // A path that does not exist, taken as the output folder.
    sheet.setSelectedDir(folders.root() + "/missing");
    sheet.setBurnType(BurnFolder);
    EXPECT_EQ(sheet.statusString(), NoDirectory);
    EXPECT_FALSE(sheet.canBurn());
    // An empty answer from the chooser counts as a cancelled panel and must keep the current
    // folder.
    sheet.setFolderChooser([](QWidget*) { return QString(); });  // cancelled panel
    sheet.chooseFolderAction();
    EXPECT_EQ(sheet.selectedDir(), folders.root() + "/missing");
}

// The disc name is counted in bytes of UTF-8, as the image's label holds it,
// and the alert says so in the same unit: an "é" takes 2, an emoji 4.
TEST_F(BurnSheet, NamesOverThirtyOneBytesAreRefusedInTheUnitTheyAreCounted)
{
    addPlayableTitle();
    sheet.awakeDVDBurnSettingWindow();
    sheet.setSelectedDir(folders.root());
    sheet.setBurnType(BurnFolder);
    // Built from its UTF-8 bytes so its byte count is known without relying on source encoding.
    const QString clapper = QString::fromUtf8("\xF0\x9F\x8E\xAC");  // 4 bytes
    const struct {
        const char* what;
        QString name;
        qsizetype bytes;
        bool refused;
    } cases[] = {
        {"31 ASCII", QString(31, 'a'), 31, false},
        {"32 ASCII", QString(32, 'a'), 32, true},
        {"15 e-acute", QString(15, QChar(0xE9)), 30, false},
        {"16 e-acute", QString(16, QChar(0xE9)), 32, true},
        {"7 emoji", clapper.repeated(7), 28, false},
        {"8 emoji", clapper.repeated(8), 32, true},
        {"16 euro signs", QString(16, QChar(0x20AC)), 48, true},
    };
    // The alert's message text, fixed whatever the name.
    EXPECT_EQ(nameTooLongText(), "DVD Name is too long, the max length is 31 bytes .");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Guards the table: each row's byte count must match what UTF-8 encoding gives, or the
        // refusal checks would test the wrong length.
        ASSERT_EQ(c.name.toUtf8().size(), c.bytes);
        EXPECT_EQ(isNameTooLong(c.name), c.refused);
        // A name let through meets the free-space alert next, answered "Stop Burn".
        installed.alerts->alerts.clear();
        installed.alerts->defaultAnswer = AlertService::AlternateReturn;
        freeSpace = Estimate;
        sheet.dvdNameField()->setText(c.name);
        EXPECT_FALSE(sheet.startBurnAction().has_value());
        ASSERT_EQ(installed.alerts->alerts.size(), 1);
        const AlertContent& alert = installed.alerts->alerts[0].content;
        // An accepted name reaches the free-space check, so the name check comes before it.
        if (!c.refused) {
            EXPECT_EQ(alert.message, "Free disk space is not enough.");
            continue;
        }
        // A refused name shows only the name alert, with the name and its UTF-8 byte count in the
        // informative text and a single OK button.
        EXPECT_EQ(alert.message, "DVD Name is too long, the max length is 31 bytes .");
        EXPECT_EQ(alert.informativeText,
                  QString("'%1' is too long: it takes %2 bytes (an accented letter takes 2, an "
                          "emoji 4).")
                      .arg(c.name)
                      .arg(c.bytes));
        EXPECT_EQ(alert.defaultButton, "OK");
        EXPECT_TRUE(alert.alternateButton.isEmpty());
    }
    // An empty name falls back to "My Disc".
    EXPECT_EQ(discName(""), "My Disc");
}

TEST_F(BurnSheet, FreeSpaceOfTwoAndAHalfTimesTheEstimateAlerts)
{
    addPlayableTitle();
    sheet.awakeDVDBurnSettingWindow();
    sheet.setSelectedDir(folders.root());
    sheet.setBurnType(BurnFolder);
    sheet.dvdNameField()->setText(QString(31, 'a'));
    // Exactly the need: 1'000'000'000 * 5 / 2 = 2'500'000'000, so free space equal to the need
    // still alerts; the sheet wants strictly more.
    freeSpace = Estimate * 5 / 2;
    // The recording service answers the alert's alternate button, which is "Stop Burn".
    installed.alerts->defaultAnswer = AlertService::AlternateReturn;  // "Stop Burn"
    EXPECT_FALSE(sheet.startBurnAction().has_value());
    ASSERT_EQ(installed.alerts->alerts.size(), 1);
    const AlertContent& alert = installed.alerts->alerts[0].content;
    EXPECT_EQ(alert.message, "Free disk space is not enough.");
    EXPECT_EQ(alert.informativeText,
              "2.5 GB space is available on the disk.\n"
              "To continue, need 2.5 GB free hard space .");
    EXPECT_EQ(alert.defaultButton, "Continue Burn");
    EXPECT_EQ(alert.alternateButton, "Stop Burn");
    // Stopping at the alert leaves no burner running and keeps the sheet.
    EXPECT_EQ(sheet.dvdBurner(), nullptr);  // nothing started, sheet kept

    EXPECT_EQ(neededSpace(Estimate), freeSpace);
    // 1 * 5 / 2 is 2 in integer division, not 2.5.
    EXPECT_EQ(neededSpace(1), 2);  // truncated toward zero
}

TEST_F(BurnSheet, FreeSpaceIsMeasuredWhereTheRoadWrites)
{
    // A folder chosen under a file output stays in the sheet, hidden, when
    // the disc is chosen again; the disc road writes its image into the
    // video folder, so that is the folder measured.
    addPlayableTitle();
    burner->names = {"Writer"};
    burner->present = burner->blank = true;
    burner->writable = Estimate;
    const QString chosen = folders.root() + "/chosen";
    ASSERT_TRUE(QDir().mkpath(chosen));
    QStringList measured;
    // Records every path the sheet asks about; only the chosen folder reports no free space, so an
    // alert means it was measured.
    sheet.setFreeSpaceFunction([&](const QString& path) {
        measured.append(path);
        return std::optional(path == chosen ? qint64(0) : Estimate * 10);
    });
    struct Case {
        int kind;
        QString measured;
        bool alerts;
    };
    const QList<Case> cases = {
        {BurnDisc, FileManagerExtention::defaultOutputVideoPath(), false},
        {BurnIso, chosen, true},
        {BurnFolder, chosen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        sheet.awakeDVDBurnSettingWindow();
        // The folder is chosen under a file kind and stays in the sheet when the case's kind is
        // set next.
        sheet.setBurnType(BurnIso);
        sheet.setFolderChooser([&](QWidget*) { return chosen; });
        sheet.chooseFolderAction();
        sheet.setBurnType(c.kind);
        ASSERT_TRUE(sheet.canBurn());
        // Cleared after the setup calls, so only the measurements made by the start are kept.
        measured.clear();
        installed.alerts->alerts.clear();
        installed.alerts->defaultAnswer = AlertService::AlternateReturn;  // "Stop Burn"
        // The recording service answers "Stop Burn", so the start ends at the alert if one
        // appears.
        sheet.startBurnAction();
        ASSERT_FALSE(measured.isEmpty());
        EXPECT_EQ(measured.first(), c.measured);
        // For the file kinds the compared string is "-", which no measured path equals, so only
        // the disc case checks that the chosen folder goes unmeasured.
        EXPECT_FALSE(measured.contains(c.kind == BurnDisc ? chosen : QString("-")));
        EXPECT_EQ(installed.alerts->messages().contains("Free disk space is not enough."),
                  c.alerts);
    }
}

TEST_F(BurnSheet, WrittenFoldersAreOnePerFileSystem)
{
    const QString tempRoot = folders.tmp();
    // For the disc kind the third argument is measured and the second is not; the temporary root
    // adds nothing while on the same file system.
    EXPECT_EQ(writtenFolders(BurnDisc, "/out", folders.home(), tempRoot),
              QStringList{folders.home()});  // one file system
    // For a file kind the second argument is measured instead of the third.
    EXPECT_EQ(writtenFolders(BurnIso, folders.root(), folders.home(), tempRoot),
              QStringList{folders.root()});
    // /proc is another file system: both are measured.
    EXPECT_EQ(writtenFolders(BurnFolder, "/proc", folders.home(), tempRoot),
              (QStringList{"/proc", tempRoot}));
    // An empty fourth argument adds no entry.
    EXPECT_EQ(writtenFolders(BurnDisc, folders.root(), "/proc", ""), QStringList{"/proc"});
}

TEST_F(BurnSheet, EachDriveEntryChoosesItsOwnDrive)
{
    // Drives without a name have no entry; the entries after them still
    // choose their own drives.
    addPlayableTitle();
    // Two unnamed drives, at indexes 0 and 2.
    burner->names = {"", "Writer B", "", "Writer D"};
    sheet.awakeDVDBurnSettingWindow();
    QComboBox* popUp = sheet.devicePopButton();
    ASSERT_EQ(popUp->count(), 2);
    EXPECT_EQ(popUp->itemText(0), "Writer B");
    // Opening chooses the first entry, which is drive 1, not drive 0.
    EXPECT_EQ(burner->chosen, 1);
    struct Case {
        int entry;
        int drive;
    };
    // Entry 1 maps to drive 3 and entry 0 back to drive 1, so the pop-up index is translated to
    // the drive index.
    for (const Case c : {Case{1, 3}, Case{0, 1}}) {
        popUp->setCurrentIndex(c.entry);
        sheet.deviceChangedAction();
        EXPECT_EQ(burner->chosen, c.drive);
        EXPECT_EQ(popUp->currentText(), burner->names.at(burner->chosen));
    }
    // With two entries index 2 is out of range; the last choice, drive 1, stays.
    sheet.selectDVDDeviceWithIndex(2);  // no such entry: nothing changes
    EXPECT_EQ(burner->chosen, 1);
}

TEST_F(BurnSheet, PicturesOfTheSheetAndTheProductionWindow)
{
    addPlayableTitle();
    burner->names = {"Writer"};
    burner->present = burner->blank = true;
    burner->writable = Estimate;
    sheet.awakeDVDBurnSettingWindow();
    // Sized to its content so the grab shows the whole sheet for this kind.
    sheet.adjustSize();
    const QImage disc = sheet.grab().toImage();
    EXPECT_FALSE(disc.isNull());
    testsupport::writeArtifact(disc, "burn-sheet-disc.png");
    sheet.setBurnType(BurnIso);
    sheet.adjustSize();
    const QImage iso = sheet.grab().toImage();
    testsupport::writeArtifact(iso, "burn-sheet-iso.png");

    BurnDVDCtrl window;
    window.updateBurnWindowWithProgress(0.42);
    window.updateBurnWindowWithProgress(0.3);  // never goes back
    window.updateBurnWindowWithProgress(1.5);  // never shows 100 %
    // 0.42, then 0.3, then 1.5: the lower value is ignored and the excess is capped below 100,
    // leaving "99 %".
    EXPECT_EQ(window.progressText(), "99 %");
    window.adjustSize();
    testsupport::writeArtifact(window.grab().toImage(), "production-window.png");
}

TEST(BurnSettingRules, SizeTexts)
{
    // The expected texts fit whole megabytes of 1'000'000 bytes, truncated, shown as gigabytes
    // only above 1000: 999'999'999 is 999 MB, 1'000'999'999 is 1000 MB, 1'001'000'000 is 1001 MB =
    // 1.0 GB, and 2'087'354'105 is 2087 MB = 2.1 GB.
    EXPECT_EQ(spaceDisplayStringWithSize(999'999'999), "999.0 MB");
    EXPECT_EQ(spaceDisplayStringWithSize(1'000'999'999), "1000.0 MB");
    EXPECT_EQ(spaceDisplayStringWithSize(1'001'000'000), "1.0 GB");
    EXPECT_EQ(spaceDisplayStringWithSize(2'087'354'105), "2.1 GB");
    EXPECT_EQ(spaceDisplayStringWithSize(0), "0.0 MB");
}

TEST(BurnSettingRules, OutputPathsStayInTheFolderAndAreFresh)
{
    testsupport::UserFolders folders;
    const QDir dir(folders.root());
    // Names with a parent step, a slash, a leading dot, or only dots.
    for (const QString& name : {QStringLiteral("../x"), QStringLiteral("a/b"),
                                QStringLiteral(".hidden"), QStringLiteral("..")}) {
        for (int kind : {BurnFolder, BurnPackage, BurnIso}) {
            const QFileInfo path(uniqueOutputPath(dir.path(), name, kind));
            // Whatever the name, the output lands directly in the chosen folder and is not a
            // hidden entry.
            EXPECT_EQ(path.absolutePath(), dir.absolutePath()) << qPrintable(name);
            EXPECT_FALSE(path.fileName().startsWith('.')) << qPrintable(name);
        }
    }
    // A NUL character in the name becomes an underscore.
    EXPECT_EQ(fileNameComponent(QString("a") + QChar(u'\0') + "b"), "a_b");

    // The folder kind has no extension, the package kind adds ".dvdmedia", the ISO kind ".iso";
    // each taken name moves the next one to the next "_N" suffix.
    const QStringList expected[] = {{"My Disc", "My Disc_1", "My Disc_2"},
                                    {"My Disc.dvdmedia", "My Disc_1.dvdmedia"},
                                    {"My Disc.iso", "My Disc_1.iso"}};
    const int kinds[] = {BurnFolder, BurnPackage, BurnIso};
    for (int k = 0; k < 3; ++k) {
        for (const QString& want : expected[k]) {
            const QString path = uniqueOutputPath(dir.path(), "My Disc", kinds[k]);
            EXPECT_EQ(QFileInfo(path).fileName(), want);
            // A directory at the path is enough for the name to count as taken, even for the ISO
            // kind.
            ASSERT_TRUE(dir.mkpath(path));  // taken from now on
        }
    }
}

}  // namespace
