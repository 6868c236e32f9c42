// The viewer's built-in resources (defaults, icons, splash picture) live in
// a static library; this registers them once, wherever they are first used.
#pragma once

void raumschauInitResources();
