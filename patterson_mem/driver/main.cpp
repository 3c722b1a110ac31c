// PERO: the Patterson function of a crystal by the maximum-entropy method.
#include "pero.h"

int main(int argc, char** argv) { return mep(argc, argv); }
