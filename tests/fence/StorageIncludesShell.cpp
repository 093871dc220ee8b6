// Built only by its test: the storage includes a header of the shell, which
// its fence must refuse.
#include "shell/AppDelegate.h"
