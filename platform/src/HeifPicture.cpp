#include "HeifPicture.h"

#include <libheif/heif.h>
#include <QColorSpace>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "HeifGridHeader.h"
#include "PictureMessages.h"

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

QImage HeifPicture::read(const QByteArray& bytes, const Bounds& bounds, QString* error)
{
    const std::optional<Primary> primary = primaryOf(bytes, bounds, error);
    if (!primary) {
        return {};
    }
    const std::unique_ptr<heif_decoding_options, OptionsFree> options(
        heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 1;
    const bool alpha = heif_image_handle_has_alpha_channel(primary->handle.get()) != 0;
    // Four bytes a pixel, as Qt scales and converts pictures without a copy.
    heif_image* decoded = nullptr;
    const heif_error result =
        heif_decode_image(primary->handle.get(), &decoded, heif_colorspace_RGB,
                          heif_chroma_interleaved_RGBA, options.get());
    if (result.code != heif_error_Ok || !decoded) {
        setError(error, reasonOf(result, bounds));
        return {};
    }
    std::unique_ptr<heif_image, ImageRelease> owned(decoded);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(decoded, heif_channel_interleaved, &stride);
    const QSize size(heif_image_get_width(decoded, heif_channel_interleaved),
                     heif_image_get_height(decoded, heif_channel_interleaved));
    if (!plane || size != primary->shown) {
        setError(error, PictureMessages::unreadable());
        return {};
    }
    // The picture keeps libheif's pixels, which go with it.
    QImage picture(
        plane, size.width(), size.height(), stride,
        alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888,
        [](void* image) { heif_image_release(static_cast<heif_image*>(image)); }, owned.release());
    picture.setColorSpace(colourSpaceOf(primary->handle.get()));
    return picture;
}
