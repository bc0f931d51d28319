// store/ reaching up into engine/.
#include <vector>

#include "sdk/protocol/wire.h"
#include "simfront/engine/book.h"
