// A transport stream is read whole for the jumps of its clock only the first
// time it is opened: what that reading found, a clock without jumps too, is
// recorded in the user's cache folder, and a later run takes it from there.
// A file that changed, or a record that does not hold, is read again; a
// save in place or a remount changes no file; a cache folder that cannot be
// written costs only that reading.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <tuple>

#include "ChildTestRun.h"
#include "ClockJumpMedia.h"
#include "FileRecords.h"
#include "ProbeCache.h"
#include "TestSupport.h"
#include "TransportClockJoin.h"
#include "UserFolders.h"
#include "lumenta/LMFunctions.h"
#include "lumenta/LMMediaSource.h"

namespace {

using lumenta::TransportClockJoin;

// The file a child run opens, and the file it tells what it measured in.
const char* const OpenVariable = "BRISANE_TEST_CLOCK_JOIN_OPEN";
const char* const ReportVariable = "BRISANE_TEST_CLOCK_JOIN_REPORT";

// What opening a file for the jumps of its clock measured.
struct Opening {
    qint64 bytesRead = 0;  // by the reading for jumps
    QByteArray joined;     // a digest of the file read through its join; "none" without one
    double seconds = 0;    // what importing it found it to last (in a child run)
};

// What the file at `path` lasts as Lumenta imports it; -1 when it is not.
double importedSeconds(const QString& path)
{
    const QList<LMMedia::Ptr> medias = LMMediaSource::mediaWithPath(path)->createMedias();
    return medias.size() == 1 ? lm_ff_time_to_double(medias[0]->duration()) : -1;
}

Opening openJoined(const QString& path)
{
    const qint64 before = lm_video_bytes_read();
    const std::shared_ptr<const TransportClockJoin> join = TransportClockJoin::of(path);
    Opening opening{lm_video_bytes_read() - before, "none"};
    QFile file(path);
    if (!join || !file.open(QIODevice::ReadOnly)) {
        return opening;
    }
    QCryptographicHash digest(QCryptographicHash::Sha1);
    QByteArray buffer(64 * 1024, '\0');
    int64_t got = 0;
    for (int64_t position = 0;
         (got = join->read(file.handle(), position, reinterpret_cast<uint8_t*>(buffer.data()),
                           static_cast<int>(buffer.size()))) > 0;
         position += got) {
        digest.addData(QByteArrayView(buffer).first(got));
    }
    opening.joined = digest.result().toHex();
    return opening;
}

// In a child run: opens the file OpenVariable names and tells what it
// measured; false in any other run.
bool openedAsChild()
{
    const QString path = qEnvironmentVariable(OpenVariable);
    if (path.isEmpty()) {
        return false;
    }
    const Opening opening = openJoined(path);
    QFile report(qEnvironmentVariable(ReportVariable));
    EXPECT_TRUE(report.open(QIODevice::WriteOnly));
    report.write(QByteArray::number(opening.bytesRead) + ' ' + opening.joined + ' ' +
                 QByteArray::number(importedSeconds(path)));
    return true;
}

// `path` opened in a process of its own (the current test run again), which
// keeps nothing of this one's; `scratch` is a folder for its report.
Opening openInAnotherProcess(const QString& path, const QString& scratch)
{
    const QString report = scratch + QStringLiteral("/opening");
    QFile::remove(report);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    testsupport::rerunWithVariables(
        QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name()),
        {{OpenVariable, path}, {ReportVariable, report}});
    QFile file(report);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "the other process told nothing";
    const QList<QByteArray> words = file.readAll().split(' ');
    return {words.value(0).toLongLong(), words.value(1), words.value(2).toDouble()};
}

// The record files under the cache folder `cache`.
QStringList recordsIn(const QString& cache)
{
    QStringList records;
    QDirIterator it(cache, {QStringLiteral("*.record")}, QDir::Files | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        records << it.next();
    }
    return records;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The record `good` with each of its steps (a packet and a shift) made anew
// by `step`.
QByteArray withSteps(const QByteArray& good,
                     const std::function<std::pair<qint64, qint64>(qint64, qint64)>& step)
{
    QList<QByteArray> lines = good.split('\n');
    // After the head: the format, the file's path and its identity.
    for (qsizetype i = 3; i < lines.size(); ++i) {
        QList<QByteArray> words = lines[i].split(' ');
        for (qsizetype j = words.value(0) == "stream" ? 2 : 1; j + 1 < words.size(); j += 2) {
            const auto [packet, shift] = step(words[j].toLongLong(), words[j + 1].toLongLong());
            words[j] = QByteArray::number(packet);
            words[j + 1] = QByteArray::number(shift);
        }
        lines[i] = words.join(' ');
    }
    return lines.join('\n');
}

// Sets the modification time of `path`, its access time kept.
bool setModified(const QString& path, const timespec& modified)
{
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

timespec modifiedOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    return status.st_mtim;
}

TEST(ClockJoinRecord, ALaterRunTakesWhatTheFirstReadingFoundWithoutReadingTheFile)
{
    if (openedAsChild()) {
        return;
    }
    // A damaged stretch (a mebibyte with no packet in it) followed by more
    // of the recording stops the reading there, and what it found is kept
    // as a reading to the file's end would be.
    struct Case {
        const char* name;
        double jump;
        bool damaged;
    };
    const Case cases[] = {{"a drop-out.ts", 2.0, false},
                          {"no jump.ts", 0.0, false},
                          {"a drop-out, then a damaged stretch.ts", 2.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::UserFolders folders;
        const QString path = folders.root() + QLatin1Char('/') + c.name;
        ASSERT_TRUE(testsupport::makeJumpingRecording(path, 5, c.jump, c.jump));
        // The bytes before the damage, all of them read the first time.
        const qint64 held = QFileInfo(path).size();
        if (c.damaged) {
            const QByteArray recording = contentOf(path);
            ASSERT_TRUE(write(path, recording + QByteArray(1 << 20, '\0') + recording));
        }

        const Opening first = openJoined(path);
        EXPECT_GE(first.bytesRead, held);
        EXPECT_EQ(first.joined != "none", c.jump > 0);
        const Opening later = openInAnotherProcess(path, folders.root());
        EXPECT_LT(later.bytesRead, held);
        EXPECT_EQ(later.joined, first.joined);
    }
}

TEST(ClockJoinRecord, AFileChangedSinceItsRecordIsReadAgain)
{
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> change;
    };
    const Case cases[] = {
        {"touched a nanosecond later",
         [](const QString& path) {
             timespec modified = modifiedOf(path);
             modified.tv_sec += modified.tv_nsec == 999999999 ? 1 : 0;
             modified.tv_nsec = (modified.tv_nsec + 1) % 1000000000;
             return setModified(path, modified);
         }},
        {"grown by a packet, its time kept",
         [](const QString& path) {
             const timespec modified = modifiedOf(path);
             QByteArray nullPacket(188, '\xff');
             nullPacket.replace(0, 4, QByteArray::fromHex("471fff10"));
             QFile file(path);
             return file.open(QIODevice::Append) && file.write(nullPacket) == 188 &&
                    (file.close(), setModified(path, modified));
         }},
    };
    testsupport::UserFolders folders;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folders.root() + QLatin1Char('/') + c.name + QStringLiteral(".ts");
        ASSERT_TRUE(testsupport::makeJumpingRecording(path, 5, 2.0, 2.0));
        const QString before = lumenta::ProbeCache::fileIdentity(path);
        ASSERT_GE(openJoined(path).bytesRead, QFileInfo(path).size());

        ASSERT_TRUE(c.change(path));
        ASSERT_NE(lumenta::ProbeCache::fileIdentity(path), before);
        const Opening again = openJoined(path);
        EXPECT_GE(again.bytesRead, QFileInfo(path).size());
        EXPECT_NE(again.joined, "none");
    }
}

// A save in place links each of the project's files under a new name and
// removes the old one, which moves the file's change time; a stick of exFAT
// mounted again gives each file a new inode. Neither changes what the file
// holds, and neither makes it read whole again: in this run, nor in the next.
TEST(ClockJoinRecord, ASaveInPlaceOrARemountDoesNotReadTheFileAgain)
{
    if (openedAsChild()) {
        return;
    }
    struct Change {
        const char* name;
        std::function<bool(const QString& path)> apply;
    };
    const Change changes[] = {
        {"a hard link made and removed",
         [](const QString& path) {
             const QByteArray link = QFile::encodeName(path + QStringLiteral(".link"));
             return ::link(QFile::encodeName(path).constData(), link.constData()) == 0 &&
                    ::unlink(link.constData()) == 0;
         }},
        {"a copy with its times put in its place (a new inode)",
         [](const QString& path) {
             const QString copy = path + QStringLiteral(".copy");
             return QFile::copy(path, copy) && setModified(copy, modifiedOf(path)) &&
                    ::rename(QFile::encodeName(copy).constData(),
                             QFile::encodeName(path).constData()) == 0;
         }},
    };
    const auto statusOf = [](const QString& path) {
        struct stat status {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        return std::tuple(status.st_ino, status.st_ctim.tv_sec, status.st_ctim.tv_nsec);
    };
    testsupport::UserFolders folders;
    for (const double jump : {2.0, 0.0}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(QStringLiteral("%1, jump %2").arg(change.name).arg(jump).toStdString());
            const QString path =
                folders.root() + QStringLiteral("/%1 %2.ts").arg(change.name).arg(jump);
            ASSERT_TRUE(testsupport::makeJumpingRecording(path, 5, jump, jump));
            const Opening first = openJoined(path);
            ASSERT_GE(first.bytesRead, QFileInfo(path).size());
            ASSERT_EQ(first.joined != "none", jump > 0);

            const auto before = statusOf(path);
            ASSERT_TRUE(change.apply(path));
            ASSERT_NE(statusOf(path), before);
            // The next run first: a reading in this one would record the
            // file anew.
            const Opening later = openInAnotherProcess(path, folders.root());
            EXPECT_EQ(later.bytesRead, 0);
            EXPECT_EQ(later.joined, first.joined);
            const Opening again = openJoined(path);
            EXPECT_EQ(again.bytesRead, 0);
            EXPECT_EQ(again.joined, first.joined);
        }
    }
}

TEST(ClockJoinRecord, ARecordThatDoesNotHoldIsIgnoredAndWrittenAnew)
{
    if (openedAsChild()) {
        return;
    }
    // Each damage done to the record of a file with a jump, whose content
    // was `good`; false when it cannot be done.
    struct Case {
        const char* name;
        std::function<bool(const QString& record, const QByteArray& good)> damage;
    };
    const auto written = [](std::function<QByteArray(const QByteArray&)> content) {
        return [content](const QString& record, const QByteArray& good) {
            return write(record, content(good));
        };
    };
    const QByteArray pastTheLimit =
        "stream 8191" + QByteArray(" 0 1").repeated(lumenta::FileRecords::maxBytes() / 4) + '\n';
    const Case cases[] = {
        {"cut short", written([](const QByteArray& good) { return good.left(good.size() / 2); })},
        {"emptied", written([](const QByteArray&) { return QByteArray(); })},
        {"of another version", written([](const QByteArray& good) {
             return QByteArray("clock-join 2") + good.mid(good.indexOf('\n'));
         })},
        {"with a PID out of range",
         written([](const QByteArray& good) { return good + "stream 8192 0 90000\n"; })},
        {"with a step before the file",
         written([](const QByteArray& good) { return good + "stream 8191 -1 90000\n"; })},
        {"with a step of no shift",
         written([](const QByteArray& good) { return good + "stream 8191 0 0\n"; })},
        {"with a step cut in half",
         written([](const QByteArray& good) { return good + "stream 8191 5\n"; })},
        {"with a number that is none",
         written([](const QByteArray& good) { return good + "stream 8191 5 9x\n"; })},
        {"past the size limit",
         written([&](const QByteArray& good) { return good + pastTheLimit; })},
        // Well formed, but not what the file shows.
        {"with its shifts grown tenfold", written([](const QByteArray& good) {
             return withSteps(
                 good, [](qint64 packet, qint64 shift) { return std::pair(packet, shift * 10); });
         })},
        {"with its shifts cut to a tenth", written([](const QByteArray& good) {
             return withSteps(
                 good, [](qint64 packet, qint64 shift) { return std::pair(packet, shift / 10); });
         })},
        {"with its steps a packet on", written([](const QByteArray& good) {
             return withSteps(
                 good, [](qint64 packet, qint64 shift) { return std::pair(packet + 1, shift); });
         })},
        {"with its steps at the file's start", written([](const QByteArray& good) {
             return withSteps(good,
                              [](qint64, qint64 shift) { return std::pair(qint64(0), shift); });
         })},
        {"a named pipe in its place",
         [](const QString& record, const QByteArray&) {
             return QFile::remove(record) &&
                    ::mkfifo(QFile::encodeName(record).constData(), 0600) == 0;
         }},
    };
    testsupport::UserFolders folders;
    const QString path = folders.root() + QStringLiteral("/a drop-out.ts");
    ASSERT_TRUE(testsupport::makeJumpingRecording(path, 5, 2.0, 2.0));
    const qint64 size = QFileInfo(path).size();
    const Opening first = openJoined(path);
    ASSERT_NE(first.joined, "none");
    const QStringList records = recordsIn(folders.root());
    ASSERT_EQ(records.size(), 1) << qPrintable(records.join(", "));
    const QByteArray good = contentOf(records[0]);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.damage(records[0], good));
        const Opening again = openInAnotherProcess(path, folders.root());
        EXPECT_GE(again.bytesRead, size);
        EXPECT_EQ(again.joined, first.joined);
        EXPECT_EQ(contentOf(records[0]), good);
    }
}

TEST(ClockJoinRecord, ACacheFolderThatCannotBeWrittenStillJoins)
{
    if (openedAsChild()) {
        return;
    }
    testsupport::UserFolders folders;
    const QString path = folders.root() + QStringLiteral("/a drop-out.ts");
    ASSERT_TRUE(testsupport::makeJumpingRecording(path, 5, 2.0, 2.0));
    // No folder can be made in a file.
    const QString cache = folders.root() + QStringLiteral("/cache in a file");
    ASSERT_TRUE(write(cache, "not a folder"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));

    const Opening first = openJoined(path);
    EXPECT_NE(first.joined, "none");
    const Opening later = openInAnotherProcess(path, folders.root());
    EXPECT_GE(later.bytesRead, QFileInfo(path).size());
    EXPECT_EQ(later.joined, first.joined);
}

TEST(ClockJoinRecord, TheLeastRecentlyUsedRecordsGoPastTheCapacity)
{
    testsupport::UserFolders folders;
    const lumenta::FileRecords records(QStringLiteral("records"), "test 1", 2);
    QStringList files;
    QStringList recordFiles;
    for (const char* name : {"a", "b", "c"}) {
        files << folders.root() + QLatin1Char('/') + name;
        ASSERT_TRUE(write(files.last(), name));
    }
    const auto identity = [](const QString& file) {
        return lumenta::ProbeCache::fileIdentity(file);
    };
    // a recorded three days ago, b two days ago.
    for (int i : {0, 1}) {
        ASSERT_TRUE(records.record(files[i], identity(files[i]), "body\n"));
        for (const QString& record : recordsIn(records.folder())) {
            if (!recordFiles.contains(record)) {
                recordFiles << record;
            }
        }
        ASSERT_EQ(recordFiles.size(), i + 1);
        ASSERT_TRUE(setModified(recordFiles[i], {time(nullptr) - 86400 * (3 - i), 0}));
    }
    // a used now: b is the least recently used.
    ASSERT_EQ(records.recalled(files[0], identity(files[0])), QByteArray("body\n"));
    ASSERT_TRUE(records.record(files[2], identity(files[2]), "body\n"));

    EXPECT_EQ(recordsIn(records.folder()).size(), 2);
    EXPECT_TRUE(records.recalled(files[0], identity(files[0])));
    EXPECT_FALSE(records.recalled(files[1], identity(files[1])));
    EXPECT_TRUE(records.recalled(files[2], identity(files[2])));

    // What writes cut short left: an old one goes, one of another copy
    // still writing stays.
    const QString folder = records.folder();
    ASSERT_TRUE(write(folder + QStringLiteral("/x.record.new-1"), "cut") &&
                setModified(folder + QStringLiteral("/x.record.new-1"), {time(nullptr) - 7200, 0}));
    ASSERT_TRUE(write(folder + QStringLiteral("/y.record.new-2"), "being written"));
    ASSERT_TRUE(records.record(files[1], identity(files[1]), "body\n"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/x.record.new-1")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/y.record.new-2")));
}

// The bytes of another recording written over a file's in place, its
// modification time set back after: the same device, inode, size and time.
// The record of the first recording (a cut of ten minutes, which moved back
// onto a clock without it, wraps round to a title of a day) is no longer
// what the file holds: the file is read again, in this run and the next.
TEST(ClockJoinRecord, AFileRewrittenInPlaceWithItsTimeSetBackIsReadAgain)
{
    if (openedAsChild()) {
        return;
    }
    testsupport::UserFolders folders;
    const QString path = folders.root() + QStringLiteral("/a recorder's cut.ts");
    const QString other = folders.root() + QStringLiteral("/no jump.ts");
    ASSERT_TRUE(testsupport::makeJumpingRecording(path, 5, 600.0, 600.0));
    ASSERT_TRUE(testsupport::makeJumpingRecording(other, 5, 0.0, 0.0));
    ASSERT_NE(openJoined(path).joined, "none");
    ASSERT_EQ(recordsIn(folders.root()).size(), 1);

    // To the file's size: cut at a packet, or grown by null packets.
    const qint64 size = QFileInfo(path).size();
    QByteArray bytes = contentOf(other).left(size);
    QByteArray nullPacket(188, '\xff');
    nullPacket.replace(0, 4, QByteArray::fromHex("471fff10"));
    while (bytes.size() < size) {
        bytes += nullPacket;
    }
    const timespec modified = modifiedOf(path);
    const QString identity = lumenta::ProbeCache::fileIdentity(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.write(bytes) == size);
    file.close();
    ASSERT_TRUE(setModified(path, modified));
    ASSERT_EQ(lumenta::ProbeCache::fileIdentity(path), identity);

    EXPECT_EQ(openJoined(path).joined, "none");
    EXPECT_NEAR(importedSeconds(path), 10.0, 0.1);
    const Opening later = openInAnotherProcess(path, folders.root());
    EXPECT_EQ(later.joined, "none");
    EXPECT_NEAR(later.seconds, 10.0, 0.1);
}

// A link where a record goes leads out of the cache folder (here to a file
// or a folder of the test's own; to a device, a run as root would replace
// the device): nothing is written through it, nor opened. A link in a
// record's name is replaced by the record; a records' folder that is a link
// holds no records, and the file is joined all the same.
TEST(ClockJoinRecord, NothingIsWrittenThroughALinkInTheCache)
{
    if (openedAsChild()) {
        return;
    }
    struct Case {
        const char* name;
        bool folder;  // the records' folder a link, not a record's name
    };
    const Case cases[] = {{"a record's name", false}, {"the records' folder", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::UserFolders folders;
        const QString path = folders.root() + QStringLiteral("/a drop-out.ts");
        ASSERT_TRUE(testsupport::makeJumpingRecording(path, 5, 2.0, 2.0));
        const qint64 size = QFileInfo(path).size();
        const QString own = folders.root() + QStringLiteral("/the test's own");
        QString record;
        if (c.folder) {
            const QString records =
                lumenta::FileRecords(QStringLiteral("clock-joins"), "", 1).folder();
            ASSERT_TRUE(QDir().mkpath(own) && QDir().mkpath(QFileInfo(records).path()));
            ASSERT_TRUE(QFile::link(own, records));
        } else {
            ASSERT_NE(openJoined(path).joined, "none");
            const QStringList written = recordsIn(folders.root());
            ASSERT_EQ(written.size(), 1);
            record = written[0];
            ASSERT_TRUE(write(own, "the test's own"));
            ASSERT_TRUE(QFile::remove(record) && QFile::link(own, record));
        }

        const Opening opened = openInAnotherProcess(path, folders.root());
        EXPECT_GE(opened.bytesRead, size);
        EXPECT_NE(opened.joined, "none");
        if (c.folder) {
            EXPECT_EQ(QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                          QDir::NoDotAndDotDot),
                      QStringList());
        } else {
            EXPECT_EQ(contentOf(own), "the test's own");
            EXPECT_FALSE(QFileInfo(record).isSymLink());
            EXPECT_LT(openInAnotherProcess(path, folders.root()).bytesRead, size);
        }
    }
}

}  // namespace
