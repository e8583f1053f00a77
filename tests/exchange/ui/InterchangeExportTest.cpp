// The interchange writer through the program.

#include "ExchangeFixture.h"

#include "exchange/InterchangeWriter.h"
