#pragma once
// Whether the disc a project makes fits the DVD format (DVDFormatLimits: at
// most 99 titles, 99 chapters in a title, 36 buttons on a menu page), told
// with the names the title list shows, so that the user finds what to
// change: 'Menu page "Menu Page_0" would have 37 buttons, ...', 'The chapter
// page of "Title_2" on "Menu Page_0" ...'. Pages and titles without a name
// are told by their position on the disc.
//
// A page the program laid out that found no room for some of its titles
// (the layout leaves them without a frame, so their buttons would have no
// area) is told too: 'Menu page "Menu Page_0" has no room for 2 of its
// titles: ...'.
//
// The burn settings sheet shows the first line and keeps Start disabled;
// the production workflow refuses such a disc before anything is made,
// whoever runs it. Any thread; the disc model and the project are only read.

#include <QString>
#include <QStringList>

class DVDLibrary;

class DiscLimitCheck {
public:
    DiscLimitCheck() = delete;

    // One line per limit the disc model (DiscModelBuilder) goes past, in the
    // order of DVDFormatLimits::excesses, then one per page without room for
    // all its titles; empty when the disc fits.
    static QStringList problems(const DVDLibrary& dvd);
    // The line above those when production refuses.
    static QString refusalHeading()
    {
        return QStringLiteral("This project makes more than a DVD can hold:");
    }
};
