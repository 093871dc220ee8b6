#pragma once
// The room a save needs on its volume, and how a save that lacks it is told:
// there is not enough room, how much the save needs and how much to free. A
// disk that failed otherwise is told as the user can act on it: read-only,
// removed or not answering, or what the system said.

#include <QString>

class SaveRoom {
public:
    SaveRoom() = delete;

    // Whether `folder` has `needed` bytes free (with `margin`, more for the
    // file system's own records); else `error` says how much is needed.
    enum class Margin { None, ForRecords };
    static bool roomIsFree(const QString& folder, qint64 needed, QString* error,
                           Margin margin = Margin::None);
    // Why a step of a save on the disk of `folder` failed with `error` (an
    // errno; `needed` bytes are needed for a full disk's message).
    static QString diskFailure(const QString& folder, int error, qint64 needed = 0);
};
