/*
 * Scales an HDR decoded frame into the encoder's size and tone maps it to SDR. fit() keeps one
 * swscale context for each band thread and one shared yuv444p16 buffer, and rebuilds them only
 * when the source's size, format or range, or the target's size, changes. convertBands() splits
 * the rows into bands, and each worker scales its band and tone maps those rows at once. convert()
 * turns anything thrown into false. start() posts convert() to m_starter as a packaged task,
 * finish() reads its future, and the destructor waits for it.
 */
#include "HdrFrameConverter.h"

#include <QDebug>
#include <algorithm>
#include <atomic>
#include <exception>

#include "HdrToneMap.h"
#include "PictureColours.h"

namespace lumenta {

HdrFrameConverter::HdrFrameConverter(int threads) : m_bands(threads) {}

HdrFrameConverter::~HdrFrameConverter()
{
    // The conversion still running uses the scalers and rows.
    if (m_started.valid()) {
        // The posted task reads m_scalers and m_scaled, so they must outlive it.
        m_started.wait();
    }
}

void HdrFrameConverter::start(const AVFrame* source, AVFrame* target)
{
    // Any earlier future is dropped first, so a start() that throws leaves finish() with no valid
    // future, and it answers false.
    m_started = {};
    try {
        auto task = std::make_shared<std::packaged_task<bool()>>(
            [this, source, target] { return convert(source, target); });
        m_started = task->get_future();
        // The task sits in a shared_ptr so the posted lambda can be copied while the future
        // already held stays tied to it.
        m_starter.post([task] { (*task)(); });
    } catch (const std::exception& error) {
        // Nothing runs: finish() answers false.
        m_started = {};
        qWarning().noquote() << "Lumenta: an HDR frame's conversion cannot be started:"
                             << error.what();
    }
}

bool HdrFrameConverter::finish()
{
    try {
        // get() rethrows what the task stored and leaves the future invalid, so a second finish()
        // without a new start() answers false.
        return m_started.valid() && m_started.get();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Lumenta: an HDR frame's conversion did not run:" << error.what();
        return false;
    }
}

bool HdrFrameConverter::convert(const AVFrame* source, AVFrame* target)
{
    try {
        return convertBands(source, target);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Lumenta: an HDR frame cannot be brought to SDR:" << error.what();
        return false;
    }
}

bool HdrFrameConverter::convertBands(const AVFrame* source, AVFrame* target)
{
    const std::shared_ptr<const HdrToneMap> toneMap = PictureColours::of(source).toneMap();
    // fits() checks that m_scaled, sized by fit(), matches the target's size, and that the target
    // is yuv420p or BGRA.
    if (!toneMap || !target || !fit(source, target->width, target->height) ||
        !HdrToneMap::fits(m_scaled.get(), target)) {
        return false;
    }
    // Bands of whole pairs of rows (the disc's chroma is shared by a pair)
    // that each scaler can give on its own: whole steps of its alignment. It
    // gives a last step cut short only with the whole picture, so a height
    // of no whole steps is one band.
    const int height = target->height;
    const int step =
        static_cast<int>(std::max(2u, sws_receive_slice_alignment(m_scalers.front().get())));
    // If the alignment were 8, a height of 1080 gives units of 8 rows, 135 of them; a height of
    // 1082 gives one unit of all 1082 rows.
    const int unit = height % step == 0 ? step : height;
    // These are chars, not a vector<bool>, because workers set their own entries at the same time
    // and packed bits would share bytes.
    std::vector<char> started(m_scalers.size(), 0);
    std::atomic<bool> failed{false};
    std::exception_ptr thrown;
    try {
        m_bands.run((height + unit - 1) / unit, [&](int first, int end, int worker) {
            SwsContext* sws = m_scalers[worker].get();
            if (!started[worker]) {
                // A worker's scaler takes the whole source once; its later bands in this frame
                // only receive their rows.
                if (sws_frame_start(sws, m_scaled.get(), source) < 0 ||
                    sws_send_slice(sws, 0, source->height) < 0) {
                    failed = true;
                    return;
                }
                started[worker] = 1;
            }
            const int y = first * unit;
            const int rows = std::min(end * unit, height) - y;
            if (sws_receive_slice(sws, y, rows) < 0) {
                failed = true;
                return;
            }
            toneMap->convertRows(m_scaled.get(), target, y, y + rows);
        });
    } catch (...) {
        // The exception is held so that every started scaler is ended before it is rethrown.
        thrown = std::current_exception();
    }
    // The scalers end their frame whether the bands ended or threw.
    for (size_t worker = 0; worker < m_scalers.size(); ++worker) {
        if (started[worker]) {
            sws_frame_end(m_scalers[worker].get());
        }
    }
    if (thrown) {
        std::rethrow_exception(thrown);
    }
    return !failed;
}

void HdrFrameConverter::release()
{
    m_scalers.clear();
    m_scaled.reset();
    // With the scalers cleared, the next fit() always rebuilds.
    m_sourceFormat = -1;
}

bool HdrFrameConverter::fit(const AVFrame* source, int width, int height)
{
    const bool fullRange = PictureColours::of(source).isFullRange();
    if (!m_scalers.empty() && m_scaled && m_scaled->width == width && m_scaled->height == height &&
        m_sourceWidth == source->width && m_sourceHeight == source->height &&
        m_sourceFormat == source->format && m_fullRange == fullRange) {
        return true;
    }
    release();
    // Everything is built in locals after release(), so a failure part way leaves no half-made
    // scalers in the members.
    FramePtr scaled = makeFrame();
    if (!scaled) {
        return false;
    }
    scaled->format = AV_PIX_FMT_YUV444P16;
    scaled->width = width;
    scaled->height = height;
    scaled->color_range = fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    if (av_frame_get_buffer(scaled.get(), 0) < 0) {
        return false;
    }
    std::vector<SwsPtr> scalers;
    // One scaler for each thread, indexed by the worker number the bands pass.
    for (int worker = 0; worker < m_bands.threads(); ++worker) {
        SwsPtr sws(sws_alloc_context());
        if (!sws) {
            return false;
        }
        av_opt_set_int(sws.get(), "srcw", source->width, 0);
        av_opt_set_int(sws.get(), "srch", source->height, 0);
        av_opt_set_int(sws.get(), "src_format", source->format, 0);
        av_opt_set_int(sws.get(), "dstw", width, 0);
        av_opt_set_int(sws.get(), "dsth", height, 0);
        av_opt_set_int(sws.get(), "dst_format", AV_PIX_FMT_YUV444P16, 0);
        av_opt_set_int(sws.get(), "sws_flags", SWS_BICUBIC, 0);
        // Kept in its own range (see PictureColours::scaled).
        av_opt_set_int(sws.get(), "src_range", fullRange ? 1 : 0, 0);
        av_opt_set_int(sws.get(), "dst_range", fullRange ? 1 : 0, 0);
        if (sws_init_context(sws.get(), nullptr, nullptr) < 0) {
            return false;
        }
        scalers.push_back(std::move(sws));
    }
    m_scalers = std::move(scalers);
    m_scaled = std::move(scaled);
    m_sourceWidth = source->width;
    m_sourceHeight = source->height;
    m_sourceFormat = source->format;
    m_fullRange = fullRange;
    return true;
}

}  // namespace lumenta
