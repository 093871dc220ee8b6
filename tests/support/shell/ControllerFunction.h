#pragma once
// Tests' walk from an application delegate to its main window controller and
// every editor. The program itself does not use it: each editor and dialog is
// handed the document host (and through it the open project and the other
// editors) when it is made. Each accessor walks the chain from the delegate it is given at
// the time of the call and answers null at any missing link (a null delegate
// included); nothing is cached. Any thread; no locking beyond the delegate's
// own.

class AppDelegate;
class MainWindowController;
class IListEditViewController;
class IClipEditWindowController;
class IVideoEditWindowController;
class IMenuEditViewController;
class IRenderEditWndCtrl;
class IBackgroundMusicWindowController;
class IBackgroundPictureWindowController;
class IPlayModeWindowController;
class ITitleTextEditWindowController;
class IButtonEditWindowController;

class ControllerFunction {
public:
    ControllerFunction() = delete;

    static MainWindowController* mainController(const AppDelegate* delegate);
    static IListEditViewController* listEditController(const AppDelegate* delegate);
    static IClipEditWindowController* clipEditController(const AppDelegate* delegate);
    static IVideoEditWindowController* videoEditController(const AppDelegate* delegate);
    static IMenuEditViewController* menuEditController(const AppDelegate* delegate);
    static IRenderEditWndCtrl* imageEditController(const AppDelegate* delegate);
    static IBackgroundMusicWindowController* bgMusicController(const AppDelegate* delegate);
    static IBackgroundPictureWindowController* bgPictureController(const AppDelegate* delegate);
    static IPlayModeWindowController* playModeController(const AppDelegate* delegate);
    static ITitleTextEditWindowController* titleTextEditController(const AppDelegate* delegate);
    static IButtonEditWindowController* buttonEditController(const AppDelegate* delegate);
};
