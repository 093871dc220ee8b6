#pragma once
// One opened container of a media source: its location and the streams a
// probe found in it. Movies are opened with lists of these
// (LMFFMovie::openMedias). A media keeps its source alive.
//
// The length a probe finds is what the container claims: a file cut short
// whose index or header comes first (an MP4 or M4A made for streaming, a
// Matroska file) still claims its whole length. reachesTime() looks at the
// packets themselves. A Matroska file whose last picture was given the
// track's default frame length (pictures of variable rate) lasts until its
// frames end; claimedDuration() keeps what it claims.
//
// Filled by its source's probe (setProbe), then only read, from any thread.

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <mutex>
#include <optional>

#include "lumenta/LMMediaTime.h"
#include "lumenta/LMStreamInfo.h"
#include "platform/FileStamp.h"
#include "platform/Value.h"

class LMMediaSource;

class Q_DECL_EXPORT LMMedia {
public:
    using Ptr = std::shared_ptr<LMMedia>;

    // url is what FFmpeg opens: a file path, or "concat:a|b" for the parts of
    // a DVD title set.
    LMMedia(std::shared_ptr<LMMediaSource> source, QString url);

    std::shared_ptr<LMMediaSource> source() const { return m_source; }
    const QString& url() const { return m_url; }

    const QList<LMStreamInfo>& streams() const { return m_streams; }
    QList<LMStreamInfo> videos() const;
    QList<LMStreamInfo> audios() const;
    QList<LMStreamInfo> subtitles() const;
    LMMediaTime duration() const { return m_duration; }
    // What the container claims, duration() or more (clips made of the file
    // before its length was measured may reach it).
    LMMediaTime claimedDuration() const { return qMax(m_claimedDuration, m_duration); }
    // Start of the first sample on the container's own clock.
    LMMediaTime startTime() const { return m_startTime; }
    QString formatName() const { return m_formatName; }

    // Keys: "source.path", "url", "duration", "title_set.display_aspect_ratio"
    // ("4:3" or "16:9", DVD title sets only), "audios.@count". Unknown keys
    // read as null.
    Value value(const QString& key) const;

    // Whether the container's packets really reach `time` (on the media's
    // timeline, like duration()): the file is opened afresh and read near
    // `time` only, never whole. A Matroska or ASF file (whose packets carry
    // their own times, and whose seek by time may need what a cut file lost
    // or read the whole file for key packets) is read from its last
    // megabytes; any other is sought to a second before `time` and read until
    // a packet of an audio or video stream ends there. A transport or program
    // stream that ends inside one of its fixed-size packets (cut short since
    // it was written) must reach `time` with every stream read there,
    // pictures and sound among them: it carries some streams ahead of the
    // others, and claims the length of the one ahead. Unknown when the look
    // would read more than 64 MiB, and when the packets carry no times;
    // EndsBefore (logged) when the file ends, or cannot be read on, first,
    // and when it is no longer a regular file. Any thread; it blocks.
    enum class Reach { Reaches, EndsBefore, Unknown };
    Reach reachesTime(LMMediaTime time) const;

    // A stretch of empty data in the file with more of it after (a
    // recorder's file made at its full size, filled at its start and its
    // end): a hole of a mebibyte or more the file system keeps for it, which
    // no demuxer finds packets in, nor reads past. Its size, where it starts
    // (bytes from the file's start), and where the packets whose data lies
    // before it end (from the streams' start; nothing when none with a time
    // is found there, or the file cannot be opened). Nothing for a file
    // without such a stretch, one that ends in it, and a DVD's title set.
    // It needs no probe first: a media made of a bare path looks too. Any
    // thread; it blocks while the packets before the stretch are read.
    struct EmptyStretch {
        qint64 start = 0;
        qint64 bytes = 0;
        std::optional<LMMediaTime> after;
    };
    std::optional<EmptyStretch> emptyStretch() const;

    // The field order of video stream `index` where its pictures are
    // interlaced: the probe's, or, for a stream the probe found progressive,
    // that of interlaced pictures found further on (a recording that turns
    // interlaced part way), looked for once at places over its length and
    // never by reading it whole. Progressive when neither finds any. Any
    // thread; the first call for a stream blocks while it looks.
    LMStreamInfo::FieldOrder interlacedFieldOrder(int index) const;

    // The file's size and modification time just before its probe read it.
    // changedSinceProbe() tells that the file has another stamp now (a
    // recorder still writes it, or another file took its place): what the
    // probe found may no longer be all the file holds. Never for the parts
    // of a DVD's title set.
    const FileStamp& probedStamp() const { return m_probedStamp; }
    bool changedSinceProbe() const;

    // Filled by the source's probe.
    void setProbedStamp(const FileStamp& stamp) { m_probedStamp = stamp; }
    void setProbe(QList<LMStreamInfo> streams, LMMediaTime duration, LMMediaTime startTime,
                  QString formatName);
    void setClaimedDuration(LMMediaTime claimed) { m_claimedDuration = claimed; }
    void setDisplayAspectRatio(const QString& ratio) { m_displayAspect = ratio; }

private:
    std::shared_ptr<LMMediaSource> m_source;
    QString m_url;
    QList<LMStreamInfo> m_streams;
    LMMediaTime m_duration = 0;
    LMMediaTime m_claimedDuration = 0;
    LMMediaTime m_startTime = 0;
    QString m_formatName;
    QString m_displayAspect;
    // What interlacedFieldOrder() found, by stream; shared by the copies.
    struct FieldLook {
        std::mutex mutex;
        QHash<int, LMStreamInfo::FieldOrder> orders;
    };
    std::shared_ptr<FieldLook> m_fieldLook = std::make_shared<FieldLook>();
    FileStamp m_probedStamp;
};
