// Placeholder: replaced by the screen choice.
#include "screennumber.h"

int screenNumberFor(int, bool, const QVector<QRect> &) { return 0; }
