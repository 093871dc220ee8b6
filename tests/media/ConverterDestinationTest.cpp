// Where a conversion puts its file: a hidden temporary file beside the
// destination, moved into place only where nothing is yet.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TestSupport.h"
#include "media/ConverterDestination.h"

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

TEST(ConverterDestination, TheTemporaryFileIsHiddenBesideAndPlacedOnlyWhereNothingIs)
{
    struct Case {
        const char* name;
        bool occupied;
    };
    for (const Case& c : {Case{"free", false}, Case{"occupied", true}}) {
        QTemporaryDir out = testsupport::makeTempDir();
        const QString path = out.filePath("sub/title1.dvd");
        // Only the occupied case makes the folder, so in the free case makeTemporary must create
        // sub itself.
        if (c.occupied) {
            ASSERT_TRUE(QDir().mkpath(out.filePath("sub")));
            ASSERT_TRUE(write(path, "older"));
        }
        const ConverterDestination destination(path);
        const ConverterDestination::Temporary temp = destination.makeTemporary();
        ASSERT_FALSE(temp.path.isEmpty()) << c.name << temp.error.toStdString();
        EXPECT_TRUE(temp.error.isEmpty()) << c.name;
        EXPECT_EQ(QFileInfo(temp.path).absolutePath(), QFileInfo(path).absolutePath()) << c.name;
        // The name is hidden by a leading dot and begins with the destination's base name.
        EXPECT_TRUE(QFileInfo(temp.path).fileName().startsWith(".title1-")) << c.name;
        ASSERT_TRUE(write(temp.path, "new")) << c.name;

        // place returns an empty string on success and a reason otherwise.
        const QString error = destination.place(temp.path);
        // An occupied destination keeps its old contents, and the temporary file stays behind for
        // the caller.
        if (c.occupied) {
            EXPECT_EQ(error, "a file is already at the destination");
            EXPECT_EQ(contents(path), "older");
            EXPECT_TRUE(QFileInfo::exists(temp.path));
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(contents(path), "new");
            // On success the temporary file no longer exists at its own path.
            EXPECT_FALSE(QFileInfo::exists(temp.path));
        }
    }
}

TEST(ConverterDestination, NoTemporaryFileWhereTheFolderCannotBeMade)
{
    QTemporaryDir out = testsupport::makeTempDir();
    // A plain file stands where the destination's folder would have to be, so that folder cannot
    // be made.
    ASSERT_TRUE(write(out.filePath("file"), "x"));
    const ConverterDestination::Temporary temp =
        ConverterDestination(out.filePath("file/title1.dvd")).makeTemporary();
    EXPECT_TRUE(temp.path.isEmpty());
    EXPECT_EQ(temp.error, "the folder of the destination cannot be made");
    // An empty destination path gives the same error.
    EXPECT_EQ(ConverterDestination(QString()).makeTemporary().error,
              "the folder of the destination cannot be made");
}
