#include "game/ui/touch_controls.h"

#include "engine/io/args.h"
#include "engine/io/process.h"

QCLASS_IMPL(TouchControls)

bool TouchControls::wanted() {
    return Process::is_mobile() || Args::process().touch();
}
