#pragma once
// What the stages of a production road took, as shares of the road's time
// (RemainingTimeEstimate::stageShares), kept on disk for the later runs
// of the program: a road predicts its later stages by the shares last
// measured on a road of the same layout (its stages' ranges), from the first
// road of a run on. Only the first road of a layout on a machine, or after
// the cache is cleared, goes by the stated defaults.
//
// One file, "stage-shares" in the folder "production" of the user's cache
// folder (CacheFolder: nothing read or written through a link, written whole
// and renamed over its name, its sync left to the system: a road's end on
// the main thread does not wait for the disk, and a file a power loss cut is
// no record, as below). After a line naming its format, one line for
// each layout, the most recent first and no more than Capacity of them:
//     stage-shares 2
//     <layout>\t<share> <share> ...
// the layout as the road names it, its stages separated by single spaces
// (no tab or line break in it), then one share for each of its stages.
//
// The file is read as one the program did not write: one larger than
// MaxBytes, a line of another format (the first format's shares were of the
// first stage's time), a layout with another count of shares than it has
// stages, or shares no road can have (RemainingTimeEstimate::areShares: a
// share that is not finite or outside 0 to 1, a first share of 0, shares
// that do not sum to 1), and the whole file is no record (a line in the
// log); the next shares measured replace it. Such shares are not kept.
//
// Nothing here fails a production: shares that cannot be read are none, and
// shares that cannot be kept are a line in the log. For the main thread (a
// road's start and end); copies of the program running at once each replace
// the file whole, and the last written wins.

#include <QList>
#include <QString>

class MeasuredShares {
public:
    static constexpr qint64 MaxBytes = 16 * 1024;
    static constexpr int Capacity = 8;

    // The shares last measured on a road of `layout`; empty when none are
    // kept for it.
    static QList<double> recalled(const QString& layout);
    // Keeps `shares` as the last measured on a road of `layout`; false, with
    // a line in the log, when they cannot be kept.
    static bool record(const QString& layout, const QList<double>& shares);
    // The file, in the user's cache folder as it is now.
    static QString path();
};
