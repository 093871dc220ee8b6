#include "HdrToneMap.h"

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <mutex>

extern "C" {
#include <libavutil/csp.h>
}

#include "RowBands.h"

namespace lumenta {

namespace {

// The HDR reference white in cd/m2, taken as the SDR white.
constexpr double ReferenceWhite = 203.0;
// An HLG picture's peak on the display it is made for, in cd/m2.
constexpr double HlgPeak = 1000.0;
// The tables' steps: every 16-bit code.
constexpr int Codes = 65536;
constexpr float CodeStep = Codes - 1;

// SMPTE ST 2084's light in cd/m2 of a code.
double pqLight(double code)
{
    const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
    const double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
    const double p = std::pow(code, 1.0 / m2);
    return 10000.0 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1.0 / m1);
}

// HLG's light in cd/m2 of a code, as zscale gives it: the scene's light of
// each component raised to the system gamma of 1.2 on its own, to the
// display's peak.
double hlgLight(double code)
{
    const double a = 0.17883277, b = 1.0 - 4.0 * a, c = 0.5 - a * std::log(4.0 * a);
    const double scene = code <= 0.5 ? code * code / 3.0 : (std::exp((code - c) / a) + b) / 12.0;
    return HlgPeak * std::pow(scene, 1.2);
}

// The BT.709 code of display light from 0 to 1, as zscale gives it:
// BT.1886's display of gamma 2.4 undone.
double bt709Code(double light)
{
    return std::pow(light, 1.0 / 2.4);
}

using Matrix = std::array<double, 9>;

Matrix product(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            for (int k = 0; k < 3; ++k) {
                m[r * 3 + c] += a[r * 3 + k] * b[k * 3 + c];
            }
        }
    }
    return m;
}

Matrix inverse(const Matrix& m)
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    return {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det,
            (m[1] * m[5] - m[2] * m[4]) / det, (m[5] * m[6] - m[3] * m[8]) / det,
            (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
            (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det,
            (m[0] * m[4] - m[1] * m[3]) / det};
}

// Linear RGB of the primaries to CIE XYZ.
Matrix toXyz(AVColorPrimaries id)
{
    const AVColorPrimariesDesc* desc = av_csp_primaries_desc_from_id(id);
    const auto column = [](const AVCIExy& xy) {
        const double x = av_q2d(xy.x), y = av_q2d(xy.y);
        return std::array<double, 3>{x / y, 1.0, (1.0 - x - y) / y};
    };
    const auto r = column(desc->prim.r), g = column(desc->prim.g), b = column(desc->prim.b);
    const Matrix primaries{r[0], g[0], b[0], r[1], g[1], b[1], r[2], g[2], b[2]};
    const auto white = column(desc->wp);
    const Matrix inv = inverse(primaries);
    Matrix m{};
    for (int c = 0; c < 3; ++c) {
        const double s =
            inv[c * 3] * white[0] + inv[c * 3 + 1] * white[1] + inv[c * 3 + 2] * white[2];
        for (int row = 0; row < 3; ++row) {
            m[row * 3 + c] = primaries[row * 3 + c] * s;
        }
    }
    return m;
}

uint8_t level(float value)
{
    return static_cast<uint8_t>(std::min(std::max(value + 0.5f, 0.0f), 255.0f));
}

// Where 16-bit Y'CbCr's luma starts and how far it and chroma reach.
struct Range {
    float black, perLuma, perChroma;
};

Range rangeOf(const AVFrame* frame)
{
    // Limited: black at 16 << 8, white at 235 << 8, chroma 224 << 8 about
    // 128 << 8. Full: every code, chroma about 128 << 8.
    return frame->color_range == AVCOL_RANGE_JPEG
               ? Range{0.0f, 1.0f / 65535, 1.0f / 65535}
               : Range{16 * 256, 1.0f / (219 * 256), 1.0f / (224 * 256)};
}

// The steps of a row, one quantity an array, written to be vectorised: each
// array a step writes is apart from every other it reads or writes
// (__restrict). On x86-64 they are made also for processors of AVX2 and FMA
// (x86-64-v3), chosen when the library is loaded.
#if defined(__x86_64__)
#define ROW_STEP __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ROW_STEP
#endif

// Each R'G'B' component as an index of a table of every 16-bit code.
ROW_STEP void readRow(const uint16_t* ys, const uint16_t* us, const uint16_t* vs, int width,
                      const Range& range, const std::array<float, 4>& toRgb, int* __restrict ri,
                      int* __restrict gi, int* __restrict bi)
{
    constexpr float ChromaMid = 128 * 256;
    const float black = range.black, perLuma = range.perLuma, perChroma = range.perChroma;
    const float crToR = toRgb[0], cbToG = toRgb[1], crToG = toRgb[2], cbToB = toRgb[3];
    const auto codeIndex = [](float code) {
        return static_cast<int>(std::min(std::max(code, 0.0f), 1.0f) * CodeStep + 0.5f);
    };
    for (int x = 0; x < width; ++x) {
        const float luma = (static_cast<float>(ys[x]) - black) * perLuma;
        const float u = (static_cast<float>(us[x]) - ChromaMid) * perChroma;
        const float v = (static_cast<float>(vs[x]) - ChromaMid) * perChroma;
        ri[x] = codeIndex(luma + crToR * v);
        gi[x] = codeIndex(luma + cbToG * u + crToG * v);
        bi[x] = codeIndex(luma + cbToB * u);
    }
}

ROW_STEP void lookUp(const float* table, const int* index, float* __restrict values, int width)
{
    for (int x = 0; x < width; ++x) {
        values[x] = table[index[x]];
    }
}

// Linear light into BT.709's primaries (`m`), faded toward its luma (`k`)
// above white and clipped. Components may end below 0 (out of BT.709's
// gamut).
ROW_STEP void toneMapRow(float* __restrict r, float* __restrict g, float* __restrict b, int width,
                         const std::array<float, 9>& m, const std::array<float, 3>& k)
{
    for (int x = 0; x < width; ++x) {
        float rr = m[0] * r[x] + m[1] * g[x] + m[2] * b[x];
        float gg = m[3] * r[x] + m[4] * g[x] + m[5] * b[x];
        float bb = m[6] * r[x] + m[7] * g[x] + m[8] * b[x];
        // Light above white faded toward its luma, the more the brighter...
        const float luma = k[0] * rr + k[1] * gg + k[2] * bb;
        const float fade = std::max(luma - 1.0f, 1e-6f) / std::max(luma, 1e-6f);
        rr += (luma - rr) * fade;
        gg += (luma - gg) * fade;
        bb += (luma - bb) * fade;
        // ...then its brightest component clipped at white, the others
        // scaled with it, so its hue does not turn.
        const float brightest = std::max(std::max(rr, gg), std::max(bb, 1e-6f));
        const float scale = std::min(brightest, 1.0f) / brightest;
        r[x] = rr * scale;
        g[x] = gg * scale;
        b[x] = bb * scale;
    }
}

// Linear light up to 1 into BT.709 codes from `code`, a table over 16-bit
// steps of light's square root. Light below 0 takes the code of its
// opposite below 0, as zscale's coding does.
ROW_STEP void codeRow(const float* code, float* __restrict values, int* __restrict index, int width)
{
    for (int x = 0; x < width; ++x) {
        const float size = std::min(std::abs(values[x]), 1.0f);
        index[x] = static_cast<int>(std::sqrt(size) * CodeStep + 0.5f);
        values[x] = values[x] < 0.0f ? -1.0f : 1.0f;
    }
    for (int x = 0; x < width; ++x) {
        values[x] *= code[index[x]];
    }
}

// The disc's BT.601 luma weights.
struct DiscLuma {
    float kr, kg, kb;
};

DiscLuma discLuma()
{
    const AVLumaCoefficients* disc = av_csp_luma_coeffs_from_avcsp(AVCOL_SPC_BT470BG);
    const auto kr = static_cast<float>(av_q2d(disc->cr)), kb = static_cast<float>(av_q2d(disc->cb));
    return {kr, 1.0f - kr - kb, kb};
}

ROW_STEP void writeBgra(const float* r, const float* g, const float* b, int width,
                        uint8_t* __restrict out)
{
    for (int x = 0; x < width; ++x) {
        out[4 * x] = level(255.0f * b[x]);
        out[4 * x + 1] = level(255.0f * g[x]);
        out[4 * x + 2] = level(255.0f * r[x]);
        out[4 * x + 3] = 255;
    }
}

// Writes a row's luma and adds each pixel's chroma (of 8 bits, less 128)
// into `cb` and `cr`.
ROW_STEP void writeLuma(const float* r, const float* g, const float* b, int width,
                        const DiscLuma& k, uint8_t* __restrict out, float* __restrict cb,
                        float* __restrict cr)
{
    const float cbScale = 224.0f / (2.0f * (1.0f - k.kb)),
                crScale = 224.0f / (2.0f * (1.0f - k.kr));
    for (int x = 0; x < width; ++x) {
        const float luma = k.kr * r[x] + k.kg * g[x] + k.kb * b[x];
        out[x] = level(16.0f + 219.0f * luma);
        cb[x] += (b[x] - luma) * cbScale;
        cr[x] += (r[x] - luma) * crScale;
    }
}

// Each chroma sample of a pair of rows (or of a last row alone: `rows`)
// the mean of the pixels it stands for.
ROW_STEP void writeChroma(const float* cb, const float* cr, int width, int rows,
                          uint8_t* __restrict cbOut, uint8_t* __restrict crOut)
{
    const float share = 1.0f / (2.0f * static_cast<float>(rows));
    for (int c = 0; c < width / 2; ++c) {
        cbOut[c] = level(128.0f + (cb[2 * c] + cb[2 * c + 1]) * share);
        crOut[c] = level(128.0f + (cr[2 * c] + cr[2 * c + 1]) * share);
    }
    if (width % 2 != 0) {
        cbOut[width / 2] = level(128.0f + cb[width - 1] * 2.0f * share);
        crOut[width / 2] = level(128.0f + cr[width - 1] * 2.0f * share);
    }
}

#undef ROW_STEP

}  // namespace

HdrToneMap::HdrToneMap(bool hlg, bool bt709Primaries, int matrix)
{
    m_light.resize(Codes);
    for (int i = 0; i < Codes; ++i) {
        const double code = i / static_cast<double>(CodeStep);
        m_light[i] = static_cast<float>((hlg ? hlgLight(code) : pqLight(code)) / ReferenceWhite);
    }
    m_code.resize(Codes);
    for (int i = 0; i < Codes; ++i) {
        const double root = i / static_cast<double>(CodeStep);
        m_code[i] = static_cast<float>(bt709Code(root * root));
    }
    const Matrix toBt709 = bt709Primaries
                               ? Matrix{1, 0, 0, 0, 1, 0, 0, 0, 1}
                               : product(inverse(toXyz(AVCOL_PRI_BT709)), toXyz(AVCOL_PRI_BT2020));
    std::transform(toBt709.begin(), toBt709.end(), m_primaries.begin(),
                   [](double v) { return static_cast<float>(v); });
    const AVLumaCoefficients* luma =
        av_csp_luma_coeffs_from_avcsp(static_cast<AVColorSpace>(matrix));
    if (!luma) {
        luma = av_csp_luma_coeffs_from_avcsp(AVCOL_SPC_BT2020_NCL);  // phones' own
    }
    const double kr = av_q2d(luma->cr), kb = av_q2d(luma->cb);
    const double kg = 1.0 - kr - kb;
    m_luma = {static_cast<float>(kr), static_cast<float>(kg), static_cast<float>(kb)};
    m_toRgb = {
        static_cast<float>(2.0 * (1.0 - kr)), static_cast<float>(-2.0 * kb * (1.0 - kb) / kg),
        static_cast<float>(-2.0 * kr * (1.0 - kr) / kg), static_cast<float>(2.0 * (1.0 - kb))};
}

std::shared_ptr<const HdrToneMap> HdrToneMap::shared(bool hlg, bool bt709Primaries, int matrix)
{
    static std::mutex mutex;
    static std::map<std::array<int, 3>, std::shared_ptr<const HdrToneMap>> made;
    std::lock_guard lock(mutex);
    std::shared_ptr<const HdrToneMap>& known = made[{hlg ? 1 : 0, bt709Primaries ? 1 : 0, matrix}];
    if (!known) {
        known = std::make_shared<const HdrToneMap>(hlg, bt709Primaries, matrix);
    }
    return known;
}

bool HdrToneMap::fits(const AVFrame* source, const AVFrame* target)
{
    return source && target && source->format == AV_PIX_FMT_YUV444P16 &&
           (target->format == AV_PIX_FMT_YUV420P || target->format == AV_PIX_FMT_BGRA) &&
           source->width == target->width && source->height == target->height;
}

bool HdrToneMap::convert(const AVFrame* source, AVFrame* target, RowBands* bands) const
{
    if (!fits(source, target)) {
        return false;
    }
    // Rows go in pairs, which share their chroma on the disc.
    const int pairs = (source->height + 1) / 2;
    const auto rows = [&](int first, int end, int) {
        convertRows(source, target, 2 * first, std::min(2 * end, source->height));
    };
    try {
        if (bands) {
            bands->run(pairs, rows);
        } else {
            rows(0, pairs, 0);
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "Lumenta: an HDR picture cannot be brought to SDR:" << error.what();
        return false;
    }
    return true;
}

void HdrToneMap::convertRows(const AVFrame* source, AVFrame* target, int first, int end) const
{
    static const DiscLuma disc = discLuma();
    const int width = source->width;
    const bool bgra = target->format == AV_PIX_FMT_BGRA;
    const Range range = rangeOf(source);
    // The row's R, G and B, and their indexes in the tables.
    std::array<std::vector<float>, 3> value;
    std::array<std::vector<int>, 3> index;
    for (int c = 0; c < 3; ++c) {
        value[c].resize(width);
        index[c].resize(width);
    }
    float* r = value[0].data();
    float* g = value[1].data();
    float* b = value[2].data();
    // The chroma of a pair of rows, summed over each sample's pixels.
    std::vector<float> cb(bgra ? 0 : width), cr(bgra ? 0 : width);
    for (int y = first; y < end; ++y) {
        const auto plane = [source, y](int p) {
            return reinterpret_cast<const uint16_t*>(source->data[p] + y * source->linesize[p]);
        };
        readRow(plane(0), plane(1), plane(2), width, range, m_toRgb, index[0].data(),
                index[1].data(), index[2].data());
        for (int c = 0; c < 3; ++c) {
            lookUp(m_light.data(), index[c].data(), value[c].data(), width);
        }
        toneMapRow(r, g, b, width, m_primaries, m_luma);
        for (int c = 0; c < 3; ++c) {
            codeRow(m_code.data(), value[c].data(), index[c].data(), width);
        }
        uint8_t* out = target->data[0] + y * target->linesize[0];
        if (bgra) {
            writeBgra(r, g, b, width, out);
            continue;
        }
        const bool upper = (y - first) % 2 == 0;
        if (upper) {
            std::fill(cb.begin(), cb.end(), 0.0f);
            std::fill(cr.begin(), cr.end(), 0.0f);
        }
        writeLuma(r, g, b, width, disc, out, cb.data(), cr.data());
        if (upper && y + 1 < end) {
            continue;  // its chroma waits for the pair's second row
        }
        writeChroma(cb.data(), cr.data(), width, upper ? 1 : 2,
                    target->data[1] + (y / 2) * target->linesize[1],
                    target->data[2] + (y / 2) * target->linesize[2]);
    }
}

}  // namespace lumenta
