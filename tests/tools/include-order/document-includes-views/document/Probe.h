#include "views/TopLine.h"
