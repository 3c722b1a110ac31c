// Scene settings: the values the scene file carries beside the structure.
#pragma once
