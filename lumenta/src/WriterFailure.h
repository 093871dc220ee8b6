#pragma once
// The first failure of one file being written, shared by the writer's parts.
//
// Owns the text of what failed first; later failures are counted as the same
// failure and not kept. fail() may be called from any thread (the callers',
// the conversion and the encoder threads): it runs often
// because memory ran out, so when the text or its message cannot be had
// either, the failure still counts with a text that needs no memory. A
// failure is final for the file: the writer removes it when it stops.

#include <QString>
#include <atomic>
#include <mutex>

namespace lumenta {

class WriterFailure {
public:
    // `path`: the file, named in the warning logged.
    void setPath(const QString& path) { m_path = path; }

    // Records `what` failed, with FFmpeg's text for `code` when it is not 0,
    // and logs it; only the first call counts.
    void fail(const QString& what, int code);
    bool failed() const { return m_failed.load(); }
    // What failed first, or empty.
    QString reason() const;

private:
    QString m_path;
    std::atomic<bool> m_failed{false};
    mutable std::mutex m_mutex;
    QString m_reason;
};

}  // namespace lumenta
