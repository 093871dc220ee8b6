#include "media/SubtitleFileOpener.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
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

// FFmpeg's MicroDVD reader takes a line "{0|1}{…}<rate>" with a rate between
// these for the file's frame rate, and times a file without one at
// 23.976 fps.
constexpr double LowestMicroDvdRate = 3.0;
constexpr double HighestMicroDvdRate = 100.0;

bool isMicroDvdRate(double rate)
{
    return rate > LowestMicroDvdRate && rate < HighestMicroDvdRate;
}

// Whether the text is a MicroDVD file: its first line that is not blank
// starts with "{<frame>}{<frame or nothing>}" or "{DEFAULT}".
bool isMicroDvd(const QString& text)
{
    static const QRegularExpression cue(QStringLiteral(R"(^\s*\{(\d+\}\{\d*|DEFAULT)\})"));
    return cue.match(text).hasMatch();
}

bool hasMicroDvdRate(const QString& text)
{
    static const QRegularExpression line(QStringLiteral(R"(^\{[01]\}\{\d*\}(\d+(\.\d*)?))"),
                                         QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& found : line.globalMatch(text)) {
        if (isMicroDvdRate(found.captured(1).toDouble())) {
            return true;
        }
    }
    return false;
}

// The frame rate of the clip's picture; 0 when it has none or it is unknown.
double clipFrameRate(const IMovie& movie)
{
    const QList<LMMedia::Ptr> videos = movie.videos();
    if (videos.isEmpty() || videos.first()->videos().isEmpty()) {
        return 0.0;
    }
    return videos.first()->videos().first().frameRate;
}

// A MicroDVD file counts its cues in frames of the clip it was made for: one
// that does not name its frame rate is timed at the clip's own, written as
// the file's first line.
QString withClipFrameRate(const QString& text, const IMovie& movie)
{
    const double rate = clipFrameRate(movie);
    if (!isMicroDvdRate(rate) || !isMicroDvd(text) || hasMicroDvdRate(text)) {
        return text;
    }
    return QStringLiteral("{1}{1}%1\n").arg(rate, 0, 'f', 3) + text;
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
        result = handToMovie(
            *movie, withClipFrameRate(withoutControlCharacters(reading->text), *movie), path);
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
