/*
 * Helpers the tests share for temporary folders, outside programs, media made and read with ffmpeg
 * and ffprobe, damaged data, and how much of a file sits in memory. runProgram is the one way a
 * child process is run. generateMedia adds quiet, overwriting options and reports failures into
 * the current Google Test. The clip makers feed it lavfi sources. numberedPictures draws each
 * frame's number as three grey levels, which frameNumbers reads back after ffmpeg shrinks the
 * decoded frames.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <vector>

namespace testsupport {

QTemporaryDir makeTempDir()
{
    // The environment variable, when set, replaces the system temporary folder as the root.
    QString root = qEnvironmentVariable("BRISANE_TEST_TMP");
    if (root.isEmpty()) {
        root = QDir::tempPath();
    }
    QDir().mkpath(root);
    // QTemporaryDir fills in the Xs and removes the folder when it is destroyed.
    return QTemporaryDir(root + QStringLiteral("/brisane-test-XXXXXX"));
}

int runProgram(const QString& program, const QStringList& arguments, QString* output, int timeoutMs)
{
    QProcess process;
    // Merged channels put stderr in `output` too, where ffmpeg writes its errors.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        if (output) {
            *output = QStringLiteral("could not start %1").arg(program);
        }
        return -1;
    }
    process.waitForFinished(timeoutMs);
    if (output) {
        *output = QString::fromLocal8Bit(process.readAll());
    }
    // A crash answers -1, the same as a program that never started.
    if (process.exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    return process.exitCode();
}

bool generateMedia(const QString& path, const QStringList& ffmpegArguments)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        ADD_FAILURE() << "ffmpeg is not installed (scripts/install-deps provides it)";
        return false;
    }
    // Only errors are printed, and -y overwrites an existing output. The output path goes last,
    // after every option.
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                     QStringLiteral("error"), QStringLiteral("-y")};
    args << ffmpegArguments << path;
    QString output;
    const int code = runProgram(ffmpeg, args, &output);
    if (code != 0) {
        ADD_FAILURE() << "ffmpeg failed for " << path.toStdString() << ": " << output.toStdString();
        return false;
    }
    return true;
}

bool joinParts(const QString& path, const QStringList& parts)
{
    QFile joined(path);
    // A target that cannot be opened still lets the loop run, so every part is removed.
    bool written = joined.open(QIODevice::WriteOnly);
    for (const QString& part : parts) {
        QFile in(part);
        // Once false, later parts are not read but are still deleted. Each part must be written
        // whole.
        written =
            written && in.open(QIODevice::ReadOnly) && joined.write(in.readAll()) == in.size();
        in.close();
        QFile::remove(part);
    }
    if (!written) {
        ADD_FAILURE() << "cannot join the parts into " << qPrintable(path);
    }
    return written;
}

bool makePqClip(const QString& path, double seconds, int width, int height)
{
    const QString length = QString::number(seconds);
    const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
    // zscale turns the BT.709 test card into PQ with BT.2020 primaries and a nominal peak of 203.
    // The -color flags tag the 10-bit HEVC so that readers see it as PQ.
    return generateMedia(path,
                         {"-f",
                          "lavfi",
                          "-i",
                          "testsrc2=size=" + size + ":rate=25:duration=" + length,
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=frequency=440:sample_rate=48000:duration=" + length,
                          "-vf",
                          "zscale=pin=709:tin=709:min=709:t=smpte2084:p=2020:m=2020_ncl:npl=203,"
                          "format=yuv420p10le",
                          "-c:v",
                          "libx265",
                          "-preset",
                          "ultrafast",
                          "-x265-params",
                          "log-level=error",
                          "-color_primaries",
                          "bt2020",
                          "-color_trc",
                          "smpte2084",
                          "-colorspace",
                          "bt2020nc",
                          "-c:a",
                          "aac",
                          "-shortest"});
}

bool makeTestClip(const QString& path, double seconds, int width, int height, bool audio)
{
    const QString duration = QString::number(seconds);
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3")
                         .arg(width)
                         .arg(height)
                         .arg(duration)};
    if (audio) {
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(duration);
    }
    // -shortest ends the file with the shorter input when a tone is added.
    args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-shortest");
    return generateMedia(path, args);
}

QString numberedPictures(double seconds)
{
    // The thousand numbers drawn once and shown again in turn: drawing is
    // the slow part of a long clip.
    const double drawn = std::min(seconds, 40.0);
    // Each 96 x 48 frame has three columns: ones on the left, tens in the middle, hundreds on the
    // right, each at luma 16 + 20 x digit. Frame 347 has the levels 156, 96 and 76.
    QString pictures = QString(
                           "color=black:size=96x48:rate=25:duration=%1,format=yuv420p,"
                           "geq=lum='16+20*if(lt(X,W/3),mod(N,10),if(lt(X,2*W/3),"
                           "mod(floor(N/10),10),floor(N/100)))':cb=128:cr=128")
                           .arg(drawn);
    if (seconds > drawn) {
        // Forty seconds at 25 fps is 1000 frames. loop repeats them without end and trim cuts to
        // length, so frame 1000 shows 0 again.
        pictures += QString(",loop=loop=-1:size=1000,trim=duration=%1").arg(seconds);
    }
    return pictures;
}

bool makeNumberedClip(const QString& path, double seconds, const QStringList& videoOptions)
{
    const QString length = QString::number(seconds);
    QStringList args{"-f", "lavfi",
                     "-i", numberedPictures(seconds),
                     "-f", "lavfi",
                     "-i", QString("sine=frequency=440:sample_rate=48000:duration=%1").arg(length)};
    // The caller's video options come before the fixed pixel format and audio codec.
    args << videoOptions << "-pix_fmt"
         << "yuv420p"
         << "-c:a"
         << "aac";
    return generateMedia(path, args);
}

QList<int> frameNumbers(const QString& stream, const QString& raw)
{
    constexpr int width = 48;
    constexpr int height = 16;
    // Area scaling to 48 x 16 averages each digit column. The exit code is not looked at, and a
    // missing `raw` answers an empty list.
    runProgram("ffmpeg", {"-v", "error", "-y", "-i", stream, "-an", "-vf",
                          QString("scale=%1:%2:flags=area").arg(width).arg(height), "-pix_fmt",
                          "yuv420p", "-f", "rawvideo", raw});
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    // A yuv420p frame is its luma plane plus two quarter-size chroma planes: 768 + 384 = 1152
    // bytes.
    const int frameBytes = width * height * 3 / 2;
    QList<int> numbers;
    for (qsizetype at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        int number = 0;
        int scale = 1;
        for (int third = 0; third < 3; ++third) {
            const auto luma = static_cast<unsigned char>(
                bytes[at + (height / 2) * width + width / 6 + third * width / 3]);
            const int digit = qRound((luma - 16) / 20.0);
            // The level must lie within 6 of its digit's level. 98 gives 4 (96, off by 2). 106
            // rounds to 5 (116, off by 10), so that frame is -1.
            if (digit < 0 || digit > 9 || std::abs(luma - (16 + 20 * digit)) > 6) {
                number = -1;
                break;
            }
            number += digit * scale;
            scale *= 10;
        }
        numbers << number;
    }
    return numbers;
}

QJsonObject probeMedia(const QString& path)
{
    QString out;
    const int code = runProgram(
        "ffprobe", {"-v", "error", "-show_format", "-show_streams", "-of", "json", path}, &out);
    EXPECT_EQ(code, 0) << out.toStdString();
    // A failed probe leaves text that is not JSON, which gives an empty object.
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

QStringList videoPackets(const QString& path, const QString& entries)
{
    QString out;
    // csv=p=0 drops the section name, so each line holds only the requested entries' values,
    // separated by commas.
    const int code = runProgram("ffprobe",
                                {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                 "packet=" + entries, "-of", "csv=p=0", path},
                                &out);
    EXPECT_EQ(code, 0) << out.toStdString();
    QStringList lines;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        lines << line.trimmed();
    }
    return lines;
}

QString writeArtifact(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("BRISANE_TEST_ARTIFACTS");
    // Pictures are kept only when the artifacts variable names a folder, and always as PNG
    // whatever `name` ends in.
    if (folder.isEmpty() || image.isNull() || !QDir().mkpath(folder)) {
        return {};
    }
    const QString path = QDir(folder).filePath(name);
    return image.save(path, "PNG") ? path : QString();
}

QByteArray mutateBytes(const QByteArray& good, QRandomGenerator& random, int maxEdits,
                       int maxRemoved)
{
    QByteArray mutated = good;
    // Makes 1 to maxEdits edits. bounded needs maxEdits and maxRemoved to be positive.
    const int edits = 1 + random.bounded(maxEdits);
    for (int e = 0; e < edits && !mutated.isEmpty(); ++e) {
        const int at = random.bounded(mutated.size());
        switch (random.bounded(3)) {
            case 0:
                mutated[at] = static_cast<char>(random.bounded(256));
                break;
            case 1:
                // Removes 1 to maxRemoved bytes. A run past the end is cut short by
                // QByteArray::remove.
                mutated.remove(at, 1 + random.bounded(maxRemoved));
                break;
            default:
                mutated.insert(at, static_cast<char>(random.bounded(256)));
                break;
        }
    }
    return mutated;
}

bool overwriteWithGarbage(const QString& path, qint64 size)
{
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    // The fixed seed gives the same garbage on every run.
    QRandomGenerator random(7);
    for (char& byte : bytes) {
        byte = static_cast<char>(random.bounded(256));
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

qint64 residentBytes(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    // An empty file answers 0 without mapping, since a zero-length mmap fails.
    if (fd < 0 || ::fstat(fd, &status) != 0 || status.st_size == 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return 0;
    }
    // Closing the descriptor after mmap leaves the mapping in place.
    void* map = ::mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) {
        return -1;
    }
    const long page = ::sysconf(_SC_PAGESIZE);
    // mincore fills one byte per page. A 10000-byte file with 4096-byte pages needs 3 bytes.
    std::vector<unsigned char> resident(size_t((status.st_size + page - 1) / page));
    qint64 bytes = -1;
    if (::mincore(map, size_t(status.st_size), resident.data()) == 0) {
        bytes = 0;
        for (const unsigned char r : resident) {
            // The low bit marks a page in memory. Whole pages are counted, so the answer can
            // exceed the file's size.
            bytes += (r & 1) ? page : 0;
        }
    }
    ::munmap(map, size_t(status.st_size));
    return bytes;
}

}  // namespace testsupport
