#pragma once
// The buttons of a 16:9 menu page beyond the twelfth.
//
// A 16:9 menu has its buttons in the navigation packs' button table once for
// each way a 4:3 set may show the picture (wide, letterbox, pan-scan), and
// dvdauthor writes all three groups, twelve places each, into the table's 36
// places without a bound: from the thirteenth button on, the second group's
// copy of button 1 lies where button 13 belongs (a player shows button 1's
// area and runs its command), and the last group runs past the table into
// the pack's search information. dvdauthor gives the three groups the same
// areas and commands, from the one subpicture spumux made.
//
// So a disc whose menus are 16:9 and have a page of more than twelve buttons
// has its menus authored as 4:3 (one group of 36 places, every button in its
// own place), and markMenusWide then gives them their 16:9 shape again, which
// is all that authoring changed: the menus' video attributes in the title
// set's information file and its backup, the aspect ratio of every sequence
// header of the menu stream, and the display type of the one button group,
// which serves wide, letterbox and pan-scan alike with the areas dvdauthor
// would have given all three. Other discs are authored as before.
//
// Any thread; the library is only read, the files are changed in place.

#include <QString>
#include <QtGlobal>

class DVDLibrary;

class DVDWideMenuButtons {
public:
    DVDWideMenuButtons() = delete;

    // The buttons one group of a 16:9 menu holds.
    static constexpr qsizetype ButtonsPerGroup = 12;

    // Whether the disc's menus are authored as 4:3 and marked wide after:
    // 16:9 menus with a page of more than ButtonsPerGroup buttons.
    static bool authorsMenusNarrow(const DVDLibrary& dvd);

    // Gives the menus of the title set in `videoTs` (VTS_01_0.IFO, .BUP and
    // .VOB, as dvdauthor wrote them from 4:3 menus) their 16:9 shape again.
    // Empty when done, else what went wrong (a file missing or unreadable,
    // or not as dvdauthor writes it); files may then be half changed.
    static QString markMenusWide(const QString& videoTs);

    // The parts, for tests: the menus' video attributes of one information
    // file, and the navigation packs and sequence headers of the menu
    // stream. Each answers empty when done.
    static QString markInformationFile(const QString& path);
    static QString markMenuStream(const QString& path);
};
