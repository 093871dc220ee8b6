/*
 * Gathers the subtitle text of each played clip that has a chosen subtitle file and a built movie
 * carrying a subtitle. It then asks the fonts which characters they cannot draw. Clips that share
 * a file and the same missing characters are merged into one report, worded by description.
 */
#include "model/SubtitleFontCheck.h"

#include <algorithm>

#include "lumenta/SubtitleFonts.h"
#include "model/DVDFileSource.h"
#include "model/ListNames.h"
#include "model/MediaData.h"
#include "model/ProjectSourceCheck.h"

namespace {

// The characters named in a description; a whole script is told by a few.
constexpr qsizetype ShownCharacters = 6;

// "😀 (U+1F600)".
QString named(char32_t character)
{
    // The code point in upper-case hexadecimal, padded to at least four digits: U+00E9 keeps four,
    // and U+1F600 takes five.
    const QString code =
        QStringLiteral("%1").arg(static_cast<uint>(character), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%1 (U+%2)").arg(QString::fromUcs4(&character, 1), code);
}

}  // namespace

QString UnshownSubtitle::description() const
{
    const QList<uint> all = characters.toUcs4();
    QStringList shown;
    // At most ShownCharacters are named; with 9 missing characters, 6 are named and "and 3 more"
    // follows.
    for (qsizetype i = 0; i < std::min(all.size(), ShownCharacters); ++i) {
        shown.append(named(static_cast<char32_t>(all[i])));
    }
    if (all.size() > ShownCharacters) {
        shown.append(QStringLiteral("and %1 more").arg(all.size() - ShownCharacters));
    }
    QString clips = clip;
    if (otherClips > 0) {
        clips += otherClips == 1 ? QStringLiteral(" and 1 other clip")
                                 : QStringLiteral(" and %1 other clips").arg(otherClips);
    }
    return QStringLiteral("%1: the subtitle %2 cannot show %3")
        .arg(clips, ListNames::quoted(file), shown.join(QStringLiteral(", ")));
}

QList<PlayedSubtitle> SubtitleFontCheck::playedSubtitles(const DVDLibrary& dvd)
{
    QList<PlayedSubtitle> played;
    for (const auto& clip : ProjectSourceCheck::playedClips(dvd)) {
        const auto file = clip->subtitleFileSource();
        const VCMovie::Ptr item = clip->vcmovie();
        const IMovie::Ptr movie = item ? item->movie() : nullptr;
        // A clip without a subtitle file, without a built media item, or whose movie has no
        // subtitle is skipped; a subtitle whose text cannot be read is taken as empty text.
        if (!file || !movie || !movie->hasSubtitle()) {
            continue;
        }
        played.append({ListNames::clip(*clip), file->userFileName(),
                       movie->subtitle().toString().value_or(QString())});
    }
    return played;
}

QList<UnshownSubtitle> SubtitleFontCheck::unshownSubtitles(const QList<PlayedSubtitle>& subtitles)
{
    // Returns before SubtitleFonts is constructed, so an empty list never pays for loading the
    // fonts.
    if (subtitles.isEmpty()) {
        return {};
    }
    const SubtitleFonts fonts;
    QList<UnshownSubtitle> unshown;
    for (const PlayedSubtitle& subtitle : subtitles) {
        const QString characters = fonts.charactersWithoutFont(subtitle.text);
        if (characters.isEmpty()) {
            continue;
        }
        // Clips cut from one source share its subtitle: one line tells it.
        const auto same = std::find_if(unshown.begin(), unshown.end(), [&](const auto& told) {
            // Both the file and its missing characters must match, so clips showing one file with
            // different missing characters stay on separate lines.
            return told.file == subtitle.file && told.characters == characters;
        });
        if (same != unshown.end()) {
            ++same->otherClips;
        } else {
            unshown.append({subtitle.clip, subtitle.file, characters});
        }
    }
    return unshown;
}
