#include "engine/input/input_event.h"

QCLASS_IMPL(InputEvent)
