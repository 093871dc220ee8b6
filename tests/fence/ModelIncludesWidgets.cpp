// Built only by its test: the model includes a widget header, which its
// fence must refuse.
#include <QtWidgets/QWidget>
