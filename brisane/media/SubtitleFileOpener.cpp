#include "media/SubtitleFileOpener.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>
#include <QtDebug>

#include "common/FileManagerExtention.h"
#include "media/SubtitleEncodings.h"

namespace {

// The text without the control characters a file may hold in its cues (a
// bell, an escape, a NUL): FFmpeg's subtitle readers end the text at a NUL,
// which loses every cue from there on, and no cue means to show the others.
// Tabs and line ends, which the formats are written in, stay.
QString withoutControlCharacters(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control || c == u'\t' || c == u'\n' || c == u'\r') {
            kept.append(c);
        }
    }
    return kept;
}

}  // namespace

SubtitleFileOpener::Result SubtitleFileOpener::openSubtitlePath(VCMovie& item, const QString& path)
{
    item.setSubtitlePath(path);
    const IMovie::Ptr movie = item.movie();
    if (!movie) {
        return {false, QObject::tr("The clip has no movie to show subtitles on."), {}};
    }
    QString readError;
    const std::optional<SubtitleEncodings::Reading> reading =
        SubtitleEncodings::readFile(path, item.subtitleEncoding(), &readError);
    Result result;
    if (!reading) {
        movie->openSubtitle(QString());
        result.problem = readError.isEmpty()
                             ? QObject::tr("No text encoding reads this file.")
                             : QObject::tr("The file cannot be read: %1.").arg(readError);
    } else {
        result = handToMovie(*movie, withoutControlCharacters(reading->text), path);
        result.damagedLines = reading->damagedLines;
    }
    result.hasSubtitle = movie->hasSubtitle();
    qInfo("subtitle %d", result.hasSubtitle ? 1 : 0);
    return result;
}

SubtitleFileOpener::Result SubtitleFileOpener::handToMovie(IMovie& movie, const QString& text,
                                                           const QString& path)
{
    const QString copy =
        FileManagerExtention::tempFilePath(temporaryFolderName(), QFileInfo(path).suffix());
    if (copy.isEmpty()) {
        movie.openSubtitle(QString());
        return {false, QObject::tr("No temporary copy of the subtitle could be made."), {}};
    }
    QSaveFile out(copy);
    const QByteArray utf8 = text.toUtf8();
    const bool written =
        out.open(QIODevice::WriteOnly) && out.write(utf8) == utf8.size() && out.commit();
    Result result;
    if (!written) {
        movie.openSubtitle(QString());
        result.problem =
            QObject::tr("The subtitle's copy could not be written: %1.").arg(out.errorString());
    } else if (!movie.openSubtitle(copy)) {
        // A refused file must not leave the previous file's subtitles showing
        // under the new path.
        result.problem = refusalOf(movie);
        movie.openSubtitle(QString());
    }
    QFile::remove(copy);
    return result;
}

QString SubtitleFileOpener::refusalOf(const IMovie& movie)
{
    const auto* file = dynamic_cast<const LMFFMovie*>(&movie);
    const QString reason = file ? file->subtitleError() : QString();
    return reason.isEmpty() ? QObject::tr("The movie cannot show this subtitle.")
                            : QObject::tr("The subtitle is refused: %1.").arg(reason);
}
