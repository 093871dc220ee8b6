#pragma once
// The function of each pixel that brings an HDR picture (PQ or HLG) to SDR,
// made once for a clip's colours (see PictureColours for what it does to
// light). It follows libavfilter's exact steps (zscale to linear light in
// floating point, tonemap=clip:desat=1, zscale back to BT.709) without
// their cost:
// - each component's transfer to linear light is a table over every 16-bit
//   code; the coding for BT.709 (BT.1886's gamma of 2.4 undone, as zscale
//   codes display light) a table over 16-bit steps of light's square root,
//   fine enough near black, where the code rises steeply;
// - the matrices and the fade of highlights are a few dozen multiplications
//   a pixel in floating point.
// So a pixel costs six look-ups, and its light is the exact steps' within
// the tables' steps.
//
// convert() takes the picture scaled in its own signal into 16-bit 4:4:4
// and gives the disc's 4:2:0 or the screen's BGRA, in bands of rows side by
// side when given them.
//
// Immutable once made: any thread may use it.

#include <array>
#include <memory>
#include <vector>

#include "FFmpeg.h"

namespace lumenta {

class RowBands;

class HdrToneMap {
public:
    // For a picture of the HLG transfer (else PQ), with BT.709 primaries
    // (else BT.2020), whose light is weighed with `matrix`'s luma (an
    // AVColorSpace, the picture's own).
    HdrToneMap(bool hlg, bool bt709Primaries, int matrix);
    // The same, made once a process for each picture's colours.
    static std::shared_ptr<const HdrToneMap> shared(bool hlg, bool bt709Primaries, int matrix);

    // Brings `source` (yuv444p16 of the range it is tagged with, in the
    // picture's matrix)
    // into `target` of the same size: yuv420p of limited range in the
    // disc's BT.601 matrix (each chroma sample the mean of its four
    // pixels') or BGRA. `bands` runs the rows side by side (null: on this
    // thread). False for other formats or sizes, and when a band fails (its
    // memory cannot be had; logged, `target` then holds part of the picture).
    bool convert(const AVFrame* source, AVFrame* target, RowBands* bands = nullptr) const;
    // True when convert() takes `source` into `target`.
    static bool fits(const AVFrame* source, const AVFrame* target);
    // convert() for rows [first, end) alone (`first` even), for callers that
    // make the source's rows in bands themselves. Throws std::bad_alloc when
    // the rows' memory cannot be had.
    void convertRows(const AVFrame* source, AVFrame* target, int first, int end) const;

private:
    std::vector<float> m_light;          // linear light of each 16-bit code
    std::vector<float> m_code;           // BT.709 code of each 16-bit step of light's square root
    std::array<float, 9> m_primaries{};  // the picture's linear RGB to BT.709's
    std::array<float, 3> m_luma{};       // the picture's matrix's luma weights
    std::array<float, 4> m_toRgb{};  // its Y'CbCr to R'G'B': Cr to R', Cb to G', Cr to G', Cb to B'
};

}  // namespace lumenta
