/*
 * Converts frames with one libswscale context that fit keeps. fit builds a new context only when
 * the source's width, height, format or range, or the target's size or format, differs from the
 * last one. scale converts a whole frame with sws_scale_frame. scaleFields runs the same context
 * twice, once on each field's rows, so fit is called with half the heights.
 */
#include "FrameScaler.h"

#include "PictureColours.h"
#include "lumenta/LMFunctions.h"

namespace lumenta {

bool FrameScaler::scale(const AVFrame* source, AVFrame* target)
{
    if (!fit(source, source->height, target->width, target->height, target->format)) {
        return false;
    }
    return sws_scale_frame(m_sws.get(), target, source) >= 0;
}

bool FrameScaler::scaleFields(const AVFrame* source, AVFrame* target)
{
    // Both heights must be multiples of four so that each field has an even number of rows, as
    // 4:2:0 chroma needs: 1080 rows give two fields of 540, with 270 chroma rows each.
    if (source->height % 4 != 0 || target->height % 4 != 0 ||
        !fit(source, source->height / 2, target->width, target->height / 2, target->format)) {
        return false;
    }
    for (int parity = 0; parity < 2; ++parity) {
        const uint8_t* sourcePlanes[AV_NUM_DATA_POINTERS] = {};
        int sourceStrides[AV_NUM_DATA_POINTERS] = {};
        uint8_t* targetPlanes[AV_NUM_DATA_POINTERS] = {};
        int targetStrides[AV_NUM_DATA_POINTERS] = {};
        for (int p = 0; p < AV_NUM_DATA_POINTERS; ++p) {
            if (source->data[p]) {
                // Starting one line down and doubling the stride shows only this field's rows.
                // With a linesize of 1920, field 1 starts at byte 1920 and steps 3840.
                sourcePlanes[p] = source->data[p] + parity * source->linesize[p];
                sourceStrides[p] = 2 * source->linesize[p];
            }
            if (target->data[p]) {
                targetPlanes[p] = target->data[p] + parity * target->linesize[p];
                targetStrides[p] = 2 * target->linesize[p];
            }
        }
        // The whole field goes through as one slice from row 0; sws_scale returns the number of
        // rows it wrote, so 0 or less means nothing was scaled.
        if (sws_scale(m_sws.get(), sourcePlanes, sourceStrides, 0, source->height / 2, targetPlanes,
                      targetStrides) <= 0) {
            return false;
        }
    }
    return true;
}

bool FrameScaler::fit(const AVFrame* source, int height, int targetWidth, int targetHeight,
                      int targetFormat)
{
    const int width = source->width;
    const int format = source->format;
    // A YUV picture is read in its own range (libswscale takes limited
    // range unless told).
    const bool fullRange = PictureColours::of(source).isFullRange();
    // All eight values match the context already built, so it is reused as it is.
    if (m_sws && m_width == width && m_height == height && m_format == format &&
        m_fullRange == fullRange && m_targetWidth == targetWidth &&
        m_targetHeight == targetHeight && m_targetFormat == targetFormat) {
        return true;
    }
    // Resetting frees the old context through freeScaler before the new one is made.
    m_sws.reset(sws_alloc_context());
    if (!m_sws) {
        return false;
    }
    SwsContext* sws = m_sws.get();
    av_opt_set_int(sws, "srcw", width, 0);
    av_opt_set_int(sws, "srch", height, 0);
    av_opt_set_int(sws, "src_format", format, 0);
    av_opt_set_int(sws, "dstw", targetWidth, 0);
    av_opt_set_int(sws, "dsth", targetHeight, 0);
    av_opt_set_int(sws, "dst_format", targetFormat, 0);
    av_opt_set_int(sws, "sws_flags", m_flags, 0);
    av_opt_set_int(sws, "src_range", fullRange ? 1 : 0, 0);
    av_opt_set_int(sws, "threads", lm_get_export_threads(), 0);
    // After a failed init the context is dropped, so the next call builds again and the fields
    // below keep the last good values.
    if (sws_init_context(sws, nullptr, nullptr) < 0) {
        m_sws.reset();
        return false;
    }
    // The threads are counted only once init has succeeded; freeScaler stops counting them when
    // the context is freed.
    countScalerThreads(sws);
    m_width = width;
    m_height = height;
    m_format = format;
    m_fullRange = fullRange;
    m_targetWidth = targetWidth;
    m_targetHeight = targetHeight;
    m_targetFormat = targetFormat;
    return true;
}

}  // namespace lumenta
