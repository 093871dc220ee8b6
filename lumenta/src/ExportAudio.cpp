/*
 * Reads export audio samples. `setFormat()` only marks the format dirty. `read()` snapshots the
 * stream and gain and opens the reader once. It applies a pending format by seeking to the movie's
 * position, reads, stores the new position, then zero-fills what was not read.
 */
#include "ExportAudio.h"

#include <cstring>

namespace lumenta {

void ExportAudio::setFormat(const LMFFAudioFormat& format)
{
    std::lock_guard lock(m_mutex);
    m_format = format;
    m_formatDirty = true;
}

LMFFAudioFormat ExportAudio::format() const
{
    std::lock_guard lock(m_mutex);
    return m_format;
}

bool ExportAudio::read(uint8_t* buffer, int frames)
{
    std::lock_guard lock(m_mutex);
    const int bytes = IMovie::sampleBytes(m_format, frames);
    const MovieState::Audio audio = m_state.audio();
    int got = 0;
    if (buffer && bytes > 0 && audio.media && audio.index >= 0) {
        if (!m_opened) {
            m_opened = true;
            // `m_opened` is set even when opening fails, so the open is not retried until
            // `release()`. A successful open marks the format dirty, so the first read sets the
            // format and seeks.
            if (m_reader.open(audio.media->url(), audio.index, audio.media->startTime())) {
                m_formatDirty = true;
            }
        }
        if (m_formatDirty && m_reader.isOpen()) {
            m_formatDirty = false;
            m_reader.setOutputFormat(m_format);
            m_reader.seek(m_state.position.load());
        }
        got = m_reader.read(buffer, frames, audio.gain);
        if (m_reader.isOpen()) {
            m_state.position = m_reader.position();
        }
    }
    if (buffer && bytes > 0) {
        // Of 1024 frames asked with 600 read, the bytes of the remaining 424 are zeroed.
        const int filled = IMovie::sampleBytes(m_format, got);
        std::memset(buffer + filled, 0, static_cast<size_t>(bytes - filled));
    }
    return got > 0;
}

void ExportAudio::seek(LMMediaTime time)
{
    std::lock_guard lock(m_mutex);
    if (m_opened) {
        m_reader.seek(time);
    }
}

void ExportAudio::release()
{
    std::lock_guard lock(m_mutex);
    m_reader = AudioSampleReader();
    m_opened = false;
}

}  // namespace lumenta
