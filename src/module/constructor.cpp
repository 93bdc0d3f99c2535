// The exported class's constructor as the compiler makes it; QUENTAR.dll has its own
// (constructor_win32.S).
#include "quentar.h"

CQUENTAR::CQUENTAR(void) {}
