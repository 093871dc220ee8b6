/*
 * Computes a block's linear fade gain and reads one block of movie samples, scaled by that gain.
 */
#include "media/AudioBlock.h"

#include <QtGlobal>
#include <algorithm>

#include "lumenta/IMovie.h"

double AudioBlock::fadeGain(int64_t read, int64_t total, int64_t fadeIn, int64_t fadeOut)
{
    double gain = 1.0;
    // With total 48000, fadeOut 4800 and read 45600, the gain is 2400/4800 = 0.5; qMax keeps a
    // zero-length fade from dividing by zero.
    if (read + fadeOut > total) {
        gain = static_cast<double>(total - read) / qMax(static_cast<double>(fadeOut), 1.0);
    }
    // This is checked last, so the fade-in wins; a read past the total gives a negative fade-out
    // gain, which the final qMax turns into 0.
    if (fadeIn > read) {
        gain = static_cast<double>(read) / qMax(static_cast<double>(fadeIn), 1.0);
    }
    return qMax(gain, 0.0);
}

bool AudioBlock::readMovie(IMovie& movie, std::vector<float>& buffer, int frames, int64_t read,
                           int64_t total, int64_t fadeIn, int64_t fadeOut)
{
    if (!movie.readSample(reinterpret_cast<uint8_t*>(buffer.data()), 0, frames)) {
        // Silence, never what the buffer held before.
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        return false;
    }
    const double gain = fadeGain(read, total, fadeIn, fadeOut);
    if (gain < 0.99) {
        const auto factor = static_cast<float>(gain);
        for (float& sample : buffer) {
            sample *= factor;
        }
    }
    return true;
}
