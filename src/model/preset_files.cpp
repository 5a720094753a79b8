#include "model/unit_control.h"
