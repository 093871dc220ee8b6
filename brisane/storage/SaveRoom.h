#pragma once
// The room a save needs on its volume, and how a save that lacks it, or
// whose volume would not take all it wrote, is told: there is not enough
// room, how much the save needs and how much to free. A disk that failed
// otherwise is told as the user can act on it: read-only, removed or not
// answering, or what the system said.

#include <QString>

class SaveRoom {
public:
    SaveRoom() = delete;

    // Room for the file system's own records beyond the bytes a save writes.
    static qint64 withMargin(qint64 needed);
    static bool hasTooLittleRoom(const QString& folder, qint64 needed);
    // The full disk of `folder`, for a save that needs `needed` bytes.
    static QString fullDiskMessage(const QString& folder, qint64 needed);
    // Whether `folder` has `needed` bytes free; else `error` says it does not.
    static bool roomIsFree(const QString& folder, qint64 needed, QString* error);
    // Whether the volume of `folder` took all a save wrote there, which
    // needed `needed` bytes; its failure as the save's error.
    static bool volumeTookAll(const QString& folder, qint64 needed, QString* error);
    // Why a step of a save on the disk of `folder` failed with `error` (an
    // errno; `needed` bytes are needed for a full disk's message).
    static QString diskFailure(const QString& folder, int error, qint64 needed = 0);
};
