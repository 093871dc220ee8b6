#pragma once
// The libavfilter chain that applies a movie's edits to decoded frames:
// an interlaced frame made one picture of its first field (unless its
// fields are kept, below), the stream's own display turn, then crop,
// rotation, flips, colour, effect, zoom to the output size (with the
// picture's colours brought to the screen's or the disc's, see
// PictureColours), subtitles, then BGRA. Rebuilt lazily when the edits, the
// input format or the surface change. The watermark is laid over the result
// with QPainter. Not thread-safe.
//
// The output size is the picture's extent: bars, the watermark and subtitles
// are placed in it. A surface size (the pixels of the frame the picture will
// be stretched over) makes the zoom sample the picture straight at the
// surface's pixels instead: the same picture, resampled once. Such a chain
// ends in YUV, which SurfacePicture sets on the surface in BGRA.
//
// A surface that codes fields keeps both fields of an interlaced frame, in
// their order, where nothing mixes its rows: the zoom keeps the picture's
// height on the surface (a 4:3 tape set between bars on a 16:9 frame of its
// height is scaled across only) and no edit turns, flips upside down, cuts
// rows or filters the picture. Its frame then comes as the surface's frame,
// marked interlaced.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

#include "EditSettings.h"
#include "FFmpeg.h"
#include "FrameFilter.h"
#include "HdrToneMap.h"
#include "PictureColours.h"
#include "RowBands.h"
#include "SurfacePicture.h"

namespace lumenta {

class VideoEditChain {
public:
    // `threads`: filter threads of the chain (thumbnails take one).
    explicit VideoEditChain(int threads = 1) : m_threads(threads) {}

    // The edited picture of the frame (whose pts is a movie time); null on
    // failure (logged). A chain that cannot be built with its subtitles is
    // built without them, so the picture stays. With a valid `surface` the
    // picture has the surface's size in pixels (see above). The picture
    // shares the chain's frame memory until it is dropped: no copy is made.
    // Given `surfaceFrame`, a picture that covers the surface exactly in
    // 4:2:0 with no watermark to draw over it is given there instead (the
    // image is then null). With `surfaceFields` (the surface codes fields)
    // an interlaced frame keeps its fields where it can (see above).
    QImage apply(const AVFrame* frame, AVRational sampleAspect, const EditSettings& edits,
                 const QSize& surface = QSize(),
                 std::shared_ptr<const AVFrame>* surfaceFrame = nullptr,
                 bool surfaceFields = false);

    // Whether an interlaced picture of that size and pixel aspect keeps its
    // fields under `edits` on a `surface` that codes fields (see above).
    static bool keepsFields(int width, int height, double sampleAspect, const EditSettings& edits,
                            const QSize& surface);

    // The filter description for a frame of that size and pixel aspect; also
    // gives the output size (the extent, not the surface). An HDR picture's
    // chain stops at its zoom, in its own signal (see PictureColours), and
    // `afterToneMap` gives the steps after it, which take it once brought to
    // SDR. With `fields` the picture is scaled field by field and set on the
    // surface in the chain (for a picture that keepsFields()).
    // `pictureArea` gets where the zoom puts the picture in the output size.
    static QString describe(int width, int height, double sampleAspect, const EditSettings& edits,
                            QSize* outputSize, const QSize& surface = QSize(),
                            SurfaceLayout* layout = nullptr,
                            const PictureColours& colours = PictureColours(),
                            QString* afterToneMap = nullptr, bool fields = false,
                            QRect* pictureArea = nullptr);

    // Where the zoom put the picture in the extent of the chain's last
    // picture: between the bars it was set between, all of the extent where
    // it fills it. Empty before the first picture.
    QRect pictureArea() const { return m_pictureArea; }

    // The frame converted to BGRA without edits.
    static QImage plainImage(const AVFrame* frame);
    // A plain picture turned upright as the display turn says (counter-
    // clockwise quarter turns), the same turn the chain starts with.
    static QImage turnedForDisplay(const QImage& image, int displayRotation);

private:
    bool rebuild(const AVFrame* frame, AVRational sampleAspect, const EditSettings& edits,
                 const QSize& surface, bool fields);
    // The chain's frame of an HDR picture brought to SDR and through the
    // steps after its zoom; null on failure (logged).
    FramePtr afterToneMap(FramePtr frame);

    int m_threads = 1;
    FilterGraphPtr m_graph;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    quint64 m_version = 0;
    int m_width = 0;
    int m_height = 0;
    int m_format = -1;
    AVRational m_sar{0, 1};
    QSize m_surface;
    bool m_fields = false;            // the chain keeps the fields of its frames
    PictureColours m_colours;         // of the frames the chain was built for
    QSize m_extent;                   // the output size of the chain built
    QRect m_pictureArea;              // the picture's part of the extent
    SurfaceLayout m_layout;           // where the chain's picture goes on the surface
    SurfacePicture m_surfacePicture;  // BGRA memory of the pictures for a surface
    // An HDR picture's chain: its function of each pixel, what it gives
    // (4:2:0 for a surface, else BGRA) and the steps after it.
    std::shared_ptr<const HdrToneMap> m_toneMap;
    AVPixelFormat m_toneMapFormat = AV_PIX_FMT_NONE;
    QString m_afterSteps;
    FrameFilter m_after;
    std::unique_ptr<RowBands> m_bands;
};

}  // namespace lumenta
