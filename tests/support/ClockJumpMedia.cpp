#include "ClockJumpMedia.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "TestSupport.h"

namespace testsupport {

namespace {

constexpr int kRate = 25;
constexpr int kSampleRate = 48000;
constexpr int kPacketBytes = 188;

// The sound of one part: a beep at each whole second.
QString beepsOf(int seconds)
{
    return QStringLiteral("aevalsrc=exprs=0.5*sin(2*PI*1000*t)*lt(mod(t\\,1)\\,0.1):s=%1:d=%2")
        .arg(kSampleRate)
        .arg(seconds);
}

// One part, its pictures starting `pictureStart` seconds on and its sound
// `soundStart`.
bool makePart(const QString& path, int seconds, double pictureStart, double soundStart,
              const QStringList& muxing)
{
    const QString beeps = beepsOf(seconds);
    // Moved on by filters of the output: ffmpeg starts an input's clock at 0.
    QStringList arguments{"-f",   "lavfi",
                          "-i",   numberedPictures(seconds),
                          "-f",   "lavfi",
                          "-i",   beeps,
                          "-vf",  QStringLiteral("setpts=PTS+%1/TB").arg(pictureStart),
                          "-af",  QStringLiteral("asetpts=PTS+%1/TB").arg(soundStart),
                          "-c:v", "mpeg2video",
                          "-q:v", "2",
                          "-c:a", "mp2",
                          "-b:a", "192k"};
    arguments << muxing << "-f"
              << "mpegts";
    return generateMedia(path, arguments);
}

// A 90 kHz time of a PES header (five bytes), and the same moved by `by`.
int64_t pesTime(const uint8_t* b)
{
    return (int64_t(b[0] >> 1) & 7) << 30 | int64_t(b[1]) << 22 | int64_t(b[2] >> 1) << 15 |
           int64_t(b[3]) << 7 | int64_t(b[4] >> 1);
}

void movePesTime(uint8_t* b, int64_t by)
{
    const int64_t t = (pesTime(b) + by) & ((int64_t(1) << 33) - 1);
    b[0] = static_cast<uint8_t>((b[0] & 0xf1) | ((t >> 29) & 0x0e));
    b[1] = static_cast<uint8_t>(t >> 22);
    b[2] = static_cast<uint8_t>(((t >> 14) & 0xfe) | (b[2] & 1));
    b[3] = static_cast<uint8_t>(t >> 7);
    b[4] = static_cast<uint8_t>(((t << 1) & 0xfe) | (b[4] & 1));
}

// The programme clock's 90 kHz base (six bytes) moved by `by`.
void moveClock(uint8_t* b, int64_t by)
{
    int64_t t = int64_t(b[0]) << 25 | int64_t(b[1]) << 17 | int64_t(b[2]) << 9 |
                int64_t(b[3]) << 1 | int64_t(b[4] >> 7);
    t = (t + by) & ((int64_t(1) << 33) - 1);
    b[0] = static_cast<uint8_t>(t >> 25);
    b[1] = static_cast<uint8_t>(t >> 17);
    b[2] = static_cast<uint8_t>(t >> 9);
    b[3] = static_cast<uint8_t>(t >> 1);
    b[4] = static_cast<uint8_t>(((t & 1) << 7) | (b[4] & 0x7f));
}

// Where the payload of a transport packet starts.
int payloadOf(const uint8_t* packet)
{
    return (packet[3] & 0x20) ? 5 + packet[4] : 4;
}

// The PES header that starts in `packet`, with its times, or null.
uint8_t* timedPesHeader(uint8_t* packet)
{
    const int at = payloadOf(packet);
    uint8_t* p = packet + at;
    const bool starts = (packet[1] & 0x40) && (packet[3] & 0x10) && at + 19 <= kPacketBytes;
    return starts && p[0] == 0 && p[1] == 0 && p[2] == 1 && (p[6] & 0xc0) == 0x80 && (p[7] & 0x80)
               ? p
               : nullptr;
}

// The first transport packet of the stream in `bytes` that starts a video
// key frame (a GOP header follows its PES header) `after` seconds or more
// from the first picture; -1 when there is none.
qsizetype keyFramePacket(QByteArray& bytes, double after)
{
    int64_t first = -1;
    auto* data = reinterpret_cast<uint8_t*>(bytes.data());
    for (qsizetype n = 0; (n + 1) * kPacketBytes <= bytes.size(); ++n) {
        uint8_t* packet = data + n * kPacketBytes;
        const uint8_t* pes = timedPesHeader(packet);
        if (!pes || (pes[3] & 0xf0) != 0xe0) {
            continue;
        }
        const int64_t pts = pesTime(pes + 9);
        first = first < 0 ? pts : first;
        const QByteArray payload(reinterpret_cast<const char*>(pes), kPacketBytes - (pes - packet));
        if (pts - first >= after * 90000 && payload.contains(QByteArray::fromHex("000001b8"))) {
            return n;
        }
    }
    return -1;
}

// The start of the stream's first `kind` packet ("v", "a"), in seconds.
double startOf(const QString& stream, const QString& kind)
{
    QString out;
    if (runProgram("ffprobe",
                   {"-v", "error", "-select_streams", kind + ":0", "-show_entries",
                    "stream=start_time", "-of", "csv=p=0", stream},
                   &out) != 0) {
        ADD_FAILURE() << "ffprobe cannot read " << qPrintable(stream);
    }
    // A video stream's line may end in a comma of an empty field.
    return out.trimmed().section(',', 0, 0).toDouble();
}

// Where each beep of the stream's sound starts, in seconds from its first
// sample: a sample loud after a tenth of a second of quiet.
QList<double> beepStarts(const QString& stream, const QString& raw)
{
    if (runProgram("ffmpeg", {"-v", "error", "-y", "-i", stream, "-vn", "-ac", "1", "-ar",
                              QString::number(kSampleRate), "-f", "s16le", raw}) != 0) {
        ADD_FAILURE() << "ffmpeg cannot decode the sound of " << qPrintable(stream);
        return {};
    }
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.constData());
    const qsizetype count = bytes.size() / 2;
    QList<double> starts;
    qsizetype lastLoud = -kSampleRate;
    for (qsizetype n = 0; n < count; ++n) {
        if (std::abs(samples[n]) > 8000) {
            if (n - lastLoud > kSampleRate / 10) {
                starts << static_cast<double>(n) / kSampleRate;
            }
            lastLoud = n;
        }
    }
    return starts;
}

}  // namespace

bool makeJumpingRecording(const QString& path, int partSeconds, double pictureJump,
                          double soundJump, const QStringList& muxing)
{
    const QString first = path + ".first.ts";
    const QString second = path + ".second.ts";
    if (!makePart(first, partSeconds, 0.0, 0.0, muxing) ||
        !makePart(second, partSeconds, partSeconds + pictureJump, partSeconds + soundJump,
                  muxing)) {
        return false;
    }
    return joinParts(path, {first, second});
}

bool makeRecordersCut(const QString& path, int seconds, double cutAfter, double jump)
{
    const QString made = path + QStringLiteral(".made.ts");
    const QStringList arguments{"-f",      "lavfi",
                                "-i",      numberedPictures(seconds),
                                "-f",      "lavfi",
                                "-i",      beepsOf(seconds),
                                "-vf",     "scale=720:576,setsar=64/45,setfield=tff",
                                "-c:v",    "mpeg2video",
                                "-b:v",    "5M",
                                "-g",      "12",
                                "-bf",     "2",
                                "-flags",  "+ilme+ildct",
                                "-top",    "1",
                                "-aspect", "16:9",
                                "-c:a",    "mp2",
                                "-b:a",    "256k",
                                "-ac",     "2",
                                "-f",      "mpegts"};
    if (!generateMedia(made, arguments)) {
        return false;
    }
    QFile in(made);
    QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    in.close();
    QFile::remove(made);
    const qsizetype cut = keyFramePacket(bytes, cutAfter);
    if (cut < 0) {
        ADD_FAILURE() << "no key frame after " << cutAfter << " s in " << qPrintable(made);
        return false;
    }
    const auto by = static_cast<int64_t>(jump * 90000);
    auto* data = reinterpret_cast<uint8_t*>(bytes.data());
    for (qsizetype n = cut; (n + 1) * kPacketBytes <= bytes.size(); ++n) {
        uint8_t* packet = data + n * kPacketBytes;
        if ((packet[3] & 0x20) && packet[4] >= 7 && (packet[5] & 0x10)) {
            moveClock(packet + 6, by);
        }
        if (uint8_t* pes = timedPesHeader(packet)) {
            movePesTime(pes + 9, by);
            if ((pes[7] >> 6) == 3) {
                movePesTime(pes + 14, by);
            }
        }
    }
    QFile out(path);
    const bool written = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    if (!written) {
        ADD_FAILURE() << "cannot write " << qPrintable(path);
    }
    return written;
}

StepCheck checkInStep(const QString& stream, int beepsAPart, const QString& scratch)
{
    StepCheck check;
    const QList<int> numbers = frameNumbers(stream, scratch + ".pictures");
    const QList<double> beeps = beepStarts(stream, scratch + ".sound");
    const double soundAfterPictures = startOf(stream, "a") - startOf(stream, "v");
    check.beeps = static_cast<int>(beeps.size());
    const int partFrames = beepsAPart * kRate;
    for (qsizetype j = 0; j < beeps.size(); ++j) {
        const double at = beeps[j] + soundAfterPictures;
        const auto frame = static_cast<qsizetype>(std::floor(at * kRate + 1e-6));
        const int shown = frame >= 0 && frame < numbers.size() ? numbers[frame] : -1;
        const int expected = static_cast<int>(j % beepsAPart) * kRate;
        // A frame early or late, over the join too (the first part's last).
        const int off = ((shown - expected) % partFrames + partFrames + 1) % partFrames;
        if (shown < 0 || off > 2) {
            check.faults << QStringLiteral("beep %1 at %2 s meets frame %3, not %4")
                                .arg(j)
                                .arg(at, 0, 'f', 2)
                                .arg(shown)
                                .arg(expected);
        }
    }
    return check;
}

}  // namespace testsupport
