#pragma once
// What one DVD-Video disc can hold, and where a disc model goes past it: at
// most 99 titles, 99 chapters in a title and 36 buttons on a menu page.
// dvdauthor refuses a page of too many buttons, or a jump to a title past
// the 99th, only once every stream has been encoded, and authors a title of
// too many chapters into a disc players cannot use; so production asks here
// first, before anything is made, and the burn settings sheet shows the
// answer while the user can still change the project.
//
// Everything is counted as the dvdauthor description writes it
// (DVDAuthorDocument): every entry of `titles` is a title; every chapter of
// a title video is a chapter; every element of a page that has a jump is a
// button of that page (its subpicture button too). A disc without menus has
// no buttons. Any thread; the library is only read.

#include <QList>
#include <QString>

#include "corvane/DVDLibrary.h"

class DVDFormatLimits {
public:
    static constexpr qsizetype MaximumTitles = 99;
    static constexpr qsizetype MaximumChapters = 99;
    static constexpr qsizetype MaximumButtons = 36;

    // One limit the disc goes past.
    struct Excess {
        enum class Kind { Titles, Chapters, Buttons };
        Kind kind = Kind::Titles;
        // What the disc would hold, and the most the format allows.
        qsizetype count = 0;
        qsizetype limit = 0;
        // The title (Chapters) or the menu page (Buttons), and its position
        // in the library (from 0); null and -1 for the disc's titles.
        ObjectPtr object;
        qsizetype position = -1;

        // In words, by position: "The disc would hold 100 titles, more than
        // the 99 a DVD can hold." The application names pages and titles its
        // own way.
        QString description() const;
    };

    DVDFormatLimits() = delete;

    // Every limit the disc goes past: the titles first, then the chapters of
    // each title and the buttons of each menu page, in library order. Empty
    // when the disc fits the format.
    static QList<Excess> excesses(const DVDLibrary& dvd);
    // The buttons of a page: its elements that lead somewhere.
    static qsizetype buttonCount(const DVDLibrary::MenuPtr& menu);
};
