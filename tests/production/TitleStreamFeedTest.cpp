// A title's feed into the named pipe dvdauthor reads: a feed that fails
// never leaves its reader waiting for a stream that will not come.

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

}  // namespace
