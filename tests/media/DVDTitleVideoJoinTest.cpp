// Titles and chapters of the disc: lengths, and how the chapters' pieces are
// flattened into what plays, with adjacent unedited pieces of one file joined.

#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "lumenta/LMFFMovie.h"
#include "media/DVDChapterVideo.h"
#include "media/DVDTitleVideo.h"
#include "media/VCMovie.h"

namespace {

// One second in LMMediaTime units; section bounds below are given in seconds and converted with
// it.
constexpr LMMediaTime kSecond = 1000000;

// Casts straight to an integer, so a product that lands a hair below a whole number loses one
// microsecond; the gaps tested differ by whole milliseconds.
LMMediaTime seconds(double s)
{
    return static_cast<LMMediaTime>(s * kSecond);
}

// Two tiny clips, generated once for the whole suite.
class TitleJoin : public ::testing::Test {
protected:
    // The clips are made once and the directory is kept on the heap so it outlives each test;
    // TearDownTestSuite deletes it, removing the files.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir(testsupport::makeTempDir());
        ASSERT_TRUE(testsupport::makeTestClip(s_dir->filePath("a.mp4"), 0.5, 64, 48));
        ASSERT_TRUE(testsupport::makeTestClip(s_dir->filePath("b.mp4"), 0.5, 64, 48));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // A section of a file over its own movie, as a clip's segment movies are.
    static VCMovie::Ptr section(const QString& file, double start, double stop)
    {
        auto item = VCMovie::movieWithPath(s_dir->filePath(file));
        EXPECT_TRUE(item);
        if (!item) {
            return VCMovie::create();
        }
        item->setTrimStart(seconds(start));
        item->setTrimStop(seconds(stop));
        return item;
    }

    static brisane::DVDChapterVideo::Ptr chapter(const QList<VCMovie::Ptr>& movies)
    {
        auto c = brisane::DVDChapterVideo::create();
        c->setMovies(movies);
        return c;
    }

    static QTemporaryDir* s_dir;
};

QTemporaryDir* TitleJoin::s_dir = nullptr;

// A movie-like source that is not a media file.
class DrawnMovie : public IMovie {
public:
    LMMediaTime duration() const override { return 100 * kSecond; }
};

// The first section always stops at 20 s; `secondStart` places the second one, `edit` is applied
// before the chapters are flattened, and `pieces` is the expected count.
struct JoinCase {
    const char* name;
    double secondStart;
    std::function<void(VCMovie& first, VCMovie& second)> edit;
    int pieces;
};

TEST_F(TitleJoin, AdjacentSectionsJoinOnlyWhenNothingSetsThemApart)
{
    // Gaps or overlaps of 0.005 s still join, while a 0.02 s gap does not; a rotation within 0.1
    // degree is ignored, but any crop, flip, brightness, effect, zoom or output size on the second
    // section, or a fade on its side of the join, keeps the pieces apart.
    const QList<JoinCase> cases = {
        {"adjacent, unedited", 20.0, nullptr, 1},
        {"gap of 0.02 s", 20.02, nullptr, 2},
        {"gap of 0.005 s", 20.005, nullptr, 1},
        {"overlap of 0.005 s", 19.995, nullptr, 1},
        {"second rotated", 20.0, [](VCMovie&, VCMovie& b) { b.movie()->setRotate(90.0f); }, 2},
        {"rotation within 0.1 degree", 20.0,
         [](VCMovie&, VCMovie& b) { b.movie()->setRotate(0.05f); }, 1},
        {"second cropped", 20.0,
         [](VCMovie&, VCMovie& b) {
             b.movie()->setCropRect({0, 0, 32, 24});
         },
         2},
        {"second flipped", 20.0, [](VCMovie&, VCMovie& b) { b.movie()->setHflip(true); }, 2},
        {"second brighter", 20.0, [](VCMovie&, VCMovie& b) { b.movie()->setBrightness(0.6f); }, 2},
        {"second with an effect", 20.0,
         [](VCMovie&, VCMovie& b) { b.movie()->setEffectName("Sepia"); }, 2},
        {"second zoomed otherwise", 20.0, [](VCMovie&, VCMovie& b) { b.movie()->setZoomType(5); },
         2},
        {"other output size", 20.0,
         [](VCMovie&, VCMovie& b) {
             b.movie()->setOutputVideoSize({640, 480});
         },
         2},
        {"second fades in", 20.0, [](VCMovie&, VCMovie& b) { b.setFadeIn(kSecond); }, 2},
        {"second fades out", 20.0, [](VCMovie&, VCMovie& b) { b.setFadeOut(kSecond); }, 2},
        {"first fades out", 20.0, [](VCMovie& a, VCMovie&) { a.setFadeOut(kSecond); }, 1},
        {"first fades in", 20.0, [](VCMovie& a, VCMovie&) { a.setFadeIn(kSecond); }, 1},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each section opens the file separately, so edits made through the second one's movie
        // never reach the first.
        auto first = section("a.mp4", 10, 20);
        auto second = section("a.mp4", c.secondStart, 30);
        if (c.edit) {
            c.edit(*first, *second);
        }
        const auto pieces =
            brisane::DVDTitleVideo::vcmoviesForChapters({chapter({first}), chapter({second})});
        ASSERT_EQ(pieces.size(), c.pieces);
        EXPECT_EQ(pieces.first()->trimStart(), seconds(10));
        EXPECT_EQ(pieces.last()->trimStop(), seconds(30));
        // The chapters' own items are never changed.
        EXPECT_EQ(first->trimStop(), seconds(20));
        EXPECT_NE(pieces.first(), first);
        if (c.pieces == 1) {
            // The first piece's fades stay on the joined piece.
            EXPECT_EQ(pieces.first()->fadeOut(), first->fadeOut());
            EXPECT_EQ(pieces.first()->fadeIn(), first->fadeIn());
        }
    }
}

TEST_F(TitleJoin, OnlyPiecesOfOneMediaFileJoin)
{
    // Pieces over a movie that is not a media file never join, even when two of them share one
    // movie and run straight on from 10 s to 20 s.
    auto slideshow = VCMovie::movieWithMovie(std::make_shared<DrawnMovie>(), 10 * kSecond);
    auto file = section("a.mp4", 10, 20);
    EXPECT_EQ(brisane::DVDTitleVideo::vcmoviesForChapters({chapter({slideshow, file})}).size(), 2);

    auto drawnAfterDrawn = VCMovie::movieWithMovie(slideshow->movie(), 10 * kSecond);
    drawnAfterDrawn->setTrimStart(10 * kSecond);
    drawnAfterDrawn->setTrimStop(20 * kSecond);
    EXPECT_EQ(
        brisane::DVDTitleVideo::vcmoviesForChapters({chapter({slideshow, drawnAfterDrawn})}).size(),
        2);

    EXPECT_EQ(brisane::DVDTitleVideo::vcmoviesForChapters(
                  {chapter({section("a.mp4", 10, 20), section("b.mp4", 20, 30)})})
                  .size(),
              2);
    // Joining with a missing piece is refused.
    EXPECT_FALSE(brisane::DVDTitleVideo::canJoinVideo(*file, nullptr));
}

TEST_F(TitleJoin, RunsOfAnyLengthJoinAndOneMovieMayBeShared)
{
    auto a = section("a.mp4", 10, 20);
    // `b` reuses `a`'s movie object and starts at 20 s, and `c` opens the file again at 30 s; all
    // three join into one piece from 10 s to 35 s across the chapter boundary.
    auto b = VCMovie::movieWithMovie(a->movie(), 30 * kSecond);
    b->setTrimStart(20 * kSecond);
    auto c = section("a.mp4", 30, 35);
    const auto pieces =
        brisane::DVDTitleVideo::vcmoviesForChapters({chapter({a, b}), chapter({c})});
    ASSERT_EQ(pieces.size(), 1);
    EXPECT_EQ(pieces.first()->trimStart(), seconds(10));
    EXPECT_EQ(pieces.first()->trimStop(), seconds(35));
}

TEST_F(TitleJoin, PiecesWithTrimSegmentsAreAllKept)
{
    auto clip = section("a.mp4", 0, 0.5);
    // The segments are (start, length): 0 to 0.1 s and 0.2 to 0.3 s, and each becomes its own
    // piece; `next` starts at 0.3 s, so it extends the second piece to 0.4 s.
    clip->setTrimArray(
        {std::make_shared<MovieTrimItem>(0.0, 0.1), std::make_shared<MovieTrimItem>(0.2, 0.1)});
    // Both segments play; what starts where the last one stops continues it.
    auto next = section("a.mp4", 0.3, 0.4);
    const auto pieces = brisane::DVDTitleVideo::vcmoviesForChapters({chapter({clip, next})});
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces.at(0)->trimStart(), seconds(0));
    EXPECT_EQ(pieces.at(0)->trimStop(), seconds(0.1));
    EXPECT_EQ(pieces.at(1)->trimStart(), seconds(0.2));
    EXPECT_EQ(pieces.at(1)->trimStop(), seconds(0.4));
    // A cut item never continues the piece before it.
    const auto cutSecond =
        brisane::DVDTitleVideo::vcmoviesForChapters({chapter({section("a.mp4", 0, 0.0), clip})});
    EXPECT_EQ(cutSecond.size(), 3);
}

TEST_F(TitleJoin, OnePieceGivesANewEqualPiece)
{
    // Even a single piece comes back as a new item over the same movie with equal trims.
    auto only = section("a.mp4", 1, 4);
    auto title = brisane::DVDTitleVideo::create();
    title->setChapters({chapter({only})});
    const auto pieces = title->vcmovies();
    ASSERT_EQ(pieces.size(), 1);
    EXPECT_NE(pieces.first(), only);
    EXPECT_EQ(pieces.first()->movie(), only->movie());
    EXPECT_EQ(pieces.first()->trimStart(), seconds(1));
    EXPECT_EQ(pieces.first()->trimStop(), seconds(4));
}

TEST(TitleVideo, LengthsAreSumsAndEmptyIsZero)
{
    auto empty = brisane::DVDChapterVideo::create();
    // Chapter and title lengths are in seconds as doubles, while durationForVcMovies works in
    // LMMediaTime; both give 0 when there is nothing to play.
    EXPECT_EQ(empty->duration(), 0.0);
    EXPECT_EQ(brisane::DVDChapterVideo::durationForVcMovies({}), 0);

    auto silence = VCMovie::movieWithEmptyFFMovie();
    silence->setTrimStop(seconds(2.5));
    auto more = VCMovie::movieWithEmptyFFMovie();
    more->setTrimStart(seconds(1));
    more->setTrimStop(seconds(2));
    auto full = brisane::DVDChapterVideo::create();
    full->setMovies({silence, more});
    // 2.5 s from the first piece and 1 s (1 s to 2 s) from the second add up to 3.5 s.
    EXPECT_DOUBLE_EQ(full->duration(), 3.5);

    auto title = brisane::DVDTitleVideo::create();
    EXPECT_EQ(title->duration(), 0.0);
    EXPECT_TRUE(title->vcmovies().isEmpty());
    EXPECT_FALSE(title->isWarningVideo());
    title->setChapters({full, empty, full});
    // Two full chapters of 3.5 s give 7 s, and the empty chapter adds nothing.
    EXPECT_DOUBLE_EQ(title->duration(), 7.0);
    // Corvane sees the chapters through its own protocol.
    const std::shared_ptr<::DVDTitleVideo> seen = title;
    // Seen through the base type the empty chapter is still counted, so there are three chapters.
    EXPECT_EQ(seen->chapters().size(), 3);
}

}  // namespace
