// Readers of files the program did not write refuse what is not a regular
// file (a named pipe, a link to an endless device, a folder) and anything
// past their size limit, without blocking and without reading it all; a
// picture is also refused when it would be too large once decoded.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "ArchiveTestTypes.h"
#include "TestSupport.h"
#include "platform/BoundedFile.h"
#include "platform/BoundedImage.h"
#include "platform/PropertyList.h"

namespace {

struct SpecialFiles {
    QTemporaryDir dir = testsupport::makeTempDir();
    QString pipe = dir.filePath("pipe.data");
    QString endless = dir.filePath("endless.data");
    QString folder = dir.filePath("folder.data");

    SpecialFiles()
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        EXPECT_TRUE(QFile::link("/dev/zero", endless));
        EXPECT_TRUE(QDir().mkpath(folder));
    }
    QStringList all() const { return {pipe, endless, folder}; }
};

}  // namespace

TEST(BoundedFile, ReadsRegularFilesUpToTheLimit)
{
    auto dir = testsupport::makeTempDir();
    const QString path = dir.filePath("ten.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    file.close();
    const QString link = dir.filePath("link.txt");
    ASSERT_TRUE(QFile::link(path, link));

    EXPECT_EQ(BoundedFile::read(path, 10).value_or("?"), "0123456789");
    EXPECT_EQ(BoundedFile::read(link, 10).value_or("?"), "0123456789") << "links are followed";
    QString error;
    EXPECT_FALSE(BoundedFile::read(path, 9, &error));
    EXPECT_EQ(error, "the file is too large (more than 9 bytes)");
    EXPECT_FALSE(BoundedFile::read(dir.filePath("missing"), 10, &error));
    EXPECT_EQ(error, "no such file");
}

TEST(BoundedFile, SpecialFilesAreRefusedWithoutBlocking)
{
    SpecialFiles special;
    for (const QString& path : special.all()) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_FALSE(BoundedFile::isRegularFile(path, &error));
        EXPECT_EQ(error, "not a regular file");
        EXPECT_FALSE(BoundedFile::read(path, 1 << 20, &error));

        EXPECT_FALSE(PropertyList::read(path, &error));
        EXPECT_FALSE(PropertyList::readDictionary(path));
        auto node = std::make_shared<ArchNode>();
        node->setCount(3);
        EXPECT_FALSE(node->initWithContentsOfFile(path));
        EXPECT_EQ(node->count(), 3);

        EXPECT_TRUE(BoundedImage::read(path, &error).isNull());
        EXPECT_EQ(error, "not a regular file");
    }
}

TEST(BoundedFile, UndecodableNamesSaySo)
{
    // What Qt makes of a name whose bytes are not UTF-8.
    const QString name = QFile::decodeName(QByteArray("/tmp/caf\xe9-not-there.data"));
    ASSERT_TRUE(BoundedFile::hasUndecodableName(name));
    QString error;
    EXPECT_FALSE(BoundedFile::read(name, 10, &error));
    EXPECT_EQ(error, BoundedFile::invalidNameMessage());
    EXPECT_EQ(error, "the file name is not valid UTF-8; rename the file");
}

TEST(BoundedImage, ReadsPicturesWithinBothBounds)
{
    auto dir = testsupport::makeTempDir();
    // Stored landscape with the tag that turns it upright as a portrait.
    QImage stored(40, 30, QImage::Format_RGB32);
    stored.fill(Qt::red);
    const QString tagged = dir.filePath("tagged.jpg");
    QImageWriter writer(tagged, "jpg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(stored));
    EXPECT_EQ(BoundedImage::read(tagged), QImage(tagged));
    EXPECT_EQ(BoundedImage::readUpright(tagged).size(), QSize(30, 40));
    // Named by content, not by extension; a preparation may scale or refuse.
    const QString png = dir.filePath("named.tiff");
    ASSERT_TRUE(stored.save(png, "PNG"));
    const auto half = [](QImageReader& reader, QString*) {
        reader.setScaledSize(reader.size() / 2);
        return true;
    };
    EXPECT_EQ(BoundedImage::read(png, half).size(), QSize(20, 15));
    QString error;
    const auto refuse = [](QImageReader&, QString* reason) {
        *reason = "refused";
        return false;
    };
    EXPECT_TRUE(BoundedImage::read(png, refuse, &error).isNull());
    EXPECT_EQ(error, "refused");

    struct Case {
        const char* name;
        QByteArray content;
        qint64 size;  // the file's length; its content's when 0
        QString error;
    };
    const Case cases[] = {
        // A few bytes that claim 8192 x 4097 pixels.
        {"picture bomb", "P6\n8192 4097\n255\n\x01\x02\x03", 0, "the picture is too large"},
        {"text", "not a picture at all", 0, "the file is not a picture that can be read"},
        {"past the file bound", "P6\n2 2\n255\n", BoundedImage::MaximumFileBytes + 1,
         "the file is too large (more than 256 MB)"},
        {"missing", {}, -1, "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        if (c.size >= 0) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.content), c.content.size());
            ASSERT_TRUE(c.size == 0 || file.resize(c.size));  // sparse: no room taken
        }
        error.clear();
        EXPECT_TRUE(BoundedImage::read(path, &error).isNull());
        EXPECT_TRUE(error.startsWith(c.error)) << qPrintable(error);
    }
}

// A flatbed scanner's archive scan, 48-bit RGB TIFF, is read within the bound
// of pixels, read whole or at a smaller size as Add Picture asks (TIFF is
// decoded whole, then scaled); one a row past the bound is refused as too
// large from its header, not as unreadable, whatever its depth.
TEST(BoundedImage, DeepScansAreReadWithinTheBound)
{
    auto dir = testsupport::makeTempDir();
    const auto quarter = [](QImageReader& reader, QString*) {
        reader.setScaledSize(reader.size() / 4);
        return true;
    };
    const QString tooLarge = "the picture is too large (more than 32 megapixels)";
    struct Case {
        QSize size;
        const char* pixelFormat;
        QString error;  // empty: read
    };
    const Case cases[] = {
        {QSize(5000, 3500), "rgb48le", {}},
        {QSize(5000, 3500), "rgb24", {}},
        {QSize(8192, 4098), "rgb48le", tooLarge},
        {QSize(8192, 4098), "rgb24", tooLarge},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString("scan-%1x%2-%3.tif")
                                              .arg(c.size.width())
                                              .arg(c.size.height())
                                              .arg(c.pixelFormat));
        SCOPED_TRACE(qPrintable(path));
        const QString source = QString("color=c=0x3050c0:s=%1x%2,format=%3")
                                   .arg(c.size.width())
                                   .arg(c.size.height())
                                   .arg(c.pixelFormat);
        ASSERT_TRUE(testsupport::generateMedia(
            path, {"-f", "lavfi", "-i", source, "-frames:v", "1", "-compression_algo", "deflate"}));
        QString error;
        const QImage whole = BoundedImage::read(path, &error);
        EXPECT_EQ(error.toStdString(), c.error.toStdString());
        error.clear();
        const QImage scaled = BoundedImage::read(path, quarter, &error);
        EXPECT_EQ(error.toStdString(), c.error.toStdString());
        EXPECT_EQ(whole.isNull(), !c.error.isEmpty());
        if (c.error.isEmpty()) {
            EXPECT_EQ(whole.size(), c.size);
            ASSERT_EQ(scaled.size(), c.size / 4);
            const QColor middle = scaled.pixelColor(scaled.width() / 2, scaled.height() / 2);
            EXPECT_NEAR(middle.red(), 0x30, 4);
            EXPECT_NEAR(middle.green(), 0x50, 4);
            EXPECT_NEAR(middle.blue(), 0xc0, 4);
        }
        QFile::remove(path);
    }
}
