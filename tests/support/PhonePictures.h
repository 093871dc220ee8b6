#pragma once
// Photos as phones, cameras and the web save them, made at test time from a
// picture drawn here: HEIC and AVIF by libheif's heif-enc, JPEG XL by
// FFmpeg's libjxl encoder. A missing or failing tool fails the current test.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

namespace testsupport {

enum class PhoneFormat { Heic, Avif, JpegXl };

// The format's usual name extension ("heic", "avif", "jxl").
QString extensionOf(PhoneFormat format);

// Grey with a square marker, a quarter of the shorter side, in each corner:
// red top left, green top right, blue bottom left, yellow bottom right.
QImage cornerMarkedPicture(const QSize& size);
const QList<QColor>& cornerMarkerColours();

// What is wrong with `picture` as the corner-marked picture shown upright
// and whole: the corners whose marker is missing or of another colour, in
// words; empty when every marker is where it belongs. `area` is the part of
// `picture` the photo covers (all of it when invalid).
QString cornerFaults(const QImage& picture, const QRectF& area = QRectF());

// The mean colour of the 7 × 7 pixels around `at` (invalid outside).
QColor meanAround(const QImage& picture, const QPoint& at);
// Whether `seen` is plainly `expected`, a marker colour or black.
bool looksLike(const QColor& seen, const QColor& expected);

// Writes `picture` at `path` in `format`; false after a failure.
bool writePhonePhoto(const QImage& picture, PhoneFormat format, const QString& path);

// A JPEG XL of a few hundred bytes that claims `size`: a grey picture of an
// eighth of it coded by FFmpeg's libjxl encoder, its size header written
// anew and its frame upsampled eight times, so that libjxl decodes (and
// allocates) it at the whole size before it finds the frame's data short.
// Empty, the current test failed, when it cannot be made. `scratch`
// is a folder for the small picture.
QByteArray jpegXlClaiming(const QSize& size, const QString& scratch);

}  // namespace testsupport
