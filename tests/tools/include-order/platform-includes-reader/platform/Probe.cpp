#include "layout/MakimonoViewBase.h"
