#include "views/MakimonoViewBase.h"
