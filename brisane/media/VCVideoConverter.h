#pragma once
// One conversion job: an ordered list of media items written back to back into
// one output file in a given format through Lumenta's file writer. Files and
// movie-like sources (menu pages, slideshows, picture-plus-music titles) are
// treated alike.
//
// Use: create(); setMovies, setDelegate, setPath, setMovieOutputFormat;
// updateConverterContent(); startConvert(); then poll progress(), isFinished()
// and isCanceled(), and cancel() at will. The job runs on a thread of its
// own; its finish (status 16 and converterDidFinished) is queued to the main
// thread, so a caller that waits for it needs a running main event loop.
//
// The output is written to a hidden temporary file beside the destination and
// renamed into place at the end; an existing file at the destination is never
// replaced. A job that could not write its file still ends with its status,
// but succeeded() is false and errorText() says why.
//
// Status is a bit set: 1 ready, 2 paused, 4 running, 8 canceled, 16 finished.
// isRunning, isCanceled and isFinished test the whole value, isReady,
// isPaused and isExecuting their bit.
//
// The job decides the road (what may be copied, what goes straight from its
// file), opens the writer into its destination (ConverterDestination) and
// leaves the writing to its conversion loop (ConverterLoop): unedited files
// go straight from the movie to the writer, movie-like sources and edited
// movies are composed through a pool of drawing contexts.
//
// A long DVD title stream (a ".dvd" path, with pictures and sound) of one
// plain range of one file is encoded in pieces side by side
// (ConverterPiecePlan, ConverterPieceJoin):
// up to maximumPieces() pieces of at least minimumPieceLength() seconds, each
// by a job of its own over its own movie into a hidden ".dvdpart" file beside
// the destination, its sound whole by one more (each over a movie of its
// own, the job's movies left alone), then joined (LMDVDStreamJoin)
// into the one title stream, the piece files removed. Every stage of a piece
// sizes its threads to its share of the cores (lm_add_running_exports). The
// stream holds the same frames, times and groups as one encoded whole. A job
// told to join its pieces later (setJoinsPiecesLater) stops once they are
// encoded: it succeeds with nothing at its destination, and piecesToJoin()
// names the files that whoever joins them (LMDVDStreamJoin) then removes.

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "lumenta/LMFFMovie.h"
#include "lumenta/LMFFMovieFileOutput.h"
#include "media/ConverterLoop.h"
#include "media/ConverterPiecePlan.h"
#include "media/IMediaItem.h"
#include "media/VCVideoConverterDelegate.h"
#include "platform/Object.h"

class ConverterPartsWritten;
class ConverterPieceJoin;

class VCVideoConverter : public std::enable_shared_from_this<VCVideoConverter> {
public:
    using Ptr = std::shared_ptr<VCVideoConverter>;

    enum StatusType : int64_t {
        StatusReady = 1,
        StatusPaused = 2,
        StatusRunning = 4,
        StatusCanceled = 8,
        StatusFinished = 16,
    };

    static Ptr create() { return Ptr(new VCVideoConverter()); }
    virtual ~VCVideoConverter();
    VCVideoConverter(const VCVideoConverter&) = delete;
    VCVideoConverter& operator=(const VCVideoConverter&) = delete;

    // --- Setup ---
    // Not owned; must outlive the job's finish or be cleared first.
    void setDelegate(VCVideoConverterDelegate* delegate) { m_delegate = delegate; }
    VCVideoConverterDelegate* delegate() const { return m_delegate; }
    // The project clip the job is tied to; never read here.
    void setMedia(const std::shared_ptr<Object>& media) { m_media = media; }
    std::shared_ptr<Object> media() const { return m_media.lock(); }
    void setMovies(const QList<IMediaItem::Ptr>& movies);
    QList<IMediaItem::Ptr> movies() const;
    void setPath(const QString& path);
    QString path() const;
    void setMovieOutputFormat(const LMFFMovieFileOutputFormat& format);
    LMFFMovieFileOutputFormat movieOutputFormat() const;
    // Output times (media time) at which the encoded video starts a group of
    // pictures of its own: a title's chapter points.
    void setKeyFrameTimes(const QList<LMMediaTime>& times);
    QList<LMMediaTime> keyFrameTimes() const;

    // --- Pieces ---
    // At most this many pieces side by side; 1 encodes every job whole.
    // Defaults to the cores counted (ThreadBudget). Set before the job starts.
    void setMaximumPieces(int count);
    int maximumPieces() const;
    // The shortest piece in seconds (default 10); a title shorter than two
    // of them is encoded whole.
    void setMinimumPieceLength(double seconds);
    double minimumPieceLength() const;
    // A title long enough for twice maximumPieces() pieces of this length
    // (default 120 s) is cut into as many, encoded maximumPieces() at a time
    // (ConverterPiecePlan).
    void setQueuedPieceLength(double seconds);
    // Cuts the job into its pieces, once (the start does it otherwise): the
    // number of encoders it runs side by side, 1 when it is kept whole.
    int planPieces();
    // True once planned in pieces: the pieces and the sound read the file
    // through movies of their own, so the job's movies are free for others
    // (a menu drawing them) while it runs.
    bool readsMoviesOfItsOwn() const;
    // Set before the start: a job in pieces leaves them encoded beside the
    // destination rather than joining them into it.
    void setJoinsPiecesLater(bool later);
    // The encoded pieces of a job that succeeded without joining them: the
    // video pieces in order and the sound; empty otherwise.
    struct PiecesToJoin {
        QStringList video;
        QString audio;
        // Tells each part's end as the pieces encode (null: all written).
        std::shared_ptr<ConverterPartsWritten> written;
        bool isEmpty() const { return video.isEmpty(); }
    };
    PiecesToJoin piecesToJoin() const;
    // Of a job planned in pieces to be joined later, from its planning on:
    // the part files it writes, and `written` telling the end of each as
    // they encode (every part not written by the job's end never will be),
    // for a join that reads them while the later ones are encoded. Empty
    // otherwise.
    PiecesToJoin piecesBeingWritten() const;

    // --- Analysis ---
    // Durations, streams and the stream-copy flags of the pieces; repeatable.
    void updateConverterContent();
    // The pieces of the job: every item's valid trim pieces, in order.
    QList<IMediaItem::Ptr> validMovies() const;
    // Asks for stream copy (video, audio); only this turns the flags on.
    void updateConverterSpeedFast(bool video, bool audio);
    bool acceptCodecCopy(const QString& key) const;
    bool can_copy_codec_id(int32_t codecId, bool isVideo) const;
    // True when the movie carries no edit at all.
    static bool isNoneEditWithMovie(const IMovie& movie);
    // True when the piece may go straight from its movie to the writer.
    bool isCanCopyImageForMovie(const IMediaItem& piece) const;
    // Whether a piece keeps the fields of its interlaced video stream on
    // frames of `frame` pixels: on the direct road (brought to the disc's
    // field rate when the source's frame rate is another), or composed with
    // its picture's height kept (a 4:3 tape between bars on a 16:9 disc).
    // The output then codes fields.
    bool hasPieceKeepingFields(const QSize& frame) const;
    void updateConverterSpeedMode();
    // The 50 keys "<extension>:<video|audio>:<codec>"; "#" marks one off.
    static const QStringList& copyCodecKeys();

    // --- Control ---
    void startConvert();
    void pause();
    void resume();
    void cancel();
    // 0 to 0.99; the end is told by isFinished().
    double progress() const { return std::min(convertedShare(), 0.99); }
    // The share of its length converted, 0 to 1, which progress() holds
    // short of its end: a piece's last pictures still move it.
    double convertedShare() const;
    // While it runs: timeNeedUse, once two estimates have been made and the
    // last saw the job move; none otherwise.
    std::optional<double> secondsLeft() const;
    // Estimated seconds still needed (0 before the first estimate): the
    // time since the last estimate over the progress gained since, times
    // the progress left; estimated at most every 2 s, as the job runs (a job
    // in pieces as each piece runs).
    double timeNeedUse() const { return m_timeNeedUse.load(); }
    void updateConverterStatus();

    int64_t statusType() const { return m_status.load(); }
    bool isReady() const { return (statusType() & StatusReady) != 0; }
    bool isPaused() const { return (statusType() & StatusPaused) != 0; }
    bool isExecuting() const { return (statusType() & StatusRunning) != 0; }
    bool isRunning() const { return statusType() == StatusRunning; }
    bool isCanceled() const { return statusType() == StatusCanceled; }
    bool isFinished() const { return statusType() == StatusFinished; }
    // True once the job has put a complete file at path().
    bool succeeded() const;
    QString errorText() const;
    bool isEncodingInSingleThread() const { return true; }

    // --- State of the run ---
    int64_t currentMovieIndex() const { return m_loop.currentIndex(); }
    IMediaItem::Ptr currentMovie() const { return m_loop.currentItem(); }
    int64_t convert_frames() const { return m_loop.convertedFrames(); }
    LMMediaTime duration() const { return m_duration.load(); }
    bool hasAudio() const { return m_hasAudio.load(); }
    bool hasVideo() const { return m_hasVideo.load(); }
    bool copyImage() const { return m_copyImage.load(); }
    void setCopyImage(bool v) { m_copyImage = v; }
    bool skipDecodeImage() const { return m_skipDecodeImage.load(); }
    bool skipDecodeAudio() const { return m_skipDecodeAudio.load(); }
    // Sample frames of decoded audio written so far, and the output time the
    // video has reached.
    int64_t writtenAudioFrames() const { return m_loop.writtenAudioFrames(); }
    LMMediaTime writtenVideoTime() const;

protected:
    VCVideoConverter();
    // Hooks for a view of the job; they do nothing here.
    virtual void updateProgressDisplay() {}
    virtual void updateConverterViewStatus() {}

private:
    // The whole job on this thread, its finish not reported.
    void startConvertHelper();
    void convertHere();
    // The job as pieces (planPieces() gave at least two): the piece jobs
    // side by side, then the join into the destination.
    void convertInPieces();
    // A job for one piece's pictures, or for the sound of the whole title.
    Ptr pieceJob(const QList<IMediaItem::Ptr>& movies, const QString& path, bool pictures,
                 const QList<LMMediaTime>& keyFrameTimes) const;
    // Ends the run: the finish and the delegate's call on the main thread.
    void finishOnMainThread();
    void stopConvertHelper();
    void stopConvert();
    bool startMovieOutput();
    void stopMovieOutput();
    ConverterLoop::Road road() const;
    void fail(const QString& text);
    // Fails the job without allocating (no message), for when memory ran out.
    void failForLackOfMemory();
    void succeed();
    bool setStatusIf(const std::function<bool(int64_t)>& test,
                     const std::function<int64_t(int64_t)>& change);
    std::shared_ptr<LMFFMovieFileOutput> output() const;
    std::shared_ptr<ConverterPieceJoin> pieceJoin() const;

    mutable std::mutex m_lock;  // the fields below up to m_pieceJoin
    QList<IMediaItem::Ptr> m_movies;
    QString m_path;
    LMFFMovieFileOutputFormat m_format;
    QList<LMMediaTime> m_keyFrameTimes;
    QString m_error;
    bool m_succeeded = false;
    std::shared_ptr<LMFFMovieFileOutput> m_output;
    QString m_tempPath;
    PiecesToJoin m_piecesToJoin;
    PiecesToJoin m_piecesBeingWritten;                // once planned in pieces to join later
    std::shared_ptr<ConverterPieceJoin> m_pieceJoin;  // once the pieces run

    ConverterPiecePlan m_plan;  // planned before the start, read by the job's thread
    bool m_joinsPiecesLater = false;
    VCVideoConverterDelegate* m_delegate = nullptr;
    std::weak_ptr<Object> m_media;
    std::atomic<int64_t> m_status{StatusReady};
    std::atomic<LMMediaTime> m_duration{1};
    std::atomic<bool> m_hasAudio{false};
    std::atomic<bool> m_hasVideo{false};
    std::atomic<bool> m_copyImage{true};
    std::atomic<bool> m_skipDecodeImage{false};
    std::atomic<bool> m_skipDecodeAudio{false};
    std::atomic<double> m_timeNeedUse{0.0};
    std::atomic<double> m_lastPercentCalculated{0.0};
    std::atomic<double> m_lastCalculateTime{0.0};
    std::atomic<bool> m_estimated{false};
    // The job whose piece this is (it outlives its pieces' runs); null
    // otherwise.
    VCVideoConverter* m_whole = nullptr;

    ConverterLoop m_loop;  // last: built on the fields above
};
