// What the shell calls of the density display lists, their appliers and the
// structure-model overlay.
#pragma once

#include "density_lists.h"
#include "density_maps.h"
#include "model_overlay.h"
#include "surface_geometry.h"
