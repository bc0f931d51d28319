// A relative path, which would hide that it reaches engine/ from market/.
#include "../engine/book.h"
