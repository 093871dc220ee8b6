// A production started from the window that runs short of what it needs
// once it runs: no new thread can be had, or the address space is nearly
// full. Either way it ends with its reason (or is made), the window's thread
// answers all through, and Cancel pressed meanwhile ends it within a second.
//
// Each run is this executable again, running one test of its own in a
// process of its own (the limits cannot be lifted once set).

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <optional>

#include "ChildTestRun.h"
#include "DiscProjectFixture.h"
#include "RecordingServices.h"
#include "common/SafeMessageOutput.h"
#include "shell/BurnDVDCtrl.h"

using namespace discproject;

namespace {

constexpr char caseVariable[] = "BRISANE_TEST_SHORT_OF";
constexpr char clipVariable[] = "BRISANE_TEST_SHORT_OF_CLIP";
constexpr double clipSeconds = 6.0;

// A phone's HDR clip: PQ, HEVC of 10 bits, small.
bool makePqClip(const QString& path)
{
    return testsupport::makePqClip(path, clipSeconds, 640, 360);
}

// The process's address space in use now, in bytes.
qint64 addressSpaceHeld()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return status.readAll().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

// Leaves the process `roomBytes` of address space above what it holds.
bool limitAddressSpace(qint64 roomBytes)
{
    const qint64 held = addressSpaceHeld();
    const rlimit bounds{static_cast<rlim_t>(held + roomBytes),
                        static_cast<rlim_t>(held + roomBytes)};
    return held > 0 && ::setrlimit(RLIMIT_AS, &bounds) == 0;
}

struct ShortOf {
    const char* name;
    // What runs short once the road runs: new threads, or the address space
    // (room in MiB above what is held then).
    bool threads;
    int roomMiB;
    // Once the title is being encoded (its threads started), or as soon as
    // the road has started.
    bool onceEncoding;
    // Cancel is pressed once the window has served this long (never when
    // < 0).
    int cancelAfterMs;
};

const ShortOf shortOfCases[] = {
    {"threads", true, 0, true, -1},
    {"threads-cancelled", true, 0, true, 100},
    {"room", false, 64, true, -1},
    {"room-at-once", false, 16, false, -1},
    {"room-cancelled", false, 64, true, 100},
};

// The main thread's longest wait between two ticks of a timer of its own
// while it runs.
class MainThreadAnswers {
public:
    MainThreadAnswers()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
        m_sinceTick.start();
        m_timer.start();
    }
    qint64 longestWaitMs() const { return std::max(m_longest, m_sinceTick.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

class ProductionShortOfRoom : public DiscProjectTest {
protected:
    // The disc of the one title `clip` (whole).
    std::shared_ptr<DVDLibrary> discOf(const QString& path)
    {
        auto media = std::make_shared<DataResource>();
        auto list = std::make_shared<DVDPageData>();
        media->addDvdPageToArray(list);
        const auto source = SectionDataResource::resourceWithPath(path);
        media->addSectionDataResourceToArray(source);
        const auto whole = clip(source, 0.0, clipSeconds);
        if (!whole) {
            return nullptr;
        }
        title(list, {whole});
        DiscSideRebuild(media, services->disc).flushDVDResourceBeforeEdit();
        services->disc->setUseNoMenu(true);
        return discModel();
    }

    void runShortOf(const ShortOf& c, const QString& clipPath);
};

void ProductionShortOfRoom::runShortOf(const ShortOf& c, const QString& clipPath)
{
    testsupport::InstalledServices installed;
    const auto disc = discOf(clipPath);
    ASSERT_TRUE(disc);
    const QString folder = folders.home() + "/Movies/Short";
    SafeMessageOutput::install();

    BurnDVDCtrl window;
    QPushButton* cancel = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        cancel = button->text() == "Cancel" ? button : cancel;
    }
    ASSERT_NE(cancel, nullptr);
    std::optional<ProductionResult> ended;
    QElapsedTimer sinceCancel;
    qint64 cancelToEndMs = -1;
    QObject::connect(&window, &BurnDVDCtrl::roadEnded, [&](const ProductionResult& result) {
        ended = result;
        if (sinceCancel.isValid()) {
            cancelToEndMs = sinceCancel.elapsed();
        }
    });
    window.burn(disc, folder);
    ASSERT_TRUE(window.isRunning());
    // Drawn large, the window's drawing takes many slices.
    window.resize(1600, 1000);
    // The room runs out before the window is first drawn.
    QElapsedTimer running;
    running.start();
    while (c.onceEncoding && window.progress() <= 0.0 && running.elapsed() < 30000) {
        QThread::msleep(2);
    }
    ASSERT_TRUE(!c.onceEncoding || window.progress() > 0.0) << "the encoding did not start";
    if (c.threads) {
        ASSERT_TRUE(testsupport::refuseNewThreads(256LL << 20));
    } else {
        ASSERT_TRUE(limitAddressSpace(qint64(c.roomMiB) << 20));
    }
    MainThreadAnswers answers;
    running.restart();
    while (!ended && running.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        if (c.cancelAfterMs >= 0 && !sinceCancel.isValid() &&
            running.elapsed() >= c.cancelAfterMs) {
            sinceCancel.start();
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    }
    ASSERT_TRUE(ended.has_value()) << "the production did not end";
    std::printf(
        "result: %s, %lld ms after the room ran out; the main thread waited %lld ms at "
        "most\n",
        qPrintable(ended->toString()), static_cast<long long>(running.elapsed()),
        static_cast<long long>(answers.longestWaitMs()));
    EXPECT_LT(answers.longestWaitMs(), 1000);
    if (sinceCancel.isValid()) {
        std::printf("ended %lld ms after Cancel\n", static_cast<long long>(cancelToEndMs));
        // Cancelled, unless it had failed for want of room by then.
        EXPECT_TRUE(ended->isCancelled() || ended->isFailed()) << qPrintable(ended->toString());
        EXPECT_LT(cancelToEndMs, 1000);
    }
    EXPECT_TRUE(ended->isSucceeded() || ended->isFailed() || ended->isCancelled());
    if (ended->isFailed()) {
        EXPECT_FALSE(ended->reason().isEmpty());
        ASSERT_EQ(installed.alerts->alerts.size(), 1);
        EXPECT_EQ(installed.alerts->alerts[0].content.message, "DVD Make Failed");
        EXPECT_TRUE(installed.alerts->alerts[0].content.informativeText.contains(ended->reason()));
    }
    if (!ended->isSucceeded()) {
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
}

TEST_F(ProductionShortOfRoom, AnHdrTitleEndsWithItsReasonAndCancels)
{
    const QString only = qEnvironmentVariable(caseVariable);
    if (!only.isEmpty()) {
        for (const ShortOf& c : shortOfCases) {
            if (only == QLatin1String(c.name)) {
                runShortOf(c, qEnvironmentVariable(clipVariable));
            }
        }
        return;
    }
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString path = dir.filePath("pq.mkv");
    ASSERT_TRUE(makePqClip(path));
    for (const ShortOf& c : shortOfCases) {
        SCOPED_TRACE(c.name);
        testsupport::rerunWithVariables(
            "ProductionShortOfRoom.AnHdrTitleEndsWithItsReasonAndCancels",
            {{caseVariable, c.name}, {clipVariable, path}}, 60);
    }
}

}  // namespace
