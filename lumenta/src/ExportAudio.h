#pragma once
// A movie's audio for export: the selected stream read as samples of the
// output format from the movie's position on, with the movie's gain, through
// a reader of its own (AudioSampleReader) opened at the first read and kept
// until release(). A read moves the movie's position to the next sample.
// Where the stream ends, or the movie has no audio, the buffer is filled
// with silence and the read answers false.
//
// Thread-safe: reads, format changes and seeks take the object's own lock
// (then the movie state's, for one snapshot of the stream and gain).

#include <cstdint>
#include <mutex>

#include "AudioSampleReader.h"
#include "MovieState.h"
#include "lumenta/LMFormats.h"

namespace lumenta {

class ExportAudio {
public:
    explicit ExportAudio(MovieState& state) : m_state(state) {}

    // The output format; a change takes effect at the next read, from the
    // movie's position then.
    void setFormat(const LMFFAudioFormat& format);
    LMFFAudioFormat format() const;
    // Fills `buffer` with `frames` sample frames; false when not one was read.
    bool read(uint8_t* buffer, int frames);
    // The next read starts at `time`, if the reader is open.
    void seek(LMMediaTime time);
    // Closes the reader.
    void release();

private:
    MovieState& m_state;
    mutable std::mutex m_mutex;
    AudioSampleReader m_reader;
    bool m_opened = false;
    bool m_formatDirty = false;
    LMFFAudioFormat m_format;
};

}  // namespace lumenta
