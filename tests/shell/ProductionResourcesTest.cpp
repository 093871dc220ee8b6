// What a production takes from the machine: the threads it runs and the
// address space it reserves while the first-disc project (four titles) is
// produced, the threads of one title encoded in pieces, and what it does when
// the address space runs out. Out of address
// space, a thread or a buffer cannot be had: the step must end with a reason
// (or succeed), never end the program.
//
// The limited runs are this executable again, running one test of its own
// that lowers its own address-space limit first (RLIMIT_AS, by the amount of
// room given in BRISANE_TEST_ADDRESS_ROOM_MIB above what it holds once set up).

#include <sys/resource.h>

#include <unistd.h>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <QDir>
#include <QSet>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <thread>

#include "DiscProjectFixture.h"
#include "ProductionThread.h"
#include "common/PooledThreads.h"
#include "common/SafeMessageOutput.h"
#include "platform/ThreadBudget.h"
#include "platform/WorkerThreads.h"
#include "production/MakeDVDVideo.h"

using namespace discproject;

namespace {

constexpr char roomVariable[] = "BRISANE_TEST_ADDRESS_ROOM_MIB";
constexpr char coresVariable[] = "BRISANE_TEST_CORES";
constexpr char hdrClipVariable[] = "BRISANE_TEST_HDR_CLIP";
constexpr char cancelVariable[] = "BRISANE_TEST_CANCEL_ONCE_MOVING";
constexpr int hdrSeconds = 2;

// In a run that believes the machine has more cores (see the test below
// that starts it), the program sees them.
void expectReportedCores()
{
    bool given = false;
    const int cores = qEnvironmentVariableIntValue(coresVariable, &given);
    if (given) {
        ASSERT_EQ(QThread::idealThreadCount(), cores) << "the core count was not taken over";
    }
}

// A field of /proc/self/status ("Threads", "VmSize", "VmPeak"), in its own
// unit (kB for the memory fields); -1 when absent.
qint64 statusField(const QByteArray& name)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':')) {
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// A phone's HDR clip of hdrSeconds at `path`: 1080p, PQ, HEVC of 10 bits.
bool makeHdrClip(const QString& path)
{
    return testsupport::makePqClip(path, hdrSeconds, 1920, 1080);
}

// The address space a process's own limit leaves room for, in MiB above what
// it holds now (RLIMIT_AS).
void limitAddressSpace(qint64 roomMiB)
{
    const rlim_t limit = static_cast<rlim_t>(statusField("VmSize") + roomMiB * 1024) * 1024;
    const rlimit bounds{limit, limit};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &bounds), 0);
}

// The process's threads (their ids, from /proc/self/task), but the calling
// one.
QSet<QString> threadIds()
{
    QStringList ids =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ids.removeOne(QString::number(gettid()));
    return QSet<QString>(ids.cbegin(), ids.cend());
}

// Samples what runs while the sampler lives, every few milliseconds, through
// `read` (on a thread of its own, not counted). What counts at a moment is
// what runs then and still runs a while after (`held` of the samples over
// that while and the one after it): one that has handed on its work and is
// on its way out (a piece's job thread letting go of its converter while
// the next piece starts its threads) is in passing, not one the program runs
// beside the others, and a loaded machine only stretches its way out.
template <typename Sample>
class SettledSampler {
public:
    static constexpr auto Settled = std::chrono::milliseconds(100);
    using Window = std::deque<std::pair<std::chrono::steady_clock::time_point, Sample>>;

    SettledSampler(std::function<Sample()> read,
                   std::function<qint64(const Window& window, const Sample& now)> held)
        : m_thread([this, read = std::move(read), held = std::move(held)] {
              Window recent;
              while (!m_stop.load()) {
                  const auto now = std::chrono::steady_clock::now();
                  const Sample sample = read();
                  while (!recent.empty() && now - recent.front().first >= Settled) {
                      m_peak.store(std::max(m_peak.load(), held(recent, sample)));
                      recent.pop_front();
                  }
                  recent.emplace_back(now, sample);
                  std::this_thread::sleep_for(std::chrono::milliseconds(3));
              }
          })
    {
    }
    ~SettledSampler() { stop(); }
    qint64 stop()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_peak.load();
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_peak{0};
    std::thread m_thread;
};

// The process's threads: those of the oldest sample still there now.
struct ThreadSampler : SettledSampler<QSet<QString>> {
    ThreadSampler()
        : SettledSampler(threadIds, [](const Window& window, const QSet<QString>& now) {
              return QSet<QString>(window.front().second).intersect(now).size();
          })
    {
    }
};

// How many of the program's own workers run (WorkerThreads), whatever else
// runs in the process: the least over the window, so that a level counts
// once it has held for a while.
struct WorkerSampler : SettledSampler<int> {
    WorkerSampler()
        : SettledSampler(WorkerThreads::running, [](const Window& window, int now) {
              int held = now;
              for (const auto& sample : window) {
                  held = std::min(held, sample.second);
              }
              return qint64(held);
          })
    {
    }
};

// Runs the test `test` of this suite again in a process of its own with
// `variables` added to the environment; the child must pass. Answers what
// it printed.
QString rerun(const char* test, const QList<std::pair<QString, QString>>& variables,
              int seconds = 180)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables) {
        environment.insert(name, value);
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ProductionResources.") + test});
    if (!child.waitForStarted()) {
        ADD_FAILURE() << "the test did not start again";
        return {};
    }
    if (!child.waitForFinished(seconds * 1000)) {
        child.kill();
        child.waitForFinished();
        ADD_FAILURE() << "the production did not end";
        return {};
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return output;
}

class ProductionResources : public DiscProjectTest {
protected:
    // Produces the disc folder of `disc` at `folder`.
    static ProductionResult produce(const std::shared_ptr<DVDLibrary>& disc, const QString& folder)
    {
        BurnDVDWorkflow flow;
        return runProduction(flow, [&] { return flow.make(disc, folder); });
    }
};

TEST_F(ProductionResources, FourTitlesRunFewThreadsInLittleAddressSpace)
{
    expectReportedCores();
    // As at the program's start, before any picture is drawn: the shared
    // pool's threads run from then on.
    ASSERT_TRUE(PooledThreads::startAll());
    QTemporaryDir dir = testsupport::makeTempDir();
    const FirstDiscProject p = buildFirstDisc(dir.path());
    ASSERT_TRUE(p.top);
    const auto disc = discModel();
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->titles().size(), 4);
    const QString folder = folders.home() + "/Movies/Bounded";

    const qint64 threadsBefore = statusField("Threads");
    const qint64 sizeBeforeKiB = statusField("VmSize");
    ThreadSampler sampler;
    const ProductionResult made = produce(disc, folder);
    const qint64 threads = sampler.stop();
    const qint64 peakKiB = statusField("VmPeak");
    ASSERT_TRUE(made.isSucceeded()) << qPrintable(made.toString());
    std::printf("threads %lld before, %lld at the peak; VmSize %lld MiB before, VmPeak %lld MiB\n",
                threadsBefore, threads, sizeBeforeKiB / 1024, peakKiB / 1024);
    // At most 40, on any number of cores.
    EXPECT_LE(threads, 40);
    EXPECT_GT(peakKiB, 0);
    EXPECT_LT(peakKiB, 2LL * 1024 * 1024);
}

// A long title cut into pieces fills every place of the bound with its
// encoders: each sizes its threads to its share, as side-by-side titles do.
// Counted are the program's own workers (WorkerThreads: its threads and its
// codecs' and scalers'), not whatever else runs in the test's process.
TEST_F(ProductionResources, TitleInPiecesRunsFewThreads)
{
    expectReportedCores();
    ASSERT_TRUE(PooledThreads::startAll());  // as at the program's start
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString path = dir.filePath("long.mp4");
    ASSERT_TRUE(testsupport::makeTestClip(path, 6.0, 320, 240));
    auto media = std::make_shared<DataResource>();
    auto list = std::make_shared<DVDPageData>();
    media->addDvdPageToArray(list);
    const auto source = SectionDataResource::resourceWithPath(path);
    media->addSectionDataResourceToArray(source);
    const auto whole = clip(source, 0.0, 6.0);
    ASSERT_TRUE(whole);
    title(list, {whole});
    DiscSideRebuild(media, services->disc).flushDVDResourceBeforeEdit();
    services->disc->setUseNoMenu(true);
    const auto disc = discModel();
    ASSERT_TRUE(disc);

    MakeDVDVideo step;
    step.setMaximumConcurrentTitles(4);
    step.setMinimumPieceLength(1.0);
    const int before = WorkerThreads::running();
    WorkerSampler sampler;
    const ProductionResult made =
        testsupport::renderOnProductionThread(step, disc, dir.filePath(""));
    // The production thread the step runs on is one of them.
    const int workers = int(sampler.stop()) - before + 1;
    ASSERT_TRUE(made.isSucceeded()) << qPrintable(made.toString());
    EXPECT_EQ(step.titlesInPieces(), 1);
    EXPECT_GE(step.mostConcurrentConversions(), 4);
    std::printf("threads %d of the program's work at the peak of four pieces and their sound\n",
                workers);
    // With the main thread and the shared pool's, at most 40.
    EXPECT_LE(workers + 1 + ThreadBudget::cores(), 40);
}

// The two runs above on a machine of many more cores than this one, as the
// program believes it in a process of its own: the bound stays 40, because
// the program sizes its threads by at most eight cores.
TEST_F(ProductionResources, ManyCoresRunNoMoreThreads)
{
    for (const int cores : {16, 32}) {
        for (const char* test :
             {"FourTitlesRunFewThreadsInLittleAddressSpace", "TitleInPiecesRunsFewThreads"}) {
            SCOPED_TRACE(testing::Message() << cores << " cores, " << test);
            const QString output =
                rerun(test, {{coresVariable, QString::number(cores)},
                             {QStringLiteral("LD_PRELOAD"), BRISANE_REPORTED_CORES_LIBRARY}});
            for (const QString& line : output.split('\n')) {
                if (line.startsWith("threads")) {
                    std::printf("%d cores: %s\n", cores, qPrintable(line));
                }
            }
        }
    }
}

// Run by the test below, in a process of its own: with the limit set, the
// production must end with a result; a failure names its reason and leaves
// no disc folder.
TEST_F(ProductionResources, LimitedAddressSpaceEndsWithAResult)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const FirstDiscProject p = buildFirstDisc(dir.path());
    ASSERT_TRUE(p.top);
    const auto disc = discModel();
    ASSERT_TRUE(disc);
    const QString folder = folders.home() + "/Movies/Limited";
    bool roomGiven = false;
    const qint64 roomMiB = qEnvironmentVariableIntValue(roomVariable, &roomGiven);
    // As at the program's start, before the limit.
    ASSERT_TRUE(PooledThreads::startAll());
    SafeMessageOutput::install();
    if (roomGiven) {
        limitAddressSpace(roomMiB);
    }
    const ProductionResult made = produce(disc, folder);
    std::printf("result: %s\n", qPrintable(made.toString()));
    if (!roomGiven) {
        EXPECT_TRUE(made.isSucceeded()) << qPrintable(made.toString());
    }
    EXPECT_TRUE(made.isSucceeded() || made.isFailed()) << qPrintable(made.toString());
    if (made.isFailed()) {
        EXPECT_FALSE(made.reason().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
}

TEST_F(ProductionResources, OutOfAddressSpaceFailsTheStepInsteadOfTheProgram)
{
    // From room for hardly a thread to room for the whole production. The
    // rooms from 36 to 72 MiB let some titles through, the slideshow's
    // drawing among them, while others fail. (Rooms that leave threads but
    // run out of memory in the middle of decoding are not tried: FFmpeg's
    // frame-threaded H.264 decoder can abort on closing after that.)
    const int roomsMiB[] = {20, 24, 32, 40, 48, 64, 72, 512, 1024};
    int failed = 0;
    int succeeded = 0;
    for (const int room : roomsMiB) {
        SCOPED_TRACE(room);
        const QString output =
            rerun("LimitedAddressSpaceEndsWithAResult", {{roomVariable, QString::number(room)}});
        failed += output.contains("result: failed") ? 1 : 0;
        succeeded += output.contains("result: succeeded") ? 1 : 0;
    }
    // The limits reach both ends: some runs fail, the roomiest succeeds.
    EXPECT_GT(failed, 0);
    EXPECT_GT(succeeded, 0);
}

// Run by the test below, in a process of its own: the HDR clip named in the
// environment made into a disc under the limit, and cancelled once the bar
// moves when asked. The production ends: made, cancelled, or failed with its
// reason and no disc folder left.
TEST_F(ProductionResources, LimitedAddressSpaceEndsAnHdrTitle)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    QString path = qEnvironmentVariable(hdrClipVariable);
    if (path.isEmpty()) {
        path = dir.filePath("pq.mkv");
        ASSERT_TRUE(makeHdrClip(path));
    }
    auto media = std::make_shared<DataResource>();
    auto list = std::make_shared<DVDPageData>();
    media->addDvdPageToArray(list);
    const auto source = SectionDataResource::resourceWithPath(path);
    media->addSectionDataResourceToArray(source);
    const auto whole = clip(source, 0.0, hdrSeconds);
    ASSERT_TRUE(whole);
    title(list, {whole});
    DiscSideRebuild(media, services->disc).flushDVDResourceBeforeEdit();
    services->disc->setUseNoMenu(true);
    const auto disc = discModel();
    ASSERT_TRUE(disc);
    const QString folder = folders.home() + "/Movies/Hdr";
    ASSERT_TRUE(PooledThreads::startAll());  // as at the program's start
    SafeMessageOutput::install();
    bool roomGiven = false;
    const qint64 roomMiB = qEnvironmentVariableIntValue(roomVariable, &roomGiven);
    if (roomGiven) {
        limitAddressSpace(roomMiB);
    }
    const bool cancel = qEnvironmentVariableIsSet(cancelVariable);
    BurnDVDWorkflow flow;
    const ProductionResult made = runProduction(
        flow, [&] { return flow.make(disc, folder); }, nullptr,
        [&] {
            if (cancel && flow.progress() > 0.0) {
                flow.cancel();
            }
        });
    std::printf("result: %s\n", qPrintable(made.toString()));
    if (!roomGiven) {
        EXPECT_TRUE(made.isSucceeded() || (cancel && made.isCancelled()))
            << qPrintable(made.toString());
    }
    if (!made.isSucceeded()) {
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
    if (made.isFailed()) {
        EXPECT_FALSE(made.reason().isEmpty());
    }
}

// A phone's 1080p HDR clip made into a disc with the address space bounded
// (from 96 to 192 MiB of room the writer's threads could still be had but
// not the HDR conversion's, measured on an 8-core machine; 48 leaves no
// thread for the writer, 1024 all it needs) ends every time,
// made or failed with its reason; cancelled once its bar moves, it ends
// cancelled. A production that waited for good is killed and fails.
TEST_F(ProductionResources, HdrTitleOutOfAddressSpaceEndsAndCancels)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString path = dir.filePath("pq.mkv");
    ASSERT_TRUE(makeHdrClip(path));
    const struct {
        int roomMiB;
        bool cancel;
    } runs[] = {{48, false},   {96, false}, {144, false}, {192, false},
                {1024, false}, {96, true},  {144, true}};
    int succeeded = 0;
    for (const auto& run : runs) {
        SCOPED_TRACE(testing::Message()
                     << run.roomMiB << " MiB" << (run.cancel ? ", cancelled" : ""));
        QList<std::pair<QString, QString>> variables{{hdrClipVariable, path},
                                                     {roomVariable, QString::number(run.roomMiB)}};
        if (run.cancel) {
            variables.append({cancelVariable, QStringLiteral("1")});
        }
        const QString output = rerun("LimitedAddressSpaceEndsAnHdrTitle", variables, 90);
        const QString result = output.section(QStringLiteral("result: "), 1).section('\n', 0, 0);
        std::printf("%d MiB%s: %s\n", run.roomMiB, run.cancel ? ", cancelled" : "",
                    qPrintable(result));
        if (run.cancel) {
            EXPECT_EQ(result, QStringLiteral("cancelled"));
        }
        succeeded += result.startsWith(QLatin1String("succeeded")) ? 1 : 0;
    }
    EXPECT_GT(succeeded, 0);
}

}  // namespace
