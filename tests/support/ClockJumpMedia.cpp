/*
 * Builds MPEG transport-stream recordings whose clocks jump forward, and measures whether their
 * sound stays in step with their pictures. makeJumpingRecording encodes two parts with ffmpeg,
 * shifts the second with output filters and joins them. makeRecordersCut encodes one stream, finds
 * the first video packet carrying a GOP header past a given time, and rewrites every packet's
 * clock and PES times from there on in the bytes themselves. moveTimes does the same per-packet
 * rewrite on a file in place. checkInStep decodes the frame numbers and the sound, finds where
 * each beep starts, and compares that moment with the frame shown.
 */
#include "ClockJumpMedia.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "TestSupport.h"

namespace testsupport {

namespace {

// Frames a second: beep k of a part is expected on that part's frame k * kRate.
constexpr int kRate = 25;
constexpr int kSampleRate = 48000;
constexpr int kPacketBytes = 188;

// The sound of one part: a beep at each whole second.
QString beepsOf(int seconds)
{
    // A 1 kHz sine at half of full scale, gated by lt(mod(t,1),0.1) so it sounds only during the
    // first tenth of each second. The commas are escaped so the filter-graph parser keeps them
    // inside the expression.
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
    // Appended before "-f mpegts" so that they act on the output muxer.
    arguments << muxing << "-f"
              << "mpegts";
    return generateMedia(path, arguments);
}

// The start of the stream's first `kind` packet ("v", "a"), in seconds.
double startOf(const QString& stream, const QString& kind)
{
    QString out;
    // With csv=p=0, ffprobe prints only the value, without the section name.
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
    // Decoded to mono, signed 16-bit little-endian raw samples at kSampleRate, so sample n is
    // simply n / kSampleRate seconds from the first sample.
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
    // A trailing odd byte, if any, is dropped.
    const qsizetype count = bytes.size() / 2;
    QList<double> starts;
    // Starting a whole second before zero lets a loud sample at n = 0 count as a beep start: 0 -
    // (-48000) > 4800.
    qsizetype lastLoud = -kSampleRate;
    for (qsizetype n = 0; n < count; ++n) {
        // The beep's peaks are near 16384, so 8000 picks out the loud stretch of the sine and
        // ignores the quiet between beeps.
        if (std::abs(samples[n]) > 8000) {
            // Zero crossings inside a beep leave gaps far shorter than 4800 samples (0.1 s), so a
            // beep starts only once. Example: the previous beep's last loud sample is near 4800
            // and the next loud one is 48000; 43200 > 4800, so a start at 1.0 s is recorded.
            if (n - lastLoud > kSampleRate / 10) {
                starts << static_cast<double>(n) / kSampleRate;
            }
            lastLoud = n;
        }
    }
    return starts;
}

// The 90 kHz time of five bytes of a PES header, and its writing.
qint64 pesTimeAt(const uchar* b)
{
    // The 33-bit time is split 3 + 15 + 15 bits, with the low bit of bytes 0, 2 and 4 a marker
    // that is skipped: bits 32..30 come from byte 0, 29..15 from bytes 1 and 2, 14..0 from bytes 3
    // and 4.
    return (qint64(b[0] >> 1) & 7) << 30 | qint64(b[1]) << 22 | qint64(b[2] >> 1) << 15 |
           qint64(b[3]) << 7 | qint64(b[4] >> 1);
}

void setPesTimeAt(uchar* b, qint64 t)
{
    // Mask 0xf1 keeps byte 0's prefix nibble and marker bit; bytes 2 and 4 keep their marker bits
    // too.
    b[0] = static_cast<uchar>((b[0] & 0xf1) | ((t >> 29) & 0x0e));
    b[1] = static_cast<uchar>(t >> 22);
    b[2] = static_cast<uchar>(((t >> 14) & 0xfe) | (b[2] & 1));
    b[3] = static_cast<uchar>(t >> 7);
    b[4] = static_cast<uchar>(((t << 1) & 0xfe) | (b[4] & 1));
}

// The 90 kHz base of a programme clock reference, and its writing.
qint64 clockAt(const uchar* b)
{
    // The 33-bit base is the 32 bits of bytes 0 to 3 shifted left one, plus the top bit of byte 4.
    // The rest of byte 4 and the 27 MHz extension are left alone by setClockAt (mask 0x7f).
    return qint64(b[0]) << 25 | qint64(b[1]) << 17 | qint64(b[2]) << 9 | qint64(b[3]) << 1 |
           qint64(b[4] >> 7);
}

void setClockAt(uchar* b, qint64 t)
{
    b[0] = static_cast<uchar>(t >> 25);
    b[1] = static_cast<uchar>(t >> 17);
    b[2] = static_cast<uchar>(t >> 9);
    b[3] = static_cast<uchar>(t >> 1);
    b[4] = static_cast<uchar>(((t & 1) << 7) | (b[4] & 0x7f));
}

// Moves the times of one 188-byte transport packet.
void movePacketTimes(uchar* packet, const std::function<qint64(qint64)>& later)
{
    // The times wrap at 2^33 ticks. Example: t = 2^33 - 90000 moved by 180000 becomes 90000.
    constexpr qint64 kModulo = qint64(1) << 33;
    const auto moved = [&](qint64 t, qint64 by) { return (t + by) % kModulo; };
    // Adaptation field control: bit 2 means an adaptation field follows the 4-byte header, bit 1
    // means a payload follows it.
    const int control = (packet[3] >> 4) & 3;
    int payload = 4;
    if (control & 2) {
        // A length of at least 7 covers the flags byte and the 6-byte clock reference; flag 0x10
        // says a clock reference is present. The clock is moved by later() of its own value.
        if (packet[4] >= 7 && (packet[5] & 0x10)) {
            const qint64 clock = clockAt(packet + 6);
            setClockAt(packet + 6, moved(clock, later(clock)));
        }
        payload = 5 + packet[4];
    }
    uchar* pes = packet + payload;
    // Only a packet that starts a payload unit and has room for a 19-byte PES header with both
    // times is changed. That header must start with 00 00 01, have the MPEG-2 '10' marker in byte
    // 6 and carry a presentation time (bit 0x80 of byte 7).
    if (!(control & 1) || !(packet[1] & 0x40) || payload + 19 > 188 || pes[0] != 0 || pes[1] != 0 ||
        pes[2] != 1 || (pes[6] & 0xc0) != 0x80 || !(pes[7] & 0x80)) {
        return;
    }
    // PTS_DTS flags 3 mean both times. Both times are moved by one amount, taken from the decoding
    // time when present, so the gap between them is kept.
    const bool decoding = (pes[7] >> 6) == 3;
    const qint64 by = later(pesTimeAt(pes + (decoding ? 14 : 9)));
    setPesTimeAt(pes + 9, moved(pesTimeAt(pes + 9), by));
    if (decoding) {
        setPesTimeAt(pes + 14, moved(pesTimeAt(pes + 14), by));
    }
}

// The first transport packet of `bytes` that starts a video key frame (a
// GOP header follows its PES header) `after` seconds or more from the first
// picture; -1 when there is none.
qsizetype keyFramePacket(const QByteArray& bytes, double after)
{
    qint64 first = -1;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    // Only whole packets are looked at; a trailing fragment is ignored.
    for (qsizetype n = 0; (n + 1) * kPacketBytes <= bytes.size(); ++n) {
        const uchar* packet = data + n * kPacketBytes;
        const int payload = (packet[3] & 0x20) ? 5 + packet[4] : 4;
        const uchar* pes = packet + payload;
        // Stream ids 0xE0 to 0xEF are video, so `first` becomes the first video presentation time
        // seen.
        if (!(packet[1] & 0x40) || payload + 19 > kPacketBytes || pes[0] != 0 || pes[1] != 0 ||
            pes[2] != 1 || (pes[3] & 0xf0) != 0xe0 || !(pes[7] & 0x80)) {
            continue;
        }
        const qint64 pts = pesTimeAt(pes + 9);
        first = first < 0 ? pts : first;
        const QByteArray unit = bytes.mid(n * kPacketBytes + payload, kPacketBytes - payload);
        // 00 00 01 B8 is the MPEG-2 group-of-pictures start code, searched for in this packet's
        // payload only. Example: after = 2 needs pts - first >= 180000 ticks.
        if (pts - first >= after * 90000 && unit.contains(QByteArray::fromHex("000001b8"))) {
            return n;
        }
    }
    return -1;
}

}  // namespace

// The whole file is read and checked first. A packet not starting with the sync byte 0x47 returns
// false before anything is written. A tail shorter than 188 bytes is kept unchanged, and because
// the size stays the same, writing over the old bytes is enough.
bool moveTimes(const QString& path, const std::function<qint64(qint64 time)>& later)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    auto* data = reinterpret_cast<uchar*>(bytes.data());
    for (qsizetype at = 0; at + 188 <= bytes.size(); at += 188) {
        if (data[at] != 0x47) {
            return false;
        }
        movePacketTimes(data + at, later);
    }
    return file.seek(0) && file.write(bytes) == bytes.size();
}

// The file is emptied before the write because the result is shorter; otherwise the old last
// `count` bytes would remain past the new end.
bool loseBytes(const QString& path, qint64 at, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    bytes.remove(at, count);
    return file.resize(0) && file.seek(0) && file.write(bytes) == bytes.size();
}

// Example: partSeconds 10, pictureJump 5 and soundJump 0 give second-part pictures at 15 s, 5 s
// after the first part ends, and sound running on from 10 s. The two part files are left beside
// `path`.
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

// The encoded file is read whole and removed. When it cannot be opened, the byte array is empty,
// so no key frame is found and the test fails.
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
    // Seconds to 90 kHz ticks: 2.5 s becomes 225000. The lambda ignores the time, so every packet
    // from the cut on, sound and clock included, is moved by the same amount, and earlier packets
    // are left as they are.
    const auto by = static_cast<qint64>(jump * 90000);
    auto* data = reinterpret_cast<uchar*>(bytes.data());
    for (qsizetype n = cut; (n + 1) * kPacketBytes <= bytes.size(); ++n) {
        movePacketTimes(data + n * kPacketBytes, [by](qint64) { return by; });
    }
    QFile out(path);
    const bool written = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    if (!written) {
        ADD_FAILURE() << "cannot write " << qPrintable(path);
    }
    return written;
}

// Beep times count from the first sound sample; adding the sound's start minus the pictures' start
// puts them on the pictures' timeline. The 1e-6 keeps an exact boundary such as 1.0 s × 25 from
// flooring to frame 24.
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
        // shown is -1 when the beep falls outside the decoded pictures.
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
