// An MP4 whose sample table lists only its first picture as a key frame,
// though its H.264 stream starts a group of pictures every second (as some
// recorders and editors write them). A seek that trusts the container's list
// goes back to the stream's start every time and decodes everything up to
// its target. The pictures asked for must show, and every seek after the
// first must read only about the second before its target.
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include "LumentaMedia.h"
#include "RecordingProvider.h"
#include "TestSupport.h"
#include "lumenta/LMFFMovie.h"
#include "lumenta/LMFunctions.h"

namespace {

constexpr LMMediaTime kFrame = 40000;

// Rewrites the sample table's list of key pictures ("stss", in the index at
// the file's end) so that it lists the first one only.
bool listOnlyTheFirstKeyFrame(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        ADD_FAILURE() << "cannot open " << qPrintable(path);
        return false;
    }
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.lastIndexOf("stss");
    if (at < 0 || at + 12 > bytes.size()) {
        ADD_FAILURE() << "no list of key pictures in " << qPrintable(path);
        return false;
    }
    // The box's version and flags, then its count of entries.
    qToBigEndian<quint32>(1, bytes.data() + at + 8);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

// The number a numbered picture (testsupport::makeNumberedClip) shows, or -1.
int numberShown(const QImage& image)
{
    if (image.isNull()) {
        return -1;
    }
    int number = 0;
    int scale = 1;
    for (int third = 0; third < 3; ++third) {
        const QPoint centre((2 * third + 1) * image.width() / 6, image.height() / 2);
        const double luma = lumentatest::lumaOfGrey(qGray(image.pixel(centre)));
        const int digit = qRound((luma - 16.0) / 20.0);
        if (digit < 0 || digit > 9 || std::abs(luma - (16.0 + 20.0 * digit)) > 6.0) {
            return -1;
        }
        number += digit * scale;
        scale *= 10;
    }
    return number;
}

}  // namespace

TEST(SparseKeyList, SeeksReadNearTheirTargetWhenOnlyTheFirstPictureIsListedAsKey)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString path = dir.filePath("first-key-only.mp4");
    ASSERT_TRUE(testsupport::makeNumberedClip(
        path, 24.0,
        {"-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-keyint_min", "25", "-bf", "2"}));
    // FFmpeg still flags the packets of the later groups as keys (it reads
    // the stream's own headers); the index a seek searches lists one.
    ASSERT_TRUE(listOnlyTheFirstKeyFrame(path));
    const double size = static_cast<double>(QFile(path).size());

    const auto movie = LMFFMovie::create();
    ASSERT_TRUE(movie->openMedias(LMMediaSource::mediaWithPath(path)->createMedias()));
    // Far in, back, ahead, just past a group's start, into the first groups.
    const QList<int> asked{500, 300, 450, 576, 251, 30};
    for (const int frame : asked) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const int64_t before = lm_video_bytes_read();
        RecordingProvider provider;
        movie->decodeImageAtTime(frame * kFrame + kFrame / 4, &provider, true);
        EXPECT_EQ(numberShown(provider.images().value(0)), frame);
        const double read = static_cast<double>(lm_video_bytes_read() - before);
        if (frame != asked.first()) {
            // The first seek may read the file once; each later one about the
            // second before its target: a twenty-fourth of the file, read in
            // blocks of 32 KiB, so that up to two blocks more than that
            // second are read where it straddles them. Decoding from the
            // start reads ten seconds and more for every target but the last.
            const double block = 32.0 * 1024.0;
            EXPECT_LE(read, size / 24.0 + 2.0 * block) << "of " << size << " bytes";
        }
    }
}
