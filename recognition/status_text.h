#pragma once
// The numbered status texts live with the Board's status line in the model.

#include "model/status_text.h"
