#pragma once
// The conversion loop: writes a job's items one after another into an open
// writer, the sound in blocks of AudioBlock::Frames sample frames and the
// pictures frame by frame, the two clocks kept together on the output's
// timeline (what one item wrote past its end is taken off the next).
//
// Pictures take one of two roads per item. An unedited file goes straight
// from the movie to the writer (decoded frames, or packets when streams are
// copied). Anything else is composed: up to ContextCount frames are asked
// for ahead, the movies answer through this object (the frame provider they
// are given) into the pool of drawing contexts it owns, and the loop writes
// the filled contexts in order, so that decoding, editing, drawing and
// encoding overlap.
//
// Owns the drawing contexts, the audio buffer and the counts of what was
// written; shares the writer with the job, which opens and closes it.
//
// Threads: run() on the job's thread; the frame provider's calls on the
// movies' threads; wake() and the counts from any thread. While the job is
// neither running nor canceled the loop holds, woken by wake(); a cancel
// ends it at the next pass.
//
// Failure: a frame request not answered within ten seconds is written as a
// black frame (its late answer dropped); a failed sound read writes silence.
// Once the writer has failed (memory, the disk, the encoder) the loop ends at
// the next pass, as a cancel does: nothing written after would count.
// Running out of memory throws std::bad_alloc out of run(), once the frames
// asked for are answered, so that the job may close the writer.

#include <QElapsedTimer>
#include <QList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "lumenta/IFrameProvider.h"
#include "lumenta/LMFFMovieFileOutput.h"
#include "media/IMediaItem.h"
#include "media/VCImagePool.h"

class LMFFMovie;

class ConverterLoop : public IFrameProvider {
public:
    static constexpr int ContextCount = 10;  // drawing contexts, outstanding requests

    // What the loop asks its job; each may be called from any thread.
    struct Job {
        std::function<bool()> isRunning;
        std::function<bool()> isCanceled;
        // Once a pass, on the job's thread: the job's estimate of its time.
        std::function<void()> eachPass;
        // Whether the item's pictures go straight from its file to the writer.
        std::function<bool(const IMediaItem&)> goesDirect;
    };
    // What run() writes.
    struct Road {
        QList<IMediaItem::Ptr> items;  // in order; empty or movieless ones are skipped
        LMFFMovieFileOutputFormat format;
        bool audio = false;
        bool video = false;
        bool copiesAudio = false;  // packets, not decoded sound
        bool copiesVideo = false;  // packets, not decoded pictures
    };

    explicit ConverterLoop(Job job);
    ~ConverterLoop() override;
    ConverterLoop(const ConverterLoop&) = delete;
    ConverterLoop& operator=(const ConverterLoop&) = delete;

    // Takes the writer to write into and, when it writes pictures, makes the
    // drawing contexts at its size: false (nothing taken) when their memory
    // cannot be had. Before run().
    bool prepare(const std::shared_ptr<LMFFMovieFileOutput>& writer, bool video);
    // Writes the road's items; with no writer only the clocks run. Every
    // frame asked for is answered (or given up on after ten seconds) before
    // it returns or throws; an answer later than that is dropped.
    void run(const Road& road);
    // The job's state changed (started, paused, resumed, canceled).
    void wake();

    // --- Counts (any thread) ---
    // Sample frames the clocks went through (written or not).
    int64_t convertedFrames() const { return m_convertFrames.load(); }
    // Sample frames of decoded sound written.
    int64_t writtenAudioFrames() const { return m_writtenAudioFrames.load(); }
    // 1-based index of the item being written (the count of items begun).
    int64_t currentIndex() const { return m_currentIndex.load(); }
    IMediaItem::Ptr currentItem() const;

    // --- Frame provider (called on the movies' threads) ---
    void mediaEffectImage(IMovie* movie, const QImage& image) override;
    void fillImageBufferWithBlock(const std::function<void(LMDrawContext&)>& block) override;
    // The size of the drawing contexts: every picture is stretched over one,
    // so the movies may take their pictures' pixels straight at that size.
    // Empty while no pictures are written.
    QSize drawingSurfaceSize(IMovie* movie) const override;
    // The edits' own frame of a picture that covers a context is written as
    // it is.
    bool takesSurfaceFrames(IMovie* movie) const override;
    // They may keep fields when the writer codes fields.
    bool takesSurfaceFields(IMovie* movie) const override;
    void mediaEffectFrame(IMovie* movie, const std::shared_ptr<const AVFrame>& frame) override;
    // Draws the picture stretched over the context; a picture less than one
    // pixel wide (or null) gives a black frame.
    void drawImage(const QImage& image, LMDrawContext& context) const;

private:
    struct Item;

    std::shared_ptr<LMFFMovieFileOutput> writer() const;
    void convertItem(const IMediaItem::Ptr& source, Item& item);
    bool runPass(Item& item);
    void audioStep(Item& item);
    void videoStep(Item& item, bool wroteContext);
    void directStep(Item& item);
    bool writeOneBufferedContext(Item& item);
    void writeBlackForUnanswered(Item& item);
    static void resetItem(const IMediaItem::Ptr& source);
    // Waits (up to ten seconds) until every frame asked for is answered,
    // then lets go of the contexts.
    void close();
    // Counts an answer and wakes the loop for it.
    void answered();
    void waitForAnswers();
    void waitForFrame(int milliseconds);
    void waitWhileHeld();

    const Job m_job;
    Road m_road;
    mutable std::mutex m_writerLock;  // m_writer and m_current
    std::shared_ptr<LMFFMovieFileOutput> m_writer;
    IMediaItem::Ptr m_current;

    VCImagePool m_imagePool;
    std::vector<float> m_audioBuffer;
    std::atomic<int64_t> m_convertFrames{0};
    std::atomic<int64_t> m_writtenAudioFrames{0};
    std::atomic<int64_t> m_currentIndex{0};
    // Frame requests of the composed road and their answers.
    std::atomic<int64_t> m_requested{0};
    std::atomic<int64_t> m_answered{0};
    std::atomic<int> m_answersToDrop{0};
    std::atomic<bool> m_closed{false};  // the loop is over: late answers are dropped
    std::mutex m_frameMutex;
    std::condition_variable m_frameArrived;  // an answer, or a change of the job's state
};
