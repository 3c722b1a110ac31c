// TOKA's five file-chooser filter tables.
#pragma once

#include "file_chooser.h"

extern selkoFilter openFilter1[];   // structures, row = format number 0..22
extern selkoFilter openFilter2[];   // the HOLMAR template
extern selkoFilter saveFilter1[];   // the scene file
extern selkoFilter saveFilter2[];   // structure export, row = export type 0..3
extern selkoFilter saveFilter3[];   // pictures, row = picture type 0..9
extern const int nOpenFilterItems1, nOpenFilterItems2;
extern const int nSaveFilterItems1, nSaveFilterItems2, nSaveFilterItems3;
