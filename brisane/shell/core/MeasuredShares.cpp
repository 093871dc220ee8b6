/*
 * Keeps the last measured stage shares for each layout in one cache file. recalled opens the
 * folder, parses the whole file and returns the entry matching the layout. record validates the
 * shares, rereads the file, moves the layout to the front, trims the list to Capacity and writes
 * the whole file again. Parsing is all or nothing: one bad line makes the file count as holding
 * nothing, and the next record overwrites it.
 */
#include "shell/core/MeasuredShares.h"

#include <QByteArrayList>
#include <QDebug>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/CacheFolder.h"
#include "shell/core/RemainingTimeEstimate.h"

namespace {

const QString Folder = QStringLiteral("production");
const QByteArray File = QByteArrayLiteral("stage-shares");
const QByteArray Format = QByteArrayLiteral("stage-shares 2");

// The layouts and their shares, the most recent first.
using Kept = QList<std::pair<QByteArray, QList<double>>>;

// The shares of one layout's line; nothing when it is of another format.
std::optional<std::pair<QByteArray, QList<double>>> lineOf(const QByteArray& line)
{
    // A valid line has exactly one tab, with a non-empty layout before it.
    const QByteArrayList fields = line.split('\t');
    if (fields.size() != 2 || fields[0].isEmpty()) {
        return std::nullopt;
    }
    const QByteArrayList values = fields[1].split(' ');
    // A layout names its stages separated by spaces, so "a b c" needs three values.
    if (values.size() != fields[0].count(' ') + 1) {
        return std::nullopt;
    }
    QList<double> shares;
    for (const QByteArray& value : values) {
        bool ok = false;
        const double share = value.toDouble(&ok);
        if (!ok) {
            return std::nullopt;
        }
        shares.append(share);
    }
    // Checks the parsed values with the same rule record uses, so a file that was edited or cut
    // off cannot bring in shares no road can have.
    if (!RemainingTimeEstimate::areShares(shares, values.size())) {
        return std::nullopt;
    }
    return std::pair(fields[0], shares);
}

// What `content` keeps; nothing when any of it is of another format.
std::optional<Kept> keptIn(const QByteArray& content)
{
    QByteArrayList lines = content.split('\n');
    // The content must end in a newline, so splitting leaves an empty last element. For example,
    // "stage-shares 2\n" is a valid record with no layouts, while a file cut off mid-line is
    // rejected.
    if (lines.size() < 2 || lines.first() != Format || !lines.last().isEmpty()) {
        return std::nullopt;
    }
    lines.removeLast();
    Kept kept;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        std::optional<std::pair<QByteArray, QList<double>>> line = lineOf(lines[i]);
        if (!line) {
            return std::nullopt;
        }
        kept.append(std::move(*line));
    }
    return kept;
}

// What the file in `folder` keeps; empty, with the reason in `problem`,
// when it is no record (empty too when there is no file).
Kept keptIn(const CacheFolder& folder, QString* problem)
{
    // A missing content leaves `problem` as the read reported it and yields nothing kept.
    const std::optional<QByteArray> content = folder.read(File, MeasuredShares::MaxBytes, problem);
    if (!content) {
        return {};
    }
    std::optional<Kept> kept = keptIn(*content);
    if (!kept) {
        *problem = QStringLiteral("the file is of another format");
        return {};
    }
    return std::move(*kept);
}

QByteArray contentOf(const Kept& kept)
{
    QByteArray content = Format + '\n';
    for (const auto& [layout, shares] : kept) {
        QByteArrayList values;
        for (const double share : shares) {
            // Six significant digits, so 1/3 is kept as 0.333333. Three of those sum to 0.999999,
            // which areShares still accepts within ShareSumTolerance.
            values << QByteArray::number(share, 'g', 6);
        }
        content += layout + '\t' + values.join(' ') + '\n';
    }
    return content;
}

}  // namespace

QString MeasuredShares::path()
{
    const QString folder = CacheFolder::pathOf(Folder);
    // Empty when no cache folder path is known. The warnings then show an empty path.
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QString::fromLatin1(File);
}

QList<double> MeasuredShares::recalled(const QString& layout)
{
    const CacheFolder folder(Folder, false);
    QString problem = folder.reason();
    // `problem` starts with the folder's own reason. The file is read only when the folder opened.
    const Kept kept = folder.isOpen() ? keptIn(folder, &problem) : Kept();
    if (!problem.isEmpty()) {
        qWarning().noquote() << QStringLiteral(
                                    "the measured shares of the production's stages (%1) cannot "
                                    "be read: %2; the time left goes by the stated defaults")
                                    .arg(path(), problem);
    }
    // Layouts match as exact UTF-8 bytes.
    const QByteArray key = layout.toUtf8();
    for (const auto& [keptLayout, shares] : kept) {
        if (keptLayout == key) {
            return shares;
        }
    }
    return {};
}

bool MeasuredShares::record(const QString& layout, const QList<double>& shares)
{
    const QByteArray key = layout.toUtf8();
    QString problem;
    // Rejects keys that would break the line format: an empty key, or one containing a tab or a
    // line break. The count of shares must also equal the number of spaces in the key plus one.
    if (key.isEmpty() || key.contains('\t') || key.contains('\n') ||
        !RemainingTimeEstimate::areShares(shares, key.count(' ') + 1)) {
        problem = QStringLiteral("they do not fit their layout, or are out of range");
    } else {
        const CacheFolder folder(Folder, true);
        // A file that is no record is replaced.
        QString unread;
        // The read problem is discarded on purpose, so an unreadable file is simply replaced by
        // the new content.
        Kept kept = folder.isOpen() ? keptIn(folder, &unread) : Kept();
        // Removing the old entry before prepending keeps each layout once, with the most recent
        // first.
        kept.removeIf([&key](const auto& line) { return line.first == key; });
        kept.prepend({key, shares});
        // Drops the oldest layouts beyond Capacity.
        kept.resize(std::min<qsizetype>(kept.size(), Capacity));
        const QByteArray content = contentOf(kept);
        // The size is checked before writing, so the file never outgrows what reading accepts. An
        // empty string from write counts as success.
        problem = content.size() > MaxBytes ? QStringLiteral("the file would be too large")
                                            : folder.write(File, content, CacheFolder::Sync::Later);
    }
    if (!problem.isEmpty()) {
        qWarning().noquote() << QStringLiteral(
                                    "the measured shares of the production's stages cannot be "
                                    "kept in %1: %2")
                                    .arg(path(), problem);
        return false;
    }
    return true;
}
