#pragma once
// One block of sound read from a movie for a file being written: a fixed
// number of sample frames in the writer's input format, with the linear
// fade-in and fade-out ramps of the stretch it belongs to applied.
//
// Stateless: every call stands alone and may run on any thread. A read the
// movie fails leaves silence in the block (never what the buffer held
// before) and answers false; the caller decides whether that matters.

#include <cstdint>
#include <vector>

class IMovie;

class AudioBlock {
public:
    static constexpr int Frames = 1024;  // sample frames of one block

    // The gain of the block starting `read` sample frames into a stretch of
    // `total`: a linear fade-in ramp wins over the fade-out ramp; 1 elsewhere.
    static double fadeGain(int64_t read, int64_t total, int64_t fadeIn, int64_t fadeOut);
    // Reads `frames` sample frames into the buffer and applies the block's
    // fade gain (below 0.99 only). A failed read leaves silence and answers
    // false.
    static bool readMovie(IMovie& movie, std::vector<float>& buffer, int frames, int64_t read,
                          int64_t total, int64_t fadeIn, int64_t fadeOut);
};
