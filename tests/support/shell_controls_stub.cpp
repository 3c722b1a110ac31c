// Stand-in for the shell's model-style controls.
#include "shell_services.h"

void update_model_controls() {}
