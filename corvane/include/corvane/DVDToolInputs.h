#pragma once
// What the authoring tools are given, looked at before they run: each step
// checks its own inputs, whoever calls it, so that a tool never waits on a
// pipe no one writes, reads a device without end, or writes its output
// into what it reads.
//
// Every answer is empty when the input is fit, otherwise one sentence that
// names the path and says what is wrong with it. Links are followed. Any
// thread.

#include <QString>

class DVDToolInputs {
public:
    DVDToolInputs() = delete;

    // A stream dvdauthor reads (a title's or a menu's): a regular file, or a
    // named pipe that the production feeds as dvdauthor reads it.
    static QString streamProblem(const QString& path);

    // A DVD folder to image: a folder whose VIDEO_TS folder holds
    // VIDEO_TS.IFO, and nothing in VIDEO_TS but regular files.
    static QString dvdFolderProblem(const QString& folder);

    // An output at `path` made from `source`: it must not lie inside
    // `source` (nor be it), once links in the path are followed.
    static QString outputInsideProblem(const QString& path, const QString& source);

    // Whether `path` is `folder` or lies inside it, after links.
    static bool liesInside(const QString& path, const QString& folder);
};
