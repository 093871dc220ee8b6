#pragma once
// Subtitles the fonts here cannot draw whole: a clip the disc plays whose
// subtitle holds characters no installed font has (a Chinese, Japanese or
// Korean subtitle on a machine without a font for them) would have them
// burned in as empty boxes. The burn sheet tells the user before production,
// naming each by its place in the title list and the subtitle file the user
// chose.
//
// The check comes in two steps: playedSubtitles reads the project on the
// thread that owns it (the clips' media items must have been built, as a
// load does); unshownSubtitles asks the font machinery that draws them
// (SubtitleFonts), loaded once for all the subtitles, on any thread: loading
// it can take long.

#include <QList>
#include <QString>

class DVDLibrary;

// One clip's subtitle, as the check needs it.
struct PlayedSubtitle {
    QString clip;  // the clip by its place in the title list (ListNames::clip)
    QString file;  // the name of the subtitle file the user chose
    QString text;  // what it shows
};

// A subtitle file that cannot be drawn whole, told once for the clips that
// show it.
struct UnshownSubtitle {
    QString clip;        // the first clip showing it, as in PlayedSubtitle
    QString file;        // as in PlayedSubtitle
    QString characters;  // those no font here has, each once
    int otherClips = 0;  // the other clips showing the same file

    // `Title "Title_1" on "Menu Page_0": the subtitle "film.srt" cannot show
    // 😀 (U+1F600)`: the first few characters, each with its code so that
    // one drawn as a box can be told, and how many are left out.
    QString description() const;
};

class SubtitleFontCheck {
public:
    SubtitleFontCheck() = delete;

    // The subtitles of the clips the disc model plays, in the order of its
    // menus and their items.
    static QList<PlayedSubtitle> playedSubtitles(const DVDLibrary& dvd);
    // Those of `subtitles` that hold characters no font here has, in their
    // order, each file once (the clips sharing it counted); the fonts are
    // loaded once, and not at all for no subtitles.
    static QList<UnshownSubtitle> unshownSubtitles(const QList<PlayedSubtitle>& subtitles);
};
