#pragma once
// What a decoded picture's colour tags ask of the steps that turn it into
// RGB for the screen or into the disc's YUV. Every road that does (the edit
// chain, the writer's direct road, plain pictures, drawing surfaces) asks
// here, so a picture looks the same on each.
//
// The disc's video is SDR, of limited range, in the BT.601 matrix; the
// screen's pictures are BT.709 RGB. The picture's matrix is the one it is
// tagged with; an untagged one counts as BT.601, as FFmpeg takes it.
//
// - SDR: the scaler reads the picture in its own matrix and range. Scaled to
//   the disc's size it stays in its own matrix (converting on the way would
//   take libswscale through RGB at the source's size) and toDiscMatrix()
//   brings it to the disc's on the disc's few pixels; a picture already in
//   the disc's matrix takes no work at all.
// - HDR (PQ or HLG transfer, mostly with BT.2020 primaries, as phones
//   record): scaled in its own signal first, then its light is made linear
//   with the HDR reference white (203 cd/m2) as SDR white, its primaries
//   brought to BT.709, light above white faded toward white the brighter it
//   is and clipped without turning its hue, and coded again for BT.709. So
//   what the SDR range holds keeps its colours, and highlights stay bright
//   without going yellow or cyan. These are the steps of libavfilter's
//   zscale and tonemap (clip, desat=1); every road takes them made once a
//   clip into tables and applied in one pass at the new size (HdrToneMap).
//
// A plain value; its filter descriptions are built for libavfilter's
// parser.

#include <QSize>
#include <QString>
#include <memory>

#include "FFmpeg.h"

namespace lumenta {

class HdrToneMap;

class PictureColours {
public:
    // Where the picture goes: BGRA for the screen, or the disc's 4:2:0 of
    // limited range.
    enum class Target { Screen, Disc };

    // The colours of a decoded frame, from its tags.
    static PictureColours of(const AVFrame* frame);

    // True for PQ and HLG pictures.
    bool isHdr() const { return m_hdr; }
    // True for pictures of full range.
    bool isFullRange() const { return m_fullRange; }
    // The picture's matrix as libswscale knows it (a SWS_CS_ value).
    int swsMatrix() const;
    // libswscale's YUV-to-RGB coefficients of the picture's matrix (crv,
    // cbu, cgu, cgv in 16.16).
    const int* coefficients() const;

    // The libavfilter steps that scale the picture to `size` with the
    // scaler flags `flags` (empty: libswscale's default) and bring it to
    // `target`: BGRA for the screen; for the disc 8-bit 4:2:0 (with alpha
    // when `alpha`), still in the picture's own matrix (see toDiscMatrix).
    // An HDR picture is only scaled, in its own signal and range, into
    // 16-bit 4:4:4: toneMap() brings that to `target`. With `fields` the
    // two fields of an interlaced picture are scaled each on its own, so
    // that no line of one reaches the other (its chroma neither).
    QString scaled(const QSize& size, Target target, const QString& flags = QString(),
                   bool alpha = false, bool fields = false) const;
    // An HDR picture's function of each pixel, made once a process (null
    // for SDR): it brings a picture scaled() to the disc's 4:2:0 or to BGRA
    // in one pass (see HdrToneMap).
    std::shared_ptr<const HdrToneMap> toneMap() const;

    // Brings a frame in the disc's 8-bit 4:2:0 (with or without alpha) that
    // the scaled() steps gave to the disc's matrix, in place, and tags it
    // so. Nothing to do for a picture in the disc's matrix (HDR pictures
    // come from toneMap() in it). False when the frame cannot be written.
    bool toDiscMatrix(AVFrame* frame) const;

    bool operator==(const PictureColours&) const = default;

private:
    int m_matrix = AVCOL_SPC_BT470BG;  // the picture's matrix, untagged made BT.601
    bool m_fullRange = false;
    bool m_hdr = false;
    bool m_hlg = false;             // HLG, else PQ (for HDR pictures)
    bool m_bt709Primaries = false;  // an HDR picture tagged BT.709, else BT.2020
};

}  // namespace lumenta
