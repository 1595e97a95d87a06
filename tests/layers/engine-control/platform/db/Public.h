#pragma once
// A public header of the data layer that names its engine room: the layer check must refuse it.
#include "engine/RowBuffer.h"
