#pragma once
// Subtitles the fonts here cannot draw whole: a clip the disc plays whose
// subtitle holds characters no installed font has (a Chinese, Japanese or
// Korean subtitle on a machine without a font for them) would have them
// burned in as empty boxes. The burn sheet tells the user before production
// (SubtitleFonts asks the font machinery that draws them). Any thread; the
// clips' media items must have been built (as a load does).

#include <QList>
#include <QString>

class DVDLibrary;

// One clip's subtitle that cannot be drawn whole.
struct UnshownSubtitle {
    QString clip;        // the clip's name
    QString path;        // the subtitle file the project reads
    QString characters;  // those no font here has, each once

    // `clip "name": the subtitle path cannot show 你好…`, with the first
    // few characters.
    QString description() const;
};

class SubtitleFontCheck {
public:
    SubtitleFontCheck() = delete;

    // Every subtitle of a clip the disc model plays that holds characters no
    // font here has, in the order of its menus and their items.
    static QList<UnshownSubtitle> unshownSubtitles(const DVDLibrary& dvd);
};
