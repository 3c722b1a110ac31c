// What the density data core needs of RUMA's shell. The shell defines it;
// headless programs link the stand-in of tests/support.
#pragma once

// Resets the scene settings to their defaults before a data set is
// committed (the shell's reset also covers its own settings; it calls
// reset_density_settings for the ones the data core homes).
void set_initital_parameters();
