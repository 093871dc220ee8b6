#pragma once
// The files a project keeps copies of in its folder, and the names it keeps
// them under. The saved objects, visited in this order by a save and by the
// re-pointing after a save or a load: for each imported source its file
// source, then its slideshow's sounds ("slideshow-audio") and photos
// ("slideshow-photo"); for each menu page with music, the music's file
// source; for each user button picture, its file source; for each clip with
// a subtitle, the subtitle's file source (MediaData::subtitleFileSource).
// File sources keep their copies in "dvd-file" (DVDFileSource). A subtitle
// whose chosen file is gone while its clip still shows it is kept: its copy
// is written from the text the clip holds (MediaData::keepSubtitleText).
//
// A copy never changes once written: a copy whose name holds other content
// already gets a new name beside it (rename), of the same form, so that the
// program tells its own copies from anything else in those folders
// (isOwnName).
//
// No windows; any thread that holds the roots.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "model/ProjectRoots.h"

class ProjectCopies {
public:
    ProjectCopies() = delete;

    struct Copy {
        // The file copied from (its copy's path once the project points
        // at its copies); empty when it has none.
        QString source;
        // The folder of the project it goes in, and its name there.
        QString folder;
        QString name;
        // Gives the saved object another name for its copy.
        std::function<void(const QString&)> rename;
        // What is written in place of the file, which is gone.
        std::optional<QByteArray> content;
        // Points the saved object at its copy in a project folder.
        std::function<void(const QString& project)> point;

        QString relativePath() const { return folder + QLatin1Char('/') + name; }
    };
    // Every copy of `roots`, in the order above. For a save (`saving`),
    // clips keeping their subtitle's text are told so here: run it before
    // the project is archived.
    static QList<Copy> of(const ProjectRoots& roots, bool saving = true);
    // The program's own folders in a project folder.
    static QStringList folders();
    // Whether `name` in the own folder `folder` has the form of a copy's.
    static bool isOwnName(const QString& folder, const QString& name);
    // The name `name` (of `folder`'s form) with the number `number` beside it.
    static QString numbered(const QString& folder, const QString& name, int number);
    // The prefix of the names a save writes before it renames them.
    static inline const QString TemporaryPrefix = QStringLiteral(".brisane-new-");
};
