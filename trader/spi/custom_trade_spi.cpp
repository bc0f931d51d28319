#include "trader/spi/custom_trade_spi.h"
