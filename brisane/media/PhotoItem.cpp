/*
 * Builds slideshow photos from user pictures and turns them into frames and thumbnails.
 * itemWithPhotoPath decodes a picture already reduced to its working size and draws it on black.
 * It writes the result as a JPEG under a fresh name in the shared temporary folder, and keeps that
 * path, the upright original size, a thumbnail and a tick-based saved name. slideshowCIImageInSize
 * later rereads that copy, reduces it through precessImage, crops it and fits it to the frame.
 * Saving and loading move the working file to and from a project folder under its saved name.
 */
#include "media/PhotoItem.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QScopeGuard>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "media/PhotoImageFunctions.h"
#include "media/SlideshowFiles.h"
#include "platform/BoundedImage.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

BRISANE_REGISTER_CLASS(PhotoItem)

namespace {

// The folder for working copies is shared by every PhotoItem; all reads and writes of it go
// through this mutex.
QMutex tempPathMutex;
QString& tempPath()
{
    static QString path;
    return path;
}

// Monotonic nanoseconds, used as the varying part of new file names and saved names.
qint64 tickCount()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void setReason(QString* reason, const QString& text)
{
    if (reason) {
        *reason = text;
    }
}

// The picture at `path`, turned upright. With `working`, it is decoded
// straight at its working size (see PhotoItem::workingSizeOf) and `original`
// receives its size upright: a panorama of hundreds of megapixels never
// needs its whole size in memory.
QImage readPicture(const QString& path, QString* reason = nullptr, bool working = false,
                   QSizeF* original = nullptr,
                   BoundedImage::Decoding decoding = BoundedImage::Decoding::Alone)
{
    const auto prepare = [working, original](QImageReader& reader, QString* error) {
        reader.setAutoTransform(true);
        if (!working) {
            return true;
        }
        // The stored size, before any turn from the file's orientation; a header that gives no
        // size stops here.
        const QSize stored = reader.size();
        if (!stored.isValid() || stored.isEmpty()) {
            setReason(error, QStringLiteral("the file is not a picture that can be read"));
            return false;
        }
        // The reader scales before it turns the picture upright.
        const bool turned =
            reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        // Example: a stored 4000 × 6000 frame flagged with a quarter turn gives an upright 6000 ×
        // 4000.
        const QSize upright = turned ? stored.transposed() : stored;
        if (original) {
            *original = QSizeF(upright);
        }
        // The working size is worked out on the upright size and transposed back for the reader,
        // because the scaled size applies to the stored orientation.
        const QSize scaled = PhotoItem::workingSizeOf(QSizeF(upright)).toSize().expandedTo({1, 1});
        // A picture no larger than its working size on both sides is decoded at its own size;
        // otherwise the reader scales it while decoding.
        if (scaled.width() < upright.width() || scaled.height() < upright.height()) {
            reader.setScaledSize(turned ? scaled.transposed() : scaled);
        }
        return true;
    };
    QString error;
    const QImage image = BoundedImage::read(path, prepare, &error, decoding);
    if (image.isNull()) {
        qWarning().noquote() << "Cannot read the picture" << path << ":" << error;
        setReason(reason, error);
        return {};
    }
    // Every picture comes back as premultiplied ARGB32, whatever the file stored.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A new hidden file in `folder` that nothing else has opened, made by the
// system with what the umask leaves of 0666 like every other file a project
// holds (a QTemporaryFile is readable by its owner only, and a copy links
// into the saved project as it is). Not open when none can be made.
void openNewHiddenFile(QFile& file, const QString& folder)
{
    // Up to 100 names are tried. NewOnly refuses a name that exists, so only a name already taken
    // moves on to the next attempt; any other open failure returns with the file closed.
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.setFileName(
            QDir(folder).filePath(QStringLiteral(".photo-%1-%2").arg(tickCount()).arg(attempt)));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.exists()) {
            return;
        }
    }
}

// Writes the picture as JPEG under a new "%lld.jpg" name in `folder`; the name
// is taken only when no file has it. Answers the path, or empty on failure.
QString writeWorkingCopy(const QImage& picture, const QString& folder)
{
    QFile file;
    openNewHiddenFile(file, folder);
    // The hidden name goes once the copy has its own, or has failed.
    const auto removeHidden = qScopeGuard([&file] {
        if (file.isOpen()) {
            file.remove();
        }
    });
    if (!file.isOpen()) {
        qWarning().noquote() << "Cannot write a photo copy in" << folder << ":"
                             << file.errorString();
        return {};
    }
    QImageWriter writer(&file, "jpg");
    // RGB32 drops alpha before JPEG encoding, and the flush puts the bytes in the file before the
    // file gets its visible name.
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32)) || !file.flush()) {
        qWarning().noquote() << "Cannot write a photo copy in" << folder << ":"
                             << writer.errorString();
        return {};
    }
    // The visible name is the tick count plus the attempt, tried up to 100 times; only a name
    // clash moves on, and any other link error gives up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path =
            QDir(folder).filePath(QStringLiteral("%1.jpg").arg(tickCount() + attempt));
        // A hard link never replaces an existing file.
        std::error_code error;
        std::filesystem::create_hard_link(QFile::encodeName(file.fileName()).toStdString(),
                                          QFile::encodeName(path).toStdString(), error);
        if (!error) {
            return path;
        }
        if (error != std::errc::file_exists) {
            qWarning().noquote() << "Cannot name a photo copy" << path << ":"
                                 << QString::fromStdString(error.message());
            return {};
        }
    }
    qWarning().noquote() << "Cannot name a photo copy in" << folder;
    return {};
}

}  // namespace

PhotoItem::PhotoItem() : m_crop(std::make_shared<CropItem>()) {}

void PhotoItem::updateAppTempPath(const QString& folder)
{
    QMutexLocker lock(&tempPathMutex);
    tempPath() = folder;
}

QString PhotoItem::appTempPath()
{
    QMutexLocker lock(&tempPathMutex);
    return tempPath();
}

QSizeF PhotoItem::workingSizeOf(const QSizeF& original)
{
    // Worked numbers: a 3000 × 4000 portrait has r 0.75, at most 4:3, so it gets 800 × 1066.7; a
    // 6000 × 2000 panorama has r 3 and gets 1800 × 600. Both cover 800 × 600 with one side equal
    // to it before the longer side is held to MaximumWorkingSide.
    const double r = original.width() / original.height();
    const QSizeF working = r <= StandardRatio ? QSizeF(800.0, 800.0 / r) : QSizeF(600.0 * r, 600.0);
    return sizeWithinSide(working, MaximumWorkingSide);
}

std::shared_ptr<PhotoItem> PhotoItem::itemWithPhotoPath(const QString& path, QString* reason,
                                                        BoundedImage::Decoding decoding)
{
    // The picture is decoded already reduced; original receives the full upright size, which is
    // stored and from which the working size is derived.
    QSizeF original;
    const QImage picture = readPicture(path, reason, true, &original, decoding);
    if (picture.isNull()) {
        qWarning().noquote() << "Not a readable picture:" << path;
        return nullptr;
    }
    const QString folder = appTempPath();
    if (folder.isEmpty()) {
        qWarning("No temporary photo folder set");
        setReason(reason, QStringLiteral("there is no folder for the working copy"));
        return nullptr;
    }
    const QSizeF working = workingSizeOf(original);
    // A null drawing is reported as a picture too large to be drawn.
    const QImage drawn = drawnInSize(picture, working, Qt::black);
    if (drawn.isNull()) {
        setReason(reason, QStringLiteral("the picture is too large to be drawn"));
        return nullptr;
    }
    const QString copy = writeWorkingCopy(drawn, folder);
    if (copy.isEmpty()) {
        setReason(reason, QStringLiteral("its working copy cannot be written"));
        return nullptr;
    }
    auto item = std::make_shared<PhotoItem>();
    item->m_imagePath = copy;
    item->m_imageName = QFileInfo(copy).fileName();
    item->m_originalSize = original;
    item->m_thumbnail = thumbnailOfImage(drawn);
    // The saved name is set only here; saveSourceAtPath and loadSourceAtPath refuse a name that is
    // not a plain file name.
    item->m_savedName = QStringLiteral("Image-%1").arg(tickCount());
    return item;
}

QImage PhotoItem::originalCIImage() const
{
    if (m_imagePath.isEmpty()) {
        return {};
    }
    return readPicture(m_imagePath);
}

QImage PhotoItem::precessImage(const QImage& image, const QSizeF& size) const
{
    // A zero height returns the image as is, before w / h is computed below.
    if (image.isNull() || image.height() == 0) {
        return image;
    }
    const double w = image.width();
    const double h = image.height();
    const double cw = w * m_crop->dWidthRatio();
    const double ch = h * m_crop->dHeightRatio();
    // Only reduces: when the crop part is not larger than size on both sides, the image is
    // returned unchanged.
    if (!(cw > size.width() && ch > size.height())) {
        return image;
    }
    // Worked numbers: a 1600 × 1200 image with both crop ratios 0.5 has an 800 × 600 crop part.
    // For size 400 × 300, s is 2, q is 800, width stays 800 as a multiple of four, and height is
    // 800 / 1.333 = 600. A q of 801 would round up to 804.
    const double s = std::min(cw / size.width(), ch / size.height());
    const qint64 q = static_cast<qint64>(w / s);
    const qint64 width = (q + 3) / 4 * 4;
    const double height = width / (w / h);
    return drawnInSize(image, QSizeF(width, height), Qt::transparent);
}

QImage PhotoItem::slideshowCIImageInSize(const QSizeF& size) const
{
    const QImage original = originalCIImage();
    if (original.isNull()) {
        return {};
    }
    const QImage cropped = cropCIImage(precessImage(original, size), *m_crop);
    // The canvas has the frame's own shape, so the transition shows it as it
    // is: a 4:3 canvas on a 16:9 frame would lose a quarter of its height.
    const double ratio =
        size.width() > 0.0 && size.height() > 0.0 ? size.width() / size.height() : StandardRatio;
    // Both calls get the frame's ratio from above; StandardRatio is used only when size has no
    // area.
    if (m_keepStandardRatio) {
        return standardRatioFilledCIImage(cropped, Qt::black, ratio, size.width(), size.height());
    }
    return standardRatioCuttedCIImage(cropped, ratio, size.width(), size.height());
}

QImage PhotoItem::thumbnailOfImage(const QImage& image, const QSizeF& box)
{
    if (image.isNull()) {
        return {};
    }
    // For the default 80 × 80 box the cap is 320, the same as MaximumThumbnailSide.
    const double longest = 4 * std::max(box.width(), box.height());
    return drawnInSize(image, sizeWithinSide(coverSizeInBox(QSizeF(image.size()), box), longest),
                       Qt::transparent);
}

QImage PhotoItem::resortableThumnbailOfMaxSize(const QSizeF& size) const
{
    return thumbnailOfImage(m_thumbnail, size);
}

bool PhotoItem::saveSourceAtPath(const QString& folder) const
{
    // isPlainFileName rejects an empty name, . and .., slashes and NUL, so the target stays
    // directly inside folder. linkOrCopy returns true at once when that target exists already.
    if (!SlideshowFiles::isPlainFileName(m_savedName)) {
        qWarning().noquote() << "Photo without a valid saved name:" << m_savedName;
        return false;
    }
    return SlideshowFiles::linkOrCopy(m_imagePath, QDir(folder).filePath(m_savedName));
}

void PhotoItem::loadSourceAtPath(const QString& folder)
{
    if (!SlideshowFiles::isPlainFileName(m_savedName)) {
        qWarning().noquote() << "Photo without a valid saved name:" << m_savedName;
        // The path is cleared so originalCIImage returns null rather than reading the previous
        // path.
        m_imagePath.clear();
        return;
    }
    m_imagePath = QDir(folder).filePath(m_savedName);
}

void PhotoItem::setOCropItem(std::shared_ptr<CropItem> crop)
{
    // Every photo keeps a non-null crop, which precessImage and slideshowCIImageInSize dereference
    // without checking.
    m_crop = crop ? std::move(crop) : std::make_shared<CropItem>();
}

const PropertyTable& PhotoItem::properties()
{
    // Built once and chained onto Object's table; each entry pairs a key with its getter and
    // setter.
    static const PropertyTable table =
        PropertyTable(Object::properties())
            .add("strImagePath", &PhotoItem::strImagePath, &PhotoItem::setStrImagePath)
            .add("strImageName", &PhotoItem::strImageName, &PhotoItem::setStrImageName)
            .add("strSavedName", &PhotoItem::strSavedName, &PhotoItem::setStrSavedName)
            .add("szOriginalSize", &PhotoItem::szOriginalSize, &PhotoItem::setSzOriginalSize)
            .add("imgThumbnail", &PhotoItem::imgThumbnail, &PhotoItem::setImgThumbnail)
            .add("oCropItem", &PhotoItem::oCropItem, &PhotoItem::setOCropItem)
            .add("bKeepStandardRatio", &PhotoItem::bKeepStandardRatio,
                 &PhotoItem::setBKeepStandardRatio);
    return table;
}

void PhotoItem::encodeWithCoder(KeyedArchiver& coder) const
{
    // Null strings and images go out as empty values; the working path is left out, since
    // loadSourceAtPath rebuilds it from the saved name.
    coder.encodeObject(m_imageName.isNull() ? Value() : Value(m_imageName),
                       QStringLiteral("PI_ImageName"));
    coder.encodeObject(m_savedName.isNull() ? Value() : Value(m_savedName),
                       QStringLiteral("PI_SavedImageName"));
    coder.encodeSize(m_originalSize, QStringLiteral("PI_OriginalSize"));
    coder.encodeObject(m_thumbnail.isNull() ? Value() : Value(m_thumbnail),
                       QStringLiteral("PI_Thumbnail"));
    coder.encodeObject(Value(m_crop), QStringLiteral("PI_CropItem"));
    coder.encodeBool(m_keepStandardRatio, QStringLiteral("PI_KeepStandRatio"));
}

bool PhotoItem::initWithCoder(KeyedUnarchiver& coder)
{
    Object::initWithCoder(coder);
    m_imageName = coder.decodeString(QStringLiteral("PI_ImageName"));
    m_savedName = coder.decodeString(QStringLiteral("PI_SavedImageName"));
    // An archive without the size key loads as 0 × 0.
    m_originalSize = coder.containsValueForKey(QStringLiteral("PI_OriginalSize"))
                         ? coder.decodeSize(QStringLiteral("PI_OriginalSize"))
                         : QSizeF(0, 0);
    // A missing or non-image value leaves the thumbnail null, and a missing crop becomes a fresh
    // one through setOCropItem; decoding always reports success.
    m_thumbnail =
        coder.decodeObjectForKey(QStringLiteral("PI_Thumbnail")).toImage().value_or(QImage());
    setOCropItem(coder.decodeObjectForKey(QStringLiteral("PI_CropItem")).objectAs<CropItem>());
    m_keepStandardRatio = coder.decodeBool(QStringLiteral("PI_KeepStandRatio"));
    return true;
}
