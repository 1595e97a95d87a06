#pragma once
// A window that reaches into the data layer's engine room: the layer check must refuse it.
#include "db/engine/Connection.h"
