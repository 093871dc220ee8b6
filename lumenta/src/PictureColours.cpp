#include "PictureColours.h"

#include <algorithm>
#include <array>
#include <cmath>

extern "C" {
#include <libavutil/csp.h>
}

#include "HdrToneMap.h"

namespace lumenta {

namespace {

constexpr int DiscMatrix = AVCOL_SPC_BT470BG;

// The matrix a tag stands for: the ones YUV can have, untagged and others
// made BT.601 (SMPTE 170M is BT.601 too), BT.2020's constant luminance
// read as its other.
int matrixOf(int tag)
{
    switch (tag) {
        case AVCOL_SPC_BT709:
        case AVCOL_SPC_FCC:
        case AVCOL_SPC_SMPTE240M:
        case AVCOL_SPC_BT2020_NCL:
            return tag;
        case AVCOL_SPC_BT2020_CL:
            return AVCOL_SPC_BT2020_NCL;
        default:
            return AVCOL_SPC_BT470BG;
    }
}

// The matrix's name for the scale filter's in_color_matrix.
const char* scaleMatrixName(int matrix)
{
    switch (matrix) {
        case AVCOL_SPC_BT709:
            return "bt709";
        case AVCOL_SPC_FCC:
            return "fcc";
        case AVCOL_SPC_SMPTE240M:
            return "smpte240m";
        case AVCOL_SPC_BT2020_NCL:
            return "bt2020";
        default:
            return "bt601";
    }
}

// The 3 x 3 that takes limited-range Y'CbCr of one matrix (less its 16 and
// 128) to another's, in 16.16: row 0 luma (its luma term is 1), rows 1 and
// 2 chroma (no luma term: greys stay grey).
std::array<int, 9> matrixChange(int from, int to)
{
    const AVLumaCoefficients* a = av_csp_luma_coeffs_from_avcsp(static_cast<AVColorSpace>(from));
    const AVLumaCoefficients* b = av_csp_luma_coeffs_from_avcsp(static_cast<AVColorSpace>(to));
    const double kr = av_q2d(a->cr), kb = av_q2d(a->cb), kg = 1.0 - kr - kb;
    const double kr2 = av_q2d(b->cr), kb2 = av_q2d(b->cb), kg2 = 1.0 - kr2 - kb2;
    std::array<int, 9> m{};
    // Columns: y, u, v as units of 219 (luma) and 224 (chroma) levels.
    const double in[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int c = 0; c < 3; ++c) {
        const double y = in[c][0], u = in[c][1], v = in[c][2];
        const double r = y + 2.0 * (1.0 - kr) * v;
        const double bl = y + 2.0 * (1.0 - kb) * u;
        const double g = (y - kr * r - kb * bl) / kg;
        const double y2 = kr2 * r + kg2 * g + kb2 * bl;
        const double u2 = (bl - y2) / (2.0 * (1.0 - kb2));
        const double v2 = (r - y2) / (2.0 * (1.0 - kr2));
        // Back to levels: luma from chroma scales by 219 / 224, chroma from
        // luma would by 224 / 219 (it is 0).
        const double scale = c == 0 ? 1.0 : 219.0 / 224.0;
        m[c] = static_cast<int>(std::lround(y2 * scale * 65536.0));
        m[3 + c] = static_cast<int>(std::lround(u2 * 65536.0));
        m[6 + c] = static_cast<int>(std::lround(v2 * 65536.0));
    }
    return m;
}

uint8_t level(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace

PictureColours PictureColours::of(const AVFrame* frame)
{
    PictureColours colours;
    if (!frame) {
        return colours;
    }
    colours.m_matrix = matrixOf(frame->colorspace);
    colours.m_fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    colours.m_hdr =
        frame->color_trc == AVCOL_TRC_SMPTE2084 || frame->color_trc == AVCOL_TRC_ARIB_STD_B67;
    colours.m_hlg = frame->color_trc == AVCOL_TRC_ARIB_STD_B67;
    colours.m_bt709Primaries = frame->color_primaries == AVCOL_PRI_BT709;
    return colours;
}

int PictureColours::swsMatrix() const
{
    switch (m_matrix) {
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        case AVCOL_SPC_FCC:
            return SWS_CS_FCC;
        case AVCOL_SPC_SMPTE240M:
            return SWS_CS_SMPTE240M;
        case AVCOL_SPC_BT2020_NCL:
            return SWS_CS_BT2020;
        default:
            return SWS_CS_ITU601;
    }
}

const int* PictureColours::coefficients() const
{
    return sws_getCoefficients(swsMatrix());
}

QString PictureColours::scaled(const QSize& size, Target target, const QString& flags, bool alpha,
                               bool fields) const
{
    QString scale = QStringLiteral("scale=%1:%2").arg(size.width()).arg(size.height());
    if (!flags.isEmpty()) {
        scale += QStringLiteral(":flags=") + flags;
    }
    if (fields) {
        scale += QStringLiteral(":interl=1");
    }
    if (m_hdr) {
        // Scaled in its own signal into what toneMap() takes, in its own
        // range too: libswscale's change of range in 16 bits is off by up to
        // a third of a percent, which HDR's steep transfers make several
        // levels.
        const QString range = m_fullRange ? QStringLiteral("pc") : QStringLiteral("tv");
        return scale + QStringLiteral(":in_range=%1:out_range=%1,format=yuv444p16le").arg(range);
    }
    scale += QStringLiteral(":in_color_matrix=%1:in_range=%2")
                 .arg(QLatin1String(scaleMatrixName(m_matrix)),
                      m_fullRange ? QStringLiteral("pc") : QStringLiteral("tv"));
    if (target == Target::Screen) {
        return scale + QStringLiteral(",format=bgra");
    }
    return scale + (alpha ? QStringLiteral(":out_range=tv,format=pix_fmts=yuv420p|yuva420p")
                          : QStringLiteral(":out_range=tv,format=yuv420p"));
}

std::shared_ptr<const HdrToneMap> PictureColours::toneMap() const
{
    return m_hdr ? HdrToneMap::shared(m_hlg, m_bt709Primaries, m_matrix) : nullptr;
}

bool PictureColours::toDiscMatrix(AVFrame* frame) const
{
    if (!frame || (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVA420P)) {
        return false;
    }
    const AVLumaCoefficients* known =
        av_csp_luma_coeffs_from_avcsp(static_cast<AVColorSpace>(m_matrix));
    if (m_hdr || m_matrix == DiscMatrix || !known) {
        frame->colorspace = static_cast<AVColorSpace>(DiscMatrix);
        return true;
    }
    if (av_frame_make_writable(frame) < 0) {
        return false;
    }
    const std::array<int, 9> m = matrixChange(m_matrix, DiscMatrix);
    constexpr int half = 1 << 15;
    for (int y = 0; y < frame->height; ++y) {
        uint8_t* luma = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
        const uint8_t* cb = frame->data[1] + static_cast<ptrdiff_t>(y / 2) * frame->linesize[1];
        const uint8_t* cr = frame->data[2] + static_cast<ptrdiff_t>(y / 2) * frame->linesize[2];
        for (int x = 0; x < frame->width; ++x) {
            const int u = cb[x / 2] - 128;
            const int v = cr[x / 2] - 128;
            luma[x] = level(luma[x] + ((m[1] * u + m[2] * v + half) >> 16));
        }
    }
    const int chromaWidth = (frame->width + 1) / 2;
    for (int y = 0; y < (frame->height + 1) / 2; ++y) {
        uint8_t* cb = frame->data[1] + static_cast<ptrdiff_t>(y) * frame->linesize[1];
        uint8_t* cr = frame->data[2] + static_cast<ptrdiff_t>(y) * frame->linesize[2];
        for (int x = 0; x < chromaWidth; ++x) {
            const int u = cb[x] - 128;
            const int v = cr[x] - 128;
            cb[x] = level(128 + ((m[4] * u + m[5] * v + half) >> 16));
            cr[x] = level(128 + ((m[7] * u + m[8] * v + half) >> 16));
        }
    }
    frame->colorspace = static_cast<AVColorSpace>(DiscMatrix);
    return true;
}

}  // namespace lumenta
