// Stand-in for RUMA's shell reset, for headless tests and drivers: resets
// the settings the density data core homes.
#include "density_services.h"
#include "density_settings.h"

void set_initital_parameters() { reset_density_settings(); }
