// The pace a piece of a title is taken to keep, from the samples of its
// progress: the later half of its run, so that its start-up fades out, but
// no more than its last PaceWindowSeconds, so that a machine that slows down
// late in a long piece shows within that.

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

#include "media/ConverterPieceJoin.h"

namespace {

using Sample = ConverterPieceJoin::PaceSample;

// One job's progress sampled every half second up to `ran`.
QList<Sample> sampled(double ran, const std::function<double(double)>& progress)
{
    QList<Sample> samples;
    for (double t = 0.0; t <= ran + 1e-9; t += 0.5) {
        samples.append(Sample{t, {progress(t)}});
    }
    return samples;
}

// 1 % a second, slowed to `slowed` of it from `from` seconds on.
std::function<double(double)> slowingFrom(double from, double slowed)
{
    return [=](double t) { return t < from ? 0.01 * t : 0.01 * from + 0.01 * slowed * (t - from); };
}

struct PaceCase {
    const char* name;
    double ran;
    std::function<double(double)> progress;
    double share;    // expected, per second
    double seconds;  // run
};

TEST(ConverterPieceJoin, APiecesPaceIsThatOfItsLaterHalfAndOfNoMoreThanItsLast30Seconds)
{
    ASSERT_EQ(ConverterPieceJoin::PaceWindowSeconds, 30.0);
    const PaceCase cases[] = {
        {"steady", 100.0, slowingFrom(1000.0, 1.0), 0.01, 100.0},
        {"its slow start fades out", 20.0,
         [](double t) { return t < 10.0 ? 0.005 * t : 0.05 + 0.01 * (t - 10.0); }, 0.01, 20.0},
        // Over the later half (65 s) this would be 0.0088, 18 % fast.
        {"a machine slowed by a quarter for its last 30 s", 130.0, slowingFrom(100.0, 0.75), 0.0075,
         130.0},
        {"began as another ended", 60.0,
         [](double t) { return t <= 40.0 ? 0.0 : 0.01 * (t - 40.0); }, 0.01, 20.0},
        {"stalled over its last stretch: its pace since it began", 100.0,
         [](double t) { return 0.01 * std::min(t, 70.0); }, 0.007, 100.0},
    };
    for (const PaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Sample> samples = sampled(c.ran, c.progress);
        const ConverterPieceJoin::Pace pace =
            ConverterPieceJoin::paceOf(samples, 0, c.ran, c.progress(c.ran));
        EXPECT_NEAR(pace.share, c.share, c.share * 0.01);
        EXPECT_NEAR(pace.seconds, c.seconds, 0.5);
    }
}

}  // namespace
