// A title's feed into the named pipe dvdauthor reads: a feed that fails
// never leaves its reader waiting for a stream that will not come, and a
// feed whose reader never came ends once finished.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "TestSupport.h"
#include "media/ConverterPartsWritten.h"
#include "production/TitleStreamFeed.h"

namespace {

// Reads the pipe at `path` to its end on a thread of its own, as dvdauthor
// does: it waits for the pipe's other end to be opened.
class PipeReader {
public:
    explicit PipeReader(const QString& path) : m_path(QFile::encodeName(path))
    {
        m_thread = std::thread([this] {
            const int fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
            char buffer[4096];
            while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
            }
            if (fd >= 0) {
                ::close(fd);
            }
            m_ended = true;
        });
    }
    ~PipeReader()
    {
        if (!m_ended) {
            // Let a reader still waiting go, whatever the feed did.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
            }
        }
        m_thread.join();
    }

    // Whether it reached the end within `seconds`.
    bool endsWithin(double seconds) const
    {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!m_ended && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_ended;
    }

private:
    QByteArray m_path;
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
};

// Pieces that cannot be read, and pieces whose encoding ended without them:
// the reader waiting on the pipe reaches its end, and the feed fails saying
// why.
TEST(TitleStreamFeed, AFeedThatFailsLetsItsReaderGo)
{
    struct Case {
        const char* name;
        bool stillEncoding;  // the pieces tell their ends as they come
        const char* reason;
    };
    const Case cases[] = {
        {"pieces that cannot be read", false, "cannot be read"},
        {"pieces whose encoding ended without them", true, "was not written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir = testsupport::makeTempDir();
        const QString pipe = dir.filePath("title0.dvd");
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        MakeDVDVideo::TitleStream stream{pipe, {}};
        stream.pieces.video = {dir.filePath(".title0-piece0.dvdpart"),
                               dir.filePath(".title0-piece1.dvdpart")};
        stream.pieces.audio = dir.filePath(".title0-audio.dvdpart");
        if (c.stillEncoding) {
            stream.pieces.written = std::make_shared<ConverterPartsWritten>(
                stream.pieces.video + QStringList{stream.pieces.audio});
        }
        PipeReader reader(pipe);
        TitleStreamFeed feed({stream});
        if (c.stillEncoding) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(reader.endsWithin(0.1)) << "the feed did not wait for the pieces";
            stream.pieces.written->endRemaining();
        }
        EXPECT_TRUE(reader.endsWithin(10.0)) << "the reader waits for ever";
        const ProductionResult fed = feed.finish();
        EXPECT_TRUE(fed.isFailed()) << qPrintable(fed.toString());
        EXPECT_TRUE(fed.reason().contains(c.reason)) << qPrintable(fed.reason());
    }
}

// dvdauthor stopped before it opened the title (cancelled, or it failed on
// a menu): the feed is waiting to open the pipe with pieces it can read.
// finish() lets it open the pipe, the cancelled join closes it and fails, and
// the feed then opens the pipe once more to let a reader still waiting go:
// that open must find the pipe's other end still there, however the threads
// meet. Repeated, since the order they meet in is the fault's.
TEST(TitleStreamFeed, AFeedWhoseReaderNeverCameEndsOnceFinished)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString video = dir.filePath("video.mpg");
    const QString audio = dir.filePath("audio.mpg");
    ASSERT_TRUE(
        testsupport::generateMedia(video, {"-f", "lavfi", "-i", "testsrc=size=352x288:rate=25",
                                           "-t", "1", "-c:v", "mpeg2video", "-f", "dvd"}));
    ASSERT_TRUE(testsupport::generateMedia(
        audio, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "1", "-c:a",
                "ac3", "-f", "dvd"}));
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const QString pipe = dir.filePath(QString("title%1.dvd").arg(round));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // The feed gives its pieces' room back and removes them: copies.
        MakeDVDVideo::TitleStream stream{pipe, {}};
        stream.pieces.video = {dir.filePath(QString(".title%1-piece0.dvdpart").arg(round))};
        stream.pieces.audio = dir.filePath(QString(".title%1-audio.dvdpart").arg(round));
        ASSERT_TRUE(QFile::copy(video, stream.pieces.video.first()));
        ASSERT_TRUE(QFile::copy(audio, stream.pieces.audio));
        std::atomic<bool> finished{false};
        std::thread finishing([&] {
            TitleStreamFeed feed({stream});
            std::this_thread::sleep_for(std::chrono::milliseconds(round % 4 * 5));
            feed.finish();
            finished = true;
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!finished && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!finished) {
            // Let the stuck feed go, so that the test can end and say so.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
            ADD_FAILURE() << "the feed waits for ever for a reader that will not come";
            finishing.join();
            ::close(fd);
            return;
        }
        finishing.join();
    }
}

}  // namespace
