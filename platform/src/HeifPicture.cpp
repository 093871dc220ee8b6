#include "HeifPicture.h"

#include <libheif/heif.h>
#include <QColorSpace>
#include <QList>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "HeifGridHeader.h"
#include "PictureMessages.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

void setError(QString* error, const QString& message)
{
    if (error) {
        *error = message;
    }
}

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(const heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
struct NclxFree {
    void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};

// The transfer of an nclx profile as Qt knows it; nullopt for one it does
// not (HDR transfers), whose colours are then left as they are.
std::optional<QColorSpace::TransferFunction> transferOf(heif_transfer_characteristics transfer,
                                                        float* gamma)
{
    switch (transfer) {
        case heif_transfer_characteristic_ITU_R_BT_709_5:
        case heif_transfer_characteristic_ITU_R_BT_601_6:
        case heif_transfer_characteristic_IEC_61966_2_1:
        case heif_transfer_characteristic_ITU_R_BT_2020_2_10bit:
        case heif_transfer_characteristic_ITU_R_BT_2020_2_12bit:
        case heif_transfer_characteristic_unspecified:
            return QColorSpace::TransferFunction::SRgb;
        case heif_transfer_characteristic_linear:
            return QColorSpace::TransferFunction::Linear;
        case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
            *gamma = 2.2f;
            return QColorSpace::TransferFunction::Gamma;
        case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
            *gamma = 2.8f;
            return QColorSpace::TransferFunction::Gamma;
        default:
            return std::nullopt;
    }
}

// The colours the picture's pixels are in: its ICC profile, or the
// primaries and transfer of its nclx profile. Invalid when it states none.
QColorSpace colourSpaceOf(const heif_image_handle* handle)
{
    switch (heif_image_handle_get_color_profile_type(handle)) {
        case heif_color_profile_type_prof:
        case heif_color_profile_type_rICC: {
            QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), '\0');
            if (icc.isEmpty() ||
                heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok) {
                return {};
            }
            return QColorSpace::fromIccProfile(icc);
        }
        case heif_color_profile_type_nclx: {
            heif_color_profile_nclx* raw = nullptr;
            if (heif_image_handle_get_nclx_color_profile(handle, &raw).code != heif_error_Ok ||
                !raw) {
                return {};
            }
            const std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(raw);
            float gamma = 0.0f;
            const auto transfer = transferOf(nclx->transfer_characteristics, &gamma);
            if (!transfer || nclx->color_primary_white_x <= 0.0f) {
                return {};
            }
            return QColorSpace(QPointF(nclx->color_primary_white_x, nclx->color_primary_white_y),
                               QPointF(nclx->color_primary_red_x, nclx->color_primary_red_y),
                               QPointF(nclx->color_primary_green_x, nclx->color_primary_green_y),
                               QPointF(nclx->color_primary_blue_x, nclx->color_primary_blue_y),
                               *transfer, gamma);
        }
        default:
            return {};
    }
}

QString messageOf(const heif_error& error)
{
    return QString::fromUtf8(error.message ? error.message : "");
}

// Why libheif refused the file: a side over the bound it was told, a file
// whose boxes or coded data it stumbled on (past its other limits on a
// file's structure too), or one it cannot read at all.
QString reasonOf(const heif_error& error, const HeifPicture::Bounds& bounds)
{
    if (error.code == heif_error_Ok) {
        return PictureMessages::unreadable();
    }
    if (error.subcode == heif_suberror_Security_limit_exceeded) {
        return messageOf(error).contains(QLatin1String("maximum image size"))
                   ? PictureMessages::sideTooLong(bounds.side)
                   : PictureMessages::damaged(messageOf(error));
    }
    switch (error.code) {
        case heif_error_Invalid_input:
        case heif_error_Decoder_plugin_error:
            return PictureMessages::damaged(messageOf(error));
        default:
            return PictureMessages::unreadable(messageOf(error));
    }
}

// A file read as far as its primary picture's handle, every size it states
// within the bounds: as shown, as coded (its size box) and, for a grid, the
// size libheif joins its tiles at.
struct Primary {
    std::unique_ptr<heif_context, ContextFree> context;
    std::unique_ptr<const heif_image_handle, HandleRelease> handle;
    QSize shown;
};

std::optional<Primary> primaryOf(const QByteArray& bytes, const HeifPicture::Bounds& bounds,
                                 QString* error)
{
    Primary primary{std::unique_ptr<heif_context, ContextFree>(heif_context_alloc()), nullptr, {}};
    // libheif refuses a picture, a tile or a grid with a longer side, from
    // its header, before anything is allocated for it. It refuses a side of
    // its limit too: the limit is one past the bound.
    heif_context_set_maximum_image_size_limit(primary.context.get(), bounds.side + 1);
    heif_error result = heif_context_read_from_memory_without_copy(
        primary.context.get(), bytes.constData(), size_t(bytes.size()), nullptr);
    heif_image_handle* handle = nullptr;
    if (result.code == heif_error_Ok) {
        result = heif_context_get_primary_image_handle(primary.context.get(), &handle);
    }
    if (result.code != heif_error_Ok || !handle) {
        setError(error, reasonOf(result, bounds));
        return std::nullopt;
    }
    primary.handle.reset(handle);
    primary.shown =
        QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
    const QSize coded(heif_image_handle_get_ispe_width(handle),
                      heif_image_handle_get_ispe_height(handle));
    const QSize grid = HeifGridHeader::primaryGridSize(bytes).value_or(QSize());
    if (primary.shown.isEmpty()) {
        setError(error, PictureMessages::unreadable());
        return std::nullopt;
    }
    if (HeifGridHeader::primaryDerivesFromItself(bytes)) {
        setError(error,
                 PictureMessages::damaged(QStringLiteral("its grid of tiles refers to itself")));
        return std::nullopt;
    }
    for (const QSize& stated : {primary.shown, coded, grid}) {
        if (const QString refusal = bounds.refusal(stated); !refusal.isEmpty()) {
            setError(error, refusal);
            return std::nullopt;
        }
    }
    return primary;
}

// How the planes' YCbCr becomes RGB: the matrix and range of the nclx
// profile of the decoded picture or of its file, else libheif's own
// defaults (BT.601, full range).
struct YcbcrCoding {
    int colourSpace = SWS_CS_ITU601;
    bool fullRange = true;
};

YcbcrCoding nclxOf(const heif_image_handle* handle, const heif_image* image)
{
    heif_color_profile_nclx* raw = nullptr;
    if (heif_image_get_nclx_color_profile(image, &raw).code != heif_error_Ok || !raw) {
        raw = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &raw).code != heif_error_Ok) {
            raw = nullptr;
        }
    }
    YcbcrCoding coding;
    if (!raw) {
        return coding;
    }
    const std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(raw);
    coding.fullRange = nclx->full_range_flag != 0;
    switch (nclx->matrix_coefficients) {
        case heif_matrix_coefficients_ITU_R_BT_709_5:
            coding.colourSpace = SWS_CS_ITU709;
            break;
        case heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance:
        case heif_matrix_coefficients_ITU_R_BT_2020_2_constant_luminance:
            coding.colourSpace = SWS_CS_BT2020;
            break;
        case heif_matrix_coefficients_SMPTE_240M:
            coding.colourSpace = SWS_CS_SMPTE240M;
            break;
        case heif_matrix_coefficients_US_FCC_T47:
            coding.colourSpace = SWS_CS_FCC;
            break;
        default:
            break;
    }
    return coding;
}

// The planes of `image` in FFmpeg's words: its pixel format and, per plane,
// the channel it holds. AV_PIX_FMT_NONE for a layout not read here.
struct PlaneLayout {
    AVPixelFormat format = AV_PIX_FMT_NONE;
    QList<heif_channel> channels;
    bool alpha = false;
};

PlaneLayout layoutOf(const heif_image* image)
{
    PlaneLayout layout;
    const heif_colorspace colours = heif_image_get_colorspace(image);
    const heif_chroma chroma = heif_image_get_chroma_format(image);
    if (colours == heif_colorspace_RGB && chroma == heif_chroma_interleaved_RGB) {
        return {AV_PIX_FMT_RGB24, {heif_channel_interleaved}, false};
    }
    if (colours == heif_colorspace_RGB && chroma == heif_chroma_interleaved_RGBA) {
        return {AV_PIX_FMT_RGBA, {heif_channel_interleaved}, true};
    }
    const heif_channel first = colours == heif_colorspace_RGB ? heif_channel_R : heif_channel_Y;
    const int bits = heif_image_get_bits_per_pixel_range(image, first);
    const QByteArray depth = bits == 8 ? QByteArray() : QByteArray::number(bits) + "le";
    layout.alpha = heif_image_has_channel(image, heif_channel_Alpha) != 0;
    QByteArray name;
    if (colours == heif_colorspace_monochrome) {
        name = "gray" + (bits == 8 ? QByteArray() : depth);
        layout.channels = {heif_channel_Y};
        layout.alpha = false;
    } else if (colours == heif_colorspace_RGB && chroma == heif_chroma_444) {
        name = (layout.alpha ? "gbrap" : "gbrp") + depth;
        layout.channels = {heif_channel_G, heif_channel_B, heif_channel_R};
    } else if (colours == heif_colorspace_YCbCr) {
        const char* subsampling = chroma == heif_chroma_420   ? "420"
                                  : chroma == heif_chroma_422 ? "422"
                                  : chroma == heif_chroma_444 ? "444"
                                                              : nullptr;
        if (!subsampling) {
            return layout;
        }
        name = (layout.alpha ? "yuva" : "yuv") + QByteArray(subsampling) + "p" + depth;
        layout.channels = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    }
    if (layout.alpha) {
        layout.channels.append(heif_channel_Alpha);
    }
    layout.format = name.isEmpty() ? AV_PIX_FMT_NONE : av_get_pix_fmt(name.constData());
    return layout;
}

// The part `clip` of the decoded planes (the picture as shown, `shown`)
// converted to RGB(A) of 8 bits and scaled to `size`, in one pass; null when
// its layout is not read here or the planes are not as large as shown.
QImage scaledPlanes(const heif_image* image, const QSize& shown, const QRect& clip,
                    const QSize& size, const YcbcrCoding& coding)
{
    const PlaneLayout layout = layoutOf(image);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(layout.format);
    if (!descriptor || clip.isEmpty() || size.isEmpty() ||
        heif_image_get_width(image, layout.channels.first()) != shown.width() ||
        heif_image_get_height(image, layout.channels.first()) != shown.height()) {
        return {};
    }
    const uint8_t* planes[4] = {};
    int strides[4] = {};
    const int bytesPerSample = (descriptor->comp[0].depth + 7) / 8;
    for (qsizetype i = 0; i < layout.channels.size(); ++i) {
        // The second and third planes are the chroma ones, subsampled (none
        // for RGB planes).
        const bool chromaPlane = i == 1 || i == 2;
        const int x = chromaPlane ? clip.x() >> descriptor->log2_chroma_w : clip.x();
        const int y = chromaPlane ? clip.y() >> descriptor->log2_chroma_h : clip.y();
        const uint8_t* plane =
            heif_image_get_plane_readonly(image, layout.channels[i], &strides[i]);
        if (!plane) {
            return {};
        }
        const int step = layout.channels[i] == heif_channel_interleaved ? descriptor->comp[0].step
                                                                        : bytesPerSample;
        planes[i] = plane + qsizetype(y) * strides[i] + qsizetype(x) * step;
    }
    QImage picture(size, layout.alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    SwsContext* scaler = picture.isNull()
                             ? nullptr
                             : sws_getContext(clip.width(), clip.height(), layout.format,
                                              size.width(), size.height(), AV_PIX_FMT_RGBA,
                                              SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler) {
        return {};
    }
    if (!(descriptor->flags & AV_PIX_FMT_FLAG_RGB)) {
        const int* table = sws_getCoefficients(coding.colourSpace);
        sws_setColorspaceDetails(scaler, table, coding.fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }
    uint8_t* out[4] = {picture.bits(), nullptr, nullptr, nullptr};
    const int outStrides[4] = {int(picture.bytesPerLine()), 0, 0, 0};
    const int rows = sws_scale(scaler, planes, strides, 0, clip.height(), out, outStrides);
    sws_freeContext(scaler);
    return rows == size.height() ? picture : QImage();
}

}  // namespace

bool HeifPicture::isHeif(const QByteArray& bytes)
{
    if (bytes.size() < 12) {
        return false;
    }
    // An image sequence (an animated AVIF) is read as its primary picture.
    const heif_filetype_result type =
        heif_check_filetype(reinterpret_cast<const uint8_t*>(bytes.constData()),
                            int(std::min<qsizetype>(bytes.size(), 1 << 20)));
    return type == heif_filetype_yes_supported || type == heif_filetype_yes_unsupported;
}

QSize HeifPicture::size(const QByteArray& bytes, const Bounds& bounds, QString* error)
{
    const std::optional<Primary> primary = primaryOf(bytes, bounds, error);
    return primary ? primary->shown : QSize();
}

QImage HeifPicture::read(const QByteArray& bytes, const Bounds& bounds, const Output& output,
                         int tileThreads, QString* error)
{
    const std::optional<Primary> primary = primaryOf(bytes, bounds, error);
    if (!primary) {
        return {};
    }
    heif_context_set_max_decoding_threads(primary->context.get(), tileThreads);
    const std::unique_ptr<heif_decoding_options, OptionsFree> options(
        heif_decoding_options_alloc());
    // The planes as the decoder gives them, turned, mirrored and cropped as
    // the file says; their colours are converted below, once, at the size
    // the picture is wanted at.
    heif_image* decoded = nullptr;
    const heif_error result =
        heif_decode_image(primary->handle.get(), &decoded, heif_colorspace_undefined,
                          heif_chroma_undefined, options.get());
    if (result.code != heif_error_Ok || !decoded) {
        setError(error, reasonOf(result, bounds));
        return {};
    }
    const std::unique_ptr<heif_image, ImageRelease> owned(decoded);
    const QRect whole(QPoint(0, 0), primary->shown);
    const QRect clip = output.clip.isValid() ? output.clip & whole : whole;
    const QSize size = output.size.isValid() ? output.size : clip.size();
    QImage picture =
        scaledPlanes(decoded, primary->shown, clip, size, nclxOf(primary->handle.get(), decoded));
    if (picture.isNull()) {
        setError(error, PictureMessages::unreadable());
        return {};
    }
    picture.setColorSpace(colourSpaceOf(primary->handle.get()));
    return picture;
}
