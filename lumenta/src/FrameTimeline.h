#pragma once
// Places decoded frames on the writer's constant-rate timeline.
//
// Each decoded frame has an output time (its time less its piece's
// movie_real_start_time); the timeline gives it the place nearest that time
// (halfway between two, the earlier), repeating the frame before over a gap
// (ten seconds at most) and dropping a frame whose place was already taken.
// Times are compared exactly, in whole microseconds, with the rounding of a
// frame's time to them allowed for: frames whose times fall on places take
// them, so 50 frames a second onto 25 show every second frame and 24000/1001
// onto 30000/1001 repeat every fifth place, never swinging between a frame
// and its neighbour. The first places of a new piece show
// its own frames nearest them, never the last frame of the piece before,
// even a frame of its own that came in behind the timeline. Interlaced
// frames of another rate than the output's are brought to its field rate
// through a FieldRateConverter (which keeps the motion going forward) and
// the frames it gives take the next places; frames whose fields it cannot
// make pictures of are placed as they are from then on.
//
// Owns that state, on the callers' side: write(), hold() and finishRun() are
// called from one thread at a time, runEnd() from any. Every frame placed
// goes to the sink, in order; a null frame asks the sink to repeat the last
// decoded frame. Memory that cannot be had for a frame is recorded in the
// WriterFailure given and the frame is left out.

#include <atomic>
#include <memory>
#include <vector>

#include "FFmpeg.h"
#include "FieldRateConverter.h"
#include "LMFFItemData.h"
#include "WriterFailure.h"

namespace lumenta {

class FrameTimeline {
public:
    // Where the placed frames go.
    class Sink {
    public:
        // Takes `frame` (null: the last decoded frame again) at the next place.
        virtual void take(FramePtr frame) = 0;
        // The next place: the frames taken so far.
        virtual int64_t taken() const = 0;

    protected:
        ~Sink() = default;
    };

    // `rate`: the output's frames per second; `fields`: the output codes
    // fields, so frames of fields at another rate are brought to its own.
    FrameTimeline(AVRational rate, bool fields, Sink& sink, WriterFailure& failure)
        : m_rate(rate), m_fields(fields), m_sink(sink), m_failure(failure)
    {
    }

    // Places the decoded frame of `data` (data.frame set).
    void write(const LMFFItem::Data& data);
    // The last decoded frame stands up to the place nearest `outputTime`
    // (nothing before a frame was placed).
    void hold(LMMediaTime outputTime);
    // Ends a run of field rate conversion: the frames up to its last field
    // are placed.
    void finishRun();
    // The place the frames of a running field rate conversion reach (0 when
    // none runs): they count as placed, being on their way.
    int64_t runEnd() const { return m_runEnd.load(); }

private:
    // The place of the decoded frame of `data` (data.timeBase the stream's
    // its time was rounded from).
    int64_t placeOf(const LMFFItem::Data& data) const;
    // Whether a decoded frame keeps fields of another rate than the output's.
    bool isOfOtherFieldRate(const LMFFItem::Data& data) const;
    // Writes such a frame through the field rate conversion; false when its
    // fields cannot be converted (it is then to be placed as it is).
    bool writeAtFieldRate(const LMFFItem::Data& data);
    void takeConverted(std::vector<FramePtr>& frames, LMMediaTime realStart);

    const AVRational m_rate;
    const bool m_fields;
    Sink& m_sink;
    WriterFailure& m_failure;
    bool m_itemTaken = false;      // a decoded frame was placed
    LMMediaTime m_takenStart = 0;  // the piece (movie_real_start_time) it came from
    // The last decoded frame dropped behind the timeline, with its place on
    // it (in frames) and its piece.
    FramePtr m_droppedFrame;
    double m_droppedPlace = 0.0;
    LMMediaTime m_droppedStart = 0;
    // Interlaced frames of another frame rate than the output's, brought to
    // its field rate, and the piece they come from.
    std::unique_ptr<FieldRateConverter> m_fieldRate;
    LMMediaTime m_fieldRateStart = 0;
    bool m_fieldRateRefused = false;
    std::atomic<int64_t> m_runEnd{0};
};

}  // namespace lumenta
