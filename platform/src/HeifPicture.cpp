#include "HeifPicture.h"

#include <libheif/heif.h>
#include <QColorSpace>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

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
    void operator()(const heif_image* image) const { heif_image_release(image); }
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

}  // namespace

bool HeifPicture::isHeif(const QByteArray& bytes)
{
    return bytes.size() >= 12 &&
           heif_check_filetype(reinterpret_cast<const uint8_t*>(bytes.constData()),
                               int(std::min<qsizetype>(bytes.size(), 1 << 20))) ==
               heif_filetype_yes_supported;
}

QImage HeifPicture::read(const QByteArray& bytes, qint64 maximumPixels, QString* error)
{
    const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    heif_error result = heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                                   size_t(bytes.size()), nullptr);
    if (result.code != heif_error_Ok) {
        setError(error, PictureMessages::unreadable(messageOf(result)));
        return {};
    }
    heif_image_handle* rawHandle = nullptr;
    result = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    if (result.code != heif_error_Ok || !rawHandle) {
        setError(error, PictureMessages::unreadable(messageOf(result)));
        return {};
    }
    const std::unique_ptr<const heif_image_handle, HandleRelease> handle(rawHandle);
    // The size as shown: after its rotation and cropping.
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0) {
        setError(error, PictureMessages::unreadable());
        return {};
    }
    if (qint64(width) * height > maximumPixels) {
        setError(error, PictureMessages::tooLarge());
        return {};
    }
    const std::unique_ptr<heif_decoding_options, OptionsFree> options(
        heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 1;
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    heif_image* rawImage = nullptr;
    result = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                               alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                               options.get());
    if (result.code != heif_error_Ok || !rawImage) {
        setError(error, PictureMessages::unreadable(messageOf(result)));
        return {};
    }
    const std::unique_ptr<const heif_image, ImageRelease> decoded(rawImage);
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int decodedWidth = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int decodedHeight = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (!plane || decodedWidth != width || decodedHeight != height) {
        setError(error, PictureMessages::unreadable());
        return {};
    }
    QImage picture(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (picture.isNull()) {
        setError(error, PictureMessages::tooLarge());
        return {};
    }
    const size_t row = size_t(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y) {
        std::memcpy(picture.scanLine(y), plane + qsizetype(y) * stride, row);
    }
    picture.setColorSpace(colourSpaceOf(handle.get()));
    return picture;
}
