#include "shellservices.h"
