#pragma once
// The thumbnail readers that are open, the one used last at the end. Each
// such reader holds a decoder and its pictures (some 35 MiB for a 1080p H.264
// file), and a project keeps a movie for every clip (a film cut into
// chapters has dozens), so only the last few stay open: an older one is
// closed, and opens again at its next thumbnail. A reader in use is never
// closed (its lock is only tried), so it may stay open a while beyond the
// count.
//
// One for the process, kept to its end (movies held by other statics may
// still go after the statics of this library). Thread-safe.

#include <QList>
#include <mutex>

namespace lumenta {

class ThumbnailReader;

class OpenThumbnailReaders {
public:
    static constexpr int kept = 2;

    static OpenThumbnailReaders& instance();

    // `reader` has just served a thumbnail; its lock is held.
    void used(ThumbnailReader* reader);
    // `reader` is closed or goes.
    void forget(ThumbnailReader* reader);
    // Closes every reader not in use: an export starting needs the memory
    // more (a reader of a long film also holds the file's index, megabytes).
    void closeIdle();

private:
    std::mutex m_mutex;
    QList<ThumbnailReader*> m_order;
};

}  // namespace lumenta
