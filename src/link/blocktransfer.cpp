#include "kvcomcontrol.h"
