#pragma once
// How far the packets of an opened container reach, read near a time and
// never whole: what LMMedia::reachesTime asks, and where the probe of a
// transport or program stream cut short ends its length.
//
// A transport or program stream carries some of its streams ahead of the
// others (its pictures ahead of its sound, one sound track ahead of
// another): cut short, it ends with packets of one stream reaching times
// another no longer does, and FFmpeg takes its length from the one ahead.
// A recording holds such an end as it was made, so only a file that ends
// inside one of its packets (endsInsideAPacket) is measured by the stream
// that ends first.
//
// Times are on the container's clock (AV_TIME_BASE). Any thread; the input
// is read on, its position lost.

#include <QHash>
#include <optional>

#include "FFmpeg.h"
#include "lumenta/LMMediaTime.h"

namespace lumenta {

// What reading packets told: how many of audio or video streams were read,
// the latest end among them and each one's (AV_NOPTS_VALUE when none
// carried a time), and whether what was looked for ended at the time.
struct PacketRun {
    int packets = 0;
    LMMediaTime end = AV_NOPTS_VALUE;
    QHash<int, LMMediaTime> streamEnds;  // of the streams whose packets carried times
    bool reached = false;
};

// What reaching a time asks of the packets: one of an audio or video stream
// ending there, or (`eachStream`) every stream read ending there, a stream
// of each kind the file holds among them.
struct ReachRule {
    bool eachStream = false;
    bool video = false;  // the file holds pictures (not just a cover picture)
    bool audio = false;  // the file holds sound
};

class PacketReach {
public:
    PacketReach() = delete;

    static ReachRule ruleFor(const AVFormatContext* input, bool eachStream);
    // Whether the file ends inside one of the packets of a fixed size its
    // container is written in: an MPEG transport stream's (188 bytes, 192
    // with a time code, 204 with error correction) or a program stream's
    // packs as DVDs and camcorders write them (2048 bytes). Recorders and
    // muxers end such a file on a whole packet; a file cut short since ends,
    // mostly, inside one.
    static bool endsInsideAPacket(AVFormatContext* input);
    // Reads packets until what `rule` asks for ends at `until`, or the input
    // ends (or stops: see the input's interrupt callback).
    static PacketRun readPackets(AVFormatContext* input, LMMediaTime until, const ReachRule& rule);
    // The stream of `run` that ends first, or -1.
    static int shortestStream(const PacketRun& run);

    // Where the packets of every stream still reach in a file that ends
    // inside a packet: the end of the stream that ends first, read from
    // before `claimedEnd` to the file's end. Nothing when the end shows no
    // stream of a kind the file holds (its sound, its pictures) within 16 s
    // of the claim.
    static std::optional<LMMediaTime> everyStreamEnd(AVFormatContext* input,
                                                     LMMediaTime claimedEnd);

    // Where the last frames of the streams end, read from a few seconds
    // before `claimedEnd` to the file's end: a picture stream's last frame
    // lasts no longer than the step from the frame before it. A Matroska
    // muxer gives every frame without a length of its own the track's
    // default one, which for pictures of variable rate is a guess: a burst
    // at 30 frames a second ending a track whose default is a pause's third
    // of a second claims a third of a second more than it shows. Nothing
    // when no packet with a time was read, and when the packets, with the
    // lengths they state, do not reach the claim (a file cut short, which
    // its reach tells).
    static std::optional<LMMediaTime> framedEnd(AVFormatContext* input, LMMediaTime claimedEnd);

    // Whether the clock of one of the audio or video streams goes back part
    // way through a transport stream, by more than a second: as in recordings
    // joined end to end, each with a clock of its own. FFmpeg takes such a
    // file for as long as its last part, and its times name more than one
    // place in it. Read at 64 places spread over the file, never whole, and
    // held against where FFmpeg found its last packets to end: a restart
    // between two places, of a part that ends no sooner than the file,
    // passes. False for any other container (a program stream's demuxer,
    // sought by bytes, may answer a later time than the place holds) and for
    // an input that cannot seek.
    static bool clockStartsAgain(AVFormatContext* input);
};

}  // namespace lumenta
