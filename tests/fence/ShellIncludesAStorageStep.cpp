// Built only by its test: the shell includes one of the storage's steps
// instead of its door, which its fence must refuse.
#include "storage/ProjectDocument.h"
