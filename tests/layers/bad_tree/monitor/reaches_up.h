#pragma once
#include "ui/tform1.h"  // a monitor file reaching up into the window
