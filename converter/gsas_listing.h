// The GSAS listing parser: one histogram and one phase of a refinement listing
// into the run settings and the reflection table.
#pragma once

#include "listing_lines.h"
#include "parameter_file.h"

void gsas(ListingReader& listing, ParameterFile& params);
