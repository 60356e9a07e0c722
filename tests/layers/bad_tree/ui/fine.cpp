#include "framework/form.h"
#include "monitor/monitor.h"
