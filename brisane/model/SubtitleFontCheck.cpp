#include "model/SubtitleFontCheck.h"

#include <algorithm>

#include "lumenta/SubtitleFonts.h"
#include "model/DVDFileSource.h"
#include "model/ListNames.h"
#include "model/MediaData.h"
#include "model/ProjectSourceCheck.h"

namespace {

// The characters named in a description; a whole script is told by a few.
constexpr qsizetype ShownCharacters = 12;

}  // namespace

QString UnshownSubtitle::description() const
{
    const QList<uint> all = characters.toUcs4();
    QString shown = QString::fromUcs4(reinterpret_cast<const char32_t*>(all.constData()),
                                      std::min(all.size(), ShownCharacters));
    if (all.size() > ShownCharacters) {
        shown += QStringLiteral("…");
    }
    return QStringLiteral("%1: the subtitle %2 cannot show %3")
        .arg(clip, ListNames::quoted(file), shown);
}

QList<PlayedSubtitle> SubtitleFontCheck::playedSubtitles(const DVDLibrary& dvd)
{
    QList<PlayedSubtitle> played;
    for (const auto& clip : ProjectSourceCheck::playedClips(dvd)) {
        const auto file = clip->subtitleFileSource();
        const VCMovie::Ptr item = clip->vcmovie();
        const IMovie::Ptr movie = item ? item->movie() : nullptr;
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
    if (subtitles.isEmpty()) {
        return {};
    }
    const SubtitleFonts fonts;
    QList<UnshownSubtitle> unshown;
    for (const PlayedSubtitle& subtitle : subtitles) {
        const QString characters = fonts.charactersWithoutFont(subtitle.text);
        if (!characters.isEmpty()) {
            unshown.append({subtitle.clip, subtitle.file, characters});
        }
    }
    return unshown;
}
