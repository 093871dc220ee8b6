/*
 * Resolves each editor controller by walking from an application delegate: the main window
 * controller first, then either one of its editors directly or, for the background, play mode,
 * title text and button editors, the menu editor and then its child. Each step tests the pointer
 * it got before using it, so a null at any link yields null.
 */
#include "shell/ControllerFunction.h"

#include "shell/AppDelegate.h"
#include "shell/MainWindowController.h"
#include "shell/core/IMenuEditViewController.h"

// The root of every other accessor; a null delegate stops the whole chain here.
MainWindowController* ControllerFunction::mainController(const AppDelegate* delegate)
{
    return delegate ? delegate->mainController() : nullptr;
}

IListEditViewController* ControllerFunction::listEditController(const AppDelegate* delegate)
{
    MainWindowController* main = mainController(delegate);
    return main ? main->listEditController() : nullptr;
}

IClipEditWindowController* ControllerFunction::clipEditController(const AppDelegate* delegate)
{
    MainWindowController* main = mainController(delegate);
    return main ? main->clipEditController() : nullptr;
}

IVideoEditWindowController* ControllerFunction::videoEditController(const AppDelegate* delegate)
{
    MainWindowController* main = mainController(delegate);
    return main ? main->videoEditController() : nullptr;
}

IMenuEditViewController* ControllerFunction::menuEditController(const AppDelegate* delegate)
{
    MainWindowController* main = mainController(delegate);
    return main ? main->menuEditController() : nullptr;
}

IRenderEditWndCtrl* ControllerFunction::imageEditController(const AppDelegate* delegate)
{
    MainWindowController* main = mainController(delegate);
    return main ? main->imageEditController() : nullptr;
}

IBackgroundMusicWindowController* ControllerFunction::bgMusicController(const AppDelegate* delegate)
{
    // The five sub-editor accessors go through menuEditController, so a missing main controller or
    // menu editor both answer null, and each call repeats the whole walk.
    IMenuEditViewController* menu = menuEditController(delegate);
    return menu ? menu->bgMusicController() : nullptr;
}

IBackgroundPictureWindowController* ControllerFunction::bgPictureController(
    const AppDelegate* delegate)
{
    IMenuEditViewController* menu = menuEditController(delegate);
    return menu ? menu->bgPictureController() : nullptr;
}

IPlayModeWindowController* ControllerFunction::playModeController(const AppDelegate* delegate)
{
    IMenuEditViewController* menu = menuEditController(delegate);
    return menu ? menu->playModeController() : nullptr;
}

ITitleTextEditWindowController* ControllerFunction::titleTextEditController(
    const AppDelegate* delegate)
{
    IMenuEditViewController* menu = menuEditController(delegate);
    return menu ? menu->titleTextEditController() : nullptr;
}

IButtonEditWindowController* ControllerFunction::buttonEditController(const AppDelegate* delegate)
{
    IMenuEditViewController* menu = menuEditController(delegate);
    return menu ? menu->buttonEditController() : nullptr;
}
