#include "PhonePictures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QFileInfo>
#include <QPainter>
#include <QRectF>
#include <QStandardPaths>

#include "TestSupport.h"

namespace testsupport {

namespace {

bool hasTool(const QString& tool)
{
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        ADD_FAILURE() << qPrintable(tool) << " is not installed (scripts/install-deps provides it)";
        return false;
    }
    return true;
}

}  // namespace

// The mean colour of the 7 × 7 pixels around `at`.
QColor meanAround(const QImage& picture, const QPoint& at)
{
    int r = 0, g = 0, b = 0, n = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (picture.rect().contains(p)) {
                const QColor c = picture.pixelColor(p);
                r += c.red();
                g += c.green();
                b += c.blue();
                ++n;
            }
        }
    }
    return n == 0 ? QColor() : QColor(r / n, g / n, b / n);
}

// Whether `seen` is plainly `expected`, one of the marker colours.
bool looksLike(const QColor& seen, const QColor& expected)
{
    const auto near = [](int value, int target) { return target > 0 ? value > 150 : value < 90; };
    return seen.isValid() && near(seen.red(), expected.red()) &&
           near(seen.green(), expected.green()) && near(seen.blue(), expected.blue());
}

QString extensionOf(PhoneFormat format)
{
    switch (format) {
        case PhoneFormat::Heic:
            return QStringLiteral("heic");
        case PhoneFormat::Avif:
            return QStringLiteral("avif");
        case PhoneFormat::JpegXl:
            return QStringLiteral("jxl");
    }
    return {};
}

const QList<QColor>& cornerMarkerColours()
{
    static const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow};
    return colours;
}

QImage cornerMarkedPicture(const QSize& size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(140, 140, 140));
    const int m = std::min(size.width(), size.height()) / 4;
    const auto& colours = cornerMarkerColours();
    QPainter painter(&picture);
    painter.fillRect(0, 0, m, m, colours[0]);
    painter.fillRect(size.width() - m, 0, m, m, colours[1]);
    painter.fillRect(0, size.height() - m, m, m, colours[2]);
    painter.fillRect(size.width() - m, size.height() - m, m, m, colours[3]);
    return picture;
}

QString cornerFaults(const QImage& picture, const QRectF& area)
{
    if (picture.isNull()) {
        return QStringLiteral("no picture");
    }
    const QRectF photo = area.isValid() ? area : QRectF(picture.rect());
    // A marker's middle: an eighth of the shorter side in from each edge.
    const double in = std::min(photo.width(), photo.height()) / 8;
    const QList<QPointF> middles{{photo.left() + in, photo.top() + in},
                                 {photo.right() - in, photo.top() + in},
                                 {photo.left() + in, photo.bottom() - in},
                                 {photo.right() - in, photo.bottom() - in}};
    static const QStringList names{"top left", "top right", "bottom left", "bottom right"};
    QStringList faults;
    for (int c = 0; c < 4; ++c) {
        const QColor seen = meanAround(picture, middles[c].toPoint());
        if (!looksLike(seen, cornerMarkerColours()[c])) {
            faults << QStringLiteral("%1 is %2, not %3")
                          .arg(names[c], seen.name(), cornerMarkerColours()[c].name());
        }
    }
    return faults.join(QStringLiteral("; "));
}

bool writePhonePhoto(const QImage& picture, PhoneFormat format, const QString& path)
{
    const QString png = path + QStringLiteral(".source.png");
    if (!picture.save(png, "PNG")) {
        ADD_FAILURE() << "cannot write " << qPrintable(png);
        return false;
    }
    if (format == PhoneFormat::JpegXl) {
        return generateMedia(path, {"-i", png, "-frames:v", "1", "-c:v", "libjxl"});
    }
    if (!hasTool(QStringLiteral("heif-enc"))) {
        return false;
    }
    QStringList arguments{"-q", "90"};
    if (format == PhoneFormat::Avif) {
        arguments << "-A";
    }
    arguments << "-o" << path << png;
    QString output;
    if (runProgram(QStringLiteral("heif-enc"), arguments, &output) != 0 ||
        !QFileInfo(path).isFile()) {
        ADD_FAILURE() << "heif-enc failed: " << qPrintable(output);
        return false;
    }
    return true;
}

}  // namespace testsupport
