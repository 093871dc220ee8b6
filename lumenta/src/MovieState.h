#pragma once
// What a movie is and how it is edited: its medias and chosen streams, its
// edit values, its switches for export, its play position and the latest
// video time it handed out. Every part of the movie (the decode worker, the
// thumbnails, the direct path, the export audio) reads it here, so all of
// them see one movie.
//
// Thread-safe: the fields are guarded by `mutex` (the two times are atomic
// and need no lock), and the snapshot helpers take the lock themselves. A
// caller that touches the fields holds the lock for no longer than that; no
// other lock of the movie is taken while it is held.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "EditSettings.h"
#include "lumenta/IMovie.h"
#include "lumenta/LMMedia.h"
#include "lumenta/LMMediaTime.h"
#include "lumenta/LMStreamInfo.h"

namespace lumenta {

struct MovieState {
    // The video stream as one snapshot: no media when the movie has none.
    struct Video {
        LMMedia::Ptr media;
        LMStreamInfo stream;
        // The stretch the movie's pictures will be asked for, if it is told.
        std::optional<std::pair<LMMediaTime, LMMediaTime>> span;
    };
    // The selected audio stream and the movie's gain: no media (or index -1)
    // when the movie has no audio.
    struct Audio {
        LMMedia::Ptr media;
        int index = -1;
        float gain = 1.0f;
    };

    EditSettings snapshot() const;
    Video video() const;
    Audio audio() const;

    // Sets an edit value; a change rebuilds the edit chains (chainVersion).
    template <typename T>
    void setChainValue(T EditSettings::*field, const T& value)
    {
        std::lock_guard lock(mutex);
        if (!(edits.*field == value)) {
            edits.*field = value;
            ++edits.chainVersion;
        }
    }

    // The stream index of the selected audio stream, -1 for none; `mutex`
    // held.
    int audioStreamIndexLocked() const;
    // Raises maxVideoTime to `time` when it lies beyond it.
    void noteVideoTime(LMMediaTime time);

    mutable std::mutex mutex;
    QList<LMMedia::Ptr> medias;
    LMMedia::Ptr videoMedia;
    LMMedia::Ptr audioMedia;
    LMStreamInfo videoStream;
    QList<LMStreamInfo> audioStreams;
    int selectedAudio = 0;
    std::optional<IMovie::IndexSet> subtitleSelection;
    std::optional<std::pair<LMMediaTime, LMMediaTime>> readingSpan;
    LMMediaTime duration = 0;
    EditSettings edits;
    float volume = 1.0f;
    std::function<void()> watermarkObserver;
    QMap<quint64, std::function<void()>> watermarkObservers;
    quint64 lastWatermarkToken = 0;
    QByteArray subtitleContent;  // the file as read; text on demand
    QString subtitleError;       // why the last subtitle was refused
    bool disableVideo = false;
    bool exportMovie = false;
    bool copyAudio = false;
    bool copyVideo = false;

    std::atomic<LMMediaTime> position{0};
    std::atomic<LMMediaTime> maxVideoTime{0};
};

}  // namespace lumenta
