#include "SubtitleCopies.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "FFmpeg.h"
#include "SubtitleAssCopy.h"
#include "platform/BoundedFile.h"

namespace lumenta {

namespace {

// No subtitle file of a clip comes near this.
constexpr qint64 MaximumSubtitleBytes = 16 << 20;
// The most cue text shown at one time, one cue or several together. The
// renderer lays out every character of what it shows (some hundred bytes
// each, for each chain that draws the subtitle), so a screenful of text
// must stay far below what one file may hold; real cues are a few hundred
// bytes.
constexpr qint64 MaximumShownCueBytes = 32 << 10;

bool isBlank(const QByteArray& content)
{
    return std::all_of(content.begin(), content.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

// The copies' folders alive in the process, for the end of the program.
// Never destroyed: it is still wanted while other statics go.
struct LiveFolders {
    std::mutex mutex;
    QSet<QString> paths;
};

LiveFolders& liveFolders();

void removeLiveFolders()
{
    LiveFolders& live = liveFolders();
    std::lock_guard lock(live.mutex);
    for (const QString& path : std::as_const(live.paths)) {
        QDir(path).removeRecursively();
    }
    live.paths.clear();
}

LiveFolders& liveFolders()
{
    static LiveFolders* const live = [] {
        auto* made = new LiveFolders;
        std::atexit(removeLiveFolders);
        return made;
    }();
    return *live;
}

void setLive(const QString& path, bool alive)
{
    LiveFolders& live = liveFolders();
    std::lock_guard lock(live.mutex);
    if (alive) {
        live.paths.insert(path);
    } else {
        live.paths.remove(path);
    }
}

}  // namespace

SubtitleCopies::~SubtitleCopies()
{
    if (m_dir && m_dir->isValid()) {
        setLive(m_dir->path(), false);
    }
}

SubtitleCopies::Taken SubtitleCopies::take(const QString& path, const QString& encoding)
{
    Taken taken;
    const std::optional<QByteArray> content =
        BoundedFile::read(path, MaximumSubtitleBytes, &taken.error);
    const auto [copy, writable] = nextCopy(QFileInfo(path).suffix().toLower());
    if (content) {
        QFile out(copy);
        if (!writable || !out.open(QIODevice::WriteOnly) ||
            out.write(*content) != content->size()) {
            taken.error = QStringLiteral("a copy of the subtitle cannot be kept");
        }
    }
    if (content && taken.error.isEmpty()) {
        taken.error = problem(copy, *content, encoding);
    }
    if (!taken.error.isEmpty()) {
        QFile::remove(copy);
        qWarning().noquote() << "Lumenta: the subtitle file" << path
                             << "is refused:" << taken.error;
        return taken;
    }
    // A file in the chosen encoding goes to the renderer as it is, with that
    // encoding.
    taken.file = encoding.isEmpty() ? SubtitleAssCopy::forRenderer(copy) : copy;
    if (taken.file != copy) {
        QFile::remove(copy);
    }
    taken.content = *content;
    return taken;
}

std::pair<QString, bool> SubtitleCopies::nextCopy(const QString& suffix)
{
    std::lock_guard lock(m_mutex);
    if (!m_dir) {
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                QStringLiteral("/lumenta-subtitle-XXXXXX"));
        if (m_dir->isValid()) {
            setLive(m_dir->path(), true);
        }
    }
    return {m_dir->filePath(QStringLiteral("subtitle-%1.%2").arg(++m_count).arg(suffix)),
            m_dir->isValid()};
}

// Its text must be UTF-8 (or UTF-16 with a byte order mark) unless an
// encoding was chosen, its format one FFmpeg reads, it must hold at least
// one cue, and no more than MaximumShownCueBytes of cue text may show at one
// time.
QString SubtitleCopies::problem(const QString& copy, const QByteArray& content,
                                const QString& encoding)
{
    if (isBlank(content)) {
        return QStringLiteral("no cues");
    }
    const bool utf16 = content.startsWith("\xff\xfe") || content.startsWith("\xfe\xff");
    if (encoding.isEmpty() && !utf16 && !content.isValidUtf8()) {
        return QStringLiteral("not UTF-8: choose an encoding");
    }
    const FormatInputPtr input = openInput(copy);
    if (!input) {
        return QStringLiteral("this subtitle format is not supported");
    }
    int stream = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) {
            stream = static_cast<int>(i);
            break;
        }
    }
    if (stream < 0) {
        return QStringLiteral("this subtitle format is not supported");
    }
    // (time, +bytes) where a cue begins and (time, -bytes) where it ends.
    QList<std::pair<qint64, qint64>> changes;
    PacketPtr packet = makePacket();
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream && packet->size > 0) {
            const qint64 start = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            const qint64 length = std::max<qint64>(packet->duration, 1);
            changes.append({start, packet->size});
            changes.append({start + length, -packet->size});
        }
        av_packet_unref(packet.get());
        if (!changes.isEmpty() && changes.constLast().second < -MaximumShownCueBytes) {
            return QStringLiteral("a cue is too long");
        }
    }
    if (changes.isEmpty()) {
        return QStringLiteral("no cues");
    }
    if (mostShownCueBytes(std::move(changes)) > MaximumShownCueBytes) {
        return QStringLiteral("too much text at one time");
    }
    return {};
}

// The cues' intervals swept in time order, each cue counted while it lasts
// (a cue without a length for one tick). At one time, cues that end go
// before cues that begin.
qint64 SubtitleCopies::mostShownCueBytes(QList<std::pair<qint64, qint64>> changes)
{
    std::sort(changes.begin(), changes.end());
    qint64 shown = 0;
    qint64 most = 0;
    for (const auto& change : changes) {
        shown += change.second;
        most = std::max(most, shown);
    }
    return most;
}

}  // namespace lumenta
