// A folder's file including one below it: allowed.
#include "simfront/store/store.h"
