/*
 * Invokes the QCLASS_IMPL macro for the base class the mouse events share.
 */
#include "engine/input/input_event_mouse.h"

QCLASS_IMPL(InputEventMouse)
