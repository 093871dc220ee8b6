/*
 * Generates interlaced test clips with ffmpeg from a lavfi graph that paints each field picture
 * with its own number, and reads those numbers back. Each generator builds field pictures with
 * fieldPictures at the field rate, weaves pairs of them into frames with the interlace filter and
 * hands the graph and codec options to generateMedia. Reading goes the other way: greyFrames
 * decodes a stream to raw grey pictures, bandSteps averages the three digit bands of one, and
 * fieldNumber or frameNumber turns the averages into a number.
 */
#include "InterlacedMedia.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QStringList>
#include <cmath>
#include <cstring>

#include "TestSupport.h"

namespace testsupport {

namespace {

// The field pictures at `fieldRate`, each with its number (counted from
// `first`): the digit bands, then the text.
QString fieldPictures(int width, int height, const QString& fieldRate, double seconds,
                      int first = 0)
{
    // The frame counter N plus `first`, so the fields of a later part carry numbers that continue
    // an earlier part's.
    const QString n = QString("(N+%1)").arg(first);
    const QStringList rate = fieldRate.split('/');
    // The time of field `first` in seconds, for the time shown as text: `first` over the field
    // rate, so field 100 at "50" is at 2 s; a rate without "/" is taken over 1.
    const double at = first / (rate.value(0).toDouble() / rate.value(1, "1").toDouble());
    // Rows in the top two thirds get luma 16 + 28 × digit, the left third of the width N mod 8,
    // the middle floor(N/8) mod 8, the right floor(N/64); everything else is luma 16 with neutral
    // chroma.
    return QStringLiteral(
               "color=black:size=%1x%2:rate=%3:duration=%4,format=yuv420p,"
               "geq=lum='if(lt(Y,H*2/3),16+28*if(lt(X,W/3),mod(%5,8),"
               "if(lt(X,W*2/3),mod(floor(%5/8),8),floor(%5/64))),16)':cb=128:cr=128,"
               "drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:"
               "text='field %{eif\\:n+%6\\:d}  %{pts\\:hms\\:%7}':x=16:y=h*3/4:fontsize=h/12:"
               "fontcolor=white")
        .arg(width)
        .arg(height)
        .arg(fieldRate)
        .arg(seconds)
        .arg(n)
        .arg(first)
        .arg(at);
}

double greyAt(const QImage& image, int x, int y)
{
    if (image.format() == QImage::Format_Grayscale8) {
        return image.constScanLine(y)[x];
    }
    return qGray(image.pixel(x, y));
}

}  // namespace

bool makeCamcorderStream(const QString& path, double seconds, double keySeconds)
{
    const QString d = QString::number(seconds);
    // The key-frame interval in frames: interlace weaves the 50 field pictures into 25 frames a
    // second, so keySeconds 1.5 gives 37.5, rounded to 38.
    const QString key = QString::number(qRound(keySeconds * 25));
    // -sc_threshold 0 stops extra key frames at scene cuts, so with -g and -keyint_min equal the
    // key frames fall exactly `key` frames apart.
    return generateMedia(path,
                         {"-f",
                          "lavfi",
                          "-i",
                          fieldPictures(480, 360, "50", seconds) + ",interlace=scan=tff,setsar=4/3",
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=frequency=440:sample_rate=48000:duration=" + d,
                          "-c:v",
                          "libx264",
                          "-crf",
                          "16",
                          "-threads",
                          "2",
                          "-flags",
                          "+ildct+ilme",
                          "-top",
                          "1",
                          "-bf",
                          "2",
                          "-g",
                          key,
                          "-keyint_min",
                          key,
                          "-sc_threshold",
                          "0",
                          "-c:a",
                          "ac3",
                          "-ac",
                          "6",
                          "-b:a",
                          "384k",
                          "-f",
                          "mpegts"});
}

bool makeMiniDvClip(const QString& path, double seconds)
{
    const QString d = QString::number(seconds);
    // 60000/1001 field pictures a second are woven into 30000/1001 frames, labelled bottom field
    // first.
    return generateMedia(
        path, {"-f", "lavfi", "-i",
               fieldPictures(720, 480, "60000/1001", seconds) +
                   ",interlace=scan=bff,setfield=bff,setsar=10/11",
               "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + d, "-c:v",
               "dvvideo", "-pix_fmt", "yuv411p", "-c:a", "pcm_s16le", "-ac", "2", "-f", "avi"});
}

bool makePalDvClip(const QString& path, double seconds)
{
    const QString d = QString::number(seconds);
    return generateMedia(
        path,
        {"-f", "lavfi", "-i",
         fieldPictures(720, 576, "50", seconds) + ",interlace=scan=bff,setfield=bff,setsar=16/15",
         "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + d, "-c:v",
         "dvvideo", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-ac", "2", "-f", "avi"});
}

bool makeVhsCapture(const QString& path, double seconds)
{
    const QString d = QString::number(seconds);
    return generateMedia(
        path,
        {"-f",
         "lavfi",
         "-i",
         fieldPictures(720, 576, "50", seconds) + ",interlace=scan=tff,setfield=tff,setsar=16/15",
         "-f",
         "lavfi",
         "-i",
         "sine=frequency=440:sample_rate=48000:duration=" + d,
         "-c:v",
         "mpeg2video",
         "-q:v",
         "2",
         "-flags",
         "+ilme+ildct",
         "-top",
         "1",
         "-c:a",
         "mp2",
         "-b:a",
         "192k",
         "-f",
         "vob"});
}

bool makeSwitchingCapture(const QString& path, double progressiveSeconds, double interlacedSeconds,
                          bool topFirst)
{
    const QString order = topFirst ? "tff" : "bff";
    const double seconds = progressiveSeconds + interlacedSeconds;
    const QString first = path + ".progressive.m2v";
    const QString second = path + ".interlaced.m2v";
    const QString joined = path + ".m2v";
    // Each step runs only if the one before succeeded. fps=25 keeps every second field picture, so
    // progressive frame k shows field 2k; the interlaced part numbers its fields from
    // progressiveSeconds × 50, which is 100 after 2 s. The joined elementary stream is read at 25
    // frames a second with generated timestamps, and its video is copied unchanged into the VOB.
    const bool made =
        generateMedia(first,
                      {"-f", "lavfi", "-i",
                       fieldPictures(720, 576, "50", progressiveSeconds) + ",fps=25,setsar=16/15",
                       "-c:v", "mpeg2video", "-q:v", "2", "-f", "mpeg2video"}) &&
        generateMedia(
            second,
            {"-f", "lavfi", "-i",
             fieldPictures(720, 576, "50", interlacedSeconds, qRound(progressiveSeconds * 50)) +
                 ",interlace=scan=" + order + ",setfield=" + order + ",setsar=16/15",
             "-c:v", "mpeg2video", "-q:v", "2", "-flags", "+ilme+ildct", "-top",
             topFirst ? "1" : "0", "-f", "mpeg2video"}) &&
        joinParts(joined, {first, second}) &&
        generateMedia(path,
                      {"-fflags", "+genpts", "-r", "25", "-i", joined, "-f", "lavfi", "-i",
                       "sine=frequency=440:sample_rate=48000:duration=" + QString::number(seconds),
                       "-c:v", "copy", "-c:a", "mp2", "-b:a", "192k", "-f", "vob"});
    // Removed whether or not the steps succeeded.
    QFile::remove(joined);
    return made;
}

namespace {

// The band digits of the rows of one parity (-1: all rows), as steps of the
// digit scale; empty when the picture is too small.
QList<double> bandSteps(const QImage& image, int parity)
{
    QList<double> steps;
    const int w = image.width();
    const int h = image.height();
    // Each band is sampled in a box w/8 wide at the middle of its third, rows 3h/20 to 11h/20,
    // inside the digit rows; at 720×576 the left box spans x 75 to 164 and y 86 to 315.
    for (int band = 0; band < 3; ++band) {
        const int centre = w * (2 * band + 1) / 6;
        const QRect area = QRect(centre - w / 16, h * 3 / 20, w / 8, h * 2 / 5) & image.rect();
        double sum = 0;
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (parity >= 0 && y % 2 != parity) {
                continue;
            }
            for (int x = area.left(); x <= area.right(); ++x) {
                sum += greyAt(image, x, y);
                ++count;
            }
        }
        if (count == 0) {
            return {};
        }
        // Turns full-range grey back into levels above luma 16 in steps of 28: digit 3 is luma
        // 100, which ffmpeg gives as grey 97.8, and 97.8 × 219 / 255 / 28 ≈ 3.0.
        steps << (sum / count) * 219.0 / 255.0 / 28.0;
    }
    return steps;
}

// The digit a band shows, or -1 when it is off the scale by `slack`.
int digitOf(double steps, double slack)
{
    // A clean field lands near a whole digit; a blend of two fields lands midway, as 2.5 for
    // digits 2 and 3, and is rejected with slack 0.25.
    const double digit = std::round(steps);
    return std::abs(steps - digit) > slack || digit < 0 || digit > 7 ? -1 : static_cast<int>(digit);
}

}  // namespace

int fieldNumber(const QImage& image, int parity)
{
    const QList<double> steps = bandSteps(image, parity);
    if (image.isNull() || steps.size() != 3) {
        return -1;
    }
    int number = 0;
    int weight = 1;
    // Bands run from the lowest digit to the highest: steps 3, 1, 0 give 3 + 8 × 1 = 11.
    for (const double band : steps) {
        const int digit = digitOf(band, 0.25);
        if (digit < 0) {
            return -1;
        }
        number += digit * weight;
        weight *= 8;
    }
    return number;
}

int frameNumber(const QImage& image)
{
    const QList<double> steps = bandSteps(image, -1);
    if (image.isNull() || steps.size() != 3) {
        return -1;
    }
    // A frame's fields are 2k and 2k + 1: they share the upper digits, and
    // the lowest lies between 2j and 2j + 1 however the fields are mixed.
    const int low = static_cast<int>(std::floor(steps[0] + 0.25));
    const int middle = digitOf(steps[1], 0.25);
    const int high = digitOf(steps[2], 0.25);
    if (low < 0 || low > 7 || middle < 0 || high < 0) {
        return -1;
    }
    // Fields 10 and 11 blended give a low band of 2.5, then floor(2.75) = 2 and (2 + 8) / 2 = 5;
    // field 11 alone gives (3 + 8) / 2 = 5, and field 10 alone gives (2 + 8) / 2 = 5.
    return (low + 8 * middle + 64 * high) / 2;
}

QString fieldOrderOf(const QString& path)
{
    QString out;
    runProgram("ffprobe",
               {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=field_order",
                "-of", "default=noprint_wrappers=1:nokey=1", path},
               &out);
    return out.trimmed();
}

QString pictureStructures(const QString& stream)
{
    QString out;
    if (runProgram("ffprobe",
                   {"-v", "error", "-select_streams", "v:0", "-show_entries",
                    "frame=interlaced_frame,top_field_first", "-of", "csv=p=0", stream},
                   &out) != 0) {
        ADD_FAILURE() << "ffprobe failed for " << qPrintable(stream) << ": " << qPrintable(out);
        return {};
    }
    QString structures;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList flags = line.trimmed().split(',');
        if (flags.size() < 2) {
            continue;
        }
        // A line reads "interlaced_frame,top_field_first", such as "1,0" for 'b'; a progressive
        // picture is 'p' whatever its field flag says, and shorter lines are skipped.
        structures += flags[0] == "0" ? 'p' : (flags[1] == "1" ? 't' : 'b');
    }
    return structures;
}

QList<QImage> greyFrames(const QString& stream, const QString& scratch)
{
    const QJsonObject probe = probeMedia(stream);
    int width = 0;
    int height = 0;
    for (const QJsonValue& s : probe.value("streams").toArray()) {
        if (s.toObject().value("codec_type").toString() == "video") {
            width = s.toObject().value("width").toInt();
            height = s.toObject().value("height").toInt();
            break;
        }
    }
    QString output;
    // -vsync passthrough writes each decoded picture once, with none dropped or repeated to fit a
    // frame rate; gray writes one byte per pixel with no header.
    if (width < 1 || height < 1 ||
        runProgram("ffmpeg",
                   {"-v", "error", "-y", "-i", stream, "-map", "0:v:0", "-vsync", "passthrough",
                    "-f", "rawvideo", "-pix_fmt", "gray", scratch},
                   &output) != 0) {
        ADD_FAILURE() << "no pictures read from " << qPrintable(stream) << ": "
                      << qPrintable(output);
        return {};
    }
    QFile file(scratch);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << qPrintable(scratch);
        return {};
    }
    // One picture is width × height bytes, 414720 at 720×576; a short read ends the list and drops
    // any partial picture.
    const qint64 size = static_cast<qint64>(width) * height;
    QList<QImage> frames;
    for (;;) {
        const QByteArray bytes = file.read(size);
        if (bytes.size() < size) {
            break;
        }
        // Copied row by row because QImage rows are padded to four-byte boundaries while the raw
        // rows are packed: at width 722 a row holds 724 bytes.
        QImage frame(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) {
            std::memcpy(frame.scanLine(y), bytes.constData() + static_cast<qint64>(y) * width,
                        static_cast<size_t>(width));
        }
        frames << frame;
    }
    return frames;
}

}  // namespace testsupport
