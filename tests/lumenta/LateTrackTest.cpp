// Footage whose second sound track starts after its pictures and its first
// track (a recorder that adds the commentary track late, an edit that starts
// one track later): interlaced, key frames five seconds apart, the second
// track's first packet half a second after the first, or twelve seconds
// (longer than the silence one read of the sound used to hold). Chosen, that
// track sounds from its own start on, from every time asked for; before its
// start there is silence, never the first track.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "TestSupport.h"
#include "TwoTrackMedia.h"
#include "lumenta/LMFFMovie.h"
#include "lumenta/LMFunctions.h"

namespace {

constexpr int kRate = 48000;

// The left channel of `seconds` of the movie's sound from `at`.
std::vector<float> soundFrom(LMFFMovie& movie, double at, double seconds)
{
    const int frames = static_cast<int>(seconds * kRate);
    movie.setCurrentTime(static_cast<LMMediaTime>(at * lm_default_time_base()));
    movie.flushOperation();
    std::vector<float> stereo(static_cast<size_t>(frames) * 2, -7.0f);
    if (!movie.readSample(reinterpret_cast<uint8_t*>(stereo.data()), 0, frames)) {
        ADD_FAILURE() << "no sound from " << at << " s";
        return {};
    }
    std::vector<float> left;
    for (size_t i = 0; i < stereo.size(); i += 2) {
        left.push_back(stereo[i]);
    }
    return left;
}

double tone(const std::vector<float>& samples, size_t from, size_t count, double frequency)
{
    if (from + count > samples.size()) {
        return -1.0;
    }
    return testsupport::toneAmplitude(samples.data() + from, count, kRate, frequency);
}

// A clip's container and how late its second track starts.
struct LateCase {
    QString kind;
    double late = 0.0;
};

void PrintTo(const LateCase& c, std::ostream* os)
{
    *os << c.kind.toStdString() << ", second track " << c.late << " s late";
}

class LateTrack : public ::testing::TestWithParam<LateCase> {};

QList<LateCase> lateCases()
{
    QList<LateCase> cases;
    for (const QString& kind : testsupport::twoTrackKinds()) {
        cases << LateCase{kind, 0.5};
    }
    cases << LateCase{"mkv", 12.0} << LateCase{"ts", 12.0};
    return cases;
}

}  // namespace

TEST_P(LateTrack, TheChosenTrackSoundsFromItsOwnStart)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const double late = GetParam().late;
    const QString path = dir.filePath("late-track." + GetParam().kind);
    ASSERT_TRUE(testsupport::makeLateTrackClip(path, GetParam().kind, late));
    const auto movie = LMFFMovie::create();
    ASSERT_TRUE(movie->openMedias(LMMediaSource::mediaWithPath(path)->createMedias()));
    ASSERT_EQ(movie->audioStreams().size(), 2);
    movie->setSelectAudioStreams({1});
    movie->configOutputFormat(
        {lm_get_default_sample_fmt(), lm_get_channel_layout_by_name("stereo"), kRate});
    // Short reads from each time, then one read from the start to past the
    // track's start.
    QList<std::pair<double, double>> reads;
    for (const double at : {0.0, late - 0.3, late + 0.5, late - 0.2, late + 0.8, 0.0}) {
        reads.append({at, 0.6});
    }
    reads.append({0.0, late + 1.0});
    const size_t tenth = kRate / 10;
    for (const auto& [at, seconds] : reads) {
        SCOPED_TRACE(testing::Message() << "from " << at << " s");
        const std::vector<float> sound = soundFrom(*movie, at, seconds);
        const size_t windows = sound.size() / tenth;
        ASSERT_EQ(windows, static_cast<size_t>(qRound(seconds * 10)));
        for (size_t window = 0; window < windows; ++window) {
            const double time = at + 0.1 * static_cast<double>(window);
            SCOPED_TRACE(testing::Message() << "at " << time << " s");
            const size_t from = window * tenth;
            EXPECT_LT(tone(sound, from, tenth, testsupport::kFirstTrackTone), 0.01);
            // The tenth that holds the track's start is left alone.
            if (time + 0.1 <= late - 0.02) {
                EXPECT_LT(tone(sound, from, tenth, testsupport::kSecondTrackTone), 0.01);
            } else if (time >= late + 0.02) {
                EXPECT_GT(tone(sound, from, tenth, testsupport::kSecondTrackTone), 0.08);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, LateTrack, ::testing::ValuesIn(lateCases()),
                         [](const auto& info) {
                             return QString("%1_%2ms")
                                 .arg(info.param.kind)
                                 .arg(qRound(info.param.late * 1000))
                                 .toStdString();
                         });
