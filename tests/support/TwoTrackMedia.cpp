/*
 * Builds ffmpeg command lines for test clips with two sound tracks and measures one tone in
 * decoded sound. Both clip makers stack lavfi inputs (a test picture, then one sine for each
 * track), map them to one video and two audio streams, choose codecs by kind and hand the list to
 * generateMedia. monoSound decodes a file's first sound track to raw 32-bit floats, and
 * toneAmplitude runs the Goertzel recurrence over such samples, so a test can tell from the
 * amplitudes at the two tones which track it hears.
 */
#include "TwoTrackMedia.h"

#include <QFile>
#include <cmath>
#include <cstring>
#include <numbers>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace testsupport {

const QStringList& twoTrackKinds()
{
    // Only "mkv" (subtitles) and "mpg" (its own codecs and -f) get special arguments; "mp4" and
    // "ts" take the H.264 branch with no -f, so ffmpeg picks their container from the output
    // path's name.
    static const QStringList kinds{"mkv", "mp4", "ts", "mpg"};
    return kinds;
}

bool makeTwoTrackClip(const QString& path, const QString& kind, double seconds)
{
    const QString length = QString::number(seconds);
    QStringList arguments{"-f", "lavfi", "-i",
                          QString("testsrc=size=320x180:rate=25:duration=%1").arg(length)};
    for (const double tone : {kFirstTrackTone, kSecondTrackTone}) {
        arguments
            << "-f"
            << "lavfi"
            << "-i"
            << QString("sine=frequency=%1:sample_rate=48000:duration=%2").arg(tone).arg(length);
    }
    arguments << "-map"
              << "0:v"
              << "-map"
              << "1:a"
              << "-map"
              << "2:a";
    if (kind == "mkv") {
        const QString cues = path + ".srt";
        QFile file(cues);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write("1\n00:00:00,500 --> 00:00:02,000\nEnglish\n\n") < 0) {
            ADD_FAILURE() << "cannot write " << qPrintable(cues);
            return false;
        }
        file.close();
        // The subtitle file becomes input 3: both inserts land before the first "-map", the second
        // just after the "-i" the first put there, so every input precedes the output options that
        // refer to it by index.
        arguments.insert(arguments.indexOf("-map"), "-i");
        arguments.insert(arguments.indexOf("-map"), cues);
        arguments << "-map"
                  << "3:s"
                  << "-c:s"
                  << "srt";
    }
    if (kind == "mpg") {
        arguments << "-c:v"
                  << "mpeg2video"
                  << "-c:a:0"
                  << "mp2"
                  << "-c:a:1"
                  << "ac3"
                  << "-f"
                  << "vob";
    } else {
        arguments << "-c:v"
                  << "libx264"
                  << "-preset"
                  << "ultrafast"
                  << "-pix_fmt"
                  << "yuv420p"
                  << "-c:a:0"
                  << "aac"
                  << "-c:a:1"
                  << "ac3";
    }
    arguments << "-metadata:s:a:0"
              << "language=eng"
              << "-metadata:s:a:1"
              << "language=fre";
    return generateMedia(path, arguments);
}

bool makeLateTrackClip(const QString& path, const QString& kind, double late)
{
    const QString length = QString::number(late + 1.5);
    QStringList arguments;
    arguments << "-f"
              << "lavfi"
              << "-i" << QString("testsrc=size=320x180:rate=25:duration=%1").arg(length);
    arguments << "-f"
              << "lavfi"
              << "-i"
              << QString("sine=frequency=%1:sample_rate=48000:duration=%2")
                     .arg(kFirstTrackTone)
                     .arg(length);
    // -itsoffset shifts only the next input, so the second tone starts `late` seconds in and ends
    // with the clip: late 2 gives a 3.5 s clip whose second track runs from 2 s to 3.5 s.
    arguments << "-itsoffset" << QString::number(late) << "-f"
              << "lavfi"
              << "-i"
              << QString("sine=frequency=%1:sample_rate=48000:duration=1.5").arg(kSecondTrackTone);
    // A GOP of 125 frames at 25 fps is 5 s; +ildct+ilme with -top 1 encodes interlaced, top field
    // first.
    arguments << "-map"
              << "0:v"
              << "-map"
              << "1:a"
              << "-map"
              << "2:a"
              << "-g"
              << "125"
              << "-flags"
              << "+ildct+ilme"
              << "-top"
              << "1";
    if (kind == "mpg") {
        arguments << "-c:v"
                  << "mpeg2video"
                  << "-c:a:0"
                  << "mp2"
                  << "-c:a:1"
                  << "ac3"
                  << "-f"
                  << "vob";
    } else {
        arguments << "-c:v"
                  << "libx264"
                  << "-preset"
                  << "ultrafast"
                  << "-x264-params"
                  << "interlaced=1"
                  << "-pix_fmt"
                  << "yuv420p"
                  << "-c:a:0"
                  << "aac"
                  << "-c:a:1"
                  << "ac3";
    }
    return generateMedia(path, arguments);
}

double toneAmplitude(const float* samples, size_t count, int sampleRate, double frequency)
{
    // Answers 0 here rather than dividing by a zero count or using a meaningless rate below.
    if (count == 0 || sampleRate <= 0) {
        return 0.0;
    }
    // Goertzel: the signal's component at one frequency.
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / sampleRate);
    double previous = 0.0;
    double before = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double current = samples[i] + coefficient * previous - before;
        before = previous;
        previous = current;
    }
    // previous and before hold the last two states; this is the squared magnitude of the
    // frequency's DFT term, and max keeps rounding from making it negative.
    const double power = previous * previous + before * before - coefficient * previous * before;
    // For 4800 samples (44 whole periods) of 440 Hz at amplitude 0.125, the magnitude is about
    // 0.125 × 4800 / 2 = 300, and 2 × 300 / 4800 gives back 0.125.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

std::vector<float> monoSound(const QString& stream, const QString& raw)
{
    std::vector<float> samples;
    QString output;
    if (runProgram("ffmpeg",
                   {"-v", "error", "-y", "-i", stream, "-map", "0:a:0", "-ac", "1", "-ar", "48000",
                    "-f", "f32le", raw},
                   &output) != 0) {
        ADD_FAILURE() << "ffmpeg cannot decode the sound of " << qPrintable(stream) << ": "
                      << qPrintable(output);
        return samples;
    }
    QFile file(raw);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // Only whole floats are kept, and a trailing partial one is dropped; when the raw file
        // cannot be opened the result stays empty without failing the test.
        samples.resize(static_cast<size_t>(bytes.size()) / sizeof(float));
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    }
    return samples;
}

}  // namespace testsupport
