#pragma once
// A recording whose clock jumps forward part way, as a DVB drop-out or a
// recorder's cut leaves one, and the measure of whether its picture and
// sound are in step: each part shows its frame numbers (see
// numberedPictures) and beeps at each of its whole seconds, when it shows
// frame 25, 50, ... of its own.

#include <QString>
#include <QStringList>
#include <functional>

namespace testsupport {

// Two parts of `partSeconds` (whole seconds) each, 96 x 48 MPEG-2 pictures at
// 25 fps and MP2 sound as a DVB broadcast carries them, each a transport
// stream of its own joined end to end: the second's pictures start
// `pictureJump` seconds after the first's end, its sound `soundJump` seconds
// after the first's (0: each runs on). `muxing` adds options of the
// transport stream's muxer (its packets of 192 bytes, as camcorders write
// them). Fails the current test when ffmpeg fails.
bool makeJumpingRecording(const QString& path, int partSeconds, double pictureJump,
                          double soundJump, const QStringList& muxing = {});

// A recorder's cut as DVB recorders leave one, in a single transport stream
// made at once: `seconds` (whole) of 720x576 MPEG-2 pictures, interlaced top
// field first, 16:9, 5 Mbit/s, a key frame every 12 frames with B-frames
// between; MP2 sound at 256 kbit/s, stereo. From the first key frame at
// `cutAfter` seconds on, every packet's times (the programme clock, and the
// PES packets' presentation and decoding times) are moved `jump` seconds on,
// nothing removed. Pictures and beeps as makeJumpingRecording's, the beeps
// counted in one part of `seconds` (the times moved, the content not). Fails
// the current test when ffmpeg fails or no key frame is found there.
bool makeRecordersCut(const QString& path, int seconds, double cutAfter, double jump);

// The 90 kHz times of a transport stream of 188-byte packets rewritten in
// place: each PES header's (its presentation and decoding times) and each
// programme clock reference's, t becoming t + `later`(t), where t is the
// PES packet's decoding time (its presentation time where it has none) for
// both of its times. False when the file cannot be rewritten.
bool moveTimes(const QString& path, const std::function<qint64(qint64 time)>& later);

// `count` bytes of the file at `path` lost at `at` (a cut at a byte, a
// damaged stretch): the bytes after move back. False when it cannot be done.
bool loseBytes(const QString& path, qint64 at, int count);

// What the beeps of a stream made from such a recording meet.
struct StepCheck {
    int beeps = 0;       // heard
    QStringList faults;  // each beep that does not meet its picture, told
};

// The beeps of the stream at `stream` held against the frame numbers shown
// when each starts: the k-th beep of a part, within a frame of the part's
// frame 25 k (beep j of the stream being beep j mod `beepsAPart` of its
// part). `scratch` names a scratch file prefix. Fails the current test when
// ffmpeg or ffprobe fails.
StepCheck checkInStep(const QString& stream, int beepsAPart, const QString& scratch);

}  // namespace testsupport
