#include "monitor/monitor.h"
#include "framework/form.h"
