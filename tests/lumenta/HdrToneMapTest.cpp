// An HDR picture brought to SDR through its tables looks as libavfilter's
// exact steps in floating point make it. The picture is a grid of flat
// patches of the signal's own R'G'B': a grey ramp and ramps of saturated
// and pale colours from black to the brightest the signal holds (so far
// past the reference white: highlights), then colours at random. It is
// given as 16-bit 4:4:4, for HLG (of limited range and of full) and PQ,
// and brought to the disc's 4:2:0 and the screen's BGRA by the exact steps
// and as the roads do it (scaled in its own signal, then the tables' pass).
// Each patch's middle is compared; at odd sizes, every pixel.
//
// Pictures are written into $BRISANE_TEST_ARTIFACTS.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "FFmpeg.h"
#include "FrameFilter.h"
#include "HdrFrameConverter.h"
#include "HdrToneMap.h"
#include "PictureColours.h"
#include "RowBands.h"
#include "TestSupport.h"

namespace {

using lumenta::FramePtr;
using lumenta::PictureColours;

constexpr int Patch = 8;
constexpr int Columns = 90;
constexpr int Rows = 72;  // 720 x 576, the disc's size

struct Colour {
    float r, g, b;
};

// Each ramp's colour at its brightest, a row of patches each from black
// (left) to it (right).
const Colour Ramps[] = {
    {1, 1, 1},         {1, 0, 0},        {0, 1, 0},        {0, 0, 1},
    {0, 1, 1},         {1, 0, 1},        {1, 1, 0},        {1, 0.8f, 0.6f},
    {0.55f, 0.75f, 1}, {1, 0.35f, 0.1f}, {0.9f, 1, 0.85f}, {0.3f, 0.25f, 0.9f},
};
constexpr int RampRows = static_cast<int>(std::size(Ramps));

// The patches' R'G'B', row by row.
std::vector<Colour> patches()
{
    std::vector<Colour> colours;
    for (const Colour& ramp : Ramps) {
        for (int x = 0; x < Columns; ++x) {
            const float v = static_cast<float>(x) / (Columns - 1);
            colours.push_back({ramp.r * v, ramp.g * v, ramp.b * v});
        }
    }
    std::mt19937 random(83);
    std::uniform_real_distribution<float> share(0.0f, 1.0f);
    while (colours.size() < static_cast<size_t>(Columns) * Rows) {
        const float r = share(random), g = share(random), b = share(random);
        colours.push_back({r, g, b});
    }
    return colours;
}

struct Signal {
    const char* name;
    AVColorTransferCharacteristic transfer;
    bool fullRange = false;
};

// The patches as 16-bit 4:4:4 of limited range (or full) in BT.2020's
// matrix, tagged as the phone's clip was: `width` x `height` of patches of
// `patch` pixels, from the patch `first` on, the patches' row by row.
FramePtr patchPicture(const Signal& signal, int width = Columns * Patch, int height = Rows * Patch,
                      int patch = Patch, int first = 0)
{
    FramePtr frame = lumenta::makeFrame();
    frame->format = AV_PIX_FMT_YUV444P16;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        return nullptr;
    }
    frame->color_trc = signal.transfer;
    frame->color_primaries = AVCOL_PRI_BT2020;
    frame->colorspace = AVCOL_SPC_BT2020_NCL;
    frame->color_range = signal.fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    frame->sample_aspect_ratio = AVRational{1, 1};
    const double kr = 0.2627, kb = 0.0593, kg = 1.0 - kr - kb;
    // Luma and chroma's 0 and span in 16 bits.
    const double black = signal.fullRange ? 0 : 16 * 256,
                 lumaSpan = signal.fullRange ? 65535 : 219 * 256;
    const double chromaSpan = signal.fullRange ? 65535 : 224 * 256;
    const auto sample = [](double v) {
        return static_cast<uint16_t>(std::clamp(std::lround(v), 0L, 65535L));
    };
    const std::vector<Colour> colours = patches();
    for (int y = 0; y < frame->height; ++y) {
        auto* luma = reinterpret_cast<uint16_t*>(frame->data[0] + y * frame->linesize[0]);
        auto* cb = reinterpret_cast<uint16_t*>(frame->data[1] + y * frame->linesize[1]);
        auto* cr = reinterpret_cast<uint16_t*>(frame->data[2] + y * frame->linesize[2]);
        for (int x = 0; x < frame->width; ++x) {
            const Colour& c = colours[(first + (y / patch) * Columns + x / patch) % colours.size()];
            const double l = kr * c.r + kg * c.g + kb * c.b;
            luma[x] = sample(black + lumaSpan * l);
            cb[x] = sample(32768 + chromaSpan * (c.b - l) / (2 * (1 - kb)));
            cr[x] = sample(32768 + chromaSpan * (c.r - l) / (2 * (1 - kr)));
        }
    }
    return frame;
}

FramePtr blankFrame(AVPixelFormat format, int width, int height)
{
    FramePtr frame = lumenta::makeFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    return av_frame_get_buffer(frame.get(), 0) < 0 ? nullptr : std::move(frame);
}

// How far two pictures' patches are apart, in levels of 8 bits: each
// patch's middle sample of every plane.
struct Difference {
    int greys = 0;       // the grey ramp's
    int ramps = 0;       // the colour ramps' up to the reference white
    int highlights = 0;  // the colour ramps' above it
    int random = 0;      // the random colours'
};

Difference compare(const AVFrame* a, const AVFrame* b, float whiteCode)
{
    Difference d;
    const bool bgra = a->format == AV_PIX_FMT_BGRA;
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            const int x = column * Patch + Patch / 2, y = row * Patch + Patch / 2;
            int largest = 0;
            if (bgra) {
                for (int c = 0; c < 3; ++c) {
                    largest =
                        std::max(largest, std::abs(a->data[0][y * a->linesize[0] + 4 * x + c] -
                                                   b->data[0][y * b->linesize[0] + 4 * x + c]));
                }
            } else {
                for (int plane = 0; plane < 3; ++plane) {
                    const int px = plane ? x / 2 : x, py = plane ? y / 2 : y;
                    largest =
                        std::max(largest, std::abs(a->data[plane][py * a->linesize[plane] + px] -
                                                   b->data[plane][py * b->linesize[plane] + px]));
                }
            }
            const float value = static_cast<float>(column) / (Columns - 1);
            int& kind = row == 0                     ? d.greys
                        : row >= RampRows            ? d.random
                        : value <= whiteCode - 0.02f ? d.ramps
                                                     : d.highlights;
            kind = std::max(kind, largest);
        }
    }
    return d;
}

QImage pictureOf(const AVFrame* frame)
{
    if (frame->format == AV_PIX_FMT_BGRA) {
        return QImage(frame->data[0], frame->width, frame->height, frame->linesize[0],
                      QImage::Format_ARGB32)
            .copy();
    }
    lumenta::FramePtr bgra = blankFrame(AV_PIX_FMT_BGRA, frame->width, frame->height);
    lumenta::SwsPtr sws(sws_getContext(frame->width, frame->height, AV_PIX_FMT_YUV420P,
                                       frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT,
                                       nullptr, nullptr, nullptr));
    sws_setColorspaceDetails(sws.get(), sws_getCoefficients(SWS_CS_ITU601), 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, bgra->data,
              bgra->linesize);
    return pictureOf(bgra.get());
}

struct Case {
    Signal signal;
    float whiteCode;  // the signal's code of the reference white
};

const Case Cases[] = {{{"hlg", AVCOL_TRC_ARIB_STD_B67}, 0.75f},
                      {{"pq", AVCOL_TRC_SMPTE2084}, 0.58f},
                      {{"hlg_full_range", AVCOL_TRC_ARIB_STD_B67, true}, 0.75f}};

class HdrToneMapPatches : public ::testing::TestWithParam<Case> {};

// libavfilter's exact steps from the 16-bit 4:4:4 of a BT.2020 picture
// tagged as `signal` to `target`, in floating point (a picture of full
// range read as such: the roads' scaling brings it to limited range). The
// disc's chroma is kept for every pixel when `wholeChroma`.
QString exactSteps(const Signal& signal, PictureColours::Target target, bool wholeChroma = false)
{
    const QString light =
        QString(
            "zscale=min=2020_ncl:rin=%1:tin=%2:pin=2020:t=linear:npl=203:p=709,"
            "format=gbrpf32le,tonemap=clip:desat=1,")
            .arg(signal.fullRange ? "full" : "limited",
                 signal.transfer == AVCOL_TRC_ARIB_STD_B67 ? "arib-std-b67" : "smpte2084");
    return light + (target == PictureColours::Target::Disc
                        ? QString("zscale=t=709:m=470bg:r=limited,format=%1")
                              .arg(wholeChroma ? "yuv444p" : "yuv420p")
                        : "zscale=t=709,format=gbrp,format=bgra");
}

TEST_P(HdrToneMapPatches, FollowTheExactStepsOnTheDiscAndTheScreen)
{
    const Case& c = GetParam();
    const FramePtr picture = patchPicture(c.signal);
    ASSERT_TRUE(picture);
    const PictureColours colours = PictureColours::of(picture.get());
    ASSERT_TRUE(colours.isHdr());
    const QSize size(picture->width, picture->height);
    lumenta::RowBands bands(4);
    for (const auto target : {PictureColours::Target::Disc, PictureColours::Target::Screen}) {
        const bool disc = target == PictureColours::Target::Disc;
        const QString name =
            QString("hdr-tone-map-%1-%2").arg(c.signal.name, disc ? "disc" : "screen");
        SCOPED_TRACE(name.toStdString());
        lumenta::FrameFilter exactFilter;
        const FramePtr exact = exactFilter.apply(picture.get(), exactSteps(c.signal, target));
        ASSERT_TRUE(exact);
        // As the roads take it: scaled in its own signal (here to its own
        // size), then the pass.
        lumenta::FrameFilter scaler;
        const FramePtr scaled = scaler.apply(picture.get(), colours.scaled(size, target));
        ASSERT_TRUE(scaled);
        const FramePtr pass =
            blankFrame(disc ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_BGRA, size.width(), size.height());
        ASSERT_TRUE(colours.toneMap()->convert(scaled.get(), pass.get(), &bands));
        testsupport::writeArtifact(pictureOf(exact.get()), name + "-exact.png");
        testsupport::writeArtifact(pictureOf(pass.get()), name + "-table.png");

        const Difference d = compare(pass.get(), exact.get(), c.whiteCode);
        EXPECT_LE(d.greys, 1);
        EXPECT_LE(d.ramps, 1);
        EXPECT_LE(d.highlights, 1);
        EXPECT_LE(d.random, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, HdrToneMapPatches, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.signal.name); });

// A picture of any size, as the screen's road takes them: an odd width's
// last chroma column and a last row alone. The exact steps give no 4:2:0 of
// an odd size (zscale subsamples whole pairs only), so the disc's chroma is
// held to the mean of the exact chroma of the pixels each sample stands for
// (four, two or one); every pixel and sample is compared.
struct Size {
    const char* name;
    int width;
    int height;
    int patch;
    int first;  // the patch the picture starts at
};

// The small ones take highlights whose chroma each pixel holds within 8 bits:
// the exact 4:4:4 clips each pixel's, where the 4:2:0 (of either road)
// clips the mean of a sample's pixels.
const Size OddSizes[] = {
    {"721x577", 721, 577, Patch, 0},
    // The skin ramp's three brightest; the brightest of the skin, sky and
    // orange ramps.
    {"3x1", 3, 1, 1, 8 * Columns - 3},
    {"1x3", 1, 3, 1, 8 * Columns - 1},
    // The red ramp's brightest.
    {"1x1", 1, 1, 1, 2 * Columns - 1},
};

// The largest difference, in levels of 8 bits, between `ours` and `exact`
// (the disc's in 4:4:4) over every pixel and every chroma sample.
int largestDifference(const AVFrame* ours, const AVFrame* exact)
{
    const int width = ours->width, height = ours->height;
    const auto at = [](const AVFrame* f, int plane, int x, int y) {
        return static_cast<int>(f->data[plane][y * f->linesize[plane] + x]);
    };
    int largest = 0;
    const bool bgra = ours->format == AV_PIX_FMT_BGRA;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < (bgra ? 4 * width : width); ++x) {
            if (!bgra || x % 4 != 3) {
                largest = std::max(largest, std::abs(at(ours, 0, x, y) - at(exact, 0, x, y)));
            }
        }
    }
    if (bgra) {
        return largest;
    }
    for (int plane = 1; plane < 3; ++plane) {
        for (int cy = 0; cy < (height + 1) / 2; ++cy) {
            for (int cx = 0; cx < (width + 1) / 2; ++cx) {
                double sum = 0.0;
                int pixels = 0;
                for (int y = 2 * cy; y < std::min(2 * cy + 2, height); ++y) {
                    for (int x = 2 * cx; x < std::min(2 * cx + 2, width); ++x) {
                        sum += at(exact, plane, x, y);
                        ++pixels;
                    }
                }
                const double off = std::abs(at(ours, plane, cx, cy) - sum / pixels);
                largest = std::max(largest, static_cast<int>(std::lround(off)));
            }
        }
    }
    return largest;
}

// The ways the pass is run: its tables on the calling thread, in bands side
// by side, and the writer's converter (scaled in bands, then the tables).
enum class Pass { Tables, Bands, Converter };

class HdrToneMapSizes : public ::testing::TestWithParam<Size> {};

TEST_P(HdrToneMapSizes, EveryPixelFollowsTheExactSteps)
{
    const Size& size = GetParam();
    lumenta::RowBands bands(4);
    lumenta::HdrFrameConverter converter(4);
    for (const Case& c : Cases) {
        const FramePtr picture =
            patchPicture(c.signal, size.width, size.height, size.patch, size.first);
        ASSERT_TRUE(picture);
        const PictureColours colours = PictureColours::of(picture.get());
        for (const auto target : {PictureColours::Target::Disc, PictureColours::Target::Screen}) {
            const bool disc = target == PictureColours::Target::Disc;
            const QString name = QString("hdr-tone-map-%1-%2-%3")
                                     .arg(size.name, c.signal.name, disc ? "disc" : "screen");
            SCOPED_TRACE(name.toStdString());
            lumenta::FrameFilter exactFilter;
            const FramePtr exact =
                exactFilter.apply(picture.get(), exactSteps(c.signal, target, true));
            ASSERT_TRUE(exact);
            lumenta::FrameFilter scaler;
            const FramePtr scaled =
                scaler.apply(picture.get(), colours.scaled(QSize(size.width, size.height), target));
            ASSERT_TRUE(scaled);
            for (const Pass pass : {Pass::Tables, Pass::Bands, Pass::Converter}) {
                SCOPED_TRACE(static_cast<int>(pass));
                const FramePtr out = blankFrame(disc ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_BGRA,
                                                size.width, size.height);
                ASSERT_TRUE(out);
                // A sample left unwritten shows.
                for (int plane = 0; plane < (disc ? 3 : 1); ++plane) {
                    const int rows = plane ? (size.height + 1) / 2 : size.height;
                    std::fill_n(out->data[plane], rows * out->linesize[plane], uint8_t{0x55});
                }
                const bool done =
                    pass == Pass::Converter
                        ? converter.convert(picture.get(), out.get())
                        : colours.toneMap()->convert(scaled.get(), out.get(),
                                                     pass == Pass::Bands ? &bands : nullptr);
                ASSERT_TRUE(done);
                if (pass == Pass::Bands && size.width > 8) {
                    testsupport::writeArtifact(pictureOf(out.get()), name + ".png");
                }
                EXPECT_LE(largestDifference(out.get(), exact.get()), 1);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HdrToneMapSizes, ::testing::ValuesIn(OddSizes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
