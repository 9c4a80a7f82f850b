#pragma once
// What the data tests share: the register files of the test support (the engine's rows unless a
// test names others) and the database error an action raises.

#include "ErrorOf.h"
#include "Registers.h"
