#pragma once
// A transport stream whose clock jumps forward part way, joined across the
// jump: the file read as players show it, each stream going on from where it
// stopped.
//
// A recorder that loses its signal for a while (a DVB drop-out) or cuts out
// a stretch (a recorder's cut) leaves every stream of the recording without
// packets for that while, and their times jump over it. Read as it is, the
// file lasts as long as its clock runs: the pictures are held over the jump,
// the sound, read sample after sample, runs on into the part after it and
// out of step. A jump here is a stretch of more than a second without
// packets in every audio and video stream that goes on both sides of it, at
// once: shorter pauses (a frame dropped, a still), and a pause of one stream
// alone, are the recording's own and kept. The times after a jump are moved
// back by the smallest of the streams' pauses, all by the same amount, from
// the place in the file where each stream's times jump (its first packet
// after the jump; other streams, and the programme clock, from the first of
// those places): the streams stay in step, none goes back on itself. Where
// jumps come closer together than a stream's packets (a clock that drops
// out every few frames, sound of several frames to a PES packet), that
// stream pauses once over several of them, which the others tell apart: its
// pause goes to each of those jumps in turn, as far as it lasts.
//
// Found by reading every packet of the file once (no decoding), kept for the
// process under the file's path, size and modification time, and recorded on
// disk for the later runs (FileRecords, in the folder "clock-joins" of the
// user's cache folder, at most recordCapacity() files): what a reading to
// the file's end found, a clock without jumps too, so that a file is read
// whole only the first time it is opened, and again once it changed (see
// FileRecords). What a save in place (a hard link made and removed: the
// change time moves) or a remount (a new inode on exFAT) does to a file is
// no change: once the inode or the change time moved, what is kept for the
// process is taken again where the file's identity (FileRecords::identityOf)
// is still the one it was found for and its packets show its jumps, as a
// record's must. A record that does not hold (of another format, damaged,
// too large) is no record, and nor is one whose jumps the file does not
// show: each packet a step names must start a PES packet of its stream whose
// time moves on by the step's shift from the stream's packet before it, and
// by less than a second more for one of them. The file is then read again
// and the record written anew; one that cannot be written costs only that
// reading next time. A reading that stops on a damaged stretch (one the
// demuxer finds no packet past) is recorded for what it found, as the file's
// readers stop there too; one cut short by a failed read of the file is not.
//
// A file read through the join has its timestamps (the PES packets' and the
// programme clock's) rewritten as they are read, on the grid of whole
// transport packets the file starts with; every other byte is read as it
// is, at its place. A clock that goes back part way (recordings joined end
// to end) is not joined: that file is refused (see
// PacketReach::clockStartsAgain). Nor is a clock that jumps forward in a
// file whose packets leave their grid (bytes lost inside a packet): the
// times past that place cannot be found in it, and the file is refused
// (refusalOf), never joined in part.
//
// Thread-safe: readers of one file that ask at once wait for one reading.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

namespace lumenta {

class TransportClockJoin {
public:
    // The join of the transport stream at `url`, read now unless it is kept
    // or recorded; null when the file is no transport stream, cannot be
    // read, its clock does not jump forward, or it is refused. At most capacity() files are
    // kept, the oldest going first.
    static std::shared_ptr<const TransportClockJoin> of(const QString& url);
    // Why the transport stream at `url` is refused: its clock jumps forward
    // where it cannot be joined in step. Empty for any other file.
    static QString refusalOf(const QString& url);
    static constexpr int capacity() { return 64; }
    // Records on disk, the least recently used going first.
    static constexpr int recordCapacity() { return 1000; }

    // Reads `size` bytes of the file `fd` from `position` into `buffer`, its
    // timestamps joined; what pread answers (bytes read, or -1 with errno).
    int64_t read(int fd, int64_t position, uint8_t* buffer, int size) const;

private:
    // From the packet at `packet` (its number on the grid) on, times are
    // moved back by `shift` (90 kHz).
    struct Step {
        int64_t packet = 0;
        int64_t shift = 0;
    };
    // What reading a file for its jumps found, and whether it holds for as
    // long as the file is unchanged (the reading went to the file's end, to
    // where its clock goes back, or to a damaged stretch).
    struct Scan {
        std::shared_ptr<const TransportClockJoin> join;
        bool settled = false;
    };
    // What is kept for a file in the process: its join, the identity that
    // holds for (empty: none holds beyond the file's status now) and its
    // status then (device, inode and change time).
    struct Kept {
        std::shared_ptr<const TransportClockJoin> join;
        QString identity;
        QString status;
    };
    // What is kept for the file at `url`, found unless it was.
    static std::shared_ptr<const TransportClockJoin> kept(const QString& url);
    // What is kept for the file at `url`, whose status is now `status`:
    // what `before` kept where the file is still what it was found in,
    // found again otherwise; null when the file cannot be opened.
    static std::shared_ptr<const Kept> renewed(const QString& url, const Kept* before,
                                               const QString& status);
    // The join of the file at `url`, open at `fd`, from its record or read
    // now and recorded; `identity` is given the file's identity where that
    // holds for what is found, and emptied otherwise.
    static std::shared_ptr<const TransportClockJoin> find(const QString& url, int fd,
                                                          QString* identity);
    // Reads the file at `url`, whose packets begin at `firstSync` and are
    // `stride` bytes apart, for its jumps.
    static Scan scan(const QString& url, int64_t firstSync, int stride);
    // The record of `join` (null: a clock without jumps).
    static QByteArray recordOf(const TransportClockJoin* join);
    // The join `record` holds, null for a clock without jumps; false when it
    // is no such record.
    static bool readRecord(const QByteArray& record, std::shared_ptr<TransportClockJoin>* join);
    // Whether the packets the steps name show the jumps of the file open at
    // `fd` (see above).
    bool fits(int fd) const;
    // The shift for the transport packet `packet` of `pid`.
    int64_t shiftOf(int pid, int64_t packet) const;
    // Rewrites the times of one transport packet (188 bytes from its sync
    // byte) by `shift`.
    void joinPacket(uint8_t* packet, int64_t shift) const;

    int64_t m_firstSync = 0;                // the byte of the first packet's sync byte
    int m_stride = 188;                     // bytes from one packet to the next
    QHash<int, QList<Step>> m_streamSteps;  // by PID, of the streams the demuxer found
    QList<Step> m_otherSteps;               // of any other PID (the programme clock)
    QString m_refusal;                      // why the file is refused, if it is
};

}  // namespace lumenta
