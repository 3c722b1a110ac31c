// The FullProf listing parser: one pattern and one phase of the listing, with
// |Fo| and the phase angles from the second FullProf file.
#pragma once

#include "listing_lines.h"
#include "parameter_file.h"

void fullprof(ListingReader& listing, ParameterFile& params);
